/*
 * Tests storing and reading back one race's allocation table with SaveKaime and LoadKaime against
 * a database fixture. Stored rows are checked straight in the Kaime table with stored(), and
 * loaded records are checked field by field with fields(). Saving replaces only the given race's
 * rows. Any failure, whether from a bad field, the database refusing an insert or the file-size
 * limit, must leave the rows stored before, with no transaction open. The last two tests drop the
 * shared connection gDB and let another process work on the same kd.mdb: a forked one in the
 * first, kaime_save_child in the second. They then reopen the file and check that the race holds
 * the old or the new 4,896 rows.
 */
#include "betting/KaimeStore.h"

#include "platform/Error.h"
#include "platform/sys/Process.h"
#include "tests/betting/BettingFixture.h"
#include "tests/betting/KaimeTables.h"
#include "tests/support/Fixtures.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QSet>
#include <QThread>
#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>
#include <sys/resource.h>

using namespace koravel;
using namespace koravel::test;

namespace {

// Builds one record whose latest odds equal its purchase odds. Kachishiki is filled from
// KachishikiName, since a save with an unknown name such as "?" throws.
KaimeHyoRec row(int shubetu, const char* kaime, const char* konyu, const char* kin) {
    KaimeHyoRec r;
    r.Shubetu = short(shubetu);
    r.Kachishiki = KachishikiName(shubetu);
    r.Kaime = QLatin1String(kaime);
    r.KonyuOdds = QLatin1String(konyu);
    r.SaishinOdds = r.KonyuOdds;
    r.OddsHendo = QStringLiteral("－");
    r.KonyuKin = QLatin1String(kin);
    r.HaraiTanka = QStringLiteral("0");
    r.HenkanFlag = QStringLiteral("0");
    return r;
}

// The race's stored rows as "no_id shubetu kaime odds toshikin".
QStringList stored(const RaceKey& race) {
    // no_id is cast to an integer for ordering so that "10" follows "9", and every column is read
    // back as a string, so the checks see the stored text.
    QStringList out;
    auto rs = DB().query(QStringLiteral("SELECT no_id, shubetu, kaime, odds, toshikin FROM Kaime WHERE kaisaibi = ? "
                                        "AND kaijyoNo = ? AND RaceNo = ? ORDER BY CAST(no_id AS INTEGER)"),
                         {race.kaisaibi, race.kaijyoNo, race.raceNo});
    while (rs.next())
        out << QStringList{rs.str(0), rs.str(1), rs.str(2), rs.str(3), rs.str(4)}.join(u' ');
    return out;
}

// Gives one line per loaded record, in the order LoadKaime left them, with the ten text fields
// joined by spaces; an empty field leaves two spaces in a row.
QStringList fields(const KaimeHyo& t) {
    QStringList out;
    for (const auto& r : t)
        out << QStringList{QString::number(r.Shubetu), r.Kachishiki, r.Kaime, r.KonyuOdds, r.SaishinOdds, r.OddsHendo,
                           r.KonyuKin, r.HaraiTanka, r.Haraimodoshi, r.HenkanFlag}
                   .join(u' ');
    return out;
}

class KaimeStoreTest : public test::DatabaseTest {};

}  // namespace

