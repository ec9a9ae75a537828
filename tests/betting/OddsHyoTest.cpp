/*
 * Checks the odds table that LoadOddsHyo builds for one race and bet type: its three sort orders,
 * the mark text and symbols of each combination, the payout and refund found for each row, the
 * selection helpers, the conversion of selected rows into allocation rows and view lines, and the
 * odds text. Each test fills the test database through the fixture helpers AddOdds, AddYosoMarks
 * and AddHarai, loads into the shared global gOddsHyo, and compares one field of every row at a
 * time through column. Several tests load over a table left by an earlier load, so nothing may
 * survive from it.
 */
#include "betting/OddsHyo.h"
#include "platform/num/Money.h"

#include "tests/betting/BettingFixture.h"
#include "tests/support/Fixtures.h"

#include <functional>
#include <gtest/gtest.h>

using namespace koravel;
using namespace koravel::test;

namespace {

// Database fixture for these tests; it also clears the global odds table that they fill.
class OddsHyoTest : public test::DatabaseTest {
protected:
    // The global table is cleared before the database goes away, so no rows of one test can reach
    // the next.
    void TearDown() override {
        gOddsHyo.clear();
        DatabaseTest::TearDown();
    }

    // Collects one QString field of every row, in table order, through a pointer to member, so one
    // expectation can check a whole column; an empty table gives an empty list.
    static QStringList column(const OddsHyo& t, QString OddsHyoRec::*field) {
        QStringList out;
        for (const auto& r : t)
            out << r.*field;
        return out;
    }
};

// Win odds with equal odds, odds that sort wrongly as text, none and NULL.
void addWinOdds(const RaceKey& race) {
    // Horse 06 carries a null QVariant; ThreeOrders expects it to show as "0", the same as the two
    // rows stored as 0.0.
    const std::pair<const char*, QVariant> rows[] = {
        {"01", 12.5}, {"02", 9.5}, {"03", 0.0}, {"04", 9.5}, {"05", 100.0}, {"06", QVariant()}, {"10", 2.0}, {"11", 0.0}, {"12", 10.0},
    };
    for (const auto& [kaime, odds] : rows)
        AddOdds(race, 1, QLatin1String(kaime), odds);
}

}  // namespace

// Order "1" keeps combination order. Order "2" sorts by odds as numbers: 2 (horse 10) comes before
// 9.5 and 100 comes after 12.5, the reverse of text order. The two 9.5 rows keep combination order
// (02 before 04), and the zero and null rows follow all the others.
TEST_F(OddsHyoTest, ThreeOrders) {
    addWinOdds(kRaceA);
    // Horse "00" is marked but has no odds row, so it adds no row to the table; 02 and 10 share
    // mark "1" and keep combination order.
    AddYosoMarks(kRaceA, {{"01", "3"}, {"02", "1"}, {"04", "X"}, {"05", "2"}, {"10", "1"}, {"00", "4"}});
    const struct {
        const char* order;
        QStringList kaime;
        QStringList odds;
    } cases[] = {
        {"1", {"01", "02", "03", "04", "05", "06", "10", "11", "12"}, {"12.5", "9.5", "0", "9.5", "100", "0", "2", "0", "10"}},
        {"2", {"10", "02", "04", "12", "01", "05", "06", "03", "11"}, {"2", "9.5", "9.5", "10", "12.5", "100", "0", "0", "0"}},
        // Unmarked horses first, then ◎ ○ ▲, "X" last; equal marks in combination order.
        {"3", {"03", "06", "11", "12", "02", "10", "05", "01", "04"}, {"0", "0", "0", "10", "9.5", "2", "100", "12.5", "9.5"}},
    };
    // Each order is loaded into the same global table, and every load must reset Sentaku to off
    // and leave Odds2 empty.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.order);
        LoadOddsHyo(gOddsHyo, kRaceA, 1, QLatin1String(c.order));
        EXPECT_EQ(column(gOddsHyo, &OddsHyoRec::Kaime), c.kaime);
        EXPECT_EQ(column(gOddsHyo, &OddsHyoRec::Odds1), c.odds);
        EXPECT_EQ(column(gOddsHyo, &OddsHyoRec::Sentaku), QStringList(9, kSentakuOff));
        EXPECT_EQ(column(gOddsHyo, &OddsHyoRec::Odds2), QStringList(9, QString()));
    }
}

