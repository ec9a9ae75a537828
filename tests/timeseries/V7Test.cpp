// The V7 index: its odds times, the settings it reads, the favourite flag,
// ranks, selection and marks, the "朝一" values, the reference heads and the
// YosoMark rewrite.

#include "platform/Error.h"
#include "platform/settings/Settings.h"
#include "tests/support/Fixtures.h"
#include "tests/support/TestSupport.h"
#include "tests/timeseries/JKFixture.h"
#include "tests/timeseries/V7Fixture.h"
#include "timeseries/V7.h"

#include <QSet>
#include <gtest/gtest.h>

using namespace koravel;
using namespace koravel::test;

namespace {

// Shorthand for Money written as decimal text, such as "56.25" or "-0.0001", so the expected
// values read like the worked figures.
Money Val(const char* text) { return *Money::Parse(QString::fromLatin1(text)); }

// An element with the given stored values; T3 is 5 unless given.
JKUmaRec Uma(int horse, std::initializer_list<std::pair<int, const char*>> values = {}) {
    JKUmaRec u;
    // The frame number is (horse + 1) / 2 in integer division: horses 1 and 2 give 1, 3 and 4 give
    // 2, and 9 gives 5.
    u.Wakuban = QString::number((horse + 1) / 2);
    u.Umaban = Two(horse);
    // H is set before the given pairs, so a test that lists H overrides this 5.
    u.Col[jk::H] = Val("5");
    // Pairs are applied in order, so a later pair for the same column overwrites an earlier one.
    for (const auto& [col, value] : values)
        u.Col[size_t(col)] = Val(value);
    return u;
}

// Horse numbers in sheet order. After RankV7 reorders the sheet, this is the V7 order.
QStringList Horses(const std::vector<JKUmaRec>& sheet) {
    QStringList out;
    for (const JKUmaRec& u : sheet)
        out << u.Umaban;
    return out;
}
// Marks in sheet order, with one entry per element, blanks included.
QStringList Marks(const std::vector<JKUmaRec>& sheet) {
    QStringList out;
    for (const JKUmaRec& u : sheet)
        out << u.Mark;
    return out;
}
// Only elements whose SenteiFlag is exactly "1" count, taken in sheet order.
QStringList Selected(const std::vector<JKUmaRec>& sheet) {
    QStringList out;
    for (const JKUmaRec& u : sheet)
        if (u.SenteiFlag == QLatin1String("1"))
            out << u.Umaban;
    return out;
}
// Reads UTF-8, so the expected lists may hold Japanese text.
QStringList List(std::initializer_list<const char*> items) {
    QStringList out;
    for (const char* s : items)
        out << QString::fromUtf8(s);
    return out;
}

// Runs on the test database so that SaveYosoMark and the odds fixtures have tables to write to.
class V7Test : public test::DatabaseTest {
protected:
    QStringList yosoMark(const JKRace& race = kJKRace) {
        QStringList out;
        // Ordering by rowid returns rows in insertion order. The expected lists therefore also
        // check the order in which SaveYosoMark wrote the runners, each as "umaBan=mark".
        Recordset rs = DB().query(QStringLiteral("SELECT umaBan, mark FROM YosoMark WHERE kaisaibi = ? AND kaijyoNo = ? "
                                                 "AND raceNo = ? ORDER BY rowid"),
                                  {race.kaisaibi, race.kaijyoNo, race.raceNo});
        while (rs.next())
            out << rs.str(0) + QLatin1Char('=') + rs.str(1);
        return out;
    }
};

}  // namespace

