/*
 * Tests the combination generators and the builders that fill a KaimeHyo from the odds of a race.
 * The free Box, Nagashi and Chakujyun combination functions are checked alone for the codes they
 * form and for their counts. The fixture tests seed odds, HARAI and UMA_RACE rows through the
 * DatabaseTest connection, then call LoadKaimeOdds, KaimeAppender and the Make*Kaime builders,
 * gathering every warning in the fixture's list through recorder(). Builders append behind
 * whatever the table holds, so each case starts from an empty table and a cleared list. The last
 * two tests load the global gOddsHyo and clear it when done.
 */
#include "betting/KaimeBuild.h"

#include "platform/Error.h"
#include "tests/betting/BettingFixture.h"
#include "tests/support/Fixtures.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <optional>
#include <set>

using namespace koravel;
using namespace koravel::test;

namespace {

// Copies generator output into a QStringList so EXPECT_EQ can compare it with a literal list.
QStringList list(const std::vector<QString>& codes) { return QStringList(codes.begin(), codes.end()); }

// Horse numbers 1 to n, e.g. upTo(3) is {1, 2, 3}; empty for n below 1.
std::vector<int> upTo(int n) {
    std::vector<int> h;
    for (int i = 1; i <= n; ++i)
        h.push_back(i);
    return h;
}

// Forms a two-horse code from two zero-padded numbers: pair(1, 3) is "0103", pair(10, 12) is
// "1012".
QString pair(int a, int b) { return QStringLiteral("%1%2").arg(a, 2, 10, QLatin1Char('0')).arg(b, 2, 10, QLatin1Char('0')); }

class KaimeBuildTest : public test::DatabaseTest {
protected:
    // The lambda captures this, so the KaimeWarn must not outlive the fixture.
    KaimeWarn recorder() {
        return [this](const QString& text) { warnings << text; };
    }
    // The combination codes of a table in row order, the form most expectations compare.
    static QStringList codes(const KaimeHyo& t) {
        QStringList out;
        for (const auto& r : t)
            out << r.Kaime;
        return out;
    }
    // 馬連 of horses 1..5 with odds 2.0 + the pair's place; no row with horse 6.
    static void addUmaren() {
        // n counts pairs in loop order, so 0102 gets 2.0, 0103 gets 3.0, 0105 gets 5.0, 0203 gets
        // 6.0 and 0405, the tenth pair, gets 11.0.
        int n = 0;
        for (int a = 1; a <= 5; ++a)
            for (int b = a + 1; b <= 5; ++b)
                AddOdds(kRaceA, 4, pair(a, b), 2.0 + n++);
    }

    QStringList warnings;
};

}  // namespace