// The marks are held by horse number. Horses 3 and 4 share "X", and horses 6 and 7 have no mark.
TEST_F(OddsHyoTest, MarksOfEachBetType) {
    YosoMarks m;
    m[1] = "3";
    m[2] = "1";
    m[3] = "X";
    m[4] = "X";
    m[5] = "2";
    const struct {
        int shubetu;
        const char* kaime;
        QString mark;
        QString symbols;
    } cases[] = {
        {1, "01", "3", "▲"},
        {4, "0102", "13", "◎▲"},        // ascending codes
        {5, "0106", "3", "▲　"},         // horse 6 has no mark: nothing of it
        {6, "0601", "3", "▲　"},
        {8, "060701", "3", "▲　　"},
        {1, "06", "", "　"},
        {7, "060701", "XXX", "　　　"},  // two horses without a mark are equal
        {7, "010206", "13", "◎▲　"},
        {6, "0102", "31", "▲◎"},        // finishing order
        {7, "030405", "XXX", "　　　"},  // two equal marks
        {7, "010205", "123", "◎○▲"},
        {8, "050201", "213", "○◎▲"},
        {3, "12", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kaime);
        // OddsMark builds the mark text from the marks of the combination's horses, and
        // MarkSymbols works from that text and the bet type alone. In the cases below, the symbols
        // have one character per horse of the combination, with a full-width space for a horse
        // without a symbol. The frame type 3 gives both texts empty.
        const QString mark = OddsMark(c.shubetu, QLatin1String(c.kaime), m);
        EXPECT_EQ(mark, c.mark);
        EXPECT_EQ(MarkSymbols(c.shubetu, mark), c.symbols);
    }

    // Under the mark order a "３連複" of equal marks comes after every one whose marks differ.
    AddYosoMarks(kRaceA, {{"01", "3"}, {"02", "1"}, {"03", "X"}, {"04", "X"}, {"05", "2"}});
    // These combinations mix distinct marks with pairs that share "X", so the expected order rests
    // on how equal marks are ranked.
    for (const char* k : {"030405", "010205", "010203", "020304"})
        AddOdds(kRaceA, 7, QLatin1String(k), 50.0);
    LoadOddsHyo(gOddsHyo, kRaceA, 7, QStringLiteral("3"));
    // The marks of 010203 are "1", "3" and "X", which give "13X". 020304 and 030405 each hold two
    // X horses, which gives "XXX". The rows sort by mark text, and the two "XXX" rows keep
    // combination order.
    EXPECT_EQ(column(gOddsHyo, &OddsHyoRec::Mark), QStringList({"123", "13X", "XXX", "XXX"}));
    EXPECT_EQ(column(gOddsHyo, &OddsHyoRec::Kaime), QStringList({"010205", "010203", "020304", "030405"}));
}

