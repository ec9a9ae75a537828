/*
 * Checks CalcHaibun's three ways of setting each row's stake in a KaimeHyo table, chosen by method
 * 0, 1 or 2: one equal unit, a total shared by the odds, and a loss-recovery top-up that raises
 * amounts pass by pass until every row would return the whole stake plus the profit goal. Small
 * helpers build tables where only the odds and the payout per 100 vary, and read the amount and
 * payout columns back as text. Further tests cover warnings and refusals, the busy guard while a
 * top-up yields to events, the sliced top-up against StepRuisonKaishu, totals, view lines, stable
 * sorts and the strict reading of yen texts.
 */
#include "betting/KaimeHyo.h"
#include "betting/RuisonKaishu.h"

#include "platform/Error.h"

#include <QStringList>
#include <gtest/gtest.h>
#include <limits>
#include <random>

using namespace koravel;

namespace {

struct Row {
    const char* saishin;
    const char* konyu;  // nullptr: the same as saishin
    const char* tanka;
};

// Every row gets the same kind, Kaime "01" and flags, so only the latest and purchase odds and
// HaraiTanka differ; amounts and payouts keep the record's defaults for CalcHaibun to fill.
KaimeHyo table(std::initializer_list<Row> rows) {
    KaimeHyo t;
    for (const Row& r : rows) {
        KaimeHyoRec k;
        k.Shubetu = 1;
        k.Kachishiki = KachishikiName(1);
        k.Kaime = QStringLiteral("01");
        k.SaishinOdds = QLatin1String(r.saishin);
        k.KonyuOdds = QLatin1String(r.konyu ? r.konyu : r.saishin);
        k.OddsHendo = QStringLiteral("－");
        k.HaraiTanka = QLatin1String(r.tanka);
        k.HenkanFlag = QStringLiteral("0");
        t.push_back(k);
    }
    return t;
}

// Ten copies of one row with HaraiTanka "0", for the case where the odds of ten rows together
// reach 100 %.
KaimeHyo tenRows(const char* odds) {
    KaimeHyo t;
    for (int i = 0; i < 10; ++i)
        t.push_back(table({{odds, nullptr, "0"}}).front());
    return t;
}

QStringList amounts(const KaimeHyo& t) {
    QStringList out;
    for (const auto& r : t)
        out << r.KonyuKin;
    return out;
}

QStringList payouts(const KaimeHyo& t) {
    QStringList out;
    for (const auto& r : t)
        out << r.Haraimodoshi;
    return out;
}

// Without a unit the field keeps HaibunInputs' default, which the equal method answers with
// kMsgUnit and 100; the texts go through fromUtf8 so full-width digits and blanks reach the
// parser; p defaults to 10.
HaibunInputs inputs(int method, std::optional<int> unit, const char* total, const char* lost, const char* rieki, int p = 10) {
    HaibunInputs in;
    in.method = method;
    if (unit)
        in.unit = Money::FromWhole(*unit);
    in.toshiKin = QString::fromUtf8(total);
    in.lostKin = QString::fromUtf8(lost);
    in.rieki = QString::fromUtf8(rieki);
    in.choseiPer = p;
    return in;
}

// Every row, winning at its purchase odds (100 without), returns the whole stake plus the goal.
bool recovers(const KaimeHyo& t, int p, Money goal) {
    Money total;
    for (const auto& r : t)
        total += NumberText(r.KonyuKin);
    for (const auto& r : t) {
        const Money k = NumberText(r.KonyuOdds);
        // At p = 10 the factor is 0.9 (the view test turns 12.3 into 11.1): with amounts 1200 and
        // 1000 the total is 2200, and 4.0 × 0.9 × 1200 − 2200 = 2120 and 5.0 × 0.9 × 1000 − 2200 =
        // 2300, both at least a goal of 2000.
        if ((k.isZero() ? Money::FromWhole(100) : k * ChoseiRitu(p)) * NumberText(r.KonyuKin) - total < goal)
            return false;
    }
    return true;
}

}  // namespace