// The first argument of each generator is the bet type code and the last is the runner count N.
// The expectations require unordered types to list each set once with horses ascending, ordered
// types to list every arrangement, horses above N and repeated horses to drop out (box {6, 2, 2,
// 19, 1} of 5 gives only 0102), and a type with no generator to give nothing. A wheel puts the
// axis first in ordered types (馬単 axis 2 of 4 has no 0102) and pairs two axes with each other only
// once.
TEST(KaimeCombinationsTest, FormsTheCodesInOrder) {
    using Cols = std::array<std::vector<int>, 3>;
    const struct {
        const char* what;
        std::vector<QString> codes;
        QStringList expected;
    } cases[] = {
        {"box 馬連 of one horse", BoxCombinations(4, {3}, 18), {}},
        {"box ３連複 of 2 5 7", BoxCombinations(7, {7, 2, 5}, 18), {"020507"}},
        {"box 馬単 of 1 2", BoxCombinations(6, {1, 2}, 18), {"0102", "0201"}},
        {"box ３連単 of 1 2 3", BoxCombinations(8, {1, 2, 3}, 18), {"010203", "010302", "020103", "020301", "030102", "030201"}},
        {"box above N and twice", BoxCombinations(5, {6, 2, 2, 19, 1}, 5), {"0102"}},
        {"box of a bet type without builder", BoxCombinations(3, {1, 2, 3}, 18), {}},
        {"wheel 馬連 axis 3 of 5", NagashiCombinations(4, {3}, 5), {"0103", "0203", "0304", "0305"}},
        {"wheel 馬連 axes 1 2 of 5", NagashiCombinations(4, {1, 2}, 5), {"0102", "0103", "0104", "0105", "0203", "0204", "0205"}},
        {"wheel 馬単 axis 2 of 4", NagashiCombinations(6, {2}, 4), {"0201", "0203", "0204"}},
        {"wheel 馬単 axes 1 2 of 3", NagashiCombinations(6, {1, 2}, 3), {"0102", "0103", "0201", "0203"}},
        {"wheel ３連単 axis 1 of 4", NagashiCombinations(8, {1}, 4), {"010203", "010204", "010302", "010304", "010402", "010403"}},
        {"wheel ３連複 axis 4 of 4", NagashiCombinations(7, {4}, 4), {"010204", "010304", "020304"}},
        {"wheel axis above N", NagashiCombinations(4, {6}, 5), {}},
        {"formation 馬連 1 2 in both", ChakujyunCombinations(4, Cols{{{1, 2}, {1, 2}, {}}}, 18), {"0102"}},
        {"formation ワイド 3 / 1 2", ChakujyunCombinations(5, Cols{{{3}, {1, 2}, {}}}, 18), {"0103", "0203"}},
        {"formation 馬単 1 2 in both", ChakujyunCombinations(6, Cols{{{1, 2}, {1, 2}, {}}}, 18), {"0102", "0201"}},
        {"formation ３連複 12 / 12 / 3", ChakujyunCombinations(7, Cols{{{1, 2}, {1, 2}, {3}}}, 18), {"010203"}},
        {"formation ３連複 one horse everywhere", ChakujyunCombinations(7, Cols{{{1}, {1}, {1}}}, 18), {}},
        {"formation ３連単 1 / 1 2 3 / 1 2 3", ChakujyunCombinations(8, Cols{{{1}, {1, 2, 3}, {1, 2, 3}}}, 18), {"010203", "010302"}},
        {"formation above N", ChakujyunCombinations(6, Cols{{{1}, {2, 7}, {}}}, 6), {"0102"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(list(c.codes), c.expected);
    }
}

// Counts for 18 runners: ordered trios 18×17×16 = 4896, unordered trios 4896/6 = 816, ordered
// pairs 18×17 = 306, unordered pairs 153; one trio axis leaves 17×16 = 272 ordered or 136
// unordered, and 12 runners give 12×11×10 = 1320.
TEST(KaimeCombinationsTest, CountsOfEighteenRunners) {
    const std::vector<int> all = upTo(18);
    const struct {
        const char* what;
        std::vector<QString> codes;
        size_t count;
    } cases[] = {
        {"box ３連単", BoxCombinations(8, all, 18), 4896},
        {"box ３連複", BoxCombinations(7, all, 18), 816},
        {"box 馬単", BoxCombinations(6, all, 18), 306},
        {"box 馬連", BoxCombinations(4, all, 18), 153},
        {"wheel ３連単 one axis", NagashiCombinations(8, {5}, 18), 272},
        {"wheel ３連複 one axis", NagashiCombinations(7, {5}, 18), 136},
        {"wheel 馬連 every axis", NagashiCombinations(4, all, 18), 153},
        {"formation ３連複 all in every column", ChakujyunCombinations(7, {all, all, all}, 18), 816},
        {"formation ３連単 all in every column", ChakujyunCombinations(8, {all, all, all}, 18), 4896},
        {"formation 馬連 all in both columns", ChakujyunCombinations(4, {all, all, {}}, 18), 153},
        {"box ３連単 of 18 in a race of 12", BoxCombinations(8, all, 12), 1320},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.codes.size(), c.count);
        EXPECT_EQ(std::set<QString>(c.codes.begin(), c.codes.end()).size(), c.codes.size());  // no duplicate
        for (const QString& code : c.codes) {
            // Each horse takes two digits, so a trio code has six characters and three horses.
            const int horses = int(code.size()) / 2;
            std::set<int> seen;
            for (int i = 0; i < horses; ++i) {
                const int h = code.mid(2 * i, 2).toInt();
                EXPECT_GE(h, 1);
                // Only the race of 12 caps horse numbers below 18, and that case is told apart by
                // its label.
                EXPECT_LE(h, c.what == std::string_view("box ３連単 of 18 in a race of 12") ? 12 : 18) << code.toStdString();
                seen.insert(h);
            }
            EXPECT_EQ(int(seen.size()), horses) << code.toStdString();  // never paired with itself
        }
    }
}

// Race A's five 馬連 rows include one with odds 0 and one with null odds, and the race B row must
// never appear. Kaime order lists all five sorted as text. Odds order drops 0102 and 0204 and
// lists the 3.0 tie as 0104 before 0203. Ninki order puts the null row and then the 0 row after
// the priced ones.
TEST_F(KaimeBuildTest, WorkListOrdersAndPayouts) {
    AddOdds(kRaceA, 4, QStringLiteral("0103"), 5.5);
    AddOdds(kRaceA, 4, QStringLiteral("0102"), 0.0);
    AddOdds(kRaceA, 4, QStringLiteral("0203"), 3.0);
    AddOdds(kRaceA, 4, QStringLiteral("0104"), 3.0);
    AddOdds(kRaceA, 4, QStringLiteral("0204"), QVariant());
    AddOdds(kRaceB, 4, QStringLiteral("0105"), 1.5);
    // The payout text "000000450" is expected back as "450" with its leading zeros gone; a
    // combination with no payout reads "0".
    AddHarai(kRaceA, {{"PayUmarenKumi1", "0203"}, {"PayUmarenPay1", "000000450"}});
    const struct {
        KaimeOrder order;
        QStringList kaime;
    } cases[] = {
        {KaimeOrder::Kaime, {"0102", "0103", "0104", "0203", "0204"}},
        {KaimeOrder::Odds, {"0104", "0203", "0103"}},
        {KaimeOrder::Ninki, {"0104", "0203", "0103", "0204", "0102"}},  // as the odds table orders them
    };
    for (const auto& c : cases) {
        const KaimeOdds odds = LoadKaimeOdds(kRaceA, 4, c.order);
        QStringList got;
        for (const auto& r : odds.rows())
            got << r.Kaime;
        EXPECT_EQ(got, c.kaime);
    }
    const KaimeOdds odds = LoadKaimeOdds(kRaceA, 4, KaimeOrder::Kaime);
    ASSERT_TRUE(odds.find(QStringLiteral("0203")));
    EXPECT_EQ(odds.find(QStringLiteral("0203"))->HaraiTanka, QStringLiteral("450"));
    // Odds come back as text without trailing zeros: 0.0 reads "0" and 5.5 reads "5.5".
    EXPECT_EQ(odds.find(QStringLiteral("0102"))->Odds1, QStringLiteral("0"));
    EXPECT_EQ(odds.find(QStringLiteral("0103"))->Odds1, QStringLiteral("5.5"));
    EXPECT_EQ(odds.find(QStringLiteral("0103"))->HaraiTanka, QStringLiteral("0"));
    EXPECT_FALSE(odds.find(QStringLiteral("0105")));  // another race
    EXPECT_FALSE(odds.find(QStringLiteral("103")));   // compared as exact text
    EXPECT_TRUE(LoadKaimeOdds(kRaceA, 8, KaimeOrder::Kaime).empty());
}

// The appender adds a row even when the table already holds that combination, so 0102 and 0103
// each appear twice; only a combination absent from the odds gives NotFound and adds nothing.
TEST_F(KaimeBuildTest, AppendsEveryCombinationThoseTheTableHoldsAgain) {
    addUmaren();
    const KaimeOdds odds = LoadKaimeOdds(kRaceA, 4, KaimeOrder::Kaime);
    KaimeHyo table(1);
    table[0].Shubetu = 4;
    table[0].Kaime = QStringLiteral("0102");  // added from the odds table
    table[0].KonyuKin = QStringLiteral("500");
    KaimeAppender appender(table);
    const QString name = QStringLiteral("馬連");
    EXPECT_EQ(appender.AppendKaime(4, name, QStringLiteral("0102"), odds), AppendResult::Appended);
    EXPECT_EQ(appender.AppendKaime(4, name, QStringLiteral("0103"), odds), AppendResult::Appended);
    EXPECT_EQ(appender.AppendKaime(4, name, QStringLiteral("0103"), odds), AppendResult::Appended);
    EXPECT_EQ(appender.AppendKaime(4, name, QStringLiteral("0106"), odds), AppendResult::NotFound);
    // AppendRow takes the bet type and name passed to it, not those of the odds row, so a 馬連 odds
    // row lands as bet type 5.
    EXPECT_EQ(appender.AppendRow(5, QStringLiteral("ワイド"), *odds.find(QStringLiteral("0102"))), AppendResult::Appended);
    ASSERT_EQ(table.size(), 5u);
    QStringList codes;
    for (const KaimeHyoRec& r : table)
        codes << QString::number(r.Shubetu) + u':' + r.Kaime;
    EXPECT_EQ(codes, QStringList({"4:0102", "4:0102", "4:0103", "4:0103", "5:0102"}));
    // The row already in the table is left as it was, its amount included.
    EXPECT_EQ(table[0].KonyuKin, QStringLiteral("500"));
    // Row 2 is the first appended 0103, whose odds from addUmaren are 3.0, written "3" into both
    // odds columns; amount and refund start empty.
    const KaimeHyoRec& r = table[2];
    EXPECT_EQ(r.Kachishiki, name);
    EXPECT_EQ(r.KonyuOdds, QStringLiteral("3"));
    EXPECT_EQ(r.SaishinOdds, QStringLiteral("3"));
    EXPECT_EQ(r.OddsHendo, QStringLiteral("－"));
    EXPECT_TRUE(r.KonyuKin.isEmpty());
    EXPECT_TRUE(r.Haraimodoshi.isEmpty());
    EXPECT_EQ(r.HaraiTanka, QStringLiteral("0"));
    EXPECT_EQ(r.HenkanFlag, QStringLiteral("0"));
    // Counts the four Appended results, not the row already in the table or the NotFound call.
    EXPECT_EQ(appender.appended(), 4);
}

// Each case gives a builder, its input, the expected return, the warnings and the appended codes.
// False means the builder refused its input; true with a warning means it went on but left
// something out.
TEST_F(KaimeBuildTest, BuilderResultsAndMessages) {
    addUmaren();
    AddOdds(kRaceA, 1, QStringLiteral("01"), 2.0);
    const QString noOdds = QStringLiteral("オッズが取得されていません。");
    const QString left = QStringLiteral("欠場馬の組み合わせは除外しました。");
    // umaSuu 6 puts horse 6 in range although addUmaren gives it no odds, so any combination with
    // it is left out with a warning; every column gets the same horses.
    const auto input = [](int shubetu, std::vector<int> horses) {
        KaimeBuildInput in;
        in.shubetu = shubetu;
        in.kachishiki = KachishikiName(shubetu);
        in.umaSuu = 6;
        in.horses = horses;
        in.columns = {horses, horses, horses};
        return in;
    };
    using Builder = bool (*)(KaimeHyo&, const RaceKey&, const KaimeBuildInput&, const KaimeWarn&);
    const struct {
        const char* what;
        Builder build;
        KaimeBuildInput in;
        bool goesOn;
        QStringList warnings;
        QStringList rows;
    } cases[] = {
        {"box of one horse", MakeBoxKaime, input(4, {2}), false, {QStringLiteral("２馬以上チェックしてください。")}, {}},
        {"box ３連複 of two", MakeBoxKaime, input(7, {1, 2}), true, {noOdds}, {}},  // no trio odds: the list is checked first
        {"box 馬連", MakeBoxKaime, input(4, {3, 1, 2}), true, {}, {"0102", "0103", "0203"}},
        {"box with a horse without odds", MakeBoxKaime, input(4, {5, 6}), true, {left}, {}},
        {"box of a bet type without builder", MakeBoxKaime, input(1, {1, 2}), true, {}, {}},
        {"box of no bet type", MakeBoxKaime, input(0, {1, 2}), true, {noOdds}, {}},
        {"wheel of no horse", MakeNagashiKaime, input(4, {}), false, {QStringLiteral("馬番をチェックしてください。")}, {}},
        {"wheel 馬連 axis 5 of 6", MakeNagashiKaime, input(4, {5}), true, {left}, {"0105", "0205", "0305", "0405"}},
        {"wheel of a bet type without builder", MakeNagashiKaime, input(2, {1}), true, {}, {}},
        {"formation of nothing", MakeChakujyunKaime, input(4, {}), false, {QStringLiteral("正しい組合せをチェックしてください。")}, {}},
        {"formation of one horse", MakeChakujyunKaime, input(4, {1}), false, {QStringLiteral("正しい組合せをチェックしてください。")}, {}},
        {"formation of a bet type without builder", MakeChakujyunKaime, input(1, {1, 2}), true, {noOdds}, {}},
        {"formation 馬連", MakeChakujyunKaime, input(4, {1, 2}), true, {}, {"0102"}},
    };
    // Expectations differ by builder: a bet type with no generator gives true and silence from box
    // and wheel, but the no-odds warning from a formation, even for bet type 1, whose odds row
    // "01" was added.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The table is emptied for each case: the builders append behind what is there.
        KaimeHyo table;
        warnings.clear();
        EXPECT_EQ(c.build(table, kRaceA, c.in, recorder()), c.goesOn);
        EXPECT_EQ(warnings, c.warnings);
        EXPECT_EQ(codes(table), c.rows);
    }
}