// Saving numbers the rows 1, 2, ... in table order and stores the trifecta's empty amount as 0.
// Given an empty sort, LoadKaime sets it to "1" and returns 0 skipped rows.
TEST_F(KaimeStoreTest, ReadsBackWithLatestOddsMarksAndPayouts) {
    const KaimeHyo table = {row(1, "05", "12.3", "1200"), row(4, "0102", "5.5", "300"), row(8, "010203", "100.5", ""),
                            row(1, "07", "8", "500"), row(6, "0201", "0", "100")};
    SaveKaime(kRaceA, table);
    EXPECT_EQ(stored(kRaceA), QStringList({"1 1 05 12.3 1200", "2 4 0102 5.5 300", "3 8 010203 100.5 0", "4 1 07 8 500",
                                           "5 6 0201 0 100"}));

    AddOdds(kRaceA, 1, QStringLiteral("05"), 10.5);
    AddOdds(kRaceA, 4, QStringLiteral("0102"), 5.5);
    AddOdds(kRaceA, 1, QStringLiteral("07"), 9.0);
    AddOdds(kRaceA, 6, QStringLiteral("0201"), 0.0);
    // With payout unit 1050, the 1200 yen stake on horse 05 reads back a payout of 1050 × 1200 /
    // 100 = 12600. Horse 03 is marked returned, which gives the trifecta 010203 return flag 1 and
    // unit 100.
    AddHarai(kRaceA, {{"PayTansyoUmaban1", "05"}, {"PayTansyoPay1", "000001050"}, {"HenkanUma3", "1"}});

    KaimeHyo t;
    QString sort;
    EXPECT_EQ(LoadKaime(kRaceA, t, sort), 0);
    // In the expected marks, ▲ means the latest odds rose (8 to 9) and ▽ means they fell (12.3 to
    // 10.5, or no latest odds, read as 0.0). － means they are equal.
    EXPECT_EQ(sort, QStringLiteral("1"));
    // By purchase odds, 0 first; latest odds as they are now.
    EXPECT_EQ(fields(t), QStringList({"6 馬単 0201 0 0 － 100 0 0 0", "4 馬連 0102 5.5 5.5 － 300 0 0 0",
                                      "1 単勝 07 8 9 ▲ 500 0 0 0", "1 単勝 05 12.3 10.5 ▽ 1200 1050 12600 0",
                                      "8 ３連単 010203 100.5 0.0 ▽ 0 100 0 1"}));

    // Sort "2" orders by bet type, then by combination, and the call leaves sort as given.
    sort = QStringLiteral("2");
    LoadKaime(kRaceA, t, sort);
    EXPECT_EQ(sort, QStringLiteral("2"));
    QStringList codes;
    for (const auto& r : t)
        codes << QString::number(r.Shubetu) + u':' + r.Kaime;
    EXPECT_EQ(codes, QStringList({"1:05", "1:07", "4:0102", "6:0201", "8:010203"}));

    // A race without stored rows reads back empty.
    EXPECT_EQ(LoadKaime(kRaceB, t, sort), 0);
    EXPECT_TRUE(t.empty());
}

// Purchase odds come back as the text saved, except "0.0", which reads back as "0". Amounts with a
// fraction or nine digits are kept as text too. Under sort "2" the input order holds, since all
// rows are singles in rising horse order.
TEST_F(KaimeStoreTest, OddsAndAmountsAreStoredAsHeld) {
    const char* const odds[] = {"1234.5", "0.1", "999.9", "12.3", "7", "0.0", "1.05"};
    KaimeHyo table;
    const char* const horses[] = {"01", "02", "03", "04", "05", "06", "07"};
    for (size_t i = 0; i < std::size(odds); ++i)
        table.push_back(row(1, horses[i], odds[i], "30000"));
    table.back().KonyuKin = QStringLiteral("123456789");
    table.front().KonyuKin = QStringLiteral("100.5");
    SaveKaime(kRaceA, table);
    KaimeHyo t;
    QString sort = QStringLiteral("2");
    LoadKaime(kRaceA, t, sort);
    QStringList back, kin;
    for (const auto& r : t) {
        back << r.KonyuOdds;
        kin << r.KonyuKin;
    }
    EXPECT_EQ(back, QStringList({"1234.5", "0.1", "999.9", "12.3", "7", "0", "1.05"}));
    EXPECT_EQ(kin.last(), QStringLiteral("123456789"));
    EXPECT_EQ(kin.first(), QStringLiteral("100.5"));
}

// Each save deletes the race's earlier rows and numbers the new ones from 1 again. An empty table
// leaves the race with no rows, and kRaceB stays as saved throughout.
TEST_F(KaimeStoreTest, SavingReplacesOnlyTheRaceShown) {
    SaveKaime(kRaceA, {row(1, "01", "2.5", "100"), row(1, "02", "3.5", "100")});
    SaveKaime(kRaceB, {row(4, "0102", "8.5", "200")});
    SaveKaime(kRaceA, {row(1, "03", "4.5", "300")});
    EXPECT_EQ(stored(kRaceA), QStringList({"1 1 03 4.5 300"}));
    SaveKaime(kRaceA, {});
    EXPECT_TRUE(stored(kRaceA).isEmpty());
    EXPECT_EQ(stored(kRaceB), QStringList({"1 4 0102 8.5 200"}));
}

