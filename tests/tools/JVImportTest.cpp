// End to end: a small generated meeting day through the program's own downloads,
// record dispatch and importers, and what the tables must hold afterwards.
#include "platform/jvlink/FolderJVLink.h"
#include "racedata/DayImport.h"
#include "racedata/JVDispatch.h"
#include "racedata/JVImporters.h"
#include "shell/Globals.h"
#include "tests/support/Fixtures.h"
#include "tests/support/TestSupport.h"
#include "tools/jvgen/JVGen.h"
#include "tools/jvimport/ImportTool.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <array>
#include <set>

using namespace koravel;
using namespace koravel::test;

namespace {

// Runs one scalar query through DB() with bound parameters and reads the result as a 64-bit count.
qint64 Count(const QString& sql, const QVariantList& params = {}) { return DB().scalar(sql, params).toLongLong(); }

// Records in the files of a data folder's subfolder, by record type.
qint64 RecordsIn(const QString& folder, const char* type) {
    // Counts every line starting with the type code across the folder's plain files. Unreadable
    // files are skipped, and a missing folder yields no entries and so zero; each record is taken
    // to be one line.
    qint64 n = 0;
    const QDir dir(folder);
    for (const QString& name : dir.entryList(QDir::Files)) {
        QFile f(dir.filePath(name));
        if (!f.open(QIODevice::ReadOnly))
            continue;
        while (!f.atEnd())
            if (f.readLine().startsWith(type))
                ++n;
    }
    return n;
}

class JVImportTest : public test::DatabaseTest {
protected:
    void SetUp() override {
        // The base SetUp comes first. The importer registry is then emptied and refilled, so only
        // the importers RegisterJVImporters adds take part.
        DatabaseTest::SetUp();
        ClearImporters();
        RegisterJVImporters();
        gOpt3Get = QStringLiteral("1");
        // One racecourse, two races: the first has run by 10:30, the second not.
        jvgen::JVGenOptions o;
        o.day = QDate(2026, 3, 22);
        o.now = QTime(10, 30);
        o.courses = 1;
        o.races = 2;
        // The summary keeps the generator's own counts, such as scheduleDays, which the schedule
        // checks compare against.
        summary = jvgen::GenerateJVData(data.path(), o);
    }
    void TearDown() override {
        // The registry is emptied again before the base teardown, so the next test starts with no
        // importers left from this one.
        ClearImporters();
        DatabaseTest::TearDown();
    }

