// The time-series sheet: odds times, odds, the 28 indicators and their
// guards, the marks and the ranks.

#include "platform/Error.h"
#include "tests/support/Fixtures.h"
#include "tests/support/TestSupport.h"
#include "tests/timeseries/JKFixture.h"
#include "timeseries/JKUmaHyo.h"

#include <gtest/gtest.h>

using namespace koravel;
using namespace koravel::test;

namespace {

// Money from a decimal text; the parse result is dereferenced, so the text must be a number.
Money Value(const char* text) { return *Money::Parse(QString::fromLatin1(text)); }

// A horse with the given odds T1, F1, T2, F2, T3, F3 and its columns.
JKUmaRec Horse(const std::array<const char*, 6>& odds, int starters = 16) {
    // Horse number 01 only; the frame and name stay empty because only the computed columns are
    // checked.
    JKUmaRec u;
    u.Umaban = QStringLiteral("01");
    for (int i = 0; i < 6; ++i)
        u.Col[size_t(i)] = Value(odds[size_t(i)]);
    // CalcJKColumns works the indicator columns out of the six odds in Col 0 to 5 and the starter
    // count.
    CalcJKColumns(u, starters);
    return u;
}

const QString kPost = QStringLiteral("20260322154000");

class JKUmaHyoTest : public test::DatabaseTest {
protected:
    // Builds the sheet with 09:40 as the first-time cut and a last-time target 10 minutes before
    // the post time.
    JKUmaHyo build(const JKRace& race = kJKRace, const QString& post = kPost) {
        return MakeJKUmaHyo(race, 9, 40, MinutesBeforePost(race, post, 10));
    }
};

}  // namespace

TEST_F(JKUmaHyoTest, EveryColumnOfOneHorse) {
    AddRunners(2);
    AddRaceRow(QStringLiteral("00"), QStringLiteral("16"));  // S falls back to the entries
    // Odds at 09:30, 12:00 and 15:30 are taken; the others lie beside the targets.
    const struct {
        const char* time;
        double t1, f1, t2, f2;  // horses 1 and 2
    } snaps[] = {
        {"03220900", 11, 3.3, 7, 9},    {"03220930", 10, 3, 7.1, 9.7},  {"03221200", 8, 2.5, 26.7, 16.3},
        {"03221300", 7.5, 2.2, 20, 12}, {"03221530", 6, 2, 13.2, 2},    {"03221535", 5.5, 1.9, 13, 2.1},
    };
    // The first time is 09:30, the latest win snapshot by 09:40, and the last is 15:30, 10 minutes
    // before the 15:40 post. The middle target 12:30 has no snapshot, and 12:00 is the latest one
    // not after it, because 13:00 comes later.
    for (const auto& s : snaps) {
        AddSnapshot(QLatin1String(s.time), 1, s.t1, s.f1);
        AddSnapshot(QLatin1String(s.time), 2, s.t2, s.f2);
    }
    const JKUmaHyo hyo = build();
    ASSERT_TRUE(hyo.complete());
    EXPECT_EQ(hyo.t1, QStringLiteral("03220930"));
    EXPECT_EQ(hyo.t2, QStringLiteral("03221200"));  // 15:30 less half of 360 minutes
    EXPECT_EQ(hyo.t3, QStringLiteral("03221530"));
    EXPECT_EQ(hyo.starters, 16);
    ASSERT_EQ(hyo.uma.size(), 2u);
    const JKUmaRec& u = hyo.uma[0];
    EXPECT_EQ(u.Umaban, QStringLiteral("01"));
    EXPECT_EQ(u.Wakuban, QStringLiteral("1"));
    EXPECT_EQ(u.Bamei, QStringLiteral("ウマ01"));

    // Worked out by hand from T 10, 8, 6 and F 3, 2.5, 2 with S = 16.
    const struct {
        int col;
        const char* value;
    } expected[] = {
        {jk::D, "10"},        {jk::E, "3"},         {jk::F, "8"},        {jk::G, "2.5"},      {jk::H, "6"},
        {jk::I, "2"},         {jk::J, "2"},         {jk::K, "5.5556"},   {jk::L, "7.5556"},   {jk::M, "-3.5556"},
        {jk::N, "3.125"},     {jk::O, "8"},         {jk::P, "11.125"},   {jk::Q, "-4.875"},   {jk::R, "4"},
        {jk::S, "11.1111"},   {jk::T, "15.1111"},   {jk::U, "-7.1111"},  {jk::V, "-15.5417"}, {jk::W, "9.125"},
        {jk::X, "24.6667"},   {jk::Y, "33.7917"},   {jk::Z, "34.6667"},  {jk::AA, "53.3333"}, {jk::AB, "18"},
        {jk::AC, "58.6667"},  {jk::AD, "36.2045"},  {jk::AE, "40.6667"}, {jk::AF, "-59.7333"},
        {jk::AG, "34.6667"},  {jk::AO, "62.4421"},  {jk::AP, "74.0741"}, {jk::AQ, "68.1818"},
        {jk::AS, "204.698"},
    };
    for (const auto& e : expected) {
        SCOPED_TRACE(JKLetter(JKGridColumn(e.col)).toStdString());
        EXPECT_EQ(u.Col[size_t(e.col)].toString(), QLatin1String(e.value));
    }

    // Sums are made of the unrounded terms: horse 2's parts, rounded, add up differently.
    const JKUmaRec& h2 = hyo.uma[1];
    // Horse 2's L is J + K: the rounded parts give -38.8812 + -7.0146 = -45.8958, but L reads
    // -45.8957 because it is summed before rounding.
    EXPECT_EQ(h2.Col[jk::J].toString(), QStringLiteral("-38.8812"));
    EXPECT_EQ(h2.Col[jk::K].toString(), QStringLiteral("-7.0146"));
    EXPECT_EQ(h2.Col[jk::L].toString(), QStringLiteral("-45.8957"));
    EXPECT_EQ(h2.Col[jk::V].toString(), QStringLiteral("-55.6396"));
    EXPECT_EQ(h2.Col[jk::W].toString(), QStringLiteral("-49.0882"));
}

