// The import's fast paths: the statement run again without a lookup, its texts
// bound in place, the checkpoint size held while an import runs, and the
// command's deletes that do not zero the space they free.

#include "platform/Error.h"
#include "racedata/JVDispatch.h"
#include "racedata/JVDownload.h"
#include "racedata/ImportSupport.h"
#include "racedata/JVImporters.h"
#include "racedata/JVMessage.h"
#include "tests/racedata/ImportFixture.h"
#include "tests/support/ScriptedJVLink.h"

#include <stdexcept>

using namespace koravel;
using namespace koravel::test;

namespace {

class ImportSpeedTest : public ImportTest {};

const QString kInsert = QStringLiteral(
    "INSERT INTO odds (kaisaibi, kaijyoNo, raceNo, shubetu, kaime, odds1, odds2) VALUES (?, ?, ?, ?, ?, ?, ?)");

}  // namespace

TEST_F(ImportSpeedTest, ARepeatedStatementBindsEachRunsOwnValues) {
    // The same text as one shared string, as a copy of it and as a new string
    // of the same characters, with other statements, refusals and errors between.
    const QString copy = kInsert;
    const QString rebuilt = QString(kInsert.constData(), kInsert.size());
    const QString other = QStringLiteral("UPDATE odds SET odds2 = ? WHERE kaime = ?");
    struct Step {
        const QString* sql;
        QVariantList params;
        int changed;  // -1: throws
    } steps[] = {
        {&kInsert, {"20080525", "05", "11", "1", "01", 12.3, 0.0}, 1},
        {&kInsert, {"20080525", "05", "11", "1", "02", 0.0, 0.0}, 1},
        {&kInsert, {"20080525", "05", "11", "1", "01", 99.9, 0.0}, 0},  // the key refuses it
        {&kInsert, {"20080525", "05", "11", "1", QStringLiteral("０３’"), 7, QVariant()}, 1},
        {&kInsert, {"20080525", "05", "11", "1"}, -1},  // too few values
        {&copy, {"20080525", "05", "11", "2", "01", 1.5, 0.0}, 1},
        {&other, {2.5, "02"}, 1},
        {&rebuilt, {"20080525", "05", "11", "2", QString(300, QLatin1Char('9')), 3.0, 0.0}, 1},
        {&kInsert, {"20080525", "05", "11", "3", QByteArray("36"), 4.0, 0.0}, 1},
        {&kInsert, {"20080525", "05", "11", "3", "45", QStringLiteral("5.5"), 0.0}, 1},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.params.value(4).toString().left(8).toStdString());
        if (s.changed < 0)
            EXPECT_THROW(DB().execute(*s.sql, s.params), Error);
        else
            EXPECT_EQ(DB().execute(*s.sql, s.params), s.changed);
    }
    EXPECT_EQ(Rows(QStringLiteral("SELECT shubetu, kaime, odds1, odds2, typeof(kaime) FROM odds ORDER BY shubetu, kaime")),
              (QList<QStringList>{
                  {"1", "01", "12.3", "0", "text"},
                  {"1", "02", "0", "2.5", "text"},
                  {"1", QStringLiteral("０３’"), "7", "", "text"},
                  {"2", "01", "1.5", "0", "text"},
                  {"2", QString(300, QLatin1Char('9')), "3", "0", "text"},
                  {"3", "45", "5.5", "0", "text"},
                  {"3", "36", "4", "0", "blob"},  // blobs sort after texts
              }));
}