TEST_F(KaimeStoreTest, UnreadableRowsAreLeftOutAndCounted) {
    // Inserts straight into Kaime, bypassing SaveKaime, with the eight columns in table order and
    // values of any type, so that rows SaveKaime would refuse can exist.
    const auto add = [](const char* no, const QVariant& shubetu, const QVariant& kaime, const QVariant& odds, const QVariant& kin) {
        DB().execute(QStringLiteral("INSERT INTO Kaime VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
                     {kRaceA.kaisaibi, kRaceA.kaijyoNo, kRaceA.raceNo, QLatin1String(no), shubetu, kaime, odds, kin});
    };
    add("1", "1", "05", 4.5, 100);
    add("2", "9", "05", 4.5, 100);           // no such bet type
    add("3", "1", "ab", 4.5, 100);           // no combination
    add("4", "1", "0102", 4.5, 100);         // a pair under a single
    add("5", "1", "06", "x", 100);           // odds no number
    add("6", "1", "07", 4.5, QVariant());    // no amount
    add("7", "1", "08", -4.5, 100);          // negative odds
    // A null bet type makes the seventh unreadable row.
    add("8", QVariant(), "09", 4.5, 100);
    KaimeHyo t;
    QString sort;
    // The return value counts the skipped rows: all of the eight but the first.
    EXPECT_EQ(LoadKaime(kRaceA, t, sort), 7);
    ASSERT_EQ(t.size(), 1u);
    EXPECT_EQ(t.front().Kaime, QStringLiteral("05"));
    EXPECT_EQ(t.front().KonyuKin, QStringLiteral("100"));
}

// Three ways a save fails after some valid rows: odds that are no number, a bet type name that is
// not known, and a database refusal partway through. Each throws Error and keeps the old rows.
TEST_F(KaimeStoreTest, AFailedSaveLeavesTheRowsStoredBefore) {
    const KaimeHyo before = {row(1, "01", "2.5", "100"), row(1, "02", "3.5", "200")};
    SaveKaime(kRaceA, before);
    const QStringList old = stored(kRaceA);

    KaimeHyo noNumber = {row(1, "03", "4.5", "100"), row(1, "04", "abc", "100")};
    EXPECT_THROW(SaveKaime(kRaceA, noNumber), Error);
    EXPECT_EQ(stored(kRaceA), old);

    KaimeHyo noType = {row(1, "03", "4.5", "100")};
    noType[0].Kachishiki = QStringLiteral("?");
    EXPECT_THROW(SaveKaime(kRaceA, noType), Error);
    EXPECT_EQ(stored(kRaceA), old);

    // The third insert is refused by the database after the delete and two inserts.
    DB().executeScript(QStringLiteral("CREATE TEMP TRIGGER refuse_third BEFORE INSERT ON main.Kaime WHEN NEW.no_id = '3' "
                                      "BEGIN SELECT RAISE(ABORT, 'refused'); END;"));
    const KaimeHyo three = {row(1, "05", "4.5", "100"), row(1, "06", "4.5", "100"), row(1, "07", "4.5", "100")};
    EXPECT_THROW(SaveKaime(kRaceA, three), Error);
    // The refusal comes after the delete, so finding the old rows shows that the whole store was
    // undone, with no transaction left open.
    EXPECT_FALSE(DB().inTransaction());
    EXPECT_EQ(stored(kRaceA), old);
}

// A store that would take kd.mdb's log past the process's file-size limit fails as on a
// full disk: the program lives on, the store is undone and the box says why.
TEST_F(KaimeStoreTest, AStorePastTheFileSizeLimitFailsAsOnAFullDisk) {
    const QString path = folder.file(QStringLiteral("kd.mdb"));
    // The amount-100 table is stored in the parent first; it is what must survive.
    SaveKaime(kCrashRace, CrashTable(100));
    const QStringList old = stored(kCrashRace);
    gDB.reset();  // the child opens its own connection
    // In the fast style the lambda runs in a forked child straight away, so neither the limit nor
    // the connection opened there reaches the parent.
    GTEST_FLAG_SET(death_test_style, "fast");
    const auto storeOverTheLimit = [&] {
        CatchFileSizeSignal();
        gDB = Database::open(path, ProgramFolder::password());
        // Reads the table once before the limit is set, so that only the store's own writes fall
        // under the limit.
        DB().scalar(QStringLiteral("SELECT count(*) FROM Kaime"));
        // The store goes into the log first: room there for some sixty pages, where a table
        // of 4,896 rows needs hundreds.
        const qint64 log = std::max<qint64>(0, QFileInfo(path + QStringLiteral("-wal")).size());
        // The soft limit is the log's present size plus 64 KiB, and the hard limit stays
        // unlimited. For example, a 100,000-byte log lets the file grow to 165,536 bytes. A
        // missing log counts as size 0.
        const struct rlimit limit {rlim_t(log + 64 * 1024), RLIM_INFINITY};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        // The exit code is 0 only when the store throws number kErrDatabase + 13 and leaves no
        // transaction open. It is 1 for any other error and 2 when the store succeeds. _Exit ends
        // the forked child without running destructors or exit handlers.
        try {
            SaveKaime(kCrashRace, CrashTable(200));
        } catch (const Error& e) {
            std::fprintf(stderr, "%d %s\n", e.number(), e.what());
            std::_Exit(e.number() == kErrDatabase + 13 && !DB().inTransaction() ? 0 : 1);
        }
        std::_Exit(2);
    };
    // The pattern must match the child's stderr, which is the number and message printed in the
    // catch.
    EXPECT_EXIT(storeOverTheLimit(), ::testing::ExitedWithCode(0),
                "3013 ディスクの空き容量が不足しています。（ファイルサイズの上限に達しました）");

    // The parent reopens its own connection, dropped before the fork, and must find the amount-100
    // rows unchanged.
    gDB = Database::open(path, ProgramFolder::password());
    EXPECT_EQ(stored(kCrashRace), old);
}

// A program killed while it stores a table leaves the race with the old rows or the new ones.
TEST_F(KaimeStoreTest, KilledWhileSavingLeavesOldOrNewRows) {
    const QString path = folder.file(QStringLiteral("kd.mdb"));
    // The race starts with the amount-100 table. kaime_save_child then stores amount 200 for n =
    // 0, 100 for n = 1, and so on in turns.
    SaveKaime(kCrashRace, CrashTable(100));
    gDB.reset();

    const auto state = [&] {
        gDB = Database::open(path, ProgramFolder::password());
        const QVariant n = DB().scalar(QStringLiteral("SELECT count(*) FROM Kaime WHERE kaisaibi = ? AND kaijyoNo = ? AND RaceNo = ?"),
                                       {kCrashRace.kaisaibi, kCrashRace.kaijyoNo, kCrashRace.raceNo});
        KaimeHyo t;
        QString sort = QStringLiteral("2");
        const int skipped = LoadKaime(kCrashRace, t, sort);
        gDB.reset();
        QSet<QString> amounts;
        for (const auto& r : t)
            amounts << r.KonyuKin + u'@' + r.KonyuOdds;
        return QStringLiteral("%1 rows, %2 skipped, %3").arg(n.toInt()).arg(skipped).arg(QStringList(amounts.values()).join(u','));
    };
    // Both allowed states are one full table of a single amount. Fewer rows, skipped rows or mixed
    // amounts fail the check in every round.
    const QString oldRows = QStringLiteral("4896 rows, 0 skipped, 100@100.5");
    const QString newRows = QStringLiteral("4896 rows, 0 skipped, 200@200.5");
    ASSERT_EQ(state(), oldRows);

    // The child's lines as they come; false when it ended or said nothing for long.
    const auto nextLine = [](QProcess& child, QByteArray& line) {
        // Waits up to 30 seconds for each new chunk of output; a line split across chunks just
        // loops again.
        while (!child.canReadLine())
            if (!child.waitForReadyRead(30000))
                return false;
        line = child.readLine().trimmed();
        return true;
    };
    // Kills spread over the time one store takes, as the first run measures it.
    const int rounds = 8;
    // Set in round 0 and used by every later round.
    qint64 storeNs = 0;
    int killedInside = 0;
    // Runs rounds + 1 times: round 0 measures a store, and rounds 1 to 8 kill the child partway
    // through one.
    for (int round = 0; round <= rounds; ++round) {
        SCOPED_TRACE(round);
        QProcess child;
        child.start(QStringLiteral(KAIME_SAVE_CHILD), {path, ProgramFolder::password()});
        ASSERT_TRUE(child.waitForStarted(10000));
        QByteArray line;
        QElapsedTimer clock;
        // Past the first whole store, to the start of the next one.
        do
            ASSERT_TRUE(nextLine(child, line)) << child.readAllStandardError().toStdString();
        while (line != "end 0");
        // Store n = 1 is timed from its "begin" line.
        ASSERT_TRUE(nextLine(child, line));
        ASSERT_EQ(line, "begin 1");
        clock.start();
        if (round == 0) {
            ASSERT_TRUE(nextLine(child, line));
            ASSERT_EQ(line, "end 1");
            storeNs = clock.nsecsElapsed();
        } else {
            // Sleeps (2 × round − 1) / 16 of the measured store time, converted from ns to µs.
            // That is 1/16 in round 1 and 15/16 in round 8, the middles of eight equal parts.
            QThread::usleep(unsigned(storeNs / 1000 * (2 * round - 1) / (2 * rounds)));
        }
        child.kill();
        ASSERT_TRUE(child.waitForFinished(10000));
        // The last non-empty line printed before the kill tells where the child was: "begin n"
        // means inside a store, "end n" means between stores.
        for (const QByteArray& rest : child.readAllStandardOutput().split('\n'))
            if (!rest.trimmed().isEmpty())
                line = rest.trimmed();
        if (line.startsWith("begin"))
            ++killedInside;
        const QString now = state();
        EXPECT_TRUE(now == oldRows || now == newRows) << now.toStdString();
    }
    // At least one kill must land inside a store, or no round tested a half-done store.
    EXPECT_GT(killedInside, 0);
    // Leaves the shared connection open again, since state() dropped it.
    gDB = Database::open(path, ProgramFolder::password());
}