TEST_F(JKUmaHyoTest, AnOddsOfZeroEmptiesTheColumnsThatDivideByIt) {
    using namespace jk;
    // base gives every odds a nonzero value, so in each case only the one zeroed odds can fail a
    // guard.
    const std::array<const char*, 6> base = {"10", "3", "8", "2.5", "6", "2"};
    const struct {
        int odds;  // D to I
        std::vector<int> zero;
    } cases[] = {
        {D, {J, L, M, R, T, U, V, W, Y, Z, AB, AD, AE, AG, AO, AP, AS}},
        {E, {K, L, M, S, T, U, V, X, Y, Z, AC, AD, AE, AF, AG, AO, AQ, AS}},
        {F, {N, P, Q, V, W, Y, AB, AD, AE, AG, AO, AP, AS}},
        {G, {O, P, Q, V, X, Y, AC, AD, AE, AG, AO, AQ, AS}},
        {H, {AA, AP, AS}},
        {I, {AA, AF, AO, AQ, AS}},
    };
    // Zeroing one odds must empty exactly the listed columns and no others. Each column from J on
    // is 0 just when JKGuard fails for it; for example, T3 (H) at 0 empties only AA, AP and AS.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.odds);
        std::array<const char*, 6> odds = base;
        odds[size_t(c.odds)] = "0";
        const JKUmaRec u = Horse(odds);
        for (int col = J; col < kCount; ++col) {
            SCOPED_TRACE(JKLetter(JKGridColumn(col)).toStdString());
            const bool guarded = std::find(c.zero.begin(), c.zero.end(), col) != c.zero.end();
            EXPECT_EQ(u.Col[size_t(col)].isZero(), guarded);
            EXPECT_EQ(JKGuard(u, col), !guarded);
        }
    }
    // J names T1 alone: without T2 it is 100 / T1. AG without T3 is AE.
    const JKUmaRec noT2 = Horse({"10", "3", "0", "2.5", "6", "2"});
    EXPECT_EQ(noT2.Col[J].toString(), QStringLiteral("10"));
    const JKUmaRec noT3 = Horse({"10", "3", "8", "2.5", "0", "2"});
    EXPECT_EQ(noT3.Col[AG], noT3.Col[AE]);
    // Because AG falls back to AE here instead of being emptied, AG is absent from the list for H.
    EXPECT_FALSE(noT3.Col[AG].isZero());
}