// Horses 6 and 7 form only 0607, which has no odds: the builder still returns true, warns once and
// appends nothing.
TEST_F(KaimeBuildTest, EveryCombinationMissingStillGoesOn) {
    addUmaren();
    KaimeBuildInput in;
    in.shubetu = 4;
    in.kachishiki = KachishikiName(4);
    in.umaSuu = 7;
    in.horses = {6, 7};
    KaimeHyo table;
    EXPECT_TRUE(MakeBoxKaime(table, kRaceA, in, recorder()));
    EXPECT_EQ(warnings, QStringList{QStringLiteral("欠場馬の組み合わせは除外しました。")});
    EXPECT_TRUE(table.empty());
}

// The second build appends 0102 again, plus 0106, whose odds row holds 0.0; only 0206, absent from
// the odds, is left out, so the single warning comes from the second call.
TEST_F(KaimeBuildTest, ABuildAgainAppendsWhatItFormsWhateverTheTableHolds) {
    addUmaren();
    AddOdds(kRaceA, 4, QStringLiteral("0106"), 0.0);
    KaimeBuildInput in;
    in.shubetu = 4;
    in.kachishiki = KachishikiName(4);
    in.umaSuu = 6;
    in.horses = {1, 2};
    KaimeHyo table;
    EXPECT_TRUE(MakeBoxKaime(table, kRaceA, in, recorder()));
    in.horses = {1, 2, 6};
    EXPECT_TRUE(MakeBoxKaime(table, kRaceA, in, recorder()));
    EXPECT_EQ(warnings, QStringList{QStringLiteral("欠場馬の組み合わせは除外しました。")});  // 0206
    EXPECT_EQ(codes(table), QStringList({"0102", "0102", "0106"}));
    // Odds 0 are appended as they are.
    EXPECT_EQ(table[2].KonyuOdds, QStringLiteral("0"));
    EXPECT_EQ(table[2].SaishinOdds, QStringLiteral("0"));
}