// Each case gives a race, a mode and a post time, and expects the MMDDhhmm targets. Mode 0 gives
// two targets, the day before and the race day, both at the fixed time. Mode 1 gives one target:
// the post time minus the race's offset. For example, 10:10 minus 30 minutes gives 09:40, and
// 05:00 minus 7 h 30 gives 21:30 on the day before.
TEST_F(V7Test, LastOddsTimeTargets) {
    V7Settings s = DefaultV7Settings();
    // Index 2 stands for race 3, because the per-race arrays are indexed by race number minus one.
    // Index 11 is race 12 in the settings test.
    s.fixedHour[2] = 9;  // race 3 at 09:05
    s.fixedMinute[2] = 5;
    const JKRace newYear{QStringLiteral("20260101"), QStringLiteral("05"), QStringLiteral("01")};
    const auto race = [](const char* no) { return JKRace{kJKRace.kaisaibi, kJKRace.kaijyoNo, QLatin1String(no)}; };
    const struct {
        const char* what;
        JKRace race;
        int mode;
        const char* hasso;
        QStringList targets;
    } cases[] = {
        {"fixed, races 1 to 5 by default", race("01"), 0, "20260322100000", List({"03210835", "03220835"})},
        {"fixed, races 6 to 12 by default", race("11"), 0, "", List({"03211130", "03221130"})},
        {"fixed, a race's own time", race("03"), 0, "", List({"03210905", "03220905"})},
        {"fixed, the day before across the year", newYear, 0, "", List({"12310835", "01010835"})},
        {"fixed, a race number without keys takes the first time", race("13"), 0, "", List({"03210835", "03220835"})},
        {"before post, race 1: 30 minutes across the hour", race("01"), 1, "20260322101000", List({"03220940"})},
        {"before post, race 4: 20 minutes within the hour", race("04"), 1, "20260322104500", List({"03221025"})},
        {"before post, race 10: 7 h 30 across midnight", race("10"), 1, "20260322050000", List({"03212130"})},
        {"before post, across the month", JKRace{QStringLiteral("20260301"), QStringLiteral("05"), QStringLiteral("10")},
         1, "20260301050000", List({"02282130"})},
        {"before post, a race number without keys: the post time", race("00"), 1, "20260322154000", List({"03221540"})},
        {"before post, post time not known", race("11"), 1, "20260322000000", QStringList()},
        {"before post, no race row", race("11"), 1, "", QStringList()},
    };
    // The same settings object serves every case and only mode changes, so the race-3 override
    // stays in force throughout.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        s.mode = c.mode;
        EXPECT_EQ(V7LastTimeTargets(c.race, QLatin1String(c.hasso), s), c.targets);
    }
}

TEST_F(V7Test, LastOddsTimeFound) {
    V7Settings s = DefaultV7Settings();  // race 11 at 11:30
    AddOdds(QStringLiteral("1"), QStringLiteral("01"), QStringLiteral("03211120"), 5.0);
    AddOdds(QStringLiteral("1"), QStringLiteral("01"), QStringLiteral("03221125"), 5.0);
    AddOdds(QStringLiteral("2"), QStringLiteral("01"), QStringLiteral("03221124"), 2.0);
    // Builds the finder from the settings and post time, then applies it to the race's stored
    // snapshot times.
    const auto last = [&](const char* post) {
        return V7LastTime(kJKRace, QLatin1String(post), s)(QString(), JKHappyoTimes::Read(kJKRace));
    };
    // The day before wins even when the race day holds a later snapshot.
    EXPECT_EQ(last(""), QStringLiteral("03211120"));
    // Setting the mode switches the same race to an offset from the post time.
    s.mode = 1;  // 7 hours before post
    // 18:25 minus 7 hours is 11:25, which equals the win snapshot exactly. A snapshot at the
    // target itself is therefore taken.
    EXPECT_EQ(last("20260322182500"), QStringLiteral("03221125"));
    // Place rows decide nothing.
    EXPECT_EQ(last("20260322182400"), QStringLiteral("03211120"));
    // No snapshot at or before the target.
    EXPECT_EQ(last("20260321181900"), QString());
}

