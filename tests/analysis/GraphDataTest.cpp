/*
 * Tests the chart data drawn from odds. Pure functions build the titles, values and labels for the
 * odds chart, the vote share and the per-horse expectation charts, and they decide which axis
 * labels to keep. A database fixture checks that the readers take only one race's rows. Cases are
 * tables run under SCOPED_TRACE, so a failure names its case. For the bet types tested, shares are
 * 75 / odds (25 / odds for type 5), rounded to four decimals.
 */
#include "analysis/GraphData.h"
#include "betting/BetTypes.h"
#include "tests/betting/BettingFixture.h"
#include "tests/support/Fixtures.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

using namespace koravel;
using namespace koravel::test;

namespace {

// Parse's result is dereferenced, so every literal passed here has to be one Money::Parse accepts.
Money M(const char* text) { return *Money::Parse(QString::fromLatin1(text)); }

std::vector<Money> Ms(std::initializer_list<const char*> texts) {
    std::vector<Money> out;
    for (const char* t : texts)
        out.push_back(M(t));
    return out;
}

QStringList Texts(std::initializer_list<const char*> texts) {
    QStringList out;
    for (const char* t : texts)
        out << QString::fromUtf8(t);
    return out;
}

// Widens to optionals so expected values compare directly with ChartData::values.
std::vector<std::optional<Money>> Values(const std::vector<Money>& v) { return {v.begin(), v.end()}; }

}  // namespace

TEST(GraphDataTest, OddsChartInEitherView) {
    struct Case {
        const char* name;
        int shubetu, view;
        std::vector<Money> odds;
        const char* title;
        const char* axis;
        std::vector<Money> values;
        QStringList labels;
    } cases[] = {
        {"win odds as vote shares", 1, kShareView, Ms({"2", "4", "8"}), "得票率グラフ [単勝]", "得票率（％）",
         Ms({"37.5", "18.75", "9.375"}), Texts({"37.5", "18.8", "9.4"})},
        {"win odds as odds", 1, kOddsView, Ms({"2", "4", "8"}), "オッズグラフ [単勝]", "オッズ", Ms({"2", "4", "8"}),
         Texts({"2.0", "4.0", "8.0"})},
        {"the wide divides by three", 5, kShareView, Ms({"2.5", "7.5"}), "得票率グラフ [ワイド]", "得票率（％）",
         Ms({"10", "3.3333"}), Texts({"10.0", "3.3"})},
        {"no odds stay 0 in both views", 4, kShareView, Ms({"12.5", "0", "0"}), "得票率グラフ [馬連]", "得票率（％）",
         Ms({"6", "0", "0"}), Texts({"6.0", "0.0", "0.0"})},
        {"no odds as odds", 8, kOddsView, Ms({"1234.5", "0"}), "オッズグラフ [３連単]", "オッズ", Ms({"1234.5", "0"}),
         Texts({"1234.5", "0.0"})},
        {"a share rounds once to four decimals, ties to even", 1, kShareView, Ms({"3.2", "0.3"}), "得票率グラフ [単勝]",
         "得票率（％）", Ms({"23.4375", "250"}), Texts({"23.4", "250.0"})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Labels carry one decimal: 18.75 shows 18.8 and 3.3333 shows 3.3. Zero odds stay 0 in the
        // share view as well, shown as 0.0.
        const ChartData d = OddsChart(c.shubetu, c.view, c.odds);
        EXPECT_EQ(d.title, QString::fromUtf8(c.title));
        EXPECT_EQ(d.valueAxisTitle, QString::fromUtf8(c.axis));
        EXPECT_EQ(d.values, Values(c.values));
        EXPECT_EQ(d.valueLabels, c.labels);
        QStringList ranks;
        for (size_t i = 1; i <= c.odds.size(); ++i)
            ranks << QString::number(i);
        EXPECT_EQ(d.rowLabels, ranks);  // the odds ranks, not the combinations
    }
}

// E.g. 75 / 7 = 10.714285… gives 10.7143, and 25 / 7 = 3.571428… gives 3.5714; negative odds give
// 0 rather than a negative share.
TEST(GraphDataTest, VoteShareRoundsItsQuotientTiesToEven) {
    struct Case {
        int shubetu;
        const char* odds;
        const char* share;
    } cases[] = {
        {1, "7", "10.7143"},       // 10.714285...
        {5, "7", "3.5714"},        // 3.571428...
        {1, "1.6", "46.875"},
        {1, "0.0001", "750000"},
        {1, "-1", "0"},
        {8, "99999.9", "0.0008"},  // 0.00075000075 rounds up
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.odds);
        EXPECT_EQ(VoteShare(c.shubetu, M(c.odds)), M(c.share));
    }
}

