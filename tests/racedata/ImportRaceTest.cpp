// Races and runners: which record decides a row, and the runner-level changes.

#include "racedata/JVImporters.h"
#include "tests/racedata/ImportFixture.h"

using namespace koravel;
using namespace koravel::test;

namespace {

// Builds a 555-byte SE record for the race RaceRecord picks when given no RaceId. The horse number
// goes in the two bytes at 29 and the horse name in the 36 bytes at 41.
sim::JVRecordBuilder Runner(const QString& umaban, const QString& bamei) {
    return RaceRecord("SE", 555).str(29, 2, umaban).str(41, 36, bamei);
}

// A win odds entry of an O1 record.
sim::JVRecordBuilder& WinEntry(sim::JVRecordBuilder& b, int i, const QString& umaban, const QString& odds) {
    // Win entries are 8 bytes apart from offset 44. Entry 3 starts at 44 + 16 = 60, so its horse
    // number fills 60–61 and its four-digit odds fill 62–65.
    const int at = 44 + 8 * (i - 1);
    return b.str(at, 2, umaban).str(at + 2, 4, odds);
}

class ImportRaceTest : public ImportTest {};

const QString kRunnerRow =
    QStringLiteral("SELECT Umaban, Bamei, BaTaijyu, ZogenFugo, ZogenSa, Odds, Ninki FROM UMA_RACE ORDER BY Umaban");

}  // namespace

// Two RA records for race 11 and one for race 12: the second race-11 record has another name and
// start time, yet the row keeps the first record's values. Race 12's record sets no start time,
// and its expected HassoTime is a single space.
TEST_F(ImportRaceTest, FirstRaceRecordOfARaceKeepsItsRow) {
    ImportRA(RaceRecord("RA", 1272).str(33, 60, "東京優駿").str(874, 4, "1540"), nullptr);
    ImportRA(RaceRecord("RA", 1272).str(33, 60, "別の名前").str(874, 4, "1600"), nullptr);
    ImportRA(RaceRecord("RA", 1272, {.race = "12"}).str(33, 60, "目黒記念"), nullptr);
    EXPECT_EQ(Rows(QStringLiteral("SELECT RaceNum, Hondai, HassoTime FROM RACE ORDER BY RaceNum")),
              (QList<QStringList>{{"11", "東京優駿", "1540"}, {"12", "目黒記念", " "}}));
}

// Runner records that share race and horse number "00" end as one row holding the last record's
// values. Race 12's "00" row is still there after race 11's numbered runners arrive, so a drawn
// runner replaces only its own race's placeholder.
TEST_F(ImportRaceTest, PlaceholderRunnerGivesWayToTheDrawnRunners) {
    // Before the draw every runner record carries "00": one row, the last record's values.
    ImportSE(Runner("00", "アドマイヤ"), nullptr);
    ImportSE(Runner("00", "ウオッカ"), nullptr);
    EXPECT_EQ(Rows(QStringLiteral("SELECT Umaban, Bamei FROM UMA_RACE")), (QList<QStringList>{{"00", "ウオッカ"}}));
    // Another race's placeholder stays.
    ImportSE(RaceRecord("SE", 555, {.race = "12"}).str(29, 2, "00"), nullptr);

    ImportSE(Runner("03", "ウオッカ"), nullptr);
    ImportSE(Runner("05", "アサクサキングス"), nullptr);
    EXPECT_EQ(Rows(QStringLiteral("SELECT RaceNum, Umaban, Bamei FROM UMA_RACE ORDER BY RaceNum, Umaban")),
              (QList<QStringList>{{"11", "03", "ウオッカ"}, {"11", "05", "アサクサキングス"}, {"12", "00", " "}}));
}

TEST_F(ImportRaceTest, RunnerRecordAfterWeightAndOddsRestoresItsOwnValues) {
    // The SE fields set here are weight at 325 (3 bytes), odds at 360 (4) and popularity at 364
    // (2).
    ImportSE(Runner("03", "ウオッカ").str(325, 3, "480").str(360, 4, "0105").str(364, 2, "03"), nullptr);
    sim::JVRecordBuilder wh = RaceRecord("WH", 847);
    // A WH entry starts at 36 with the horse number; weight is 38 bytes on, the sign 41 and the
    // change 42.
    wh.str(36, 2, "03").str(36 + 38, 3, "486").str(36 + 41, 1, "+").str(36 + 42, 3, "006");
    ImportWH(wh, nullptr);
    sim::JVRecordBuilder o1 = RaceRecord("O1", 962);
    WinEntry(o1, 3, "03", "0045");
    ImportO1(o1, nullptr);
    EXPECT_EQ(Rows(kRunnerRow), (QList<QStringList>{{"03", "ウオッカ", "486", "+", "006", "0045", "01"}}));

    // A later SE for the same runner writes back its own weight, odds and popularity. It also
    // turns the sign and change left by WH into single spaces.
    ImportSE(Runner("03", "ウオッカ").str(325, 3, "482").str(360, 4, "0105").str(364, 2, "03"), nullptr);
    EXPECT_EQ(Rows(kRunnerRow), (QList<QStringList>{{"03", "ウオッカ", "482", " ", " ", "0105", "03"}}));
}

TEST_F(ImportRaceTest, ScratchSetsTheAbnormalityCodeOfItsRunner) {
    SeedRunners({"03", "04"});
    // Byte 3 carries the code stored in IJyoCD, and the horse number sits at 36. Runner 03 is not
    // named, so its code stays empty.
    ImportAV(RaceRecord("AV", 78).str(3, 1, "2").str(36, 2, "04"), nullptr);
    EXPECT_EQ(Rows(QStringLiteral("SELECT Umaban, IJyoCD FROM UMA_RACE ORDER BY Umaban")),
              (QList<QStringList>{{"03", ""}, {"04", "2"}}));
}