TEST_F(JKUmaHyoTest, MarksAtTheirThresholds) {
    const struct {
        const char* what;
        std::array<const char*, 6> odds;
        const char* column;
        std::optional<const char*> mark;  // nothing: the guard failed
    } cases[] = {
        {"T3 15.9", {"10", "3", "8", "2.5", "15.9", "2"}, "AH", "16"},
        {"T3 15.8", {"10", "3", "8", "2.5", "15.8", "2"}, "AH", ""},
        {"T3 0: no guard, no mark", {"10", "3", "8", "2.5", "0", "2"}, "AH", ""},
        {"T3 49.9", {"10", "3", "8", "2.5", "49.9", "2"}, "AI", "16"},
        {"T3 49.8", {"10", "3", "8", "2.5", "49.8", "2"}, "AI", ""},
        {"SupF - SupT exactly 49.9", {"1600", "3.2", "1600", "3.2", "6", "2"}, "AJ", "←注"},
        {"SupF - SupT below 49.9", {"1600", "3.2001", "1600", "3.2", "6", "2"}, "AJ", ""},
        {"AJ without T2", {"1600", "3.2", "0", "3.2", "6", "2"}, "AJ", std::nullopt},
        {"AK", {"10", "3", "8", "2.5", "6", "2"}, "AK", ""},
        {"2 SupF - SupT exactly 149.9", {"1600", "1.6", "1600", "3.2", "6", "2"}, "AL", ""},
        {"2 SupF - SupT above 149.9", {"1600", "1.5999", "1600", "3.2", "6", "2"}, "AL", "Ｆ"},
        {"AL without F1", {"1600", "0", "1600", "3.2", "6", "2"}, "AL", std::nullopt},
        {"F1 1.8", {"10", "1.8", "8", "2.5", "6", "2"}, "AM", "◎"},
        {"F1 1.9", {"10", "1.9", "8", "2.5", "6", "2"}, "AM", "×"},
        {"F1 0", {"10", "0", "8", "2.5", "6", "2"}, "AM", std::nullopt},
        {"F2 1.8", {"10", "3", "8", "1.8", "6", "2"}, "AN", "◎"},
        {"F2 1.9", {"10", "3", "8", "1.9", "6", "2"}, "AN", "×"},
        {"T3 9.9", {"10", "3", "8", "2.5", "9.9", "2"}, "AR", "←"},
        {"T3 9.8", {"10", "3", "8", "2.5", "9.8", "2"}, "AR", "○"},
        {"T3 0", {"10", "3", "8", "2.5", "0", "2"}, "AR", std::nullopt},
    };
    // An absent mark means the column's guard failed; an empty string means the guard held but the
    // threshold was missed. AH marks from 15.9 and AI from 49.9, AJ marks at exactly 49.9, and AL
    // needs more than 149.9. F1 or F2 of 1.8 gives ◎ and 1.9 gives ×, and T3 of 9.9 gives ←
    // against ○ at 9.8.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        int column = 0;
        while (JKLetter(column) != QLatin1String(c.column))
            ++column;
        const std::optional<QString> mark = JKMark(Horse(c.odds), column);
        ASSERT_EQ(mark.has_value(), c.mark.has_value());
        if (mark) {
            EXPECT_EQ(*mark, QString::fromUtf8(*c.mark));
        }
    }
}