// Payouts are HaraiTanka per 100 staked: unit 500 at 1230 gives 6150, a stake of 300 at 100 gives
// 300 back, at 70 it gives 210, and an empty HaraiTanka leaves the payout empty. The total method
// shares by inverse odds in units of 100: 2000 over 4.0 and 5.0 splits 0.25 : 0.2, about 1111 and
// 889, so 1100 and 900; 250 and 350 are 2.5 and 3.5 units and round to even, 200 and 400.
TEST(AllocationTest, MethodsSetAmountsPayoutsAndWarnings) {
    // passes is the top-up's pass count, non-zero only in loss-recovery cases without a warning.
    // Profit 1000.5 rounds to even 1000, which 500 each meets at p = 0 (4.0 × 500 − 1000 = 1000),
    // while 1001.5 rounds to 1002 and needs 600 each (2400 − 1200 = 1200).
    const struct Case {
        const char* name;
        HaibunInputs in;
        KaimeHyo rows;
        QStringList amounts;
        QStringList payouts;
        QString warning;
        int passes;
    } cases[] = {
        {"equal unit 500, whatever the odds", inputs(0, 500, "", "", ""),
         table({{"0.0", nullptr, "0"}, {"12.3", nullptr, "1230"}, {"3.0", nullptr, ""}}),
         {"500", "500", "500"}, {"0", "6150", ""}, {}, 0},
        {"equal without a chosen unit takes 100", inputs(0, std::nullopt, "", "", ""), table({{"4.0", nullptr, "0"}}),
         {"100"}, {"0"}, kMsgUnit, 0},
        {"equal: refund pays the stake, special 70 per 100", inputs(0, 300, "", "", ""),
         table({{"4.0", nullptr, "100"}, {"4.0", nullptr, "70"}}), {"300", "300"}, {"300", "210"}, {}, 0},
        {"total 2000 over 4.0 and 5.0", inputs(1, 100, "2000", "", ""),
         table({{"4.0", nullptr, "0"}, {"5.0", nullptr, "0"}}), {"1100", "900"}, {"0", "0"}, {}, 0},
        {"total 3000 over 2.5, 3.7 and 12.4", inputs(1, 100, "3000", "", ""),
         table({{"2.5", nullptr, "0"}, {"3.7", nullptr, "0"}, {"12.4", nullptr, "0"}}), {"1600", "1100", "300"},
         {"0", "0", "0"}, {}, 0},
        {"total: a half rounds to even (2.5 units)", inputs(1, 100, "500", "", ""),
         table({{"4.0", nullptr, "0"}, {"4.0", nullptr, "0"}}), {"200", "200"}, {"0", "0"}, {}, 0},
        {"total: a half rounds to even (3.5 units)", inputs(1, 100, "700", "", ""),
         table({{"4.0", nullptr, "0"}, {"4.0", nullptr, "0"}}), {"400", "400"}, {"0", "0"}, {}, 0},
        {"total: an amount of 0 becomes 100", inputs(1, 100, "2000", "", ""),
         table({{"4.0", nullptr, "0"}, {"500.0", nullptr, "0"}}), {"2000", "100"}, {"0", "0"}, {}, 0},
        {"total: purchase odds 0 takes 100", inputs(1, 100, "2000", "", ""),
         table({{"4.0", nullptr, "0"}, {"5.0", "0", "0"}}), {"1100", "100"}, {"0", "0"}, {}, 0},
        {"total: ten rows of 10.0 reach 100 %", inputs(1, 100, "2000", "", ""), tenRows("10.0"),
         QStringList(10, QStringLiteral("0")), QStringList(10, QString()), kMsgKaisyu, 0},
        {"total: latest odds 0.0 count 1", inputs(1, 100, "2000", "", ""),
         table({{"0.0", nullptr, "0"}, {"50.0", nullptr, "0"}}), {"0", "0"}, {"", ""}, kMsgKaisyu, 0},
        {"total of 0", inputs(1, 100, "0", "", ""), table({{"4.0", nullptr, "0"}}), {"0"}, {""}, kMsgToshiKin, 0},
        {"total with separators", inputs(1, 100, "2,000", "", ""),
         table({{"4.0", nullptr, "0"}, {"5.0", nullptr, "0"}}), {"1100", "900"}, {"0", "0"}, {}, 0},
        {"total in full-width digits with blanks", inputs(1, 100, " ２０００　", "", ""),
         table({{"4.0", nullptr, "0"}, {"5.0", nullptr, "0"}}), {"1100", "900"}, {"0", "0"}, {}, 0},
        {"loss recovery: five passes to 1200 and 1000", inputs(2, 100, "", "0", "2000"),
         table({{"4.0", nullptr, "0"}, {"5.0", nullptr, "0"}}), {"1200", "1000"}, {"0", "0"}, {}, 5},
        {"loss recovery: loss and profit 0", inputs(2, 100, "", "0", "0"),
         table({{"4.0", nullptr, "0"}, {"5.0", nullptr, "0"}}), {"0", "0"}, {"", ""}, kMsgRieki, 0},
        {"loss recovery: a text counts 0", inputs(2, 100, "", "abc", "1e3"),
         table({{"4.0", nullptr, "0"}}), {"0"}, {""}, kMsgRieki, 0},
        {"loss recovery: profit 1000.5 rounds to 1000", inputs(2, 100, "", "0", "1000.5", 0),
         table({{"4.0", nullptr, "0"}, {"4.0", nullptr, "0"}}), {"500", "500"}, {"0", "0"}, {}, 1},
        {"loss recovery: profit 1001.5 rounds to 1002", inputs(2, 100, "", "0", "1001.5", 0),
         table({{"4.0", nullptr, "0"}, {"4.0", nullptr, "0"}}), {"600", "600"}, {"0", "0"}, {}, 2},
        {"loss recovery: 4.0 and 5.0 at 30 % recover 20,000,000 in 102,017 passes",
         inputs(2, 100, "", "20000000", "0", 30), table({{"4.0", nullptr, "0"}, {"5.0", nullptr, "0"}}),
         {"20000000", "16000000"}, {"0", "0"}, {}, 102017},
        {"loss recovery: a loss too large to hold", inputs(2, 100, "", "99999999999999999999", "2000"),
         table({{"4.0", nullptr, "0"}, {"5.0", nullptr, "0"}}), {"0", "0"}, {"", ""}, kMsgRieki, 0},
        {"loss recovery: a profit too large to hold, with separators", inputs(2, 100, "", "0", "99,999,999,999,999,999,999"),
         table({{"4.0", nullptr, "0"}}), {"0"}, {""}, kMsgRieki, 0},
        {"loss recovery: loss and profit each held, their sum not", inputs(2, 100, "", "922337203685476", "922337203685476"),
         table({{"4.0", nullptr, "0"}}), {"0"}, {""}, kMsgRieki, 0},
        {"loss recovery: latest odds 0.0 block it", inputs(2, 100, "", "0", "2000"),
         table({{"0.0", nullptr, "0"}, {"50.0", nullptr, "0"}}), {"0", "0"}, {"", ""}, kMsgKaisyu, 0},
        {"loss recovery: purchase odds that cannot recover are refused", inputs(2, 100, "", "0", "2000"),
         table({{"4.0", "1.5", "0"}, {"5.0", "1.5", "0"}}), {"0", "0"}, {"", ""}, kMsgKaisyu, 0},
        {"no method chosen", inputs(-1, 100, "2000", "", ""), table({{"4.0", nullptr, "0"}}), {""}, {""}, {}, 0},
    };
    // Each case runs CalcHaibun once on a copy of its rows; a warning must arrive exactly once
    // through hooks.warn and also match the result's warning, so a refusal is both reported and
    // returned.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KaimeHyo t = c.rows;
        QStringList warnings;
        HaibunHooks hooks;
        hooks.warn = [&](const QString& w) { warnings << w; };
        const HaibunResult r = CalcHaibun(t, c.in, hooks);
        EXPECT_TRUE(r.ran);
        EXPECT_EQ(amounts(t), c.amounts);
        EXPECT_EQ(payouts(t), c.payouts);
        EXPECT_EQ(warnings, c.warning.isEmpty() ? QStringList() : QStringList{c.warning});
        EXPECT_EQ(r.warning.value_or(QString()), c.warning);
        EXPECT_EQ(r.passes, c.passes);
    }
}

