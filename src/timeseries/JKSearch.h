#pragma once

// The time-series search: the sheet for a last odds time the user may type,
// turned into the candidate source list (KohoUmaHyo.h) that the candidate-horse
// extraction reads. Plain computation; frmJKDataSearch shows it.

#include "timeseries/JKUmaHyo.h"

#include <QString>
#include <optional>

namespace koravel {

// Where a typed time is refused: the message and the box that takes the focus.
struct JKTimeRefusal {
    enum Field { Hour, Minute };
    QString message;
    Field focus = Hour;
};

// The typed hour and minute: blank, or digits (ASCII or full-width, blanks
// around them) of 0 to 23 and 0 to 59, both or neither. Gives the two-digit
// "HH" and "MM", both empty when neither is typed.
struct JKTypedTime {
    QString hh, mm;
    bool typed() const { return !hh.isEmpty(); }
};
std::optional<JKTimeRefusal> ReadJKTypedTime(const QString& hourText, const QString& minuteText, JKTypedTime& out);

// The last odds time rule of the search: the default time d3 is `lastMinutes`
// before the post time; a typed time replaces it on d3's day. A refused time
// (the typed text, or a time before t1) ends the build and is kept in `refusal`.
JKLastTimeRule JKSearchLastTime(const JKRace& race, const QString& hassoTime, int lastMinutes, const QString& hourText,
                                const QString& minuteText, std::optional<JKTimeRefusal>& refusal);

// The messages of the typed time.
extern const QString kMsgJKDigits;       // "数字を入力してください"
extern const QString kMsgJKHourRange;    // "0～23の数字を入力してください"
extern const QString kMsgJKMinuteRange;  // "0～59の数字を入力してください"
extern const QString kMsgJKNeedMinute;   // "時間を指定した場合は、分を指定してください"
extern const QString kMsgJKNeedHour;     // "分を指定した場合は、時間を指定してください"
extern const QString kMsgJKBeforeFirst;  // "１回目の時刻以降を設定してください"

}  // namespace koravel
