#pragma once

// The time-series odds sheet of one race: per horse the win and place odds at
// the first, middle and last odds times and 28 indicators computed from them.
// Plain computation over the database; the grids and the V7 index build on it.

#include "platform/num/Money.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace koravel {

// The race a sheet is built for.
struct JKRace {
    QString kaisaibi;  // "YYYYMMDD"
    QString kaijyoNo;  // two digits
    QString raceNo;    // two digits
};

// Positions in JKUmaRec::Col, named by the sheet's column letters.
namespace jk {
enum Col : int {
    D, E, F, G, H, I,  // odds T1, F1, T2, F2, T3, F3
    J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z, AA, AB, AC, AD, AE, AF, AG,
    AO, AP, AQ, AS,
    kCount
};
}  // namespace jk

// One horse of the sheet.
struct JKUmaRec {
    QString Wakuban;  // A
    QString Umaban;   // B, two digits
    QString Bamei;    // C
    std::array<Money, jk::kCount> Col{};
    std::int32_t V7Jyuni = 0;  // the V7 index's own fields
    QString Mark;
    QString SenteiFlag;
    // Descending rank of AD, ascending ranks of V and W; the grid fills them.
    std::array<std::int32_t, 3> Jyuni{};
};

// Where a build ended.
enum class JKStop { Done, NoRunners, NoFirstTime, NoLastTime, NoMiddleTime };

// A built sheet. `uma[k - 1]` belongs to horse number k; a horse without a
// runner row stays blank (empty texts, zero values).
struct JKUmaHyo {
    std::vector<JKUmaRec> uma;
    QString t1, t2, t3;  // odds times found, "MMDDHHMM"
    int starters = 0;    // S, the starters of column AF
    JKStop stop = JKStop::NoRunners;
    // Rows the build could not place (a horse number outside 1 to N, odds that
    // are not a number): how many, and each one named once.
    int skipped = 0;
    QStringList skippedRows;

    bool complete() const { return stop == JKStop::Done; }
    bool timesFound() const { return !t1.isEmpty() && !t2.isEmpty() && !t3.isEmpty(); }
};

// The greatest win snapshot time of the race not after `target` ("MMDDHHMM",
// compared as text); empty when there is none.
QString GetHappyoJikan(const JKRace& race, const QString& target);

// Every win snapshot time of one race, read once, for the look-ups of one build.
class JKHappyoTimes {
public:
    static JKHappyoTimes Read(const JKRace& race);
    // As GetHappyoJikan: the greatest time not after `target`, compared as the
    // database compares text; empty when there is none.
    QString at(const QString& target) const;

private:
    std::vector<QByteArray> times_;  // UTF-8, ascending
};

// Gives the last odds time for the first one found, or empty to end the build;
// `times` are the race's win snapshot times.
using JKLastTimeRule = std::function<QString(const QString& t1, const JKHappyoTimes& times)>;

// The sheet of `race` with the first odds time at `hour`:`minute` (the day
// before the race, else the race day) and the last by `lastTime`.
JKUmaHyo MakeJKUmaHyo(const JKRace& race, int hour, int minute, const JKLastTimeRule& lastTime);

// Columns J to AG and AO to AS of a horse from its six odds, in the order of
// the sheet; `starters` is S. A value whose guard fails (an odds it divides by
// is 0) is 0.
void CalcJKColumns(JKUmaRec& uma, int starters);

// Rank of `element` (0-based) in column `col` among every element of the sheet:
// descending counts the strictly larger values, ascending the strictly smaller.
enum class JKOrder { Descending, Ascending };
std::int32_t GetJKJyuni(const std::vector<JKUmaRec>& sheet, std::size_t element, int col, JKOrder order);

// Last odds time "minutes before the post time": the race day's "MMDD" followed
// by the post time's clock time less `minutesBefore`, wrapping past midnight
// without changing the day. `hassoTime` is "YYYYMMDDHHMM00"; empty when it is not.
QString LastTimeTarget(const QString& hassoTime, int minutesBefore);
JKLastTimeRule MinutesBeforePost(const JKRace& race, const QString& hassoTime, int minutesBefore);

// The middle odds time's target: t3 less half the minutes from t1 to t3, the
// half rounded to the even minute; both read in one leap year. Throws an Error
// for a time that is no date and time.
QString MiddleTimeTarget(const QString& t1, const QString& t3);

// The odds times of the grid and the search window, from the settings.
struct JKTimeSettings {
    int hour = 9;          // cboJK_HH
    int minute = 40;       // cboJK_MM
    int lastMinutes = 10;  // cboJK_3_MM
};
JKTimeSettings ReadJKTimeSettings();

// ---- Columns as the grids show them ----

inline constexpr int kJKColumns = 45;  // A to AS

// "A" to "AS" for grid column 0 to 44.
QString JKLetter(int column);
// The grid column of a Col position.
int JKGridColumn(int col);
// The Col position shown in a grid column, or -1 (A, B, C and the marks).
int JKColAt(int column);

// Whether none of the odds that the Col position divides by is 0.
bool JKGuard(const JKUmaRec& uma, int col);

// The mark of grid column AH to AN or AR; nothing when its guard fails (the
// cell stays empty with default colours), an empty text for no mark.
std::optional<QString> JKMark(const JKUmaRec& uma, int column);

}  // namespace koravel
