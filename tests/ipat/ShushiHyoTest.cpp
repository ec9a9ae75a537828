/*
 * Tests the ledger code for recorded races: how the thirty ledgers are numbered and named, how the
 * analysis screen's label texts are read into figures, how rows are kept per race, and how totals,
 * the loss text and grid lines are derived. Pure functions are checked with plain tests. Storage
 * checks use the `ShushiHyoTest` fixture, whose `DB()` is a live database holding table
 * `ShushiHyoNew`. Those checks cover row order per ledger, a rewrite that fails partway, rejection
 * of broken stored rows, and the remembered ledger number in the settings.
 */
#include "ipat/ShushiHyo.h"

#include "platform/Error.h"
#include "platform/settings/Settings.h"
#include "shell/Globals.h"
#include "tests/support/Fixtures.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

using namespace koravel;
using namespace koravel::test;

namespace {

// Expectations compare `Money` with `Money`, so every amount in the tables goes through
// `Money::FromWhole` rather than being compared as a bare integer.
Money yen(std::int64_t v) { return Money::FromWhole(v); }

// Profit is derived, never passed in: stake 1200 with payout 0 gives -1200, the same figure the
// storage test later expects in the Rieki column.
ShushiHyoRec row(const char* day, const char* course, const char* race, short bets, std::int64_t stake,
                 std::int64_t payout) {
    return {QString::fromUtf8(day), QString::fromUtf8(course), QString::fromUtf8(race), bets,
            yen(stake),            yen(payout),              yen(payout - stake)};
}

// The race the loss text treats as current: date 20261216, racecourse 中山, race 11. Rows of any
// other date, course or number count as other races.
const ShushiRace kRace{QStringLiteral("20261216"), QStringLiteral("中山"), QStringLiteral("11")};

class ShushiHyoTest : public test::DatabaseTest {
protected:
    // The stored rows of a ledger, each column as text.
    static QStringList stored(const QString& no) {
        QStringList out;
        // `typeof(ToshiKin)` is the ninth column, so each stored line ends with SQLite's storage
        // class for the stake. ORDER BY RowNo makes the list follow stored order, not insertion
        // order.
        Recordset rs = DB().query(QStringLiteral("SELECT RowNo, kaisaibi, KyoteijyoName, RaceNo, KonyuTensu, ToshiKin, "
                                                 "Haraimodoshi, Rieki, typeof(ToshiKin) FROM ShushiHyoNew "
                                                 "WHERE ShushiNo = ? ORDER BY RowNo"),
                                  {no});
        while (rs.next()) {
            QStringList cols;
            // 9 matches the number of columns in the SELECT above; adding a column there needs
            // this bound changed too.
            for (int c = 0; c < 9; ++c)
                cols << rs.str(c);
            out << cols.join(u'|');
        }
        return out;
    }
};

// The number becomes two-digit ASCII text, while the name uses full-width digits with no padding:
// 9 gives "09" and "収支表９", and 10 gives "10" and "収支表１０".
TEST(ShushiNames, ThirtyLedgersWithFullWidthNumbers) {
    const struct {
        int number;
        const char* no;
        const char* name;
    } cases[] = {{1, "01", "収支表１"}, {9, "09", "収支表９"}, {10, "10", "収支表１０"}, {30, "30", "収支表３０"}};
    for (const auto& c : cases) {
        EXPECT_EQ(ShushiNoText(c.number), QLatin1String(c.no));
        EXPECT_EQ(ShushiName(c.number), QString::fromUtf8(c.name));
    }
}

// Each case holds the four label texts exactly as the screen shows them. For failing cases only
// the texts and `ok` are given, and the remaining fields stay zero and are never read.
TEST(ShushiFigures, LabelsOfTheAnalysisScreen) {
    const struct {
        const char* tensu;
        const char* stake;
        const char* payout;
        const char* profit;
        bool ok;
        short bets;
        std::int64_t s, p, r;
    } cases[] = {
        {"3 点", "1,200 円", "0 円", "-1,200 円", true, 3, 1200, 0, -1200},
        {"12 点", "12,345,600 円", "15,000,000 円", "2,654,400 円", true, 12, 12345600, 15000000, 2654400},
        {"0 点", "0 円", "0 円", "0 円", true, 0, 0, 0, 0},
        {"32767 点", "100 円", "100 円", "0 円", true, 32767, 100, 100, 0},
        // Anything that is not the number the screen writes is refused, never read as 0.
        {"32768 点", "100 円", "100 円", "0 円", false},
        {"-1 点", "100 円", "100 円", "0 円", false},
        {"3", "100 円", "100 円", "0 円", false},
        {" 点", "100 円", "100 円", "0 円", false},
        {"3 点", "", "100 円", "0 円", false},
        {"3 点", "1,20 円", "100 円", "0 円", false},
        {"3 点", "100 円", "abc 円", "0 円", false},
        {"3 点", "100 円", "100 円", "- 円", false},
        {"3 点", "100", "100 円", "0 円", false},
    };
    // 32767 is the largest `short`, so "32767 点" is read and "32768 点" is refused. A missing unit,
    // an empty amount, misplaced grouping ("1,20") or a bare "-" all make the read throw.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.tensu) + " / " + c.stake + " / " + c.payout + " / " + c.profit);
        const auto read = [&] {
            return ReadShushiFigures(QString::fromUtf8(c.tensu), QString::fromUtf8(c.stake),
                                     QString::fromUtf8(c.payout), QString::fromUtf8(c.profit));
        };
        // A refused label must raise `Error`, so a bad screen value can never enter the ledger as
        // 0.
        if (!c.ok) {
            EXPECT_THROW(read(), Error);
            continue;
        }
        const ShushiFigures f = read();
        EXPECT_EQ(f.KonyuTensu, c.bets);
        EXPECT_EQ(f.ToshiKin, yen(c.s));
        EXPECT_EQ(f.Haraimodoshi, yen(c.p));
        EXPECT_EQ(f.Rieki, yen(c.r));
    }
}