// hooks.yield is called from inside CalcHaibun while the allocation holds the table. There both
// builders must return false without a warning, and constructing a KaimeAppender must throw Error,
// so the two rows stay as they were.
TEST_F(KaimeBuildTest, NothingIsAppendedWhileTheTableIsAllocated) {
    addUmaren();
    KaimeHyo table;
    KaimeHyoRec row;
    row.Kaime = QStringLiteral("0102");
    row.Shubetu = 4;
    row.KonyuOdds = row.SaishinOdds = QStringLiteral("4");
    table.push_back(row);
    table.push_back(row);
    table[1].Kaime = QStringLiteral("0103");
    KaimeBuildInput in;
    in.shubetu = 4;
    in.kachishiki = KachishikiName(4);
    in.umaSuu = 5;
    in.horses = {1, 2, 3, 4, 5};
    HaibunInputs haibun;
    haibun.method = kHaibunRuison;
    haibun.rieki = QStringLiteral("2000");
    HaibunHooks hooks;
    std::optional<bool> results[2];
    bool threw = false;
    hooks.yield = [&](HaibunInputs&) {
        // The guard runs the checks on the first yield only, however often CalcHaibun yields.
        if (results[0])
            return;
        results[0] = MakeBoxKaime(table, kRaceA, in, recorder());
        results[1] = MakeChakujyunKaime(table, kRaceA, in, recorder());
        try {
            KaimeAppender appender(table);
        } catch (const Error&) {
            threw = true;
        }
    };
    CalcHaibun(table, haibun, hooks);
    EXPECT_EQ(results[0], false);
    EXPECT_EQ(results[1], false);
    EXPECT_TRUE(threw);
    EXPECT_EQ(table.size(), 2u);
    EXPECT_TRUE(warnings.isEmpty());
}