// Each stored value is saved and then read back. Values outside the accepted lists fall back to
// the defaults: first time 08:35, mode 0, race 12 fixed at 11:30, and race 12 before-post offset 4
// h 30. " 7 " is accepted, so surrounding blanks are trimmed.
TEST_F(V7Test, StoredSettingsOutsideTheListsReadAsDefaults) {
    // With nothing stored, the read settings equal the defaults.
    EXPECT_EQ(ReadV7Settings().fixedHour, DefaultV7Settings().fixedHour);
    const struct {
        const char* key;
        const char* value;
        // A pointer to member lets one loop check several int fields.
        int V7Settings::*field;
        int expected;
    } scalars[] = {
        {"cboV7_1_HH", "23", &V7Settings::firstHour, 23}, {"cboV7_1_HH", "24", &V7Settings::firstHour, 8},
        {"cboV7_1_MM", "x", &V7Settings::firstMinute, 35}, {"cboV7_1_MM", " 7 ", &V7Settings::firstMinute, 7},
        {"cboV7_3_KBN", "1", &V7Settings::mode, 1},        {"cboV7_3_KBN", "2", &V7Settings::mode, 0},
        {"cboV7_3_KBN", "-1", &V7Settings::mode, 0},
    };
    for (const auto& c : scalars) {
        SCOPED_TRACE(std::string(c.key) + "=" + c.value);
        // Saved values accumulate across cases. Each case's expectation depends only on the key it
        // has just written.
        SaveSetting(QLatin1String(c.key), QLatin1String(c.value));
        EXPECT_EQ(ReadV7Settings().*c.field, c.expected);
    }
    const struct {
        const char* key;
        const char* value;
        // The array fields are checked at index 11, the race-12 entry that the _12 keys write.
        std::array<int, kV7Races> V7Settings::*field;
        int expected;
    } races[] = {
        {"cboV7_3_HH_K0_12", "23", &V7Settings::fixedHour, 23}, {"cboV7_3_HH_K0_12", "25", &V7Settings::fixedHour, 11},
        {"cboV7_3_MM_K0_12", "60", &V7Settings::fixedMinute, 30}, {"cboV7_3_HH_K1_12", "10", &V7Settings::beforeHour, 10},
        {"cboV7_3_HH_K1_12", "11", &V7Settings::beforeHour, 4},   {"cboV7_3_MM_K1_12", "", &V7Settings::beforeMinute, 30},
    };
    for (const auto& c : races) {
        SCOPED_TRACE(std::string(c.key) + "=" + c.value);
        SaveSetting(QLatin1String(c.key), QLatin1String(c.value));
        EXPECT_EQ((ReadV7Settings().*c.field)[11], c.expected);
    }
}

// AC ranks are competition ranks: two horses tied at 30 are both rank 1, and the next horse is
// rank 3. RankV7 also reorders the sheet. The top ranks fill the selection to seven, but a tie at
// the edge is taken whole, which can give eight. Only seven are marked.
TEST_F(V7Test, RanksTiesAndSelection) {
    using namespace jk;
    // Criteria 2 to 5 need V, W, X that none of these has: 0 W would select
    // everyone, so W is negative throughout.
    const auto uma = [](int h, const char* ac) { return Uma(h, {{AC, ac}, {W, "-1"}}); };
    const struct {
        const char* what;
        std::vector<JKUmaRec> sheet;
        std::vector<int> ranks;  // in V7 order
        QStringList order, selected, marks;
    } cases[] = {
        {"ties share a rank and keep horse-number order",
         {uma(1, "10"), uma(2, "30"), uma(3, "30"), uma(4, "20"), uma(5, "5"), uma(6, "1"), uma(7, "1"), uma(8, "0.5"),
          uma(9, "0")},
         {1, 1, 3, 4, 5, 6, 6, 8, 9},
         List({"02", "03", "04", "01", "05", "06", "07", "08", "09"}),
         List({"02", "03", "04", "01", "05", "06", "07"}),
         List({"1", "2", "3", "4", "5", "6", "7", "X", "X"})},
        {"five tied at rank 1: all selected, the fill takes rank 6 whole",
         {uma(1, "9"), uma(2, "9"), uma(3, "9"), uma(4, "9"), uma(5, "9"), uma(6, "3"), uma(7, "3"), uma(8, "3"),
          uma(9, "1")},
         {1, 1, 1, 1, 1, 6, 6, 6, 9},
         List({"01", "02", "03", "04", "05", "06", "07", "08", "09"}),
         List({"01", "02", "03", "04", "05", "06", "07", "08"}),
         List({"1", "2", "3", "4", "5", "6", "7", "X", "X"})},
        {"five runners: all selected, marked ◎ to 注",
         {uma(1, "1"), uma(2, "5"), uma(3, "4"), uma(4, "3"), uma(5, "2")},
         {1, 2, 3, 4, 5},
         List({"02", "03", "04", "05", "01"}),
         List({"02", "03", "04", "05", "01"}),
         List({"1", "2", "3", "4", "5"})},
    };
    // Each case is copied, because RankV7 and MarkV7 rewrite the sheet in place.
    for (auto c : cases) {
        SCOPED_TRACE(c.what);
        // Ranks and order are read only after RankV7, because it both sets V7Jyuni and reorders
        // the elements.
        RankV7(c.sheet);
        std::vector<int> ranks;
        for (const JKUmaRec& u : c.sheet)
            ranks.push_back(u.V7Jyuni);
        EXPECT_EQ(ranks, c.ranks);
        EXPECT_EQ(Horses(c.sheet), c.order);
        EXPECT_EQ(Selected(c.sheet), c.selected);
        // MarkV7 writes Mark into the sheet and returns the picks. In the second case the eighth
        // selected horse, 08, gets X.
        const std::vector<V7Rec> picks = MarkV7(c.sheet);
        EXPECT_EQ(Marks(c.sheet), c.marks);
        // At most seven picks, even when eight horses are selected.
        ASSERT_EQ(picks.size(), size_t(std::min(int(c.selected.size()), 7)));
        for (size_t m = 0; m < picks.size(); ++m) {
            EXPECT_EQ(picks[m].MarkJyuni, int(m) + 1);
            // The m-th pick is the m-th horse in V7 order.
            EXPECT_EQ(picks[m].Umaban, c.order[qsizetype(m)]);
        }
    }
}

