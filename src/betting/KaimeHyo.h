#pragma once

#include "betting/BetTypes.h"
#include "platform/num/Money.h"

#include <QString>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace koravel {

// One row of the allocation table: a combination to buy and its stake.
struct KaimeHyoRec {
    short Shubetu = 0;      // bet-type code 1 to 8
    QString Kachishiki;     // bet-type name
    QString Kaime;          // combination code
    QString KonyuOdds;      // the odds the amount was computed from
    QString SaishinOdds;    // latest odds; "0" added without odds, "0.0" read back without an odds row
    QString OddsHendo;      // "－", "▲" latest above purchase, "▽" latest below or missing
    QString KonyuKin;       // whole yen; empty when never allocated
    QString HaraiTanka;     // payout per 100 yen: "0", "70" special, "100" refund, else the payout
    QString Haraimodoshi;   // HaraiTanka x KonyuKin / 100; empty where the method leaves it so
    QString HenkanFlag;     // "1" refunded or special payout, else "0"
};

using KaimeHyo = std::vector<KaimeHyoRec>;

// The allocation table of the race on the analysis screen; row i is shown as "No" i + 1.
extern KaimeHyo gKaimeHyo;
// The row (1-based) open in the amount dialog, and the amount handed to and from it.
extern short gKaimeIndex;
extern Money gKonyuKin;

// The allocation methods: 0 equal, 1 total amount, 2 loss recovery.
enum HaibunMethod { kHaibunKinto = 0, kHaibunSogaku = 1, kHaibunRuison = 2 };

// What the allocation reads from the analysis screen.
struct HaibunInputs {
    int method = kHaibunKinto;
    std::optional<Money> unit;  // the chosen item of cboToshiKin; none when nothing is chosen
    QString toshiKin;           // text of txtToshiKin
    QString lostKin;            // text of txtLostKin
    QString rieki;              // text of txtRieki
    int choseiPer = 10;         // the reduction percentage of the adjusted odds
};

// The top-up's work between two yields to window events, in rows looked at.
inline constexpr std::int64_t kTopUpSlice = 1 << 16;

struct HaibunHooks {
    // Shows a warning box ("メッセージ", exclamation icon).
    std::function<void(const QString& text)> warn;
    // Lets pending window events run once before each slice of the top-up, then brings
    // `inputs` up to date: the boxes and the factor may have changed meanwhile.
    std::function<void(HaibunInputs& inputs)> yield;
    std::int64_t slice = kTopUpSlice;  // the work of a slice (RunRuisonKaishu's `work`)
};

struct HaibunResult {
    bool ran = false;                     // false: another allocation of the table is running
    bool unitDefaulted = false;           // no unit was chosen: the first item ("100") is chosen now
    std::optional<QString> toshiKinText;  // txtToshiKin's new text when it was not a number
    std::optional<QString> warning;       // the warning shown
    std::int64_t passes = 0;              // top-up passes run, the last one included
};

// The warnings of the allocation.
extern const QString kMsgUnit;      // "馬券１単位の金額を選択してください。"
extern const QString kMsgToshiKin;  // "投資総額の金額が不正です。"
extern const QString kMsgRieki;     // "資金配分の金額(損失金額、利益予定金額)が不正です。"
extern const QString kMsgKaisyu;    // "調整平均回収率が100%を超えるように買目を選択してください。"

// Sets KonyuKin and Haraimodoshi of every row by the chosen method. Does nothing on an
// empty table, and nothing while another allocation of the same table runs (its top-up
// lets window events run). A failure throws and leaves the rows as far as they were set.
HaibunResult CalcHaibun(KaimeHyo& table, HaibunInputs inputs, const HaibunHooks& hooks);

// True while an allocation of the table runs; no sort, clear or vote may start then.
bool KaimeHyoBusy(const KaimeHyo& table);

// Holds the table busy while it lives: a vote reading the table keeps every allocation,
// sort and clear of it from starting.
class KaimeHyoLock {
public:
    explicit KaimeHyoLock(const KaimeHyo& table);
    ~KaimeHyoLock();
    KaimeHyoLock(const KaimeHyoLock&) = delete;
    KaimeHyoLock& operator=(const KaimeHyoLock&) = delete;

private:
    const KaimeHyo* table_;
};

// HaraiTanka x amount / 100 as text, empty when HaraiTanka is empty.
QString HaraimodoshiOf(const QString& haraiTanka, Money amount);
// Sets a row's amount and its payout.
void SetKonyuKin(KaimeHyoRec& row, Money amount);

// Every row's purchase odds become its latest odds, with the mark "－".
void TakeLatestOdds(KaimeHyo& table);

// The six totals under the table, as their labels show them.
struct KaimeGokei {
    QString KaimeSuu;            // "3 点"
    QString KaisyuRitu;          // "81.25 %"
    QString ChoseiKaisyuRitu;
    QString TotalToshikin;       // "1,200 円"
    QString TotalHaraimodoshi;
    QString Shushi;              // "-1,200 円"
};
KaimeGokei KaimeGokeiOf(const KaimeHyo& table, int choseiPer);

enum class LineColour { Black, Red, Blue };

// One line of the table view.
struct KaimeHyoLine {
    QString No, Kachishiki, Kaime, KonyuOdds, ChoseiOdds, SaishinOdds, OddsHendo, KonyuKin, Haraimodoshi;
    LineColour colour = LineColour::Black;
};
KaimeHyoLine KaimeHyoLineOf(const KaimeHyoRec& row, int index, int choseiPer);

// "▼オッズ順" (by purchase odds, odds 0 last) and "▼買目順" (by bet type, then
// combination); both keep the order of equal rows. False while the table is busy.
bool SortKaimeByOdds(KaimeHyo& table);
bool SortKaimeByKaime(KaimeHyo& table);
// Empties the table; false while it is busy.
bool ClearKaimeHyo(KaimeHyo& table);

}  // namespace koravel