// Texts ParseYenText rejects (an exponent, a misplaced comma, an inner blank, nothing) turn the
// total into "0": the result offers "0" as the new total text, warns kMsgToshiKin and leaves both
// amounts at 0.
TEST(AllocationTest, TotalThatIsNoNumberBecomesZeroAndIsRefused) {
    for (const char* text : {"abc", "1e3", "2,00", "20 00", ""}) {
        SCOPED_TRACE(text);
        KaimeHyo t = table({{"4.0", nullptr, "0"}, {"5.0", nullptr, "0"}});
        const HaibunResult r = CalcHaibun(t, inputs(1, 100, text, "", ""), {});
        EXPECT_EQ(r.toshiKinText.value_or(QString()), QStringLiteral("0"));
        EXPECT_EQ(r.warning.value_or(QString()), kMsgToshiKin);
        EXPECT_EQ(amounts(t), QStringList({"0", "0"}));
    }
}

// With rows present, each method would warn on these inputs (no unit, the total "x", loss and
// profit 0); with none, every method runs with no warning and no rewritten total, so the empty
// table is checked before the inputs.
TEST(AllocationTest, EmptyTableChangesNothing) {
    for (int method : {0, 1, 2}) {
        KaimeHyo t;
        const HaibunResult r = CalcHaibun(t, inputs(method, std::nullopt, "x", "0", "0"), {});
        EXPECT_TRUE(r.ran);
        EXPECT_FALSE(r.warning);
        EXPECT_FALSE(r.toshiKinText);
        EXPECT_TRUE(t.empty());
    }
}