TEST_F(V7Test, SelectionCriteria) {
    using namespace jk;
    // Eight horses with AC ranks 1 to 8 by horse number: 1 to 4 are selected
    // by rank; what each case adds to 5 to 8 is its criterion. Seven or more
    // selected leaves nothing to fill.
    const auto base = [] {
        // AC falls with the horse number, giving ranks 1 to 8 in horse-number order. With H left
        // at 5, no base horse counts as a long shot.
        static const char* const ac[] = {"80", "70", "60", "50", "40", "30", "20", "10"};
        std::vector<JKUmaRec> s;
        for (int h = 1; h <= 8; ++h)
            s.push_back(Uma(h, {{AC, ac[h - 1]}, {W, "-1"}}));
        return s;
    };
    // Worked outcomes. In the W case, horses 5, 6 and 8 tie at the largest W of 3, so all three
    // enter and 7 (W 2) is left out. In the first long-shot case, H 10 makes horse 5 a long shot
    // while H 9.9 does not count for horse 8. In the last case, horse 5 has the least X among the
    // long shots and enters only through the rank fill.
    const struct {
        const char* what;
        std::vector<std::pair<int, std::vector<std::pair<int, const char*>>>> set;  // horse, values
        QStringList selected;
    } cases[] = {
        {"nothing more: the fill takes ranks 5 to 7", {}, List({"01", "02", "03", "04", "05", "06", "07"})},
        {"W >= 0 for the two largest W, ties admitted",
         {{5, {{W, "3"}}}, {6, {{W, "3"}}}, {7, {{W, "2"}}}, {8, {{W, "3"}}}},
         List({"01", "02", "03", "04", "05", "06", "08"})},
        {"the lowest V below 0",
         {{5, {{V, "-2"}}}, {6, {{V, "-5"}}}, {7, {{V, "-5"}}}, {8, {{V, "-1"}}}},
         List({"01", "02", "03", "04", "06", "07", "05"})},
        {"long shots: V below 0 among the two lowest of long shots",
         {{5, {{H, "10"}, {V, "-2"}, {X, "-1"}}}, {6, {{H, "12"}, {V, "-1"}, {X, "-1"}}},
          {7, {{H, "15"}, {V, "-0.5"}, {X, "-1"}}}, {8, {{H, "9.9"}, {V, "-9"}}}},
         // 8 is no long shot but the lowest V of all; 7 has two lower among long shots.
         List({"01", "02", "03", "04", "05", "06", "08"})},
        {"long shots: X >= 0 among the two largest of long shots",
         {{5, {{H, "10"}, {X, "0"}}}, {6, {{H, "20"}, {X, "4"}}}, {7, {{H, "30"}, {X, "2"}}},
          {8, {{H, "30"}, {X, "1"}}}},
         List({"01", "02", "03", "04", "06", "07", "05"})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh base sheet for each case, so values set by one case do not leak into the next.
        std::vector<JKUmaRec> sheet = base();
        for (const auto& [horse, values] : c.set)
            for (const auto& [col, value] : values)
                sheet[size_t(horse - 1)].Col[size_t(col)] = Val(value);
        RankV7(sheet);
        QStringList selected = Selected(sheet);
        EXPECT_EQ(selected.size(), c.selected.size());
        // Compared as sets because this test checks who is selected, not the order. The size check
        // above catches a horse counted twice.
        EXPECT_EQ(QSet<QString>(selected.begin(), selected.end()), QSet<QString>(c.selected.begin(), c.selected.end()));
    }
}

TEST_F(V7Test, BlankElementsAreNeverMarked) {
    using namespace jk;
    // Five runners and three blank elements: the blanks rank (AC 0, rank 6)
    // but the fill and the marks pass them by.
    std::vector<JKUmaRec> sheet;
    // Horse 1 has the highest AC and ranks 1. The other four tie at rank 2.
    for (int h = 1; h <= 5; ++h)
        sheet.push_back(Uma(h, {{AC, h == 1 ? "5" : "3"}, {W, "-1"}}));
    for (int i = 0; i < 3; ++i)
        sheet.push_back(JKUmaRec());
    // The blank elements sort after the runners, so index 5 is the first blank.
    RankV7(sheet);
    EXPECT_EQ(sheet[5].V7Jyuni, 6);
    EXPECT_EQ(Selected(sheet), List({"01", "02", "03", "04", "05"}));
    // Five picks for five runners. None is taken from the blanks, even though they hold a rank.
    const std::vector<V7Rec> picks = MarkV7(sheet);
    EXPECT_EQ(Marks(sheet), List({"1", "2", "3", "4", "5", "X", "X", "X"}));
    ASSERT_EQ(picks.size(), 5u);
    for (const V7Rec& p : picks)
        EXPECT_FALSE(p.Umaban.isEmpty());

    // Only runners are stored: a blank horse number would take a place among
    // the rows the odds table reads.
    SaveYosoMark(kJKRace, sheet);
    // One row per runner and none for the three blanks.
    EXPECT_EQ(yosoMark(), List({"01=1", "02=2", "03=3", "04=4", "05=5"}));
}

// The existing figures give AE as 160 / second odds − 160 / first odds. For example, 160/2 − 160/4
// = 40, and 160/6.4 − 160/12.8 = 12.5. A zero on either side gives 0 for both values. Rounding is
// half away from zero: 12.5 shows as 13, −12.5 as −13, and 76.6667 as 77.
TEST_F(V7Test, AsaichiValues) {
    const struct {
        const char* t1;
        const char* f1;
        const char* ae;
        const char* ad;
        std::int64_t aeShown, adShown;  // halves away from zero
    } cases[] = {
        {"4", "2", "40", "70", 40, 70},
        {"12.8", "6.4", "12.5", "56.25", 13, 56},
        {"6.4", "12.8", "-12.5", "250", -13, 250},
        {"3", "1.5", "53.3333", "76.6667", 53, 77},  // 160/1.5 - 160/3; 0.5 × (100 + 53.33..)
        {"0", "2", "0", "0", 0, 0},
        {"4", "0", "0", "0", 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.t1) + " " + c.f1);
        JKUmaRec u = Uma(1, {{jk::D, c.t1}, {jk::E, c.f1}});
        Money ae, ad;
        V7Asaichi(u, ae, ad);
        EXPECT_EQ(ae, Val(c.ae));
        EXPECT_EQ(ad, Val(c.ad));
        EXPECT_EQ(RoundHalfAway(ae), c.aeShown);
        EXPECT_EQ(RoundHalfAway(ad), c.adShown);
        // The sheet's AE and AD with the second snapshot replaced by the first.
        JKUmaRec same = u;
        same.Col[jk::F] = u.Col[jk::D];
        same.Col[jk::G] = u.Col[jk::E];
        // The sheet's own computation must then agree with V7Asaichi on both values.
        CalcJKColumns(same, 0);
        EXPECT_EQ(same.Col[jk::AE], ae);
        EXPECT_EQ(same.Col[jk::AD], ad);
    }
}

