// Odds records: combination codes, odds values, the program's own
// popularity ranking and the time-series snapshots.

#include "racedata/JVImporters.h"
#include "tests/racedata/ImportFixture.h"

#include <functional>
#include <stdexcept>

using namespace koravel;
using namespace koravel::test;

namespace {

struct Win {
    const char* umaban;
    const char* odds;  // four bytes of tenths, or a no-odds mark
};

// An O1 record for race 11, with the announcement time at byte 28 and win entries eight bytes
// apart from byte 44, each having the horse number in its first two bytes and the odds in the next
// four.
sim::JVRecordBuilder O1(const std::vector<Win>& win) {
    sim::JVRecordBuilder b = RaceRecord("O1", 962);
    b.str(28, 8, "05251430");
    for (size_t i = 0; i < win.size(); ++i) {
        const int at = 44 + 8 * int(i);
        b.str(at, 2, win[i].umaban).str(at + 2, 4, win[i].odds);
    }
    return b;
}

class ImportOddsTest : public ImportTest {};

}  // namespace

// ImportO1 writes each seeded runner's win odds into UMA_RACE and ranks Ninki by rising odds,
// taking the lower horse number first on a tie. The "----" mark is stored as 0000, and runners at
// 0000 rank after all runners with odds. In the first case 05 (0030) is 1, 02 (0045) is 2, 01 and
// 03 (0123) are 3 and 4, and 04 is 5.
TEST_F(ImportOddsTest, WinOddsRankTheRunners) {
    const struct {
        const char* what;
        std::vector<Win> win;
        QList<QStringList> runners;  // Umaban, Odds, Ninki of every runner row
    } cases[] = {
        {"equal odds: the lower horse number first; no odds: last",
         {{"01", "0123"}, {"02", "0045"}, {"03", "0123"}, {"04", "----"}, {"05", "0030"}},
         {{"01", "0123", "03"}, {"02", "0045", "02"}, {"03", "0123", "04"}, {"04", "0000", "05"},
          {"05", "0030", "01"}}},
        {"a scratched runner behind the fifteen with odds",
         {{"01", "0150"}, {"02", "0140"}, {"03", "0130"}, {"04", "0120"}, {"05", "0000"}, {"06", "0110"},
          {"07", "0100"}, {"08", "0090"}, {"09", "0080"}, {"10", "0070"}, {"11", "0060"}, {"12", "0050"},
          {"13", "0040"}, {"14", "0035"}, {"15", "0030"}, {"16", "0020"}},
         {{"01", "0150", "15"}, {"02", "0140", "14"}, {"03", "0130", "13"}, {"04", "0120", "12"},
          {"05", "0000", "16"}, {"06", "0110", "11"}, {"07", "0100", "10"}, {"08", "0090", "09"},
          {"09", "0080", "08"}, {"10", "0070", "07"}, {"11", "0060", "06"}, {"12", "0050", "05"},
          {"13", "0040", "04"}, {"14", "0035", "03"}, {"15", "0030", "02"}, {"16", "0020", "01"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Both tables start empty in each case, so neither the ranks nor the odds rows carry over.
        DB().execute(QStringLiteral("DELETE FROM UMA_RACE"));
        DB().execute(QStringLiteral("DELETE FROM odds"));
        QStringList umaban;
        for (const auto& r : c.runners)
            umaban << r[0];
        SeedRunners(umaban);
        ImportO1(O1(c.win), nullptr);
        EXPECT_EQ(Rows(QStringLiteral("SELECT Umaban, Odds, Ninki FROM UMA_RACE ORDER BY Umaban")), c.runners);
        // No runner rows for the empty slots.
        EXPECT_EQ(Count(QStringLiteral("UMA_RACE")), c.runners.size());
    }
}

// Win entries become bet type 1 rows, place entries at 268 (twelve bytes apart) type 2, and
// bracket entries at 604 (nine bytes apart) type 3. odds1 is the tenths divided by ten, and odds2
// is 0 for all of them. A "----" or "****" mark, or 00000, still gives a row, with 0.
TEST_F(ImportOddsTest, WinPlaceAndBracketEntriesBecomeOddsRows) {
    sim::JVRecordBuilder b = O1({{"01", "0123"}, {"02", "----"}});
    b.str(44 + 8 * 27, 2, "28").str(46 + 8 * 27, 4, "9999");        // the 28th win entry
    b.str(268, 2, "01").str(270, 4, "0011").str(274, 4, "0015");    // place: the lower end
    b.str(280, 2, "02").str(282, 4, "****").str(286, 4, "****");
    b.str(604, 1, "1").str(605, 1, "1").str(606, 5, "00543");       // bracket 1-1
    // The thirteenth bracket entry: brackets 3 and 6 make kaime 36, and 12345 tenths become
    // 1234.5.
    b.str(604 + 9 * 12, 1, "3").str(605 + 9 * 12, 1, "6").str(606 + 9 * 12, 5, "12345");
    b.str(604 + 9 * 35, 1, "8").str(605 + 9 * 35, 1, "8").str(606 + 9 * 35, 5, "00000");
    ImportO1(b, nullptr);
    EXPECT_EQ(Rows(QStringLiteral("SELECT kaisaibi, kaijyoNo, raceNo, shubetu, kaime, odds1, odds2 FROM odds "
                                  "ORDER BY shubetu, kaime")),
              (QList<QStringList>{{"20080525", "05", "11", "1", "01", "12.3", "0"},
                                  {"20080525", "05", "11", "1", "02", "0", "0"},
                                  {"20080525", "05", "11", "1", "28", "999.9", "0"},
                                  {"20080525", "05", "11", "2", "01", "1.1", "0"},
                                  {"20080525", "05", "11", "2", "02", "0", "0"},
                                  {"20080525", "05", "11", "3", "11", "54.3", "0"},
                                  {"20080525", "05", "11", "3", "36", "1234.5", "0"},
                                  {"20080525", "05", "11", "3", "88", "0", "0"}}));
    // odds1 must be stored as a number, not as the text of the record.
    EXPECT_EQ(DB().scalar(QStringLiteral("SELECT typeof(odds1) FROM odds LIMIT 1")).toString(), "real");
}

// For O2 to O6, entry i starts at 41 + size * (i - 1), with two-digit horse numbers followed by
// oddsLen digits of tenths. kaime joins the horse numbers in record order, so O4's 12 then 3 gives
// 1203. Marks store 0, and 99999 on O3 gives 9999.9.
TEST_F(ImportOddsTest, OtherBetTypesBuildTheirCombinationCodes) {
    // The first and the last entry of each record, and an empty one between them.
    const struct {
        void (*import)(const QByteArray&, JVMessage*);
        const char* type;
        int length, entries, size, oddsLen;
        std::vector<int> first, last;
        const char* firstOdds;
        const char* lastOdds;
        const char* shubetu;
        QList<QStringList> rows;  // kaime, odds1
    } cases[] = {
        {ImportO2, "O2", 2042, 153, 13, 6, {7, 12}, {17, 18}, "001234", "------", "4",
         {{"0712", "123.4"}, {"1718", "0"}}},
        {ImportO3, "O3", 2654, 153, 17, 5, {1, 2}, {17, 18}, "00015", "99999", "5", {{"0102", "1.5"}, {"1718", "9999.9"}}},
        {ImportO4, "O4", 4031, 306, 13, 6, {12, 3}, {18, 17}, "000987", "012345", "6",
         {{"1203", "98.7"}, {"1817", "1234.5"}}},
        {ImportO5, "O5", 12293, 816, 15, 6, {3, 7, 12}, {16, 17, 18}, "000123", "******", "7",
         {{"030712", "12.3"}, {"161718", "0"}}},
        {ImportO6, "O6", 83285, 4896, 17, 7, {12, 3, 7}, {18, 17, 16}, "0012345", "9999999", "8",
         {{"120307", "1234.5"}, {"181716", "999999.9"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        sim::JVRecordBuilder b = RaceRecord(c.type, c.length);
        const auto entry = [&](int i, const std::vector<int>& horses, const QString& odds) {
            const int at = 41 + c.size * (i - 1);
            for (size_t k = 0; k < horses.size(); ++k)
                b.num(at + 2 * int(k), 2, horses[k]);
            b.str(at + 2 * int(horses.size()), c.oddsLen, odds);
        };
        // The other horses of entry 2 are 9, and its odds are all ones, so only its zero first
        // horse can keep it out of the table.
        std::vector<int> noFirst(c.first.size(), 9);
        noFirst[0] = 0;  // first horse 0: not stored
        entry(1, c.first, c.firstOdds);
        entry(2, noFirst, QString(c.oddsLen, QLatin1Char('1')));
        entry(c.entries, c.last, c.lastOdds);
        c.import(b, nullptr);
        EXPECT_EQ(Rows(QStringLiteral("SELECT kaime, odds1 FROM odds WHERE shubetu = ? ORDER BY kaime"),
                       {QString::fromLatin1(c.shubetu)}),
                  c.rows);
    }
    // Each of the five bet types keeps its first and last entries, ten rows in all, and none of
    // the records adds a runner row.
    EXPECT_EQ(Count(QStringLiteral("odds")), 10);
    EXPECT_EQ(Count(QStringLiteral("UMA_RACE")), 0);
}

// A later record replaces, for its race, the rows of the bet types it carries. Horse 3's win odds
// become 0, and quinella 0103 goes. The later O1 has no place or bracket entries, so those rows
// stay as the earlier record left them. The runners take the latest win odds and are ranked again,
// with 03 at 0000 last.
TEST_F(ImportOddsTest, LaterRecordOfARaceReplacesItsBetTypesSoOddsAndRunnersAgree) {
    SeedRunners({"01", "02", "03"});
    // Another race's odds are not touched.
    DB().execute(QStringLiteral("INSERT INTO odds VALUES ('20080525', '05', '12', '1', '01', 9.9, 0)"));
    sim::JVRecordBuilder early = O1({{"01", "0123"}, {"02", "0045"}, {"03", "0300"}});
    early.str(268, 2, "01").str(270, 4, "0011").str(604, 1, "1").str(605, 1, "2").str(606, 5, "00543");
    ImportO1(early, nullptr);
    ImportO2(RaceRecord("O2", 2042).str(41, 10, "0102001234").str(54, 10, "0103002000"), nullptr);

    // The later records: horse 3 has no odds any more, the quinella lists one pair,
    // and the later win record carries no place or bracket entries.
    ImportO1(O1({{"01", "0050"}, {"02", "0060"}, {"03", "----"}}), nullptr);
    // One pair at 777 tenths gives 77.7, and 0103 from the earlier record is deleted.
    ImportO2(RaceRecord("O2", 2042).str(41, 10, "0102000777"), nullptr);

    EXPECT_EQ(Rows(QStringLiteral("SELECT shubetu, kaime, odds1 FROM odds WHERE raceNo = '11' ORDER BY shubetu, kaime")),
              (QList<QStringList>{{"1", "01", "5"},
                                  {"1", "02", "6"},
                                  {"1", "03", "0"},
                                  {"2", "01", "1.1"},  // left by the earlier record: the later one had none
                                  {"3", "12", "54.3"},
                                  {"4", "0102", "77.7"}}));
    EXPECT_EQ(Rows(QStringLiteral("SELECT Umaban, Odds, Ninki FROM UMA_RACE ORDER BY Umaban")),
              (QList<QStringList>{{"01", "0050", "01"}, {"02", "0060", "02"}, {"03", "0000", "03"}}));
    // The odds the runners show are the odds of the latest win rows.
    EXPECT_EQ(Count(QStringLiteral("odds o JOIN UMA_RACE u ON o.kaime = u.Umaban WHERE o.raceNo = '11' AND "
                                   "o.shubetu = '1' AND CAST(u.Odds AS INTEGER) <> CAST(round(o.odds1 * 10) AS INTEGER)")),
              0);
    EXPECT_EQ(Count(QStringLiteral("odds WHERE raceNo = '12'")), 1);
}

// Stored rows are matched by kaime rather than by position, and a combination's second entry is
// ignored. Only 0103 changes, from 5.0 to 7.7. 0104 is new at 44 tenths (44.4). 0102 (123 tenths)
// and 0107 (33 tenths) equal the stored 12.3 and 3.3. 0105 is missing, so its row is deleted.
TEST_F(ImportOddsTest, ARecordOutOfOrderOrWithACombinationTwiceIsMatchedToTheStoredRows) {
    for (const char* row : {"'0102', 12.3, 0", "'0103', 5.0, 0", "'0105', 9.9, 0", "'0107', 3.3, 0"})
        DB().execute(QStringLiteral("INSERT INTO odds VALUES ('20080525', '05', '11', '4', %1)").arg(QLatin1String(row)));
    // 0104 new, 0103 twice (the first counts), 0102 and 0107 the same, 0105 gone.
    sim::JVRecordBuilder b = RaceRecord("O2", 2042);
    const char* entries[] = {"0107000033", "0103000077", "0104000444", "0102000123", "0103000888"};
    for (int i = 0; i < 5; ++i)
        b.str(41 + 13 * i, 10, entries[i]);
    // total_changes counts the rows written on the connection, so the difference is what this
    // import wrote.
    const qint64 before = Changes();
    ImportO2(b, nullptr);
    EXPECT_EQ(Rows(QStringLiteral("SELECT kaime, odds1 FROM odds WHERE shubetu = '4' ORDER BY kaime")),
              (QList<QStringList>{{"0102", "12.3"}, {"0103", "7.7"}, {"0104", "44.4"}, {"0107", "3.3"}}));
    // The unchanged rows are not written: one update, one insert, one delete.
    EXPECT_EQ(Changes() - before, 3);
}

// A second import of an identical record must write no row at all. For O1 that includes the
// runners' Odds and Ninki, which already hold the same values.
TEST_F(ImportOddsTest, ARecordReadAgainWritesNothing) {
    SeedRunners({"01", "02", "03"});
    sim::JVRecordBuilder win = O1({{"01", "0123"}, {"02", "0045"}, {"03", "----"}});
    win.str(268, 2, "01").str(270, 4, "0011").str(604, 1, "1").str(605, 1, "2").str(606, 5, "00543");
    const struct {
        const char* what;
        std::function<void()> read;
    } cases[] = {
        {"win, place and bracket odds with the runners' odds", [&] { ImportO1(win, nullptr); }},
        {"quinella odds", [] { ImportO2(RaceRecord("O2", 2042).str(41, 10, "0102001234").str(54, 10, "0103002000"), nullptr); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.read();
        const qint64 before = Changes();
        c.read();
        EXPECT_EQ(Changes() - before, 0);
    }
}

// Every ordered triple of distinct horses from 1 to 18 makes 18 × 17 × 16 = 4896 entries of
// seventeen bytes. i is incremented before the odds are written, so entry n carries n tenths:
// 010203, the first, gets 0.1, and 181716, the last, gets 489.6.
TEST_F(ImportOddsTest, TrifectaRecordOfEighteenRunnersGives4896Rows) {
    sim::JVRecordBuilder b = RaceRecord("O6", 83285);
    int i = 0;
    for (int a = 1; a <= 18; ++a)
        for (int s = 1; s <= 18; ++s)
            for (int t = 1; t <= 18; ++t) {
                if (a == s || a == t || s == t)
                    continue;
                const int at = 41 + 17 * i++;
                b.num(at, 2, a).num(at + 2, 2, s).num(at + 4, 2, t).num(at + 6, 7, i);
            }
    ASSERT_EQ(i, 4896);
    ImportO6(b, nullptr);
    EXPECT_EQ(Count(QStringLiteral("odds WHERE shubetu = '8'")), 4896);
    EXPECT_EQ(Rows(QStringLiteral("SELECT kaime, odds1 FROM odds WHERE kaime IN ('010203', '181716') ORDER BY kaime")),
              (QList<QStringList>{{"010203", "0.1"}, {"181716", "489.6"}}));
}

// ImportJKO1 adds JKOdds rows stamped with the announcement time, for win and place entries only.
// A snapshot read again at the same time adds nothing, and a new time adds a full set, even for
// odds that have not moved.
TEST_F(ImportOddsTest, SnapshotsAreStampedAndASnapshotReadAgainAddsNothing) {
    const auto snapshot = [](const char* time, const char* oddsOf1) {
        sim::JVRecordBuilder b = O1({{"01", oddsOf1}, {"02", "0045"}});
        // Overwrites the announcement time that O1 sets, so each snapshot carries its own
        // happyoDateTime.
        b.str(28, 8, time);
        b.str(268, 2, "01").str(270, 4, "0011").str(280, 2, "02").str(282, 4, "0016");
        b.str(604, 1, "1").str(605, 1, "2").str(606, 5, "00543");  // bracket entries are not kept
        return b;
    };
    SeedRunners({"01", "02"});
    ImportJKO1(snapshot("05251030", "0123"), nullptr);
    ImportJKO1(snapshot("05251030", "0123"), nullptr);
    ImportJKO1(snapshot("05251400", "0098"), nullptr);
    EXPECT_EQ(Rows(QStringLiteral("SELECT kaisaibi, kaijyoNo, raceNo, shubetu, kaime, happyoDateTime, odds1, odds2 "
                                  "FROM JKOdds ORDER BY happyoDateTime, shubetu, kaime")),
              (QList<QStringList>{{"20080525", "05", "11", "1", "01", "05251030", "12.3", "0"},
                                  {"20080525", "05", "11", "1", "02", "05251030", "4.5", "0"},
                                  {"20080525", "05", "11", "2", "01", "05251030", "1.1", "0"},
                                  {"20080525", "05", "11", "2", "02", "05251030", "1.6", "0"},
                                  {"20080525", "05", "11", "1", "01", "05251400", "9.8", "0"},
                                  {"20080525", "05", "11", "1", "02", "05251400", "4.5", "0"},
                                  {"20080525", "05", "11", "2", "01", "05251400", "1.1", "0"},
                                  {"20080525", "05", "11", "2", "02", "05251400", "1.6", "0"}}));
    // The snapshots touch neither the latest odds nor the runners.
    EXPECT_EQ(Count(QStringLiteral("odds")), 0);
    EXPECT_EQ(Count(QStringLiteral("UMA_RACE WHERE Odds IS NOT NULL OR Ninki IS NOT NULL")), 0);
}

// After opened(), every odds row of race 11 at course 05 on that day that the read does not write
// again is deleted. That includes other bet types, a blank bet type, and horse 03's row, whose
// odds2 of 1.5 becomes 0. Race 12 is never touched. The deletion also happens when replace is left
// by the exception. Without opened() the rows stay as they were.
TEST_F(ImportOddsTest, ARealTimeReadReplacesEveryOddsRowOfItsRace) {
    SeedRunners({"01", "02", "03"});
    const QList<QStringList> replaced = {
        {"05", "11", "1", "01", "5", "0"},   // changed
        {"05", "11", "1", "02", "4.5", "0"}, // the same odds
        {"05", "11", "1", "03", "7", "0"},   // the same odds, but the second value was not 0
        {"05", "12", "8", "010203", "88.8", "0"},  // another race
    };
    const struct {
        const char* what;
        bool opened, fails;
        QList<QStringList> rows;
    } cases[] = {
        {"the read wrote win odds only: the race's other rows go", true, false, replaced},
        {"a failure part way: what was read still replaces the race's odds", true, true, replaced},
        {"the read never opened: nothing goes",
         false,
         false,
         {{"05", "11", "", "01", "1", "0"},
          {"05", "11", "1", "01", "12.3", "0"},
          {"05", "11", "1", "02", "4.5", "0"},
          {"05", "11", "1", "03", "7", "1.5"},
          {"05", "11", "4", "0102", "20", "0"},
          {"05", "11", "8", "010203", "99.9", "0"},
          {"05", "12", "8", "010203", "88.8", "0"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        DB().execute(QStringLiteral("DELETE FROM odds"));
        for (const char* row : {"('05', '11', '1', '01', 12.3, 0)", "('05', '11', '1', '02', 4.5, 0)",
                                "('05', '11', '1', '03', 7, 1.5)", "('05', '11', '4', '0102', 20, 0)",
                                "('05', '11', '', '01', 1, 0)",  // a bet type of nothing
                                "('05', '11', '8', '010203', 99.9, 0)",
                                "('05', '12', '8', '010203', 88.8, 0)"})
            DB().execute(QStringLiteral("INSERT INTO odds VALUES ('20080525', ") + QLatin1String(row).mid(1));
        try {
            // Declared inside try, so its destructor runs when the exception leaves the block,
            // before the checks.
            OddsReplace replace(QStringLiteral("20080525"), QStringLiteral("05"), QStringLiteral("11"));
            if (c.opened) {
                replace.opened();
                ImportO1(O1({{"01", "0050"}, {"02", "0045"}, {"03", "0070"}}), nullptr);
            }
            if (c.fails)
                throw std::runtime_error("the read failed");
            replace.finish();
        } catch (const std::runtime_error&) {
        }
        EXPECT_EQ(Rows(QStringLiteral("SELECT kaijyoNo, raceNo, shubetu, kaime, odds1, odds2 FROM odds "
                                      "ORDER BY kaijyoNo, raceNo, shubetu, kaime")),
                  c.rows);
        // Both the rows kept and the rows written hold odds1 and odds2 as numbers.
        EXPECT_EQ(Count(QStringLiteral("odds WHERE typeof(odds1) <> 'real' OR typeof(odds2) <> 'real'")), 0);
        // No transaction stays open in any case, the failing one included.
        EXPECT_FALSE(DB().inTransaction());
    }
}