// The top-up lets window events run between its steps; what they do takes effect in the next one.
TEST(AllocationTest, TopUpFollowsChangesMadeWhileEventsRun) {
    struct Case {
        const char* name;
        KaimeHyo rows;
        // during gets the table, the inputs the top-up will use next, and the 1-based count of
        // yields so far.
        std::function<void(KaimeHyo&, HaibunInputs&, int call)> during;
        QStringList amounts;  // empty: every row recovers the goal as it stands at the end
        QString warning;
    };
    const KaimeHyo example = table({{"4.0", nullptr, "0"}, {"5.0", nullptr, "0"}});
    // In the last case p = 10 allows odds 2.5 and 3.0 (1/2.25 + 1/2.7 ≈ 0.81), but p = 30 gives
    // 1/1.75 + 1/2.1 ≈ 1.05, so the top-up is refused and the amounts go to 0.
    const Case cases[] = {
        {"table emptied", example, [](KaimeHyo& t, HaibunInputs&, int call) { if (call == 2) t.clear(); }, {}, {}},
        {"row deleted", example, [](KaimeHyo& t, HaibunInputs&, int call) { if (call == 1) t.pop_back(); }, {"900"}, {}},
        {"profit raised", example,
         [](KaimeHyo&, HaibunInputs& in, int call) { if (call == 1) in.rieki = QStringLiteral("4000"); }, {}, {}},
        {"factor lowered until recovery is impossible", table({{"2.5", nullptr, "0"}, {"3.0", nullptr, "0"}}),
         [](KaimeHyo&, HaibunInputs& in, int call) { if (call == 2) in.choseiPer = 30; }, {"0", "0"}, kMsgKaisyu},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KaimeHyo t = c.rows;
        int calls = 0;
        HaibunInputs last;
        HaibunHooks hooks;
        // last keeps the inputs as they stood after the latest yield, which is what the final
        // amounts must satisfy.
        hooks.yield = [&](HaibunInputs& in) {
            c.during(t, in, ++calls);
            last = in;
        };
        hooks.slice = 1;  // events before every step
        const HaibunResult r = CalcHaibun(t, inputs(2, 100, "", "0", "2000"), hooks);
        EXPECT_EQ(r.warning.value_or(QString()), c.warning);
        // Cases without listed amounts check recovery instead, except when the table was emptied,
        // where the empty amount list is compared.
        if (c.amounts.isEmpty() && !t.empty()) {
            EXPECT_TRUE(recovers(t, last.choseiPer, ParseYenText(last.rieki)->roundedWhole()));
        } else {
            EXPECT_EQ(amounts(t), c.amounts);
        }
    }
}

TEST(AllocationTest, TopUpThatWouldNotEndIsRefused) {
    // Purchase odds far below the latest odds: the latest odds pass the first test, but no
    // set of amounts can return the stake plus the goal at the purchase odds.
    KaimeHyo t = table({{"4.0", "1.8", "0"}, {"5.0", "1.2", "0"}});
    // The refusal comes before any slice: at p = 10 the purchase odds give 1/1.62 + 1/1.08 ≈ 1.54,
    // so yields stays 0.
    int yields = 0;
    HaibunHooks hooks;
    hooks.yield = [&](HaibunInputs&) { ++yields; };
    HaibunResult r = CalcHaibun(t, inputs(2, 100, "", "0", "2000"), hooks);
    EXPECT_EQ(r.warning.value_or(QString()), kMsgKaisyu);
    EXPECT_EQ(amounts(t), QStringList({"0", "0"}));
    EXPECT_EQ(yields, 0);
}

