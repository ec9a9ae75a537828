#pragma once

#include "betting/KaimeHyo.h"
#include "shell/RaceKey.h"

#include <QHash>
#include <QString>
#include <QVector>
#include <array>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace koravel {

// One row of the odds table, also the row of the combination builders' work lists.
struct OddsHyoRec {
    QString Sentaku;     // "□" not selected, "■" selected
    QString Kaime;       // combination code as stored in table odds
    QString Odds1;       // latest odds; "0" when not above 0
    QString Odds2;       // empty in the odds table and the work lists
    QString HaraiTanka;  // payout per 100 yen; "0" when none
    QString HenkanFlag;  // "1" refund or special payout, else "0"
    QString Mark;        // V7 mark codes of the combination's horses, one character each
};

using OddsHyo = std::vector<OddsHyoRec>;

// The odds table of the bet type last loaded.
extern OddsHyo gOddsHyo;

inline const QString kSentakuOff = QStringLiteral("□");
inline const QString kSentakuOn = QStringLiteral("■");

// The payout columns of a race's HARAI row that the lookup reads.
struct HaraiRow {
    std::array<bool, 10> tokubarai{};   // TokubaraiFlag1 .. 9 at [1] .. [9] is "1"
    std::array<bool, 29> henkanUma{};   // HenkanUma1 .. 28 is "1"
    std::array<bool, 9> henkanWaku{};   // HenkanWaku1 .. 8 is "1"
    // Per bet type 1 .. 8 its payout slots in order that name a combination: the combination
    // (or horse number) as a number, the payout.
    std::array<std::vector<std::pair<qint64, QString>>, kShubetuCount + 1> entries;
};

// The race's payouts; nothing when it has no HARAI row.
std::optional<HaraiRow> ReadHaraiRow(const RaceKey& race);

struct Harai {
    QString HaraiTanka = QStringLiteral("0");
    QString HenkanFlag = QStringLiteral("0");
};

// Payout per 100 yen and refund flag of a combination: the special payout ("70") first,
// then a refunded horse or frame ("100"), then the first payout slot with the combination.
Harai LookupHarai(int shubetu, const QString& kaime, const HaraiRow* row);

// Stored V7 marks by horse number 1 to 18 ([0] unused): "1" to "7", "X", or empty.
using YosoMarks = std::array<QString, 19>;
// The race's marks; empty while table YosoMark does not exist or holds no row of the race.
YosoMarks LoadYosoMark(const RaceKey& race);

// The mark codes of a combination by bet type, one character per horse (a blank for a
// horse without a stored mark); "XXX" for a "３連複" whose marks are not all different,
// empty for "枠連".
QString OddsMark(int shubetu, const QString& kaime, const YosoMarks& marks);
// The symbols of a mark code: ◎ ○ ▲ △ 注 ⑥ ⑦, a full-width blank for any other.
QString MarkSymbols(int shubetu, const QString& mark);

// The bet types 1 to 8 that have odds rows for the race, ascending.
QVector<int> BetTypesWithOdds(const RaceKey& race);

// Odds as the tables show them: "0" when not above 0, else the odds rounded to
// ten-thousandths without trailing zeros.
QString OddsText(double odds);

// A row of a work list: the combination, its odds as the tables show them, its payout
// and refund flag.
OddsHyoRec WorkListRow(int shubetu, const QString& kaime, double odds, const HaraiRow* payouts);

// One bet type's odds rows of a race as a work list holds them (combination, odds,
// payout, refund flag), in combination order, with an index of the combinations.
class OddsRows {
public:
    explicit OddsRows(std::vector<OddsHyoRec> rows);
    const std::vector<OddsHyoRec>& rows() const { return rows_; }
    // The first row whose Kaime equals the code as text; nullptr when none does.
    const OddsHyoRec* find(const QString& kaime) const;

private:
    std::vector<OddsHyoRec> rows_;
    QHash<QString, qsizetype> index_;
};

// The odds the last LoadOddsHyo read, when they are of this race and bet type and
// nothing in the database has changed since; nullptr otherwise.
std::shared_ptr<const OddsRows> LoadedOddsRows(const RaceKey& race, int shubetu);

// Rebuilds `table` from the race's odds of the bet type in order "1" (by combination),
// "2" (by odds, odds 0 last) or "3" (by V7 marks), with payouts and marks, nothing
// selected. The table is emptied first, so a failure leaves no row of an earlier load.
void LoadOddsHyo(OddsHyo& table, const RaceKey& race, int shubetu, const QString& order);

// Forgets what loads keep for the next ones (the last load's odds, the race's marks and
// payouts, the shared texts): the next load reads and makes everything again.
void ForgetOddsHyoLoads();

// One line of the odds table view.
struct OddsHyoLine {
    QString No, Sentaku, Kaime, Odds, Haraimodoshi, Mark;
    LineColour colour = LineColour::Black;
};
OddsHyoLine OddsHyoLineOf(const OddsHyoRec& row, int index, int shubetu);

// Selection: a left click turns one row over; a right click on a "□" row selects it and
// every "□" row directly above it.
void ToggleSentaku(OddsHyo& table, int index);
void SelectUpwards(OddsHyo& table, int index);
void SetAllSentaku(OddsHyo& table, bool selected);

// An odds row as a new allocation row of the bet type: purchase and latest odds its odds,
// the mark "－", not allocated.
KaimeHyoRec NewKaimeRow(int shubetu, const QString& kachishiki, const OddsHyoRec& row);

// The selected rows as new allocation rows of the bet type, in table order, not allocated.
KaimeHyo SelectedKaime(const OddsHyo& table, int shubetu);

}  // namespace koravel