TEST_F(V7Test, FavouriteRefinementAndReferenceHeads) {
    using namespace jk;
    // Horses up to agAtLeastZero get AG 0 and the rest get −0.0001, just below zero, to test the
    // boundary. Horse 9 carries the AD under test and the others have 10.
    const auto sheet = [](int agAtLeastZero, const char* topAd) {
        std::vector<JKUmaRec> s;
        for (int h = 1; h <= 9; ++h)
            s.push_back(Uma(h, {{AG, h <= agAtLeastZero ? "0" : "-0.0001"}, {AD, h == 9 ? topAd : "10"}}));
        s.push_back(JKUmaRec());  // blank: AG 0 does not count
        return s;
    };
    const struct {
        const char* what;
        const char* flag;
        int ag;
        const char* ad;
        const char* expected;
    } flags[] = {
        {"six with AG >= 0 and an AD of 75", "1", 6, "75", "1"},
        {"seven with AG >= 0", "1", 7, "75", "0"},
        {"no AD of 75", "1", 6, "74.9999", "0"},
        {"0 stays", "0", 0, "80", "0"},
        {"- stays", "-", 9, "10", "-"},
    };
    for (const auto& c : flags) {
        SCOPED_TRACE(c.what);
        // "1" survives with six AG ≥ 0 and an AD of exactly 75. It drops to "0" with seven such
        // horses or with 74.9999. "0" and "-" are returned unchanged.
        EXPECT_EQ(RefineHonmei(QLatin1String(c.flag), sheet(c.ag, c.ad)), QLatin1String(c.expected));
    }

    // |AD - AE| >= 40 and |AD + AE| >= 145, on the sheet's values.
    std::vector<JKUmaRec> s = {Uma(1, {{AD, "100"}, {AE, "45"}}), Uma(2, {{AD, "100"}, {AE, "44.9999"}}),
                               Uma(3, {{AD, "-20"}, {AE, "-125"}}), Uma(4, {{AD, "120"}, {AE, "81"}}),
                               Uma(5, {{AD, "-100"}, {AE, "-60"}})};
    s.push_back(JKUmaRec());
    s.back().Col[AD] = Val("300");
    // Worked checks: horse 1 gives 55 and 145, which passes. Horse 2 gives 144.9999 for the sum,
    // which fails. Horse 3 gives 105 and 145, which passes. Horse 4 gives 39, which fails. Horse 5
    // gives 40 and 160, which passes. The blank with AD 300 would pass on values, but it is not
    // returned.
    const std::vector<WakuUmaRec> heads = V7AtamaKoho(s);
    QStringList got;
    for (const WakuUmaRec& h : heads)
        got << h.Wakuban + QLatin1Char('/') + h.Umaban;
    EXPECT_EQ(got, List({"1/01", "2/03", "3/05"}));
}

