#pragma once

// What the analysis screen shows above and below its pages: the six header
// lines of the race, its vote deadline and post time, the warning ticker of
// the status bar, the payout panel, the bet types that have odds and the
// favourite indicator. Read from the database alone.

#include "analysis/RaceKey.h"

#include <QDateTime>
#include <QString>
#include <QVector>
#include <array>
#include <exception>

namespace koravel {

// The header of a race.
struct RaceHeader {
    bool found = false;             // the race has a RACE row
    std::array<QString, 6> lines;   // lblRaceInfo(0..5)
    QString shimekiriTime;          // deadline "YYYYMMDDHHMMSS"; "" without a row or a usable post time
    QString hassoTime;              // post time "YYYYMMDDHHMM00"; "" without a row, the date + "000000"
                                    // without a usable post time
};

// Reads the header of `race`; `jyoName` is the racecourse name line 0 shows.
// Each part (line 0, line 2, the prizes, the post time, the weather) is read
// on its own: one that fails stays empty, the others are still read, and the
// first failure is handed back in `failure` (thrown when `failure` is null).
RaceHeader ReadRaceHeader(const RaceKey& race, const QString& jyoName, std::exception_ptr* failure = nullptr);

// "１１": a race number without its leading zero, in full-width digits.
QString FullWidthRaceNo(const QString& raceNo);
// Digits and the colon in full width.
QString FullWidth(const QString& text);

// The ticker texts, before their 90 leading ideographic spaces.
inline const QString kShimekiriWarning = QStringLiteral("まもなく、電話投票締切時刻です。ご注意ください。");
inline const QString kHassoWarning = QStringLiteral("まもなく、発走時刻です。");
inline constexpr int kTickerLead = 90;

// The status panel's next text at `now`, `panel` being its text at the last
// tick: in the 5 minutes before the deadline the deadline text, else in the 3
// minutes before the post time the post-time text, scrolled left by one
// character per tick; else empty.
QString TickerText(const QString& panel, const QDateTime& now, const QString& shimekiriTime,
                   const QString& hassoTime);

// The payout panel.
inline constexpr int kHaraiTypes = 8;
inline constexpr int kHaraiRows = 7;
struct HaraiCell {
    QString kumi;  // combination
    QString kin;   // amount
};
struct HaraiInfo {
    bool kakutei = false;  // the race has its payouts
    QString title = QStringLiteral(" 払戻情報");
    std::array<std::array<HaraiCell, kHaraiRows>, kHaraiTypes> cells;  // [bet type 1..8 - 1][row 1..7 - 1]
};
// The column heads "単勝" ... "３連単".
QString HaraiHead(int type);  // 1 to 8
// The rows a bet type's payouts can fill (3 for 単勝 ... 6 for ３連単).
int HaraiRowCount(int type);  // 1 to 8
HaraiInfo ReadHaraiInfo(const RaceKey& race);

// One row of an odds list: combination code and odds (0 for none).
struct OddsEntry {
    QString kaime;
    double odds = 0;
};
// The race's odds of one bet type, those with odds by odds and then
// combination, then those without by combination.
QVector<OddsEntry> ReadOddsList(const RaceKey& race, const QString& shubetu);

// The favourite score of a win list and a quinella list; -1 when either list
// is empty (no indicator then).
int DsHonmeiScore(const QVector<OddsEntry>& win, const QVector<OddsEntry>& quinella);
// Whether the favourite indicator shows for the race: a score above 4.
bool CheckDsHonmei(const RaceKey& race);

}  // namespace koravel