TEST_F(JKUmaHyoTest, FirstOddsTime) {
    // A race on 1 January, so the day before falls in the previous December.
    const JKRace newYear{QStringLiteral("20270101"), QStringLiteral("05"), QStringLiteral("11")};
    const struct {
        const char* what;
        JKRace race;
        std::vector<const char*> win;    // win snapshot times
        std::vector<const char*> place;  // place-only snapshot times
        const char* t1;                  // "" : the build ends there
    } cases[] = {
        {"the race day at 09:40 when the day before has none", kJKRace, {"03220900", "03220930", "03221000"}, {}, "03220930"},
        {"the day before at 09:40", kJKRace, {"03210900", "03211800", "03220930"}, {}, "03210900"},
        {"only win rows count", kJKRace, {"03220900"}, {"03220935"}, "03220900"},
        {"everything after 09:40 on the race day", kJKRace, {"03221000", "03221100"}, {}, ""},
        {"1 January: the race day ranks below 31 December", newYear, {"01010900", "01011500"}, {}, "01011500"},
        {"1 January with a snapshot on 31 December", newYear, {"12310900", "01010900", "01011500"}, {}, "12310900"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The fixture's database lives through the whole test, so each case first clears the odds
        // and runner rows that the previous case wrote.
        DB().execute(QStringLiteral("DELETE FROM JKOdds"));
        DB().execute(QStringLiteral("DELETE FROM UMA_RACE"));
        // The times compare as MMDDhhmm text, taking the latest win time not after the day before
        // at 09:40, or failing that the race day at 09:40. On 1 January the day before gives
        // 12310940, and every 0101 time sorts below it as text, so 01011500 is taken unless a 1231
        // time exists.
        AddRunners(1, c.race);
        for (const char* t : c.win)
            AddOdds(QStringLiteral("1"), QStringLiteral("01"), QLatin1String(t), 5.0, c.race);
        for (const char* t : c.place)
            AddOdds(QStringLiteral("2"), QStringLiteral("01"), QLatin1String(t), 2.0, c.race);
        // The last-time callback returns t1 itself, so the build needs only a first time to reach
        // Done.
        const JKUmaHyo hyo = MakeJKUmaHyo(c.race, 9, 40, [](const QString& t1, const JKHappyoTimes&) { return t1; });
        EXPECT_EQ(hyo.t1, QLatin1String(c.t1));
        EXPECT_EQ(hyo.stop, *c.t1 ? JKStop::Done : JKStop::NoFirstTime);
        // The runners are read even when the build stops for lack of a first time.
        EXPECT_EQ(hyo.uma.size(), 1u);
    }
}

TEST_F(JKUmaHyoTest, LastOddsTimeMinutesBeforePost) {
    const struct {
        const char* what;
        const char* hassoTime;
        int minutes;
        const char* target;
    } cases[] = {
        {"15:40 less 10", "20260322154000", 10, "03221530"},
        {"across midnight the day stays", "20260322000500", 10, "03222355"},
        {"post time not yet known", "20260322000000", 10, "03222350"},
        {"0 minutes", "20260322154000", 0, "03221540"},
        {"59 minutes across the hour", "20260322100000", 59, "03220901"},
        {"no race row", "", 10, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Subtracting the minutes stays on the post's day: 00:05 less 10 wraps to 23:55 of 03/22,
        // and a post of 00:00 gives 23:50. An empty post gives an empty target.
        EXPECT_EQ(LastTimeTarget(QLatin1String(c.hassoTime), c.minutes), QLatin1String(c.target));
    }
    // Without a post time the build ends at the last time, with the names read.
    AddRunners(1);
    AddSnapshot(QStringLiteral("03220900"), 1, 5, 2);
    // An empty post time gives no last-time target, so the build stops with NoLastTime after
    // finding the first time and reading the runner names, and D stays 0.
    const JKUmaHyo hyo = build(kJKRace, QString());
    EXPECT_EQ(hyo.stop, JKStop::NoLastTime);
    EXPECT_EQ(hyo.t1, QStringLiteral("03220900"));
    ASSERT_EQ(hyo.uma.size(), 1u);
    EXPECT_EQ(hyo.uma[0].Bamei, QStringLiteral("ウマ01"));
    EXPECT_TRUE(hyo.uma[0].Col[jk::D].isZero());
}

TEST_F(JKUmaHyoTest, MiddleOddsTime) {
    const struct {
        const char* what;
        const char* t1;
        const char* t3;
        const char* target;
    } cases[] = {
        {"span 25 takes 12", "03221000", "03221025", "03221013"},
        {"span 35 takes 18", "03221000", "03221035", "03221017"},
        {"span 0", "03221000", "03221000", "03221000"},
        {"span -25 adds 12", "03221100", "03221035", "03221047"},
        {"over midnight", "03211800", "03221530", "03220445"},
        {"29 February", "02281800", "02291000", "02290200"},
        {"into 1 March", "02291800", "03011000", "03010200"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The target is t3 less half the span, with halves rounded to even: 25 gives 12 (10:13),
        // 35 gives 18 (10:17), and -25 gives -12 (11:35 + 12 = 11:47). February has 29 days here,
        // so 02/28 18:00 to 02/29 10:00 spans 960 minutes and lands on 02:00.
        EXPECT_EQ(MiddleTimeTarget(QLatin1String(c.t1), QLatin1String(c.t3)), QLatin1String(c.target));
    }
    // 02/30 is not a date, so MiddleTimeTarget throws Error.
    EXPECT_THROW(MiddleTimeTarget(QStringLiteral("02300900"), QStringLiteral("03011000")), Error);

    // A last time before the first: the middle target lies between them, where no snapshot is.
    AddRunners(1);
    AddSnapshot(QStringLiteral("03220930"), 1, 5, 2);
    // With t1 03220930 and t3 03210700 the span is -1590 minutes, so the target is 03212015, and
    // the only snapshot, 03220930, comes after it.
    const JKUmaHyo hyo = MakeJKUmaHyo(kJKRace, 9, 40, [](const QString&, const JKHappyoTimes&) { return QStringLiteral("03210700"); });
    EXPECT_EQ(hyo.stop, JKStop::NoMiddleTime);
    EXPECT_TRUE(hyo.t2.isEmpty());
}

TEST_F(JKUmaHyoTest, RowsOutsideTheSheetAreLeftOut) {
    // Four runner rows: horses 1 and 2, a placeholder and a horse number above N.
    AddRunner(QStringLiteral("01"), QStringLiteral("1"), QStringLiteral("ウマ01"));
    AddRunner(QStringLiteral("02"), QStringLiteral("2"), QStringLiteral("ウマ02"));
    AddRunner(QStringLiteral("00"), QStringLiteral(" "), QStringLiteral(" "));
    AddRunner(QStringLiteral("05"), QStringLiteral("3"), QStringLiteral("ウマ05"));
    for (const char* t : {"03220930", "03221200", "03221530"}) {
        AddSnapshot(QLatin1String(t), 1, 10, 3);
        AddSnapshot(QLatin1String(t), 5, 4, 1.5);
    }
    AddOdds(QStringLiteral("1"), QStringLiteral("02"), QStringLiteral("03220930"), QStringLiteral("abc"));
    AddOdds(QStringLiteral("2"), QStringLiteral("02"), QStringLiteral("03220930"), 2.5);
    AddOdds(QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("03221200"), 3.0);  // not two digits

    const JKUmaHyo hyo = build();
    ASSERT_TRUE(hyo.complete());
    ASSERT_EQ(hyo.uma.size(), 4u);
    EXPECT_EQ(hyo.skipped, 9);  // the runner row, six odds rows of horse 5, the odds that are text, "1"
    // skippedRows holds 4 names against 9 skipped rows, because horse 5's six odds rows share a
    // single entry.
    QStringList named = hyo.skippedRows;
    named.sort();
    EXPECT_EQ(named, QStringList({QStringLiteral("出走馬 馬番05"), QStringLiteral("馬番02のオッズ"), QStringLiteral("馬番05"),
                                  QStringLiteral("馬番1")}));
    // Horse 2's win row is text and is skipped, so D stays 0, while its place row still fills E
    // with 2.5.
    EXPECT_TRUE(hyo.uma[1].Col[jk::D].isZero());
    EXPECT_EQ(hyo.uma[1].Col[jk::E].toString(), QStringLiteral("2.5"));
    // Horse 1's win odds are 10 at every time, and the "1" row at 12:00 is skipped instead of
    // being read as horse 1, so F (T2) stays 10.
    EXPECT_EQ(hyo.uma[0].Col[jk::H].toString(), QStringLiteral("10"));
    EXPECT_EQ(hyo.uma[0].Col[jk::F].toString(), QStringLiteral("10"));
    // The placeholder and the horse left out stay blank and take part in every rank.
    for (size_t i : {2u, 3u}) {
        EXPECT_TRUE(hyo.uma[i].Umaban.isEmpty());
        EXPECT_TRUE(std::all_of(hyo.uma[i].Col.begin(), hyo.uma[i].Col.end(), [](Money m) { return m.isZero(); }));
    }
    // The two blank rows hold 0 in D, and so does horse 2, whose win odds were text. Ascending,
    // the three zeros share rank 1 and horse 1's 10 is 4th; descending, horse 1 is 1st and the
    // zeros share 2.
    EXPECT_EQ(GetJKJyuni(hyo.uma, 2, jk::D, JKOrder::Ascending), 1);
    EXPECT_EQ(GetJKJyuni(hyo.uma, 3, jk::D, JKOrder::Ascending), 1);
    EXPECT_EQ(GetJKJyuni(hyo.uma, 0, jk::D, JKOrder::Ascending), 4);
    EXPECT_EQ(GetJKJyuni(hyo.uma, 0, jk::D, JKOrder::Descending), 1);
    EXPECT_EQ(GetJKJyuni(hyo.uma, 2, jk::D, JKOrder::Descending), 2);
}

TEST_F(JKUmaHyoTest, NoRunners) {
    AddSnapshot(QStringLiteral("03220930"), 1, 5, 2);
    const JKUmaHyo hyo = build();
    EXPECT_EQ(hyo.stop, JKStop::NoRunners);
    EXPECT_TRUE(hyo.uma.empty());
    // A snapshot exists, yet t1 stays empty: with no runner rows the build stops before choosing
    // any odds time.
    EXPECT_TRUE(hyo.t1.isEmpty());
}