TEST_F(V7Test, CheckHonmei) {
    AddRunners(6);
    // Odds are stored as four digits with one implied decimal: "0025" is 2.5 and "0190" is 19.0.
    const auto set = [](int horse, const char* odds, const char* ninki, const char* dm) {
        DB().execute(QStringLiteral("UPDATE UMA_RACE SET Odds = ?, Ninki = ?, DMJyuni = ? WHERE Umaban = ?"),
                     {QLatin1String(odds), QLatin1String(ninki), QLatin1String(dm), Two(horse)});
    };
    // Popularity 2, 1, 3, 5, 4, 6 with DM ranks 1, 2, 9, 3, 4, 5: the first four
    // with DM <= 5 in popularity order are 2, 1, 5, 4: P = 12; O = 2.5 (horse 2);
    // C = 4 (odds above 0 and below 20): 18.5 <= 20.
    const char* odds[] = {"0040", "0025", "0190", "0200", "0150", "0300"};
    const char* ninki[] = {"02", "01", "03", "05", "04", "06"};
    const char* dm[] = {"01", "02", "09", "03", "04", "05"};
    for (int h = 1; h <= 6; ++h)
        set(h, odds[h - 1], ninki[h - 1], dm[h - 1]);
    // 12 + 2.5 + 4 = 18.5, within 20. Odds of 20.0 and 30.0 fall outside the below-20 count.
    EXPECT_EQ(CheckHonmei(kJKRace, QStringLiteral("-")), QStringLiteral("1"));

    set(2, "0055", "01", "02");  // O = 5.5: 21.5
    // With the same P and C, O = 5.5 raises the total above 20, so the flag is "0".
    EXPECT_EQ(CheckHonmei(kJKRace, QStringLiteral("-")), QStringLiteral("0"));
    set(2, "0040", "01", "02");  // exactly 20
    // A total of exactly 20 still gives "1", so the bound is inclusive.
    EXPECT_EQ(CheckHonmei(kJKRace, QStringLiteral("-")), QStringLiteral("1"));

    // A horse without popularity stays in place and nothing passes it:
    // 1(2), 2(0), 3(3), 4(5), 5(4), 6(6) sorts to 1, 2, 3, 5, 4, 6; DM <= 5:
    // 1, 2, 5, 4: P = 2 + 0 + 4 + 5 = 11; O = 4.0 (horse 1); C = 4: 19.
    set(2, "0040", "00", "02");
    EXPECT_EQ(CheckHonmei(kJKRace, QStringLiteral("-")), QStringLiteral("1"));
    // Values that are no number read as 0, and a DM rank of 0 counts as at most 5:
    // 1, 2, 3, 5 give P = 6; O = 4; C = 3: 13.
    set(3, "ab", " ", "");
    EXPECT_EQ(CheckHonmei(kJKRace, QStringLiteral("-")), QStringLiteral("1"));

    // Before the draw: "-"; no runners: the flag as it was.
    AddRunner(QStringLiteral("00"), QStringLiteral("0"), QStringLiteral("未定"));
    // A runner with horse number "00" and frame "0" turns the result into "-", whatever flag is
    // passed in.
    EXPECT_EQ(CheckHonmei(kJKRace, QStringLiteral("1")), QStringLiteral("-"));
    const JKRace other{kJKRace.kaisaibi, kJKRace.kaijyoNo, QStringLiteral("01")};
    // Race 01 has no runners, so the given "0" comes back unchanged.
    EXPECT_EQ(CheckHonmei(other, QStringLiteral("0")), QStringLiteral("0"));
}