TEST_F(KaimeBuildTest, RangeModes) {
    // 馬連: equal odds sort by combination; two rows without odds.
    const std::pair<const char*, QVariant> umaren[] = {{"0102", 7.0},  {"0103", 2.0}, {"0104", 6.9}, {"0105", 2.0},
                                                       {"0203", 0.0},  {"0204", 7.05}, {"0205", 1.9}, {"0304", 10.0},
                                                       {"0305", QVariant()}, {"0405", 3.0}};
    for (const auto& [k, o] : umaren)
        AddOdds(kRaceA, 4, QLatin1String(k), o);
    const QString name = KachishikiName(4);
    const struct {
        const char* what;
        int from, to;
        bool tail;
        QStringList rows;
    } ninki[] = {
        {"1 to 6", 1, 6, true, {"0205", "0103", "0105", "0405", "0104", "0102"}},
        {"7 to 10 into the rows without odds", 7, 10, true, {"0204", "0304", "0305", "0203"}},
        {"past the end", 11, 20, true, {}},
        {"one rank", 3, 3, true, {"0105"}},
    };
    // Ranks follow ascending odds, with ties broken by code: 0205 at 1.9, 0103 and 0105 at 2.0,
    // 0405 at 3.0, 0104 at 6.9, 0102 at 7.0, then 0204 at 7.05 and 0304 at 10.0. The rows without
    // odds, 0305 (null) and then 0203 (0.0), take ranks 9 and 10. A range past the last rank still
    // returns true with nothing appended.
    for (const auto& c : ninki) {
        SCOPED_TRACE(c.what);
        KaimeHyo table;
        warnings.clear();
        EXPECT_EQ(MakeNinkiKaime(table, kRaceA, 4, name, c.from, c.to, false, recorder()), c.tail);
        EXPECT_EQ(codes(table), c.rows);
        EXPECT_TRUE(warnings.isEmpty());
    }
    // Money::FromWhole gives whole-number bounds, e.g. money(7) for 7.0.
    const auto money = [](int whole) { return Money::FromWhole(whole); };
    const struct {
        const char* what;
        int from, to;
        QStringList rows;
    } odds[] = {
        {"2 to 7 with both borders", 2, 7, {"0103", "0105", "0405", "0104", "0102"}},
        {"10 to 10", 10, 10, {"0304"}},
        {"none in range", 20, 90, {}},
    };
    // Both bounds are inclusive: 2 to 7 keeps 0103 and 0105 at 2.0 and 0102 at 7.0, but not 0205
    // at 1.9 or 0204 at 7.05, listed in ascending odds.
    for (const auto& c : odds) {
        SCOPED_TRACE(c.what);
        KaimeHyo table;
        EXPECT_TRUE(MakeOddsKaime(table, kRaceA, 4, name, money(c.from), money(c.to), recorder()));
        EXPECT_EQ(codes(table), c.rows);
    }

    KaimeHyo table;
    warnings.clear();
    // With the seventh argument true the call returns false with the no-odds warning although 馬連
    // odds exist; the next two calls give a start above the end, and the warnings gather in call
    // order.
    EXPECT_FALSE(MakeNinkiKaime(table, kRaceA, 4, name, 1, 6, true, recorder()));
    EXPECT_FALSE(MakeNinkiKaime(table, kRaceA, 4, name, 7, 6, false, recorder()));
    EXPECT_FALSE(MakeOddsKaime(table, kRaceA, 4, name, money(3), money(2), recorder()));
    EXPECT_EQ(warnings, QStringList({"オッズが取得されていません。", "人気順位の範囲指定が不正です。", "オッズの範囲指定が不正です。"}));
    warnings.clear();
    // No odds of the bet type: nothing, no message, no tail.
    EXPECT_FALSE(MakeNinkiKaime(table, kRaceA, 8, KachishikiName(8), 1, 6, false, recorder()));
    EXPECT_FALSE(MakeOddsKaime(table, kRaceA, 8, KachishikiName(8), money(2), money(7), recorder()));
    EXPECT_TRUE(warnings.isEmpty());
    // The same table serves every refused call above and stays empty, so none of them appended a
    // row.
    EXPECT_TRUE(table.empty());
}