// The stored row sets a special flag for bet type 2, a refund for horse 5 and a refund for frame
// 3. It also fills some payout slots, where the first frame slot is blank.
TEST_F(OddsHyoTest, PayoutLookupTakesSpecialThenRefundThenSlots) {
    AddHarai(kRaceA, {{"TokubaraiFlag2", "1"}, {"HenkanUma5", "1"}, {"HenkanWaku3", "1"},
                      {"PayTansyoUmaban1", "05"}, {"PayTansyoPay1", "000000450"},
                      {"PayTansyoUmaban2", "07"}, {"PayTansyoPay2", "000001230"},
                      {"PayWakurenKumi1", " "}, {"PayWakurenPay1", "000000990"},
                      {"PayWakurenKumi2", "12"}, {"PayWakurenPay2", "000000560"},
                      {"PayUmarenKumi3", "0107"}, {"PayUmarenPay3", "000004560"},
                      {"PaySanrentanKumi6", "070102"}, {"PaySanrentanPay6", "000123450"}});
    // Only a race with a stored payout row gives a value; kRaceB below has none.
    const std::optional<HaraiRow> row = ReadHaraiRow(kRaceA);
    ASSERT_TRUE(row);
    const struct {
        int shubetu;
        const char* kaime;
        const char* tanka;
        const char* flag;
    } cases[] = {
        {1, "07", "1230", "0"},     {1, "05", "100", "1"},  // refunded although a slot matches
        {1, "01", "0", "0"},        {2, "05", "70", "1"},   // special before refund
        {2, "07", "70", "1"},       {3, "12", "560", "0"},  // frames
        {3, "36", "100", "1"},      {3, "45", "0", "0"},    {3, "99", "0", "0"},
        {4, "0107", "4560", "0"},   {4, "0507", "100", "1"}, {5, "0107", "0", "0"},
        {8, "070102", "123450", "0"}, {8, "010205", "100", "1"}, {8, "010207", "0", "0"},
    };
    // Each pay value is nine zero-padded digits and comes back without the leading zeros, so
    // "000001230" gives "1230". A refund gives "100" with flag "1" even when a slot also matches,
    // and the special flag of type 2 gives "70" with flag "1" even for refunded horse 5.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.shubetu) + " " + c.kaime);
        const Harai h = LookupHarai(c.shubetu, QLatin1String(c.kaime), &*row);
        EXPECT_EQ(h.HaraiTanka, QLatin1String(c.tanka));
        EXPECT_EQ(h.HenkanFlag, QLatin1String(c.flag));
    }
    // With no payout row, every lookup gives "0" for both the amount and the flag.
    const Harai none = LookupHarai(1, QStringLiteral("07"), nullptr);
    EXPECT_EQ(none.HaraiTanka, QStringLiteral("0"));
    EXPECT_EQ(none.HenkanFlag, QStringLiteral("0"));
    EXPECT_FALSE(ReadHaraiRow(kRaceB));

    // The odds table carries them.
    AddOdds(kRaceA, 1, QStringLiteral("07"), 12.3);
    AddOdds(kRaceA, 1, QStringLiteral("05"), 4.5);
    AddOdds(kRaceA, 1, QStringLiteral("01"), 3.0);
    // Order "1" gives rows 01, 05 and 07, so each row carries the lookup for its own combination.
    LoadOddsHyo(gOddsHyo, kRaceA, 1, QStringLiteral("1"));
    EXPECT_EQ(column(gOddsHyo, &OddsHyoRec::HaraiTanka), QStringList({"0", "100", "1230"}));
    EXPECT_EQ(column(gOddsHyo, &OddsHyoRec::HenkanFlag), QStringList({"0", "1", "0"}));
}

// Race A is loaded with a payout, a mark and a selected row, so a later load can show whether any
// of them is left over.
TEST_F(OddsHyoTest, ARaceChangeLeavesNothingOfTheRaceBefore) {
    addWinOdds(kRaceA);
    AddHarai(kRaceA, {{"PayTansyoUmaban1", "01"}, {"PayTansyoPay1", "000001250"}});
    AddYosoMarks(kRaceA, {{"01", "1"}});
    LoadOddsHyo(gOddsHyo, kRaceA, 1, QStringLiteral("1"));
    ASSERT_EQ(gOddsHyo.front().HaraiTanka, QStringLiteral("1250"));
    ASSERT_EQ(gOddsHyo.front().Mark, QStringLiteral("1"));
    gOddsHyo.front().Sentaku = kSentakuOn;

    // Race B has no odds yet, so the load must empty the table instead of keeping the race A rows.
    LoadOddsHyo(gOddsHyo, kRaceB, 1, QStringLiteral("2"));
    EXPECT_TRUE(gOddsHyo.empty());

    AddOdds(kRaceB, 1, QStringLiteral("01"), 3.5);
    LoadOddsHyo(gOddsHyo, kRaceB, 1, QStringLiteral("2"));
    ASSERT_EQ(gOddsHyo.size(), 1u);
    // The new row starts unselected and has no payout or mark, because neither is stored for race
    // B.
    EXPECT_EQ(gOddsHyo.front().Sentaku, kSentakuOff);
    EXPECT_EQ(gOddsHyo.front().Odds1, QStringLiteral("3.5"));
    EXPECT_EQ(gOddsHyo.front().HaraiTanka, QStringLiteral("0"));
    EXPECT_EQ(gOddsHyo.front().Mark, QString());
    // Another bet type of the same race.
    LoadOddsHyo(gOddsHyo, kRaceB, 8, QStringLiteral("2"));
    EXPECT_TRUE(gOddsHyo.empty());
}