    QTemporaryDir data;
    jvgen::JVGenSummary summary;
    // The day as YYYYMMDD is the odds tables' kaisaibi value and part of the real-time folder
    // names.
    const QString day = QStringLiteral("20260322");
};

TEST_F(JVImportTest, AGeneratedDayFillsEveryTableConsistently) {
    FolderJVLink jv(data.path());
    jv.JVInit(QStringLiteral("UNKNOWN"));
    // Messages from the imports collect in this window; empty text means no read failed and no
    // record was refused.
    StreamWindow window(nullptr);

    // The schedule twice: the second read replaces the year instead of adding to it.
    for (int pass = 0; pass < 2; ++pass) {
        // On the second pass the row count must still equal the number of YS records, which shows
        // the year's rows were replaced, not appended.
        ASSERT_TRUE(ImportYearSchedule(jv, window));
        EXPECT_EQ(window.text(), QString());
        EXPECT_EQ(Count(QStringLiteral("SELECT count(*) FROM SCHEDULE")),
                  RecordsIn(data.filePath(QStringLiteral("stored/YSCH")), "YS"));
        EXPECT_EQ(Count(QStringLiteral("SELECT count(DISTINCT MonthDay) FROM SCHEDULE WHERE Year = '2026'")),
                  summary.scheduleDays);
    }
    EXPECT_EQ(Count(QStringLiteral("SELECT count(*) FROM SCHEDULE WHERE Year = '2026' AND MonthDay = '0322'")), 1);
    // Grouping by MonthDay only, every other day must have 2 or 3 schedule rows, while 0322 has
    // exactly one from the single generated course.
    EXPECT_EQ(Count(QStringLiteral("SELECT count(*) FROM (SELECT MonthDay FROM SCHEDULE GROUP BY MonthDay "
                                   "HAVING count(*) NOT BETWEEN 2 AND 3 AND MonthDay <> '0322')")),
              0);

    ASSERT_TRUE(ImportMeetingDay(jv, window, day, true, true));
    // No read failed and no record was refused as malformed.
    EXPECT_EQ(window.text(), QString());

    ASSERT_EQ(Count(QStringLiteral("SELECT count(*) FROM RACE WHERE Year = '2026' AND MonthDay = '0322'")), 2);
    // NyusenTosu '00' marks a race with no finishers yet; at 10:30 exactly one of the two has run.
    const qint64 run = Count(QStringLiteral("SELECT count(*) FROM RACE WHERE NyusenTosu <> '00'"));
    EXPECT_EQ(run, 1);
    // Payout and vote-count rows exist only for races that have run, one row per run race in each
    // table.
    for (const char* table : {"HARAI", "HYOSU", "HYOSU2"})
        EXPECT_EQ(Count(QStringLiteral("SELECT count(*) FROM ") + QLatin1String(table)), run) << table;
    EXPECT_EQ(Count(QStringLiteral("SELECT count(*) FROM HASSOU_JIKOKU_CHANGE")), 1);
    EXPECT_GE(Count(QStringLiteral("SELECT count(*) FROM TENKO_BABA")), 1);

    // All races are read into a vector and the recordset is closed before the loop, so no query
    // stays open while the per-race queries run.
    Recordset races = DB().query(QStringLiteral("SELECT JyoCD, RaceNum, TorokuTosu, HassoTime FROM RACE ORDER BY RaceNum"));
    std::vector<std::array<QString, 4>> list;
    while (races.next())
        list.push_back({races.str(0), races.str(1), races.str(2), races.str(3)});
    races.close();
    for (const auto& [jyo, race, toroku, hasso] : list) {
        SCOPED_TRACE(("race " + race).toStdString());
        // The odds tables are keyed by the YYYYMMDD string, while UMA_RACE keeps Year and MonthDay
        // as separate columns, hence two keys.
        const QVariantList key{day, jyo, race};
        const QVariantList runnerKey{QStringLiteral("2026"), QStringLiteral("0322"), jyo, race};
        const qint64 n = toroku.toLongLong();
        ASSERT_GE(n, 10);
        ASSERT_LE(n, 18);

        // One row per horse number 1 to n, no placeholder left.
        EXPECT_EQ(Count(QStringLiteral("SELECT count(DISTINCT Umaban) FROM UMA_RACE WHERE Year = ? AND MonthDay = ? "
                                       "AND JyoCD = ? AND RaceNum = ? AND Umaban BETWEEN '01' AND ?"),
                        runnerKey + QVariantList{QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'))}),
                  n);
        // With the distinct count above, the total being n shows there are no duplicate rows and
        // none outside 01 to n.
        EXPECT_EQ(Count(QStringLiteral("SELECT count(*) FROM UMA_RACE WHERE Year = ? AND MonthDay = ? AND JyoCD = ? "
                                       "AND RaceNum = ?"),
                        runnerKey),
                  n);
        // The real-time odds ranked every runner once.
        EXPECT_EQ(Count(QStringLiteral("SELECT count(DISTINCT Ninki) FROM UMA_RACE WHERE Year = ? AND MonthDay = ? "
                                       "AND JyoCD = ? AND RaceNum = ? AND Ninki BETWEEN '01' AND ?"),
                        runnerKey + QVariantList{QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'))}),
                  n);

        // Odds of every combination of the runners, once each.
        std::set<std::pair<int, int>> framePairs;
        {
            // Every unordered pair of runners gives one frame pair, equal frames included, so two
            // horses both in frame 8 add (8, 8). The set then counts the distinct pairs.
            std::vector<int> frames;
            Recordset rs = DB().query(QStringLiteral("SELECT Wakuban FROM UMA_RACE WHERE Year = ? AND MonthDay = ? AND "
                                                     "JyoCD = ? AND RaceNum = ?"),
                                      runnerKey);
            while (rs.next())
                frames.push_back(rs.str(0).toInt());
            for (size_t a = 0; a < frames.size(); ++a)
                for (size_t b = a + 1; b < frames.size(); ++b)
                    framePairs.insert({std::min(frames[a], frames[b]), std::max(frames[a], frames[b])});
        }
        // For n = 10: bet types 1 and 2 give 10 rows each, 4 and 5 give 45, 6 gives 90, 7 gives
        // 120 and 8 gives 720; type 3 is the distinct frame pairs.
        const struct {
            const char* shubetu;
            qint64 rows;
        } betTypes[] = {
            {"1", n},
            {"2", n},
            {"3", qint64(framePairs.size())},
            {"4", n * (n - 1) / 2},
            {"5", n * (n - 1) / 2},
            {"6", n * (n - 1)},
            {"7", n * (n - 1) * (n - 2) / 6},
            {"8", n * (n - 1) * (n - 2)},
        };
        for (const auto& t : betTypes)
            EXPECT_EQ(Count(QStringLiteral("SELECT count(*) FROM odds WHERE kaisaibi = ? AND kaijyoNo = ? AND raceNo = ? "
                                           "AND shubetu = ?"),
                            key + QVariantList{QLatin1String(t.shubetu)}),
                      t.rows)
                << "bet type " << t.shubetu;

        // Time series: one file per snapshot, each with a win and a place row for every
        // runner, none after the off.
        const qint64 snapshots =
            QDir(data.filePath(QStringLiteral("rt/0B41/") + day + jyo + race)).entryList(QDir::Files).size();
        // Each file under rt/0B41/<day><jyo><race> is one snapshot; at least one must exist for
        // each race.
        EXPECT_GE(snapshots, 1);
        EXPECT_EQ(Count(QStringLiteral("SELECT count(DISTINCT happyoDateTime) FROM JKOdds WHERE kaisaibi = ? AND "
                                       "kaijyoNo = ? AND raceNo = ?"),
                        key),
                  snapshots);
        // Each snapshot adds a win and a place row per runner: with n = 12 and 3 snapshots, 72
        // rows.
        EXPECT_EQ(Count(QStringLiteral("SELECT count(*) FROM JKOdds WHERE kaisaibi = ? AND kaijyoNo = ? AND raceNo = ?"),
                        key),
                  snapshots * 2 * n);
        // happyoDateTime is compared as a string against MMDD followed by the post time, so no row
        // may fall after the race's HassoTime.
        EXPECT_EQ(Count(QStringLiteral("SELECT count(*) FROM JKOdds WHERE kaisaibi = ? AND kaijyoNo = ? AND raceNo = ? "
                                       "AND happyoDateTime > ?"),
                        key + QVariantList{QStringLiteral("0322") + hasso}),
                  0);
    }

    // Scratches and predictions reached the runners.
    EXPECT_EQ(Count(QStringLiteral("SELECT count(*) FROM UMA_RACE WHERE IJyoCD = '1'")),
              RecordsIn(data.filePath(QStringLiteral("rt/0B14/") + day), "AV"));
    // Every runner still in the race must carry a DMJyuni other than a blank.
    EXPECT_EQ(Count(QStringLiteral("SELECT count(*) FROM UMA_RACE WHERE IJyoCD = '0' AND DMJyuni = ' '")), 0);
}

}  // namespace