// The top-up is refused exactly where the sum of 1 / (purchase odds x factor) reaches 1.
TEST(AllocationTest, TopUpIsRefusedOnlyWhereTheInverseSumReachesOne) {
    // Sums for the cases: 0.5 + 0.5 = 1 is refused, 0.5 + 0.49998 is not; 0.4 + 0.4 at 50 %; a
    // lone 1.0 gives 1; 0.01 + 1/1.02 ≈ 0.99 stays below.
    const struct Case {
        const char* name;
        KaimeHyo rows;
        int p;
        bool refused;
    } cases[] = {
        {"2.0 and 2.0 without reduction: the sum is 1", table({{"4.0", "2.0", "0"}, {"5.0", "2.0", "0"}}), 0, true},
        {"2.0 and 2.0001: just below 1", table({{"4.0", "2.0", "0"}, {"5.0", "2.0001", "0"}}), 0, false},
        {"5.0 and 5.0 at 50 %: adjusted 2.5 and 2.5", table({{"5.0", nullptr, "0"}, {"5.0", nullptr, "0"}}), 50, false},
        {"a row at purchase odds 1.0", table({{"5.0", "1.0", "0"}, {"50.0", nullptr, "0"}}), 0, true},
        {"a row without purchase odds counts 1/100", table({{"4.0", "0", "0"}, {"5.0", "1.02", "0"}}), 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KaimeHyo t = c.rows;
        const HaibunResult r = CalcHaibun(t, inputs(2, 100, "", "0", "2000", c.p), {});
        EXPECT_EQ(r.warning.value_or(QString()), c.refused ? kMsgKaisyu : QString());
        // A refusal zeroes every amount; otherwise each row must return its stake plus 2000 at its
        // purchase odds.
        if (c.refused)
            EXPECT_EQ(amounts(t), QStringList(qsizetype(t.size()), QStringLiteral("0")));
        else
            EXPECT_TRUE(recovers(t, c.p, Money::FromWhole(2000)));
    }
}

// The top-up taken in steps gives what StepRuisonKaishu gives pass by pass, rounding
// included, on random tables (amounts with fractions among them) and in slices of any size.
TEST(AllocationTest, TopUpInStepsEqualsThePassByPassTopUp) {
    // A fixed seed makes every run draw the same tables.
    std::mt19937 random(20261216);
    const auto pick = [&](int from, int to) { return std::uniform_int_distribution<int>(from, to)(random); };
    int compared = 0;
    for (int round = 0; round < 800; ++round) {
        KaimeHyo t;
        const int rows = pick(1, 7);
        const int p = pick(0, 6) == 0 ? 0 : pick(1, 30);
        double inverse = 0;
        for (int i = 0; i < rows; ++i) {
            KaimeHyoRec r = table({{"1.0", nullptr, ""}}).front();
            // With 10,000 raw to 1 (1,000,000 raw is a whole hundred below), tenths * 1000 gives
            // odds of tenths / 10: none in one row of ten, else 1.1 up to 10.0 or 150.0.
            const int tenths = pick(0, 9) == 0 ? 0 : pick(11, pick(0, 1) ? 100 : 1500);
            r.KonyuOdds = Money::FromRaw(std::int64_t(tenths) * 1000).toString();
            r.SaishinOdds = r.KonyuOdds;
            r.HaraiTanka = pick(0, 1) ? QStringLiteral("0") : pick(0, 1) ? QString() : QStringLiteral("1230");
            // Whole hundreds mostly; now and then an amount a user typed, with a fraction.
            const std::int64_t raw = pick(0, 3) == 0 ? std::int64_t(pick(0, 5000000)) * 10 : std::int64_t(pick(0, 80)) * 1000000;
            r.KonyuKin = Money::FromRaw(raw).toString();
            // The same inverse sum the refusal uses, in double, with rows without odds counting
            // 0.01.
            inverse += tenths == 0 ? 0.01 : 1.0 / (NumberText(r.KonyuOdds) * ChoseiRitu(p)).toDouble();
            t.push_back(r);
        }
        if (inverse > 0.85)
            continue;  // too slow pass by pass, or never ends
        HaibunInputs in = inputs(2, 100, "", "", "", p);
        // Now and then a long top-up, where rows take turns for thousands of passes.
        const bool longOne = rows <= 4 && pick(0, 39) == 0;
        in.lostKin = QString::number(longOne ? pick(1000000, 3000000) : pick(0, 3) ? pick(0, 60000) : pick(0, 300000));
        // The profit is either a whole number plus .5, to test rounding, or the text "x".
        in.rieki = pick(0, 1) ? QString::number(pick(0, 5000)) + QStringLiteral(".5") : QStringLiteral("x");

        KaimeHyo reference = t;
        std::int64_t passes = 0;
        // StepRuisonKaishu runs until it returns 0, and the final call is counted, so passes is at
        // least 1.
        do
            ++passes;
        while (StepRuisonKaishu(reference, in) != 0);

        SCOPED_TRACE(round);
        KaimeHyo whole = t;
        // One unbounded run must end, neither pausing nor reporting Endless, after the same passes
        // with the same amounts and payouts.
        const TopUpRun run = RunRuisonKaishu(whole, in, std::numeric_limits<std::int64_t>::max());
        EXPECT_EQ(run.end, TopUpRun::Ended);
        EXPECT_EQ(run.passes, passes);
        EXPECT_EQ(amounts(whole), amounts(reference));
        EXPECT_EQ(payouts(whole), payouts(reference));

        KaimeHyo sliced = t;
        std::int64_t slicedPasses = 0;
        // Random slices of 1 to 20 passes, resumed on the same table until Ended, must add up to
        // the same passes and amounts.
        for (TopUpRun part{TopUpRun::Paused, 0}; part.end != TopUpRun::Ended;) {
            part = RunRuisonKaishu(sliced, in, pick(1, 20));
            ASSERT_NE(part.end, TopUpRun::Endless);
            slicedPasses += part.passes;
        }
        EXPECT_EQ(slicedPasses, passes);
        EXPECT_EQ(amounts(sliced), amounts(reference));
        ++compared;
    }
    // More than half of the 800 rounds must survive the 0.85 skip.
    EXPECT_GT(compared, 400);
}

// A top-up lets window events run between slices of its work; the slices change nothing
// of the result.
TEST(AllocationTest, ATopUpLetsEventsRunBetweenSlices) {
    // At 30 % the case takes 102,017 passes: slices of 16 must yield more than once, an unbounded
    // slice exactly once, with equal passes and amounts either way; shown holds the counts as text
    // for the failure message.
    const HaibunInputs in = inputs(2, 100, "", "20000000", "0", 30);
    QStringList shown;
    for (const std::int64_t slice : {std::int64_t(16), std::numeric_limits<std::int64_t>::max()}) {
        KaimeHyo t = table({{"4.0", nullptr, "0"}, {"5.0", nullptr, "0"}});
        int yields = 0;
        HaibunHooks hooks;
        hooks.yield = [&](HaibunInputs&) { ++yields; };
        hooks.slice = slice;
        const HaibunResult r = CalcHaibun(t, in, hooks);
        EXPECT_EQ(r.passes, 102017);
        EXPECT_EQ(amounts(t), QStringList({"20000000", "16000000"}));
        shown << QString::number(yields);
    }
    EXPECT_GT(shown[0].toInt(), 1) << shown.join(u' ').toStdString();
    EXPECT_EQ(shown[1], QStringLiteral("1"));
}

TEST(AllocationTest, NoSecondAllocationSortOrClearWhileTheTopUpRuns) {
    // Rows in 5.0, 4.0 order, so a sort that slipped past the guard would bring 4.0 to the front.
    KaimeHyo t = table({{"5.0", nullptr, "0"}, {"4.0", nullptr, "0"}});
    bool checked = false;
    HaibunHooks hooks;
    // Checked on the first yield only, while the top-up holds the table busy: a second CalcHaibun
    // does not run, both sorts and the clear are refused, and neither amounts nor order change; a
    // different table stays free, so the guard is per table.
    hooks.yield = [&](HaibunInputs&) {
        if (checked)
            return;
        checked = true;
        EXPECT_TRUE(KaimeHyoBusy(t));
        const KaimeHyo before = t;
        const HaibunResult inner = CalcHaibun(t, inputs(0, 500, "", "", ""), {});
        EXPECT_FALSE(inner.ran);
        EXPECT_FALSE(SortKaimeByOdds(t));
        EXPECT_FALSE(SortKaimeByKaime(t));
        EXPECT_FALSE(ClearKaimeHyo(t));
        EXPECT_EQ(amounts(t), amounts(before));
        EXPECT_EQ(t.front().SaishinOdds, QStringLiteral("5.0"));
        // Another table is free.
        KaimeHyo other = table({{"4.0", nullptr, "0"}});
        EXPECT_TRUE(CalcHaibun(other, inputs(0, 500, "", "", ""), {}).ran);
    };
    EXPECT_TRUE(CalcHaibun(t, inputs(2, 100, "", "0", "2000"), hooks).ran);
    EXPECT_TRUE(checked);
    // After the run the guard is released; the 5.0 row holds 1000 and the 4.0 row 1200.
    EXPECT_FALSE(KaimeHyoBusy(t));
    EXPECT_EQ(amounts(t), QStringList({"1000", "1200"}));
    EXPECT_TRUE(SortKaimeByOdds(t));
}

TEST(AllocationTest, StepRaisesEveryRowShortOfTheGoal) {
    // Before the step the total is 1600; 4.0 × 0.9 × 900 − 1600 = 1640 and 4.5 × 700 − 1600 = 1550
    // both fall short of 2000, so each rises by 100. It returns 1 though two rows rose, so the
    // value is no row count.
    KaimeHyo t = table({{"4.0", nullptr, "1230"}, {"5.0", nullptr, ""}});
    t[0].KonyuKin = QStringLiteral("900");
    t[1].KonyuKin = QStringLiteral("700");
    const HaibunInputs in = inputs(2, 100, "", "0", "2000");
    EXPECT_EQ(StepRuisonKaishu(t, in), 1);
    EXPECT_EQ(amounts(t), QStringList({"1000", "800"}));
    // Payout is HaraiTanka per 100: 1230 × 1000 / 100 = 12300; the empty HaraiTanka leaves the
    // payout empty.
    EXPECT_EQ(payouts(t), QStringList({"12300", ""}));
    t[0].KonyuKin = QStringLiteral("1200");
    t[1].KonyuKin = QStringLiteral("1000");
    // At 1200 and 1000 both rows return at least 2000 (2120 and 2300), so the step returns 0, as
    // it does for an empty table.
    EXPECT_EQ(StepRuisonKaishu(t, in), 0);
    KaimeHyo none;
    EXPECT_EQ(StepRuisonKaishu(none, in), 0);
}

TEST(AllocationTest, Totals) {
    // Rates come from the inverse odds: 1 / (1/4.0 + 1/5.0) = 2.2222 shows 222.22 %, and at p = 10
    // 1 / (1/3.6 + 1/4.5) = 2 shows 200.00 %. Balance is payouts minus stake: 13530 − 2000 =
    // 11530. Only the 1.0 row rates in the third case, its 0.9 raised to 1, giving 100 %. In the
    // tie case 1/6.4 = 0.15625 rounds to even 0.1562, and 1 / (0.1562 + 0.5) shows 152.39 %.
    const struct Case {
        const char* name;
        KaimeHyo rows;
        std::vector<const char*> kin;
        std::vector<const char*> back;
        int p;
        KaimeGokei want;
    } cases[] = {
        {"empty", {}, {}, {}, 10, {"0 点", "0.00 %", "0.00 %", "0 円", "0 円", "0 円"}},
        {"two rows, a loss", table({{"4.0", nullptr, "0"}, {"5.0", nullptr, "0"}}), {"1100", "900"}, {"0", "0"}, 10,
         {"2 点", "222.22 %", "200.00 %", "2,000 円", "0 円", "-2,000 円"}},
        {"no reduction: both rates alike", table({{"4.0", nullptr, "0"}, {"5.0", nullptr, "0"}}), {"1100", "900"},
         {"0", "0"}, 0, {"2 点", "222.22 %", "222.22 %", "2,000 円", "0 円", "-2,000 円"}},
        {"a paid race", table({{"4.0", nullptr, "1230"}, {"5.0", nullptr, "0"}}), {"1100", "900"}, {"13530", "0"}, 10,
         {"2 点", "222.22 %", "200.00 %", "2,000 円", "13,530 円", "11,530 円"}},
        {"odds 0.0 and empty take no part in the rates, adjusted odds below 1 count 1",
         table({{"0.0", nullptr, "0"}, {"", nullptr, "0"}, {"1.0", nullptr, "0"}}), {"100", "", "100"}, {"", "", ""}, 10,
         {"3 点", "100.00 %", "100.00 %", "200 円", "0 円", "-200 円"}},
        {"a quotient's tie rounds to even (1/6.4 = 0.1562)", table({{"6.4", nullptr, "0"}, {"2.0", nullptr, "0"}}),
         {"0", "0"}, {"", ""}, 0, {"2 点", "152.39 %", "152.39 %", "0 円", "0 円", "0 円"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KaimeHyo t = c.rows;
        for (size_t i = 0; i < t.size(); ++i) {
            t[i].KonyuKin = QLatin1String(c.kin[i]);
            t[i].Haraimodoshi = QLatin1String(c.back[i]);
        }
        const KaimeGokei g = KaimeGokeiOf(t, c.p);
        EXPECT_EQ(g.KaimeSuu, c.want.KaimeSuu);
        EXPECT_EQ(g.KaisyuRitu, c.want.KaisyuRitu);
        EXPECT_EQ(g.ChoseiKaisyuRitu, c.want.ChoseiKaisyuRitu);
        EXPECT_EQ(g.TotalToshikin, c.want.TotalToshikin);
        EXPECT_EQ(g.TotalHaraimodoshi, c.want.TotalHaraimodoshi);
        EXPECT_EQ(g.Shushi, c.want.Shushi);
    }
}

TEST(AllocationTest, LinesOfTheView) {
    const struct Case {
        const char* kachishiki;
        const char* kaime;
        const char* konyu;
        const char* saishin;
        const char* kin;
        const char* back;
        const char* tanka;
        const char* flag;
        KaimeHyoLine want;
    } cases[] = {
        {"単勝", "05", "12.3", "10.5", "12000", "0", "0", "0",
         {"1", "単勝", "05", "12.3", "11.1", "10.5", "－", "12,000", "", LineColour::Black}},
        {"枠連", "36", "0.0", "0.0", "", "", "0", "0", {"1", "枠連", "3-6", "0.0", "1.0", "0.0", "－", "", "", LineColour::Black}},
        {"馬単", "0712", "5.5", "5.5", "100", "1230", "1230", "0",
         {"1", "馬単", "07-12", "5.5", "5.0", "5.5", "－", "100", "1,230", LineColour::Red}},
        {"３連単", "010203", "4.5", "", "100", "100", "100", "1",
         {"1", "３連単", "01-02-03", "4.5", "4.0", "-.--", "－", "100", "100", LineColour::Blue}},
        {"ワイド", "0102", "", "3.0", "0", "", "", "0", {"1", "ワイド", "01-02", "-.--", "-.--", "3.0", "－", "0", "", LineColour::Black}},
        // An amount with a fraction shows it, as the vote reads it.
        {"馬連", "0102", "3.0", "3.0", "100.5", "", "0", "0",
         {"1", "馬連", "01-02", "3.0", "2.7", "3.0", "－", "100.5", "", LineColour::Black}},
        {"馬連", "0103", "3.0", "3.0", "1234567.25", "", "0", "0",
         {"1", "馬連", "01-03", "3.0", "2.7", "3.0", "－", "1,234,567.25", "", LineColour::Black}},
        {"馬連", "0104", "3.0", "3.0", "0.5", "", "0", "0",
         {"1", "馬連", "01-04", "3.0", "2.7", "3.0", "－", "0.5", "", LineColour::Black}},
    };
    // Kaime texts split into pairs joined by '-', except the one kind where "36" becomes 3-6;
    // amounts keep their separators and any fraction.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kachishiki);
        KaimeHyoRec r;
        r.Kachishiki = QString::fromUtf8(c.kachishiki);
        r.Shubetu = short(ShubetuOf(r.Kachishiki));
        r.Kaime = QLatin1String(c.kaime);
        r.KonyuOdds = QLatin1String(c.konyu);
        r.SaishinOdds = QLatin1String(c.saishin);
        r.OddsHendo = QStringLiteral("－");
        r.KonyuKin = QLatin1String(c.kin);
        r.Haraimodoshi = QLatin1String(c.back);
        r.HaraiTanka = QLatin1String(c.tanka);
        r.HenkanFlag = QLatin1String(c.flag);
        // Index 0 shows No "1", and p = 10 gives the adjusted odds: 12.3 × 0.9 = 11.07 shows 11.1,
        // 4.5 × 0.9 = 4.05 shows 4.0 (half to even), 0.0 shows 1.0, and missing odds show -.--.
        const KaimeHyoLine l = KaimeHyoLineOf(r, 0, 10);
        EXPECT_EQ(QStringList({l.No, l.Kachishiki, l.Kaime, l.KonyuOdds, l.ChoseiOdds, l.SaishinOdds, l.OddsHendo, l.KonyuKin,
                               l.Haraimodoshi}),
                  QStringList({c.want.No, c.want.Kachishiki, c.want.Kaime, c.want.KonyuOdds, c.want.ChoseiOdds, c.want.SaishinOdds,
                               c.want.OddsHendo, c.want.KonyuKin, c.want.Haraimodoshi}));
        // Colour is compared as int; the rows with a non-zero payout show Red with HenkanFlag 0
        // and Blue with 1.
        EXPECT_EQ(int(l.colour), int(c.want.colour));
    }
}

TEST(AllocationTest, SortsKeepEqualRowsInOrder) {
    KaimeHyo t;
    const struct {
        int shubetu;
        const char* kaime;
        const char* konyu;
    } rows[] = {{4, "0305", "12.0"}, {1, "10", "0"}, {1, "02", "9.5"}, {4, "0103", "12.0"}, {8, "010203", "100.0"}, {1, "02", ""}};
    // Two rows share odds 12.0 and two share kind 1 with Kaime 02, so both sorts must prove
    // stable.
    for (const auto& r : rows) {
        KaimeHyoRec k;
        k.Shubetu = short(r.shubetu);
        k.Kachishiki = KachishikiName(r.shubetu);
        k.Kaime = QLatin1String(r.kaime);
        k.KonyuOdds = QLatin1String(r.konyu);
        t.push_back(k);
    }
    const auto order = [&] {
        QStringList out;
        for (const auto& r : t)
            out << QString::number(r.Shubetu) + u':' + r.Kaime + u':' + r.KonyuOdds;
        return out;
    };
    ASSERT_TRUE(SortKaimeByOdds(t));
    // 9.5 before 12.0 (not by text), equal odds in table order, no odds last.
    EXPECT_EQ(order(), QStringList({"1:02:9.5", "4:0305:12.0", "4:0103:12.0", "8:010203:100.0", "1:10:0", "1:02:"}));
    // By kind, then Kaime text; the two 1:02 rows keep the order the odds sort gave them.
    ASSERT_TRUE(SortKaimeByKaime(t));
    EXPECT_EQ(order(), QStringList({"1:02:9.5", "1:02:", "1:10:0", "4:0103:12.0", "4:0305:12.0", "8:010203:100.0"}));
    ASSERT_TRUE(ClearKaimeHyo(t));
    EXPECT_TRUE(t.empty());
}

TEST(AllocationTest, YenTextsAreReadStrictly) {
    const struct {
        const char* text;
        const char* value;  // nullptr: not a number
    } cases[] = {
        {"2000", "2000"},    {" 2000 ", "2000"},   {"1,000", "1000"},   {"12,345,678", "12345678"}, {"２，０００", "2000"},
        {"　１２３　", "123"}, {"-500", "-500"},    {"1000.5", "1000.5"}, {"1,000.25", "1000.25"},
        {"1e3", nullptr},    {"1,00", nullptr},    {",100", nullptr},   {"1000,", nullptr},          {"1,0000", nullptr},
        {"12 3", nullptr},   {"", nullptr},        {"円", nullptr},     {"0x10", nullptr},           {"1.000,5", nullptr},
        {"99999999999999999999", nullptr},
    };
    // Accepted: surrounding blanks (full-width too), full-width digits and commas, a minus sign, a
    // decimal part, and commas in groups of three. Rejected: exponents, misplaced or trailing
    // commas, inner blanks, the empty text, hex, a comma as decimal point and values too large to
    // hold.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const auto v = ParseYenText(QString::fromUtf8(c.text));
        ASSERT_EQ(v.has_value(), c.value != nullptr);
        if (v) {
            EXPECT_EQ(v->toString(), QLatin1String(c.value));
        }
    }
}

TEST(AllocationTest, AProgramNumberThatIsNoNumberFails) {
    KaimeHyo t = table({{"4.0", "x", "0"}});
    // An unreadable purchase odds text makes CalcHaibun throw Error, and the table is not left
    // busy afterwards.
    EXPECT_THROW(CalcHaibun(t, inputs(1, 100, "2000", "", ""), {}), Error);
    EXPECT_FALSE(KaimeHyoBusy(t));
}