// Marks are read per race from the YosoMark table and indexed by horse number.
TEST_F(OddsHyoTest, StoredMarks) {
    // Without the V7 table there are no marks.
    YosoMarks m = LoadYosoMark(kRaceA);
    EXPECT_TRUE(std::all_of(m.begin(), m.end(), [](const QString& s) { return s.isEmpty(); }));

    // The rows run from "00" to "19" with "X" for horses 4 to 18. Horse 02 is stored with an empty
    // mark, and race B's mark for 02 is "5"; m[2] must stay empty, so race B's mark must not reach
    // race A.
    std::vector<std::pair<QString, QString>> rows{{"00", "1"}, {"02", ""}, {"03", "7"}, {"19", "1"}};
    for (int h = 4; h <= 18; ++h)
        rows.emplace_back(QStringLiteral("%1").arg(h, 2, 10, QLatin1Char('0')), QStringLiteral("X"));
    AddYosoMarks(kRaceA, rows);
    // The NULL mark for horse 01 is inserted directly, since AddYosoMarks takes only strings.
    DB().execute(QStringLiteral("INSERT INTO YosoMark VALUES (?, ?, ?, '01', NULL)"), {kRaceA.kaisaibi, kRaceA.kaijyoNo, kRaceA.raceNo});
    AddYosoMarks(kRaceB, {{"02", "5"}});
    m = LoadYosoMark(kRaceA);
    EXPECT_TRUE(m[1].isEmpty());   // NULL
    EXPECT_TRUE(m[2].isEmpty());   // empty
    EXPECT_EQ(m[3], QStringLiteral("7"));
    EXPECT_EQ(m[16], QStringLiteral("X"));
    // Only the first 18 rows by horse number count: "00" to "17".
    EXPECT_EQ(m[17], QStringLiteral("X"));
    // Horse "00" takes one of the 18 rows, which pushes "18" and "19" out, so m[18] stays empty
    // although horse 18 has "X".
    EXPECT_TRUE(m[18].isEmpty());
}

TEST_F(OddsHyoTest, Selection) {
    // A default-built table of six rows; Sentaku is set to off explicitly, because marks() counts
    // only kSentakuOn.
    OddsHyo t(6);
    for (auto& r : t)
        r.Sentaku = kSentakuOff;
    // Shows the selection as one digit per row, so each step checks the whole table in one
    // comparison.
    const auto marks = [&] {
        QString s;
        for (const auto& r : t)
            s += r.Sentaku == kSentakuOn ? u'1' : u'0';
        return s;
    };
    ToggleSentaku(t, 0);
    ToggleSentaku(t, 1);
    EXPECT_EQ(marks(), QStringLiteral("110000"));
    SelectUpwards(t, 4);  // lines 3 to 5 become selected, the walk stops at line 2
    EXPECT_EQ(marks(), QStringLiteral("111110"));
    ToggleSentaku(t, 2);
    SelectUpwards(t, 1);  // on a selected row: nothing
    EXPECT_EQ(marks(), QStringLiteral("110110"));
    SelectUpwards(t, 5);
    EXPECT_EQ(marks(), QStringLiteral("110111"));
    ToggleSentaku(t, 9);  // beyond the table: nothing
    SetAllSentaku(t, false);
    EXPECT_EQ(marks(), QStringLiteral("000000"));
    SetAllSentaku(t, true);
    EXPECT_EQ(marks(), QStringLiteral("111111"));
}

// Rows one and three are selected, so two allocation rows come out in table order.
TEST_F(OddsHyoTest, SelectedRowsBecomeAllocationRows) {
    OddsHyo t = {{kSentakuOn, "0102", "12.3", "", "1230", "0", "13"},
                 {kSentakuOff, "0103", "5", "", "0", "0", "1 "},
                 {kSentakuOn, "0203", "0", "", "100", "1", "  "}};
    // The bet type passed in becomes Shubetu and picks the Kachishiki name.
    const KaimeHyo rows = SelectedKaime(t, 4);
    ASSERT_EQ(rows.size(), 2u);
    const KaimeHyoRec& a = rows[0];
    EXPECT_EQ(a.Shubetu, 4);
    EXPECT_EQ(a.Kachishiki, QStringLiteral("馬連"));
    EXPECT_EQ(a.Kaime, QStringLiteral("0102"));
    // Both purchase odds and latest odds come from Odds1, so the odds change shows "－". The amount
    // fields stay empty, and the payout and refund flag are copied as they are.
    EXPECT_EQ(a.KonyuOdds, QStringLiteral("12.3"));
    EXPECT_EQ(a.SaishinOdds, QStringLiteral("12.3"));
    EXPECT_EQ(a.OddsHendo, QStringLiteral("－"));
    EXPECT_TRUE(a.KonyuKin.isEmpty());
    EXPECT_TRUE(a.Haraimodoshi.isEmpty());
    EXPECT_EQ(a.HaraiTanka, QStringLiteral("1230"));
    EXPECT_EQ(rows[1].Kaime, QStringLiteral("0203"));
    EXPECT_EQ(rows[1].KonyuOdds, QStringLiteral("0"));
    EXPECT_EQ(rows[1].HenkanFlag, QStringLiteral("1"));
}