// Rows are keyed by date, racecourse and race number together. The second record of `kRace`
// overwrites row 0 in place (5 bets, profit 2500), and the 阪神 race and the previous day's race are
// appended, leaving three rows.
TEST(ShushiRecord, ARaceHasOneRowPerLedger) {
    ShushiRows rows;
    RecordShushi(rows, kRace, {4, yen(800), yen(0), yen(-800)});
    // The second record of the race replaces its figures.
    RecordShushi(rows, kRace, {5, yen(1000), yen(3500), yen(2500)});
    // Another racecourse with the same date and number, and another day, are other races.
    RecordShushi(rows, {kRace.kaisaibi, QStringLiteral("阪神"), kRace.RaceNo}, {1, yen(100), yen(0), yen(-100)});
    RecordShushi(rows, {QStringLiteral("20261215"), kRace.KyoteijyoName, kRace.RaceNo}, {2, yen(200), yen(0), yen(-200)});
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].KonyuTensu, 5);
    EXPECT_EQ(rows[0].Rieki, yen(2500));
    EXPECT_EQ(rows[1].KyoteijyoName, QStringLiteral("阪神"));
    EXPECT_EQ(rows[2].kaisaibi, QStringLiteral("20261215"));

    // Deleting index 1 removes the 阪神 row, so the previous day's row moves up to index 1. Index 5
    // is past the end: the list stays at two rows and the call does not throw, or the test would
    // abort here.
    DeleteShushiRow(rows, 1);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[1].kaisaibi, QStringLiteral("20261215"));
    DeleteShushiRow(rows, 5);
    EXPECT_EQ(rows.size(), 2u);
}