// The UMA_RACE ranks include 00, an empty rank and a blank one, and horse 00 holds rank 03. The
// expectations treat those three ranks and horse 00 as unranked, so the usable order is 03, 01,
// then 04, whose 0.0 odds leave it out with a warning: 1 to 3 appends two rows and warns, and 4 to
// 5 finds no ranked horse.
TEST_F(KaimeBuildTest, DataMiningRanks) {
    const struct {
        const char* uma;
        const char* dm;
    } runners[] = {{"01", "02"}, {"02", ""}, {"03", "01"}, {"04", "04"}, {"05", "00"}, {"06", " "}, {"00", "03"}};
    for (const auto& r : runners)
        DB().execute(QStringLiteral("INSERT INTO UMA_RACE (Year, MonthDay, JyoCD, RaceNum, Umaban, DMJyuni) VALUES (?, ?, ?, ?, ?, ?)"),
                     {kRaceA.year(), kRaceA.monthDay(), kRaceA.kaijyoNo, kRaceA.raceNo, QLatin1String(r.uma), QLatin1String(r.dm)});
    for (const char* uma : {"01", "02", "03", "05", "06"})
        AddOdds(kRaceA, 1, QLatin1String(uma), 4.0);
    AddOdds(kRaceA, 1, QStringLiteral("04"), 0.0);  // scratched after the forecast
    const QString name = KachishikiName(1);
    const struct {
        const char* what;
        int from, to;
        bool tail;
        QStringList warnings;
        QStringList rows;
    } cases[] = {
        {"1 to 2", 1, 2, true, {}, {"03", "01"}},
        {"1 to 3 takes the ranks 01 02 04", 1, 3, true, {"欠場馬の組み合わせは除外しました。"}, {"03", "01"}},
        {"2 to 2", 2, 2, true, {}, {"01"}},
        {"past the ranked horses", 4, 5, false, {"該当のDM予想順位の情報がありません。"}, {}},
        {"end below start", 2, 1, false, {"DM順位の範囲指定が不正です。"}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        KaimeHyo table;
        warnings.clear();
        // The expected return is false only for a range with no ranked horse or a reversed range.
        EXPECT_EQ(MakeDMKaime(table, kRaceA, 1, name, c.from, c.to, recorder()), c.tail);
        EXPECT_EQ(warnings, c.warnings);
        EXPECT_EQ(codes(table), c.rows);
    }
    KaimeHyo table;
    warnings.clear();
    AddOdds(kRaceB, 1, QStringLiteral("01"), 4.0);
    // Race B has odds but no UMA_RACE rows, which gives its own warning.
    EXPECT_FALSE(MakeDMKaime(table, kRaceB, 1, name, 1, 2, recorder()));
    EXPECT_EQ(warnings, QStringList{QStringLiteral("DM予想順位の情報が取得されていません。")});
    warnings.clear();
    EXPECT_FALSE(MakeDMKaime(table, kRaceA, 2, KachishikiName(2), 1, 2, recorder()));  // no place odds
    EXPECT_TRUE(warnings.isEmpty());
}

// A box appended after the odds table of its race and bet type was loaded reads the odds
// the database holds at that moment, whatever changed since the table was loaded.
TEST_F(KaimeBuildTest, ABoxAfterTheOddsTableTakesTheOddsAsTheyAreNow) {
    const auto exec = [](const char* sql) { DB().execute(QString::fromUtf8(sql)); };
    // Each case resets odds and HARAI to the same five rows, loads gOddsHyo for 馬連 of race A,
    // applies its change, then builds a box of 1, 2 and 3 and compares the rows with what the
    // database holds at that point.
    const struct {
        const char* what;
        std::function<void()> between;  // after the table of 馬連 of race A is loaded
        QList<QStringList> rows;        // Kaime, KonyuOdds, HaraiTanka of the box's rows
        // True where a combination has no odds when the box runs, so the left-out warning is
        // expected.
        bool leftOut;
    } cases[] = {
        {"nothing changed", [] {}, {{"0102", "2", "0"}, {"0103", "3.5", "0"}, {"0203", "12.3456", "0"}}, false},
        {"the race's odds changed",
         [&] { exec("UPDATE odds SET odds1 = 7.1 WHERE kaime = '0103'"); },
         {{"0102", "2", "0"}, {"0103", "7.1", "0"}, {"0203", "12.3456", "0"}},
         false},
        {"a combination went", [&] { exec("DELETE FROM odds WHERE kaime = '0102'"); },
         {{"0103", "3.5", "0"}, {"0203", "12.3456", "0"}}, true},
        {"the payouts came",
         [] { AddHarai(kRaceA, {{"PayUmarenKumi1", "0103"}, {"PayUmarenPay1", "000000350"}}); },
         {{"0102", "2", "0"}, {"0103", "3.5", "350"}, {"0203", "12.3456", "0"}},
         false},
        {"another race loaded since",
         [] {
             OddsHyo other;
             LoadOddsHyo(other, kRaceB, 4, QStringLiteral("1"));
         },
         {{"0102", "2", "0"}, {"0103", "3.5", "0"}, {"0203", "12.3456", "0"}},
         false},
        {"another bet type loaded since, then the odds changed",
         [&] {
             OddsHyo other;
             LoadOddsHyo(other, kRaceA, 5, QStringLiteral("1"));
             exec("UPDATE odds SET odds1 = 9.9 WHERE shubetu = '4' AND kaime = '0203'");
         },
         {{"0102", "2", "0"}, {"0103", "3.5", "0"}, {"0203", "9.9", "0"}},
         false},
        {"another connection committed new odds",
         [] {
             // A second connection to the same file, opened with the program password, changes the
             // odds outside the test's connection; the box must see 4.4.
             auto other = Database::open(DB().path(), ProgramFolder::password());
             other->execute(QStringLiteral("UPDATE odds SET odds1 = 4.4 WHERE kaime = '0102'"));
         },
         {{"0102", "4.4", "0"}, {"0103", "3.5", "0"}, {"0203", "12.3456", "0"}},
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        exec("DELETE FROM odds");
        exec("DELETE FROM HARAI");
        AddOdds(kRaceA, 4, QStringLiteral("0102"), 2.0);
        AddOdds(kRaceA, 4, QStringLiteral("0103"), 3.5);
        // 12.3456 is expected back unrounded in every case.
        AddOdds(kRaceA, 4, QStringLiteral("0203"), 12.3456);
        AddOdds(kRaceA, 5, QStringLiteral("0102"), 1.5);
        AddOdds(kRaceB, 4, QStringLiteral("0102"), 8.0);
        // Load orders "1" and "2" must give the same rows, so the box cannot depend on how
        // gOddsHyo was sorted.
        for (const char* order : {"1", "2"}) {
            SCOPED_TRACE(order);
            LoadOddsHyo(gOddsHyo, kRaceA, 4, QLatin1String(order));
            c.between();
            KaimeBuildInput in;
            in.shubetu = 4;
            in.kachishiki = KachishikiName(4);
            in.umaSuu = 3;
            in.horses = {1, 2, 3};
            KaimeHyo table;
            warnings.clear();
            EXPECT_TRUE(MakeBoxKaime(table, kRaceA, in, recorder()));
            QList<QStringList> got;
            for (const KaimeHyoRec& r : table)
                got << QStringList{r.Kaime, r.KonyuOdds, r.HaraiTanka};
            EXPECT_EQ(got, c.rows);
            EXPECT_EQ(warnings, c.leftOut ? QStringList{kMsgKetsujyo} : QStringList{});
        }
    }
    // gOddsHyo is global and would otherwise carry this race into later tests.
    gOddsHyo.clear();
}

// Odds read inside a transaction that is rolled back are not the odds a later box takes.
TEST_F(KaimeBuildTest, ABoxAfterATableLoadedInARolledBackTransactionReadsAgain) {
    AddOdds(kRaceA, 4, QStringLiteral("0102"), 2.0);
    {
        // The Transaction ends at the closing brace; the expectation below needs the 6.5 update
        // gone while gOddsHyo still holds 6.5.
        Database::Transaction tx(DB());
        DB().execute(QStringLiteral("UPDATE odds SET odds1 = 6.5"));
        LoadOddsHyo(gOddsHyo, kRaceA, 4, QStringLiteral("1"));
        ASSERT_EQ(gOddsHyo.at(0).Odds1, QStringLiteral("6.5"));
    }
    KaimeBuildInput in;
    in.shubetu = 4;
    in.kachishiki = KachishikiName(4);
    in.umaSuu = 2;
    in.horses = {1, 2};
    KaimeHyo table;
    EXPECT_TRUE(MakeBoxKaime(table, kRaceA, in, recorder()));
    ASSERT_EQ(table.size(), 1u);
    // 2 is the odds outside the transaction, so the box read the database again rather than the
    // 6.5 held in gOddsHyo.
    EXPECT_EQ(table[0].KonyuOdds, QStringLiteral("2"));
    gOddsHyo.clear();
}
