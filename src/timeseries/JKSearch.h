#pragma once

#include "shell/RaceKey.h"

// The time-series search: the sheet for a last odds time the user may type,
// turned into the candidate source list that the candidate-horse extraction
// reads. Plain computation; frmJKDataSearch shows it.

#include "timeseries/JKUmaHyo.h"

#include <QString>
#include <array>
#include <optional>
#include <vector>

namespace koravel {

// The sheet's 34 values: the six odds, then J to AG, then AO, AP, AQ, AS.
inline constexpr int kKohoValues = jk::kCount;

// One horse of the candidate source list.
struct KohoUmaRec {
    QString Wakuban;
    QString Umaban;  // two digits
    QString Bamei;
    // 0 to 5 the odds unchanged; 6 to 33 whole numbers (J to Y, AF, AG without
    // their sign; Z to AE signed; AO to AS as the grid shows them).
    std::array<Money, kKohoValues> Value{};
    // Pass flags "1"/"0" of the candidate extraction; empty until it runs.
    QString AtamaAnd, HimoAnd, AtamaOr, HimoOr;
};

// The horses of the last completed search, in horse-number order; empty while
// no search has completed, and emptied by every search that starts.
extern std::vector<KohoUmaRec> gKohoUmaHyo;
// The race those horses run in; empty with the list.
extern RaceKey gKohoUmaRace;

// The row of a sheet element. Throws an Error for a whole number outside 16 bits.
KohoUmaRec KohoUmaOf(const JKUmaRec& uma);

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