// `LostKinText` looks only at races other than `kRace`, while the totals cover every row. In
// "losses of other races" the loss is 10000 + 2300 = 12300, and the current race's 5000 stake is
// left out of it but counted in the 17300 total. A net result of zero or above elsewhere, as in "a
// profit overall" (+5000) or "winnings cover the loss exactly" (-1000 + 1000), is written as "0".
TEST(ShushiRecord, TotalsAndTheLossLeaveOutTheCurrentRace) {
    const struct {
        const char* what;
        ShushiRows rows;
        const char* lost;
        std::int64_t stake, payout, profit;
    } cases[] = {
        {"empty", {}, "0", 0, 0, 0},
        {"only the current race", {row("20261216", "中山", "11", 3, 3000, 0)}, "0", 3000, 0, -3000},
        {"losses of other races",
         {row("20261215", "中山", "10", 3, 10000, 0), row("20261216", "中山", "11", 2, 5000, 0),
          row("20261216", "阪神", "11", 1, 2300, 0)},
         "12300", 17300, 0, -17300},
        {"a profit overall",
         {row("20261215", "中山", "10", 3, 10000, 15000), row("20261216", "中山", "11", 2, 5000, 0)}, "0", 15000,
         15000, 0},
        {"winnings cover the loss exactly", {row("20261215", "中山", "10", 3, 1000, 0), row("20261215", "中山", "09", 1, 1000, 2000)},
         "0", 2000, 2000, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(LostKinText(c.rows, kRace), QLatin1String(c.lost));
        const ShushiTotals t = ShushiTotalsOf(c.rows);
        EXPECT_EQ(t.ToshiKin, yen(c.stake));
        EXPECT_EQ(t.Haraimodoshi, yen(c.payout));
        EXPECT_EQ(t.Rieki, yen(c.profit));
    }
    // A single winning race elsewhere (+5000) still gives "0", not a negative text.
    ShushiRows plus{row("20261215", "中山", "10", 1, 1000, 6000)};
    EXPECT_EQ(LostKinText(plus, kRace), QStringLiteral("0"));
}

// Index 0 is shown as "1" and 19 as "20". The date gains slashes, a one-digit race number is
// padded to "01 R", and counts and amounts get thousands separators. Profit 0 shows as " 円" while
// a zero stake shows "0 円", so the blank comes from the line's profit column; `ShushiYen` itself
// writes zero as "0 円", as the last check shows.
TEST(ShushiLines, TheGridsFormats) {
    const struct {
        ShushiHyoRec row;
        int index;
        const char* expected;
    } cases[] = {
        {row("20261216", "中山", "11", 1234, 123400, 0), 0, "1|2026/12/16|中山|11 R|1,234 点|123,400 円|0 円|-123,400 円"},
        {row("20260105", "東京", "1", 2, 200, 200), 19, "20|2026/01/05|東京|01 R|2 点|200 円|200 円| 円"},
        {row("20260105", "東京", "02", 0, 0, 1500), 2, "3|2026/01/05|東京|02 R|0 点|0 円|1,500 円|1,500 円"},
    };
    for (const auto& c : cases) {
        const ShushiLine l = ShushiLineOf(c.row, c.index);
        EXPECT_EQ(QStringList({l.No, l.Date, l.KyoteijyoName, l.RaceNo, l.KonyuTensu, l.ToshiKin, l.Haraimodoshi,
                               l.ShushiKin})
                      .join(u'|'),
                  QString::fromUtf8(c.expected));
    }
    EXPECT_EQ(ShushiYen(Money()), QStringLiteral("0 円"));
}

// Each `SaveShushiHyo` call writes its ledger under the two-digit ShushiNo and numbers rows from 1
// in list order. Ledgers 1, 2 and 30 are written separately, and each must read back only its own
// rows.
TEST_F(ShushiHyoTest, RowsAreStoredInOrderAndLedgersKeptApart) {
    SaveShushiHyo(1, {row("20261216", "中山", "11", 3, 1200, 0), row("20261216", "阪神", "01", 1, 500, 1200)});
    SaveShushiHyo(2, {row("20261216", "中山", "11", 9, 900, 0)});
    SaveShushiHyo(30, {row("20261214", "東京", "12", 2, 200, 0)});
    EXPECT_EQ(stored(QStringLiteral("01")),
              QStringList({"1|20261216|中山|11|3|1200|0|-1200|integer", "2|20261216|阪神|01|1|500|1200|700|integer"}));
    EXPECT_EQ(stored(QStringLiteral("02")), QStringList({"1|20261216|中山|11|9|900|0|-900|integer"}));
    EXPECT_EQ(stored(QStringLiteral("30")), QStringList({"1|20261214|東京|12|2|200|0|-200|integer"}));

    // A rewrite numbers the rows afresh and leaves the other ledgers alone.
    ShushiRows one = LoadShushiHyo(1);
    // The loaded rows come back in RowNo order. After row 0 is deleted and the ledger saved again,
    // the remaining 阪神 row is stored as RowNo 1.
    ASSERT_EQ(one.size(), 2u);
    EXPECT_EQ(one[1].Haraimodoshi, yen(1200));
    DeleteShushiRow(one, 0);
    SaveShushiHyo(1, one);
    EXPECT_EQ(stored(QStringLiteral("01")), QStringList({"1|20261216|阪神|01|1|500|1200|700|integer"}));
    EXPECT_EQ(LoadShushiHyo(2).size(), 1u);
    // Saving an empty list clears ledger 1 only; ledgers 2 and 30 keep their rows.
    SaveShushiHyo(1, {});
    EXPECT_TRUE(stored(QStringLiteral("01")).isEmpty());
    EXPECT_EQ(LoadShushiHyo(30).size(), 1u);
}

// The rows are inserted with RowNo 2 before RowNo 1, the course name padded with spaces, and the
// stake stored as the text '300'. The load must sort them, trim the name and still read 300 as a
// number.
TEST_F(ShushiHyoTest, ReadTrimsTheNameAndTakesTheStoredOrder) {
    DB().execute(QStringLiteral("INSERT INTO ShushiHyoNew VALUES ('05', 2, '20261216', '阪神', '02', 1, 100, 0, -100)"));
    DB().execute(QStringLiteral("INSERT INTO ShushiHyoNew VALUES ('05', 1, '20261216', '中山  ', '01', 2, '300', 0, -300)"));
    const ShushiRows rows = LoadShushiHyo(5);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].KyoteijyoName, QStringLiteral("中山"));
    EXPECT_EQ(rows[0].ToshiKin, yen(300));
    EXPECT_EQ(rows[1].RaceNo, QStringLiteral("02"));
}

