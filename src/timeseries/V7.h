#pragma once

// The V7 index: the program's own picks of a race, up to seven horses marked
// ◎ ○ ▲ △ 注 ⑥ ⑦, computed from the time-series sheet at the V7's own odds
// times. Plain computation over the database and the settings; the analysis
// screen draws the result.

#include "timeseries/JKOddsData.h"
#include "timeseries/JKUmaHyo.h"

#include <QString>
#include <array>
#include <vector>

namespace koravel {

// One pick.
struct V7Rec {
    QString Wakuban;     // "1".."8"
    QString Umaban;      // two digits
    int MarkJyuni = 0;   // 1..7 = ◎ ○ ▲ △ 注 ⑥ ⑦
    Money AE;            // "朝一" values, from the first snapshot alone
    Money AD;
};

// The picks of the race last computed, in mark order (gV7Hyo[0] is pick 1);
// emptied and rebuilt by every computation.
extern std::vector<V7Rec> gV7Hyo;

inline constexpr int kV7Races = 12;
inline constexpr int kV7Marks = 7;

// The V7's odds times (settings cboV7_...). Race n is at index n - 1.
struct V7Settings {
    int firstHour = 8;     // cboV7_1_HH
    int firstMinute = 35;  // cboV7_1_MM
    int mode = 0;          // cboV7_3_KBN: 0 fixed time of day, 1 time before post
    std::array<int, kV7Races> fixedHour{}, fixedMinute{};    // cboV7_3_HH_K0_n, cboV7_3_MM_K0_n
    std::array<int, kV7Races> beforeHour{}, beforeMinute{};  // cboV7_3_HH_K1_n, cboV7_3_MM_K1_n
};
inline constexpr int kV7BeforeHours = 10;  // the before-post hour lists hold 0 to 10

V7Settings DefaultV7Settings();
// The stored settings; a value no list of the settings window holds reads as its default.
V7Settings ReadV7Settings();
void SaveV7Settings(const V7Settings& settings);

// The targets the last odds time is looked for at, in order ("MMDDHHMM"):
// fixed time, the day before the race and then the race day; before post, the
// post time less the race's minutes. None before the post time is known
// (`hassoTime` empty or its hour and minute "0000"). A race number outside 1
// to 12 takes the first odds time, or no minutes before post.
QStringList V7LastTimeTargets(const JKRace& race, const QString& hassoTime, const V7Settings& settings);
JKLastTimeRule V7LastTime(const JKRace& race, const QString& hassoTime, const V7Settings& settings);

// Whether an element of the sheet has no runner (no horse number).
inline bool IsBlankUma(const JKUmaRec& uma) { return uma.Umaban.trimmed().isEmpty(); }

// The strong-favourite flag from the runners' popularity, win odds and
// data-mining rank: "1" or "0", "-" while the draw is not made, `current` for
// a race without runners.
QString CheckHonmei(const JKRace& race, const QString& current);

// The refinement of a "1" by the sheet: "0" when more than 6 runners have
// AG >= 0 or none has AD >= 75. Any other flag is given back as it is.
QString RefineHonmei(const QString& flag, const std::vector<JKUmaRec>& sheet);

// V7 ranks and selection flags, then the sheet in V7 order (equal ranks keep
// horse-number order). An element without a runner takes part in the ranks but
// is never selected.
void RankV7(std::vector<JKUmaRec>& sheet);

// Marks of a ranked sheet ("1".."7" for the first seven selected, "X" for the
// rest) and the picks in mark order.
std::vector<V7Rec> MarkV7(std::vector<JKUmaRec>& sheet);

// The "朝一" values of a horse from its first win and place odds; 0 and 0 when
// either is 0.
void V7Asaichi(const JKUmaRec& uma, Money& ae, Money& ad);

// Reference-head candidates of a ranked sheet, in V7 order.
std::vector<WakuUmaRec> V7AtamaKoho(const std::vector<JKUmaRec>& sheet);

// Replaces the race's YosoMark rows by one row per runner of the marked sheet,
// in V7 order, in one transaction: a failure leaves the old rows.
void SaveYosoMark(const JKRace& race, const std::vector<JKUmaRec>& sheet);

// One computation, not yet stored.
struct V7Result {
    bool computed = false;  // false: the sheet stopped (no runners or a time not found)
    JKUmaHyo hyo;           // the sheet, in V7 order and marked once computed
    QString honmeiFlag;     // the flag after the refinement; as given when not computed
    std::vector<V7Rec> picks;
    std::vector<WakuUmaRec> atamaKoho;
};

// Builds the sheet of the race at the V7 times, refines `honmeiFlag`, ranks and
// marks. Reads the database only; SaveYosoMark stores the marks.
V7Result ComputeV7(const JKRace& race, const QString& hassoTime, const QString& honmeiFlag,
                   const V7Settings& settings);

// "◎" ... "⑦" for mark order 1..7; empty for any other.
QString V7MarkSymbol(int markJyuni);

}  // namespace koravel