TEST(GraphDataTest, ExpectationByHorseFromTheExactaOdds) {
    using Rows = std::vector<std::pair<QString, double>>;
    struct Case {
        const char* name;
        Rows exacta;
        std::vector<std::pair<int, const char*>> first, second;  // horse, value; others have none
    } cases[] = {
        {"exacta 3-7 at 15.0", {{"0307", 15.0}}, {{3, "5"}}, {{7, "5"}}},
        {"sums over the horse's combinations",
         {{"0307", 15.0}, {"0301", 7.5}, {"0703", 30.0}},
         {{3, "15"}, {7, "2.5"}},
         {{1, "10"}, {3, "2.5"}, {7, "5"}}},
        {"rows without odds add nothing", {{"0102", 0.0}, {"0201", -1.0}, {"0405", 25.0}}, {{4, "3"}}, {{5, "3"}}},
        {"codes naming no horse are passed over",
         {{"1901", 5.0}, {"0100", 5.0}, {"ab01", 5.0}, {"010", 5.0}, {"1801", 75.0}},
         {{18, "1"}},
         {{1, "1"}}},
        {"a race without exacta odds", {}, {}, {}},
    };
    // In the passed-over case, "1901" names horse 19, "0100" names horse 0, "ab01" is not digits
    // and "010" has three characters. Only "1801" at 75 counts, giving 1 to horse 18 first and to
    // horse 1 second.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A code is two digits for the first horse, then two for the second. Each row adds 75 /
        // odds to the first horse's first-place value and to the second horse's second-place
        // value. E.g. "0307" at 15 plus "0301" at 7.5 give horse 3 a first-place value of 5 + 10 =
        // 15.
        const YosoCharts charts = ExpectationCharts(c.exacta);
        const std::pair<const ChartData*, const std::vector<std::pair<int, const char*>>*> both[] = {
            {&charts.first, &c.first}, {&charts.second, &c.second}};
        for (const auto& [chart, expected] : both) {
            // Both charts have 18 slots; only the horses a case lists get a value and a tenths
            // label, so a stray value in any other slot fails the comparison.
            std::vector<std::optional<Money>> values(18);
            QStringList labels(18);
            for (const auto& [horse, v] : *expected) {
                values[size_t(horse - 1)] = M(v);
                labels[horse - 1] = FormatTenths(M(v));
            }
            EXPECT_EQ(chart->values, values);
            EXPECT_EQ(chart->valueLabels, labels);
            EXPECT_EQ(chart->rowLabels.size(), 18);
            EXPECT_EQ(chart->rowLabels.first(), QStringLiteral("1"));
            EXPECT_EQ(chart->rowLabels.last(), QStringLiteral("18"));
            EXPECT_EQ(chart->categoryAxisTitle, QStringLiteral("馬番"));
            EXPECT_TRUE(chart->title.isEmpty());
        }
        EXPECT_EQ(charts.first.valueAxisTitle, QStringLiteral("１着期待値"));
        EXPECT_EQ(charts.second.valueAxisTitle, QStringLiteral("２着期待値"));
    }
}