// OddsHyoLineOf is given row index 3 in every case, and the line number comes out as "4".
TEST_F(OddsHyoTest, LinesOfTheView) {
    const struct {
        int shubetu;
        OddsHyoRec row;
        OddsHyoLine want;
    } cases[] = {
        {1, {kSentakuOff, "05", "0", "", "0", "0", "3"}, {"4", "□", "05", "0.0", "", "▲", LineColour::Black}},
        {3, {kSentakuOn, "36", "12.5", "", "1230", "0", ""}, {"4", "■", "3-6", "12.5", "1,230", "", LineColour::Red}},
        {6, {kSentakuOff, "0712", "123.4", "", "100", "1", "X2"}, {"4", "□", "07-12", "123.4", "100", "　○", LineColour::Blue}},
        {8, {kSentakuOff, "010203", "1234.5", "", "70", "1", "123"},
         {"4", "□", "01-02-03", "1234.5", "70", "◎○▲", LineColour::Blue}},
    };
    for (const auto& c : cases) {
        const OddsHyoLine l = OddsHyoLineOf(c.row, 3, c.shubetu);
        EXPECT_EQ(QStringList({l.No, l.Sentaku, l.Kaime, l.Odds, l.Haraimodoshi, l.Mark}),
                  QStringList({c.want.No, c.want.Sentaku, c.want.Kaime, c.want.Odds, c.want.Haraimodoshi, c.want.Mark}));
        EXPECT_EQ(int(l.colour), int(c.want.colour));
    }
}

// A load writes over the rows of the one before: every field comes out as a load into
// an empty table gives it, whatever the rows held.
TEST_F(OddsHyoTest, ALoadOverTheRowsOfAnotherGivesWhatALoadIntoAnEmptyTableGives) {
    // Runs raw SQL on the test database from the steps below.
    const auto exec = [](const char* sql) { DB().execute(QLatin1String(sql)); };
    const struct {
        const char* what;
        std::function<void()> before;
        RaceKey race;
        int shubetu;
        const char* order;
    } steps[] = {
        {"first load", [] {}, kRaceA, 1, "1"},
        {"by marks", [] {}, kRaceA, 1, "3"},
        {"by odds", [] {}, kRaceA, 1, "2"},
        {"odds swapped between rows", [&] { exec("UPDATE odds SET odds1 = 21 - odds1 WHERE odds1 BETWEEN 1 AND 20"); },
         kRaceA, 1, "1"},
        {"odds of hundredths and tenths ending in 0",
         [&] { exec("UPDATE odds SET odds1 = CASE kaime WHEN '01' THEN 9.55 WHEN '02' THEN 9.5 WHEN '12' THEN 11.5 ELSE odds1 END"); },
         kRaceA, 1, "1"},
        {"marks and payouts came", [] {
             AddYosoMarks(kRaceA, {{"02", "1"}, {"05", "2"}, {"10", "X"}});
             AddHarai(kRaceA, {{"PayTansyoUmaban1", "10"}, {"PayTansyoPay1", "000000200"}, {"HenkanUma5", "1"}});
         }, kRaceA, 1, "3"},
        {"a code that is not plain digits", [] { AddOdds(kRaceA, 1, QStringLiteral("A1"), 4.0); }, kRaceA, 1, "3"},
        {"another race of fewer rows", [] {}, kRaceB, 1, "1"},
        {"back to the race, more rows than the table holds", [] {}, kRaceA, 1, "2"},
        {"another bet type", [] {}, kRaceA, 4, "3"},
        {"what the loads kept forgotten", [] { ForgetOddsHyoLoads(); }, kRaceA, 4, "1"},
    };
    // The data is stored after the steps are declared, because the steps' lambdas run only inside
    // the loop.
    addWinOdds(kRaceA);
    AddOdds(kRaceB, 1, QStringLiteral("03"), 9.5);
    AddOdds(kRaceA, 4, QStringLiteral("0205"), 30.5);
    AddOdds(kRaceA, 4, QStringLiteral("0102"), 9.5);
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        step.before();
        // Every row is selected before the reload. A load that kept any old Sentaku would then
        // differ from the fresh load, whose rows start unselected.
        for (OddsHyoRec& r : gOddsHyo)
            r.Sentaku = kSentakuOn;
        LoadOddsHyo(gOddsHyo, step.race, step.shubetu, QLatin1String(step.order));
        OddsHyo fresh;
        LoadOddsHyo(fresh, step.race, step.shubetu, QLatin1String(step.order));
        // A fresh table that is not empty keeps an empty result on both sides from passing the
        // comparison.
        ASSERT_FALSE(fresh.empty());
        for (QString OddsHyoRec::*field : {&OddsHyoRec::Sentaku, &OddsHyoRec::Kaime, &OddsHyoRec::Odds1, &OddsHyoRec::Odds2,
                                           &OddsHyoRec::HaraiTanka, &OddsHyoRec::HenkanFlag, &OddsHyoRec::Mark})
            EXPECT_EQ(column(gOddsHyo, field), column(fresh, field));
    }
}