TEST_F(V7Test, HandCheckedRace) {
    AddNineHorses();
    // No post time is passed. Under the default fixed mode the times come from the settings, and
    // the 15:00 snapshot lies past 11:30.
    const V7Result r = ComputeV7(kJKRace, QString(), QStringLiteral("1"), DefaultV7Settings());
    ASSERT_TRUE(r.computed);
    EXPECT_EQ(r.hyo.t1, QStringLiteral("03220830"));
    EXPECT_EQ(r.hyo.t2, QStringLiteral("03221000"));
    EXPECT_EQ(r.hyo.t3, QStringLiteral("03221130"));
    EXPECT_EQ(Horses(r.hyo.uma), List({"01", "02", "03", "04", "05", "06", "07", "08", "09"}));
    // Horse 8 is marked 7 and horse 7 gets X, because horse 8 entered through the lowest-V
    // criterion and the seven selections leave no room for a fill.
    EXPECT_EQ(Marks(r.hyo.uma), List({"1", "2", "3", "4", "5", "6", "X", "7", "X"}));
    // Six runners with AG >= 0 and horse 1 with AD 144: the flag holds.
    EXPECT_EQ(r.honmeiFlag, QStringLiteral("1"));

    ASSERT_EQ(r.picks.size(), 7u);
    // AE is 160 / place odds − 160 / 08:30 win odds. Horse 1: 160/1.6 − 160/2 = 20. Horse 2: 80 −
    // 53.3333 = 26.6667. Horse 8: 20 − 40 = −20. Frame numbers follow from how the fixture adds
    // its runners.
    const struct {
        const char* waku;
        const char* uma;
        const char* ae;
        const char* ad;
    } picks[] = {{"1", "01", "20", "144"}, {"1", "02", "26.6667", "102.2222"}, {"2", "03", "24", "87.5"},
                 {"2", "04", "18", "84.48"}, {"3", "05", "20", "60"},         {"3", "06", "14.2222", "65.4321"},
                 {"4", "08", "-20", "280"}};
    for (size_t m = 0; m < 7; ++m) {
        SCOPED_TRACE(m);
        EXPECT_EQ(r.picks[m].Wakuban, QLatin1String(picks[m].waku));
        EXPECT_EQ(r.picks[m].Umaban, QLatin1String(picks[m].uma));
        EXPECT_EQ(r.picks[m].MarkJyuni, int(m) + 1);
        EXPECT_EQ(r.picks[m].AE, Val(picks[m].ae));
        EXPECT_EQ(r.picks[m].AD, Val(picks[m].ad));
    }
    QStringList heads;
    // Horse 7 appears among the heads without being picked, so the heads are drawn from all
    // runners, not only the seven picks.
    for (const WakuUmaRec& h : r.atamaKoho)
        heads << h.Umaban;
    EXPECT_EQ(heads, List({"01", "07", "08"}));

    // Nothing stored until asked; then one row per runner in V7 order.
    EXPECT_TRUE(yosoMark().isEmpty());
    // Marks are written in the order of r.hyo.uma, which is the V7 order.
    SaveYosoMark(kJKRace, r.hyo.uma);
    EXPECT_EQ(yosoMark(), List({"01=1", "02=2", "03=3", "04=4", "05=5", "06=6", "07=X", "08=7", "09=X"}));
}

