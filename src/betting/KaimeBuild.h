#pragma once

#include "betting/KaimeHyo.h"
#include "betting/OddsHyo.h"
#include "shell/RaceKey.h"

#include <QHash>
#include <QString>
#include <array>
#include <functional>
#include <memory>
#include <vector>

namespace koravel {

// Orders of an odds work list.
enum class KaimeOrder {
    Kaime,  // every row by combination
    Odds,   // rows with odds above 0 by odds, then combination
    Ninki,  // rows with odds above 0 by odds, then the others; combination within
};

// The race's odds rows of one bet type with their payouts, for one build, and an index
// of their combinations.
class KaimeOdds {
public:
    KaimeOdds() = default;
    explicit KaimeOdds(std::vector<OddsHyoRec> rows);
    explicit KaimeOdds(std::shared_ptr<const OddsRows> odds);

    const std::vector<OddsHyoRec>& rows() const;
    bool empty() const { return rows().empty(); }
    // The first row whose Kaime equals the code as text; nullptr when none does.
    const OddsHyoRec* find(const QString& kaime) const;

private:
    std::shared_ptr<const OddsRows> odds_;
};

// One runner of the condition window's lists.
struct JyokenUma {
    int umaban = 0;    // 1 to the window's last number
    QString uma;       // the horse number as stored, trimmed
    QString bamei;     // trimmed
    bool torikeshi = false;  // scratched (IJyoCD "1")
};

// The race's runners by horse number; rows numbered "00", not a number or
// outside 1..`lastUmaban` are left out.
std::vector<JyokenUma> LoadJyokenUma(const RaceKey& race, int lastUmaban);

// Reads the work list of bet type `shubetu` of the race in the given order.
KaimeOdds LoadKaimeOdds(const RaceKey& race, int shubetu, KaimeOrder order);

enum class AppendResult {
    Appended,
    NotFound,  // no odds row of the combination
};

// Appends combinations at the end of an allocation table; a combination the table holds
// already is appended again. The table may not change in other ways while the appender
// lives (nothing here lets window events run). Refuses (throws) a table whose allocation
// is running.
class KaimeAppender {
public:
    explicit KaimeAppender(KaimeHyo& table);

    // Room for `count` more rows.
    void reserve(size_t count);

    // The first row of `odds` with the code becomes a row of bet type `shubetu` named
    // `kachishiki`, purchase and latest odds its odds, not allocated.
    AppendResult AppendKaime(int shubetu, const QString& kachishiki, const QString& kaime, const KaimeOdds& odds);
    // `row` itself becomes the table's row.
    AppendResult AppendRow(int shubetu, const QString& kachishiki, const OddsHyoRec& row);

    int appended() const { return appended_; }

private:
    KaimeHyo& table_;
    int appended_ = 0;
};

// Appends the codes in order; true when a code had no odds row (left out). A code the table
// holds already is appended again, the row there kept as it is.
bool AppendKaimeCodes(KaimeHyo& table, int shubetu, const QString& kachishiki, const std::vector<QString>& codes,
                      const KaimeOdds& odds);

// The combinations of the builders, as codes in the order they are formed. Numbers
// outside 1..n and repeats within a set are ignored; a bet type outside 4..8 forms nothing.
std::vector<QString> BoxCombinations(int shubetu, const std::vector<int>& horses, int n);
std::vector<QString> NagashiCombinations(int shubetu, const std::vector<int>& axes, int n);
std::vector<QString> ChakujyunCombinations(int shubetu, const std::array<std::vector<int>, 3>& columns, int n);

// What a builder reads from the condition window.
struct KaimeBuildInput {
    int shubetu = 0;      // the checked bet type, 0 when none
    QString kachishiki;   // its option's caption
    int umaSuu = 0;       // the race's starters: horse numbers 1..umaSuu
    std::vector<int> horses;                 // box set, or the wheel's axes
    std::array<std::vector<int>, 3> columns; // formation columns 1 to 3
};

using KaimeWarn = std::function<void(const QString& text)>;

// Every builder gives true when the reallocation and redraw follow, false when it stops.

// The box, the wheel and the formation stop when nothing is formed or the table is being
// allocated. A failure is reported through the error box and goes on: the rows appended
// before it stay.
bool MakeBoxKaime(KaimeHyo& table, const RaceKey& race, const KaimeBuildInput& in, const KaimeWarn& warn);
bool MakeNagashiKaime(KaimeHyo& table, const RaceKey& race, const KaimeBuildInput& in, const KaimeWarn& warn);
bool MakeChakujyunKaime(KaimeHyo& table, const RaceKey& race, const KaimeBuildInput& in, const KaimeWarn& warn);

// The range modes of the condition window.
// Popularity ranks From to To (positions in popularity order, 1-based).
bool MakeNinkiKaime(KaimeHyo& table, const RaceKey& race, int shubetu, const QString& kachishiki, int from, int to,
                    bool oddsHyoEmpty, const KaimeWarn& warn);
// Latest odds from `from` to `to`, both included.
bool MakeOddsKaime(KaimeHyo& table, const RaceKey& race, int shubetu, const QString& kachishiki, Money from, Money to,
                   const KaimeWarn& warn);
// Win or place bets on the horses at positions From to To of the data-mining order.
bool MakeDMKaime(KaimeHyo& table, const RaceKey& race, int shubetu, const QString& kachishiki, int from, int to,
                 const KaimeWarn& warn);

// The messages of the builders.
extern const QString kMsgNoOdds;     // "オッズが取得されていません。"
extern const QString kMsgKetsujyo;   // "欠場馬の組み合わせは除外しました。"

}  // namespace koravel