// The marks and payouts of a load are those stored at that moment, loaded again after a change.
TEST_F(OddsHyoTest, ALoadAfterNewMarksOrPayoutsShowsThem) {
    addWinOdds(kRaceA);
    AddYosoMarks(kRaceA, {{"01", "1"}});
    // Horse 01 is the only marked horse, so order "3" puts it last.
    LoadOddsHyo(gOddsHyo, kRaceA, 1, QStringLiteral("3"));
    EXPECT_EQ(gOddsHyo.back().Kaime, QStringLiteral("01"));  // the one marked horse last
    // Every YosoMark row, here only horse 01's, moves to horse 12, so the second load must read
    // the marks again and must not reuse those of the first load.
    DB().execute(QStringLiteral("UPDATE YosoMark SET umaBan = '12'"));
    AddHarai(kRaceA, {{"PayTansyoUmaban1", "02"}, {"PayTansyoPay1", "000000950"}});
    LoadOddsHyo(gOddsHyo, kRaceA, 1, QStringLiteral("3"));
    EXPECT_EQ(gOddsHyo.back().Kaime, QStringLiteral("12"));
    EXPECT_EQ(gOddsHyo.back().Mark, QStringLiteral("1"));
    EXPECT_EQ(gOddsHyo.front().Mark, QString());
    // The payout added after the first load must show on the second: 950 for horse 02 and 0 for
    // every other row.
    for (const OddsHyoRec& r : gOddsHyo)
        EXPECT_EQ(r.HaraiTanka, r.Kaime == QLatin1String("02") ? QStringLiteral("950") : QStringLiteral("0")) << r.Kaime.toStdString();
}

namespace koravel {
namespace {

// The odds text made from whole tenths is the text Money gives the same value:
// the allocation reads these texts back as its odds.
TEST(OddsTextTest, IsMoneysTextOfTheSameOdds) {
    // Walks all 999,990 tenths from 0.1 to 99999.9, so any difference in rounding between the two
    // formatters shows. ASSERT stops at the first mismatch.
    for (qint64 tenths = 1; tenths <= 99999 * 10; ++tenths) {
        const double v = double(tenths) / 10;
        const std::optional<Money> m = Money::FromDouble(v);
        ASSERT_TRUE(m);
        ASSERT_EQ(OddsText(v), m->toString()) << v;
    }
    // Values with more than one decimal place are also compared with Money's text.
    for (double v : {0.05, 1.25, 12.34, 123.456, 0.0001})
        EXPECT_EQ(OddsText(v), Money::FromDouble(v)->toString()) << v;
    // Zero and negative odds are not compared with Money.
    for (double v : {0.0, -1.0})
        EXPECT_EQ(OddsText(v), QStringLiteral("0")) << v;
}

}  // namespace
}  // namespace koravel