TEST_F(V7Test, ASheetThatStopsComputesNothing) {
    AddRunners(3);
    AddSnapshot(QStringLiteral("03220830"), 1, 5, 2);
    V7Settings s = DefaultV7Settings();
    s.mode = 1;  // before post, before the post time is known
    // A post time of all zeros counts as not yet known. Mode 1 then has no target, and the
    // computation stops before ranking.
    const V7Result r = ComputeV7(kJKRace, QStringLiteral("20260322000000"), QStringLiteral("1"), s);
    EXPECT_FALSE(r.computed);
    EXPECT_EQ(r.hyo.stop, JKStop::NoLastTime);
    // The flag passed in comes back unchanged when nothing is computed.
    EXPECT_EQ(r.honmeiFlag, QStringLiteral("1"));
    EXPECT_TRUE(r.picks.empty());
    EXPECT_TRUE(r.atamaKoho.empty());
}

TEST_F(V7Test, AnInterruptedRewriteLeavesTheOldMarks) {
    AddNineHorses();
    // Flag "0" is passed so that the stored marks depend on the sheet alone.
    V7Result r = ComputeV7(kJKRace, QString(), QStringLiteral("0"), DefaultV7Settings());
    SaveYosoMark(kJKRace, r.hyo.uma);
    const QStringList old = yosoMark();
    const JKRace other{kJKRace.kaisaibi, kJKRace.kaijyoNo, QStringLiteral("10")};
    // A row for another race, to show that the rewrite deletes only its own race.
    DB().execute(QStringLiteral("INSERT INTO YosoMark VALUES (?, ?, ?, '01', '1')"),
                 {other.kaisaibi, other.kaijyoNo, other.raceNo});

    // The write fails at the fifth row, after the delete and four inserts.
    DB().execute(QStringLiteral("CREATE TRIGGER fail_mark BEFORE INSERT ON YosoMark WHEN NEW.umaBan = '05' "
                                "BEGIN SELECT RAISE(ABORT, 'disk full'); END"));
    // Every mark becomes X, so any row written before the failure would stand out.
    for (JKUmaRec& u : r.hyo.uma)
        u.Mark = QStringLiteral("X");
    // The failed insert raises an Error out of SaveYosoMark.
    EXPECT_THROW(SaveYosoMark(kJKRace, r.hyo.uma), Error);
    // No transaction is left open, and the delete and the four inserts are undone.
    EXPECT_FALSE(DB().inTransaction());
    EXPECT_EQ(yosoMark(), old);
    EXPECT_EQ(yosoMark(other), List({"01=1"}));

    DB().execute(QStringLiteral("DROP TRIGGER fail_mark"));
    // With the trigger dropped, the same sheet is written whole: nine rows, all X.
    SaveYosoMark(kJKRace, r.hyo.uma);
    EXPECT_EQ(yosoMark().size(), 9);
    EXPECT_TRUE(yosoMark().contains(QStringLiteral("05=X")));
    EXPECT_EQ(yosoMark(other), List({"01=1"}));
}