TEST_F(ImportRaceTest, BodyWeightsGoToTheRunnersOfTheirEntries) {
    SeedRunners({"00", "01", "18"});  // "00": the race's placeholder row before the draw
    sim::JVRecordBuilder wh = RaceRecord("WH", 847);
    const auto entry = [&](int i, const char* umaban, const char* weight, const char* sign, const char* change) {
        // Entries are 45 bytes apart from 36. Entry 18 starts at 36 + 45 * 17 = 801 and its change
        // ends at 801 + 44 = 845, inside the 847-byte record.
        const int b = 36 + 45 * (i - 1);
        wh.str(b, 2, umaban).str(b + 2, 36, "馬名").str(b + 38, 3, weight).str(b + 41, 1, sign).str(b + 42, 3, change);
    };
    entry(1, "01", "502", "-", "004");
    entry(2, "07", "470", "+", "002");  // no runner row: changes nothing
    entry(3, "00", "455", "+", "001");  // no horse number: passed over like a blank one
    entry(18, "18", "444", " ", "000");
    ImportWH(wh, nullptr);
    EXPECT_EQ(Rows(QStringLiteral("SELECT Umaban, BaTaijyu, ZogenFugo, ZogenSa FROM UMA_RACE ORDER BY Umaban")),
              (QList<QStringList>{{"00", "", "", ""}, {"01", "502", "-", "004"}, {"18", "444", " ", "000"}}));
}

// DM entries are 15 bytes apart from 32: a 2-byte number, a 5-byte time and two 4-byte fields. In
// the first case the times sort 09800, 09950, 10100, 10100, so 04, 02, 01 and 03 get ranks 1 to 4.
// The tie goes to 01 because it comes first in the record.
TEST_F(ImportRaceTest, DataMiningRankFollowsThePredictedTimes) {
    struct Entry {
        const char* umaban;  // "" leaves the entry empty
        const char* time;
    };
    const struct {
        const char* what;
        std::vector<Entry> entries;
        QStringList ranks;  // "Umaban:DMJyuni" of the written runners, by horse number
    } cases[] = {
        {"ties keep record order",
         {{"01", "10100"}, {"02", "09950"}, {"03", "10100"}, {"04", "09800"}},
         {"01:3", "02:2", "03:4", "04:1"}},
        {"a zero time keeps its place and the others are ordered around it",
         {{"01", "10200"}, {"02", "00000"}, {"03", "10000"}, {"04", "09900"}},
         {"01:1", "02:2", "03:4", "04:3"}},
        {"empty entries go behind",
         {{"01", "10000"}, {"", ""}, {"03", "09900"}},
         {"01:2", "03:1"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from an empty table with runners 01–04 again, so no rank from an
        // earlier case is left over. Runners the record does not rank drop out through the IS NOT
        // NULL filter.
        DB().execute(QStringLiteral("DELETE FROM UMA_RACE"));
        SeedRunners({"01", "02", "03", "04"});
        sim::JVRecordBuilder dm = RaceRecord("DM", 303);
        for (size_t i = 0; i < c.entries.size(); ++i) {
            const int b = 32 + 15 * int(i);
            dm.str(b, 2, c.entries[i].umaban).str(b + 2, 5, c.entries[i].time);
            dm.str(b + 7, 4, "0012").str(b + 11, 4, "0034");
        }
        ImportDM(dm, nullptr);
        QStringList ranks;
        for (const QStringList& r :
             Rows(QStringLiteral("SELECT Umaban, DMJyuni FROM UMA_RACE WHERE DMJyuni IS NOT NULL ORDER BY Umaban")))
            ranks << r.join(QLatin1Char(':'));
        EXPECT_EQ(ranks, c.ranks);
    }
    // After the loop the table holds the third case. There runner 03 has time 09900, and the two
    // fixed fields come back as DMGosaP and DMGosaM.
    EXPECT_EQ(Rows(QStringLiteral("SELECT DMTime, DMGosaP, DMGosaM FROM UMA_RACE WHERE Umaban = '03'")),
              (QList<QStringList>{{"09900", "0012", "0034"}}));
}

TEST_F(ImportRaceTest, SixteenPredictionsRankOneToSixteen) {
    QStringList all;
    for (int n = 1; n <= 16; ++n)
        all << QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
    SeedRunners(all);
    sim::JVRecordBuilder dm = RaceRecord("DM", 303);
    // Because 7 and 16 share no factor, (n * 7) % 16 takes each value 0–15 once for n = 1..16, so
    // all sixteen times differ. Horse 16 gets 10000 and horse 7 gets 10000 + 37 = 10037.
    for (int i = 0; i < 16; ++i)  // horse n predicted 10000 + 37 * ((n * 7) % 16)
        dm.str(32 + 15 * i, 2, all[i]).num(34 + 15 * i, 5, 10000 + 37 * (((i + 1) * 7) % 16));
    ImportDM(dm, nullptr);
    QStringList byRank;
    // The cast orders the ranks as numbers, since as text "10" would sort before "2".
    for (const QStringList& r : Rows(QStringLiteral("SELECT Umaban FROM UMA_RACE ORDER BY CAST(DMJyuni AS INTEGER)")))
        byRank << r[0];
    // (n * 7) % 16 in ascending order: 16, 7, 14, 5, 12, 3, 10, 1, 8, 15, 6, 13, 4, 11, 2, 9
    EXPECT_EQ(byRank, QStringList({"16", "07", "14", "05", "12", "03", "10", "01", "08", "15", "06", "13", "04", "11",
                                   "02", "09"}));
    EXPECT_EQ(Count(QStringLiteral("UMA_RACE WHERE DMJyuni IN ('1', '16')")), 2);
}