TEST(GraphDataTest, LabelsThinnedToWhatCanBeRead) {
    struct Case {
        const char* name;
        int rows;
        double plot, label;
        std::vector<int> ranks;  // 1-based
    } cases[] = {
        {"eighteen horses fit", 18, 830, 30, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18}},
        {"just fitting", 4, 100, 25, {1, 2, 3, 4}},
        {"every second, the first too close to keep", 20, 100, 10, {2, 4, 6, 8, 10, 12, 14, 16, 18, 20}},
        {"153 wide combinations", 153, 860, 30, {1, 10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 110, 120, 130, 140, 150}},
        {"4896 trifectas", 4896, 860, 40, {1, 500, 1000, 1500, 2000, 2500, 3000, 3500, 4000, 4500}},
        {"no room: the first alone", 5, 0, 30, {1}},
        {"no rows", 0, 860, 30, {}},
    };
    // The cases expect every step-th rank. E.g. 153 rows with room for about 28 labels (860 / 30)
    // keep ranks 10, 20, … plus rank 1, while 20 rows with room for 10 keep every second rank and
    // drop rank 1 as too close to rank 2.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<int> rows;
        for (int r : c.ranks)
            rows.push_back(r - 1);
        EXPECT_EQ(LabelRows(c.rows, c.plot, c.label), rows);
    }
}

class GraphReadTest : public test::DatabaseTest {};

TEST_F(GraphReadTest, OddsRankedLowestFirstAndThoseWithoutOddsLast) {
    // Odds of 0, a null and -1 all count as no odds and come last as 0, after 2, 2, 4 and 8 in
    // ascending order; the rows of the other bet type and the other race are left out.
    const std::pair<const char*, QVariant> win[] = {{"01", 0.0}, {"02", 8.0}, {"03", 2.0}, {"04", QVariant()},
                                                    {"05", 4.0}, {"06", -1.0}, {"07", 2.0}};
    for (const auto& [k, o] : win)
        AddOdds(kRaceA, 1, QLatin1String(k), o);
    AddOdds(kRaceA, 2, QStringLiteral("01"), 1.1);  // another bet type
    AddOdds(kRaceB, 1, QStringLiteral("01"), 1.5);  // another race
    EXPECT_EQ(ReadGraphOdds(kRaceA, 1), Ms({"2", "2", "4", "8", "0", "0", "0"}));
    EXPECT_EQ(ReadGraphOdds(kRaceA, 3), std::vector<Money>());
}

TEST_F(GraphReadTest, ExpectationReadsTheRaceExactaOnly) {
    // Only bet type 6 of kRaceA is read: "0307" at 15 gives 75 / 15 = 5 to horse 3 (index 2) first
    // and to horse 7 (index 6) second, while "0703" at 0 adds nothing.
    AddOdds(kRaceA, 6, QStringLiteral("0307"), 15.0);
    AddOdds(kRaceA, 6, QStringLiteral("0703"), 0.0);
    AddOdds(kRaceA, 4, QStringLiteral("0307"), 3.0);  // the quinella
    AddOdds(kRaceB, 6, QStringLiteral("0307"), 1.5);  // another race
    const YosoCharts charts = ReadExpectationCharts(kRaceA);
    std::vector<std::optional<Money>> first(18), second(18);
    first[2] = M("5");
    second[6] = M("5");
    EXPECT_EQ(charts.first.values, first);
    EXPECT_EQ(charts.second.values, second);
    // A different race number on the same day and course has no rows, so both charts stay as 18
    // empty slots.
    const YosoCharts none = ReadExpectationCharts({kRaceA.kaisaibi, kRaceA.kaijyoNo, QStringLiteral("01")});
    EXPECT_EQ(none.first.values, std::vector<std::optional<Money>>(18));
    EXPECT_EQ(none.second.values, std::vector<std::optional<Money>>(18));
}