// Each case first rewrites ledger 3 with one valid row, which also removes the previous case's
// broken row, and then inserts a broken row 2. The load must throw, and the message must name row
// 2 and the bad column. 40000 is beyond the `short` range of the bet count.
TEST_F(ShushiHyoTest, ABrokenStoredRowFailsTheRead) {
    const struct {
        const char* values;
        const char* says;
    } cases[] = {
        {"('03', 2, '20261216', '中山', '02', 1, NULL, 0, 0)", "2行目のToshiKinが空です"},
        {"('03', 2, '20261216', '中山', '02', 1, 100, 0, 'abc')", "2行目のRiekiが数値ではありません"},
        {"('03', 2, '20261216', '中山', '02', 1, 100, '', -100)", "2行目のHaraimodoshiが数値ではありません"},
        {"('03', 2, NULL, '中山', '02', 1, 100, 0, -100)", "2行目のkaisaibiが空です"},
        {"('03', 2, '20261216', '中山', '02', 40000, 100, 0, -100)", "2行目の購入点数が範囲外です"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.values);
        SaveShushiHyo(3, {row("20261216", "中山", "01", 1, 100, 0)});
        DB().execute(QStringLiteral("INSERT INTO ShushiHyoNew VALUES ") + QLatin1String(c.values));
        try {
            LoadShushiHyo(3);
            ADD_FAILURE() << "read without a failure";
        } catch (const Error& e) {
            EXPECT_TRUE(e.description().contains(QString::fromUtf8(c.says))) << e.description().toStdString();
        }
    }
}

// The trigger aborts only the insert of RowNo 2, so the rewrite fails after its delete and first
// insert. The old rows being intact and no transaction left open show that the delete and inserts
// are committed together or not at all.
TEST_F(ShushiHyoTest, AnInterruptedRewriteLeavesTheOldRows) {
    SaveShushiHyo(7, {row("20261216", "中山", "01", 1, 100, 0), row("20261216", "中山", "02", 2, 200, 0)});
    const QStringList before = stored(QStringLiteral("07"));
    // The second insert of the rewrite fails.
    DB().execute(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON ShushiHyoNew WHEN NEW.RowNo = 2 "
                                "BEGIN SELECT RAISE(ABORT, 'x'); END"));
    EXPECT_THROW(SaveShushiHyo(7, {row("20261216", "中山", "03", 3, 300, 0), row("20261216", "中山", "04", 4, 400, 0)}),
                 Error);
    // The failed save must not leave its transaction open, or later statements on `DB()` would run
    // inside it.
    EXPECT_FALSE(DB().inTransaction());
    EXPECT_EQ(stored(QStringLiteral("07")), before);
    DB().execute(QStringLiteral("DROP TRIGGER refuse"));
}

// The cases share one settings store and run in order, so the absent case must come first, before
// anything is saved. "31", "0" and "x" all fall back to ledger 1, as nothing outside 1 to 30 is
// accepted.
TEST_F(ShushiHyoTest, TheLedgerLastUsedIsRemembered) {
    const struct {
        const char* stored;
        int number;
    } cases[] = {{nullptr, 1}, {"7", 7}, {"30", 30}, {"31", 1}, {"0", 1}, {"x", 1}};
    for (const auto& c : cases) {
        if (c.stored)
            SaveSetting(QStringLiteral("ShushiNo"), QLatin1String(c.stored));
        EXPECT_EQ(ReadShushiNo(), c.number) << (c.stored ? c.stored : "(absent)");
    }
    // The number is saved as plain decimal text, "12", not the two-digit ledger code.
    WriteShushiNo(12);
    EXPECT_EQ(GetSetting(QStringLiteral("ShushiNo")), QStringLiteral("12"));
}

}  // namespace