TEST_F(ImportSpeedTest, AReadHoldsCheckpointsAndCachesMoreAndGivesTheSettingsBack) {
    RegisterJVImporters();
    gOddsGet = QStringLiteral("1");
    const auto pages = [] { return DB().scalar(QStringLiteral("PRAGMA wal_autocheckpoint")).toInt(); };
    const auto cache = [] { return DB().scalar(QStringLiteral("PRAGMA cache_size")).toInt(); };
    DB().scalar(QStringLiteral("PRAGMA wal_autocheckpoint = 500"));
    DB().execute(QStringLiteral("PRAGMA cache_size = -500"));
    TextLabel label;

    // Seen while the read runs, then given back: after a read that ends well,
    // and after one an importer's failure ends.
    int during = 0, cacheDuring = 0;
    ScriptedJVLink ok;
    ok.noteAtFirstRead = [&] {
        during = pages();
        cacheDuring = cache();
        return QString();
    };
    ok.JVInit("UNKNOWN");
    ok.stored("RACE").records({RaceRecord("RA", 1272)}).end();
    int count = 0, downloads = 0;
    QString stamp;
    ASSERT_EQ(ok.JVOpen("RACE", "20080511000000", 1, count, downloads, stamp), 0);
    ReadJVData(ok, label);
    EXPECT_GT(during, 500);
    EXPECT_LT(cacheDuring, -500);  // a size in KiB, written negative
    EXPECT_EQ(pages(), 500);
    EXPECT_EQ(cache(), -500);
    EXPECT_EQ(Count(QStringLiteral("RACE")), 1);

    SetImporter(QStringLiteral("RA"), 1272, [](const QByteArray&, JVMessage*) { throw std::runtime_error("broken"); });
    ScriptedJVLink failing;
    failing.JVInit("UNKNOWN");
    failing.stored("RACE").records({RaceRecord("RA", 1272)}).end();
    ASSERT_EQ(failing.JVOpen("RACE", "20080511000000", 1, count, downloads, stamp), 0);
    EXPECT_THROW(ReadJVData(failing, label), std::runtime_error);
    EXPECT_EQ(pages(), 500);
    EXPECT_EQ(cache(), -500);
    ClearImporters();
}

TEST_F(ImportSpeedTest, ACommandHoldsCheckpointsOverAllItsDownloads) {
    RegisterJVImporters();
    const auto pages = [] { return DB().scalar(QStringLiteral("PRAGMA wal_autocheckpoint")).toInt(); };
    DB().scalar(QStringLiteral("PRAGMA wal_autocheckpoint = 500"));
    ScriptedJVLink jv;
    jv.JVInit("UNKNOWN");
    jv.realtime("0B12", "20080525").records({RaceRecord("RA", 1272)}).end();
    jv.realtime("0B14", "20080525").records({RaceRecord("RA", 1272)}).end();
    struct Window : JVWindow {
        void setText(const QString& t) override { shown = t; }
        QString text() const override { return shown; }
        void enableControls() override {}
        QString shown;
    } window;
    int between = 0;
    {
        JVCommand command(jv, window);
        EXPECT_TRUE(command.realtime("0B12", "20080525"));
        between = pages();  // one read has ended, the command goes on
        EXPECT_TRUE(command.realtime("0B14", "20080525", [&] { DB().execute(QStringLiteral("DELETE FROM RACE")); }));
    }
    EXPECT_GT(between, 500);
    EXPECT_EQ(pages(), 500);
    EXPECT_EQ(Count(QStringLiteral("RACE")), 1);
    ClearImporters();
}

TEST_F(ImportSpeedTest, ACommandsDeletesLeaveTheSpaceAsItIsAndGiveTheSettingBack) {
    const auto zeroed = [] { return DB().scalar(QStringLiteral("PRAGMA secure_delete")).toInt(); };
    const int before = zeroed();
    ASSERT_EQ(before, 1);
    int inside = -1;
    SeedRunners({"01", "02"});
    RunImportDeletes([&] {
        inside = zeroed();
        DB().execute(QStringLiteral("DELETE FROM UMA_RACE WHERE Umaban = ?"), {"01"});
    });
    EXPECT_EQ(inside, 0);
    EXPECT_EQ(zeroed(), before);
    EXPECT_EQ(Count(QStringLiteral("UMA_RACE")), 1);

    // A delete that fails leaves the setting as it was, and its failure goes on.
    EXPECT_THROW(RunImportDeletes([] { DB().execute(QStringLiteral("DELETE FROM NoSuchTable")); }), Error);
    EXPECT_EQ(zeroed(), before);
}
