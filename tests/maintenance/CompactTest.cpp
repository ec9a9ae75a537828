#include "maintenance/Compact.h"
#include "tests/maintenance/MaintenanceFixture.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <gtest/gtest.h>
#include <thread>

namespace koravel {
namespace {

using test::ProgramFolder;
using test::Rows;

class CompactTest : public test::MaintenanceTest {
protected:
    void SetUp() override {
        MaintenanceTest::SetUp();
        // Enough rows to give the file pages to give back.
        Database::Transaction tx(*gDB);
        for (int i = 0; i < 4000; ++i)
            gDB->execute(QStringLiteral("INSERT INTO odds (kaisaibi, kaijyoNo, raceNo, shubetu, kaime, odds1, odds2) "
                                        "VALUES ('20260101', '05', ?, '1', ?, 12.5, 0.0)"),
                         {QStringLiteral("%1").arg(i % 12 + 1, 2, 10, QLatin1Char('0')),
                          QStringLiteral("%1-%2").arg(i).arg(QString(40, QLatin1Char('x')))});
        tx.commit();
    }
    void TearDown() override {
        SetCompactFault({});
        MaintenanceTest::TearDown();
    }

    // Opens kd.mdb on its own, as the next start would, and counts what it holds.
    static qint64 rowsOnDisk(const QString& table) {
        auto db = Database::open(DatabaseFilePath(), ProgramFolder::password());
        return Rows(*db, table);
    }

    test::ScriptedMsgBox boxes;
};

TEST_F(CompactTest, GivesASmallerEncryptedFileThatOpensWithThePasswordOnly) {
    gDB->execute(QStringLiteral("DELETE FROM odds WHERE raceNo <> '01'"));
    const qint64 keptOdds = Rows(*gDB, QStringLiteral("odds"));
    const qint64 codes = Rows(*gDB, QStringLiteral("CODE_TABLE"));
    gDB->execute(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
    const qint64 before = QFileInfo(DatabaseFilePath()).size();
    // A copy an interrupted run left behind.
    {
        QFile leftover(CompactCopyPath());
        ASSERT_TRUE(leftover.open(QIODevice::WriteOnly));
        leftover.write("half a copy");
    }

    ASSERT_EQ(CompactMDB(), CompactResult::Done);

    EXPECT_LT(QFileInfo(DatabaseFilePath()).size(), before);
    EXPECT_FALSE(QFileInfo::exists(CompactCopyPath()));
    // The connection is open again on the new file.
    ASSERT_TRUE(gDB && gDB->isOpen());
    EXPECT_EQ(Rows(*gDB, QStringLiteral("odds")), keptOdds);
    gDB->close();
    gDB.reset();
    EXPECT_EQ(rowsOnDisk(QStringLiteral("odds")), keptOdds);
    EXPECT_EQ(rowsOnDisk(QStringLiteral("CODE_TABLE")), codes);
    EXPECT_THROW(Database::open(DatabaseFilePath(), QStringLiteral("wrong")), Error);
    QFile raw(DatabaseFilePath());
    ASSERT_TRUE(raw.open(QIODevice::ReadOnly));
    EXPECT_FALSE(raw.read(16).startsWith("SQLite format 3"));
    EXPECT_TRUE(boxes.shown().empty());
}

TEST_F(CompactTest, AFailureAtAnyStepLeavesKdMdbWholeAndTheConnectionOpen) {
    const qint64 odds = Rows(*gDB, QStringLiteral("odds"));
    const qint64 codes = Rows(*gDB, QStringLiteral("CODE_TABLE"));
    const CompactStep steps[] = {CompactStep::Close,   CompactStep::RemoveLeftover, CompactStep::Export,
                                 CompactStep::Check,   CompactStep::Replace,        CompactStep::Reopen,
                                 CompactStep::Work};
    for (CompactStep failing : steps) {
        SCOPED_TRACE(int(failing));
        boxes.clear();
        bool failed = false;
        SetCompactFault([&](CompactStep s) {
            if (s == failing && !failed) {
                failed = true;
                throw Error(QStringLiteral("test"), kErrPathAccess, QStringLiteral("step failed"));
            }
        });
        bool ended = false;
        bool endedDone = true;
        boxes.expect();
        EXPECT_EQ(CompactMDB({[] {}, [&](bool done) { ended = true; endedDone = done; }}), CompactResult::Failed);

        ASSERT_EQ(boxes.shown().size(), 1u);
        EXPECT_TRUE(boxes.shown()[0].text.contains(QStringLiteral("エラー内容：step failed")));
        EXPECT_TRUE(ended);
        EXPECT_FALSE(endedDone);
        EXPECT_FALSE(QFileInfo::exists(CompactCopyPath()));
        ASSERT_TRUE(gDB && gDB->isOpen());
        EXPECT_EQ(Rows(*gDB, QStringLiteral("odds")), odds);
        EXPECT_EQ(rowsOnDisk(QStringLiteral("odds")), odds);
        EXPECT_EQ(rowsOnDisk(QStringLiteral("CODE_TABLE")), codes);
    }
}

// While the copy is made and checked the window's thread goes on serving its events:
// each piece of work waits until a timer of that thread has ticked three times.
TEST_F(CompactTest, TheEventLoopKeepsTurningWhileTheCopyIsMadeAndChecked) {
    std::atomic<int> ticks = 0;
    QTimer timer;
    timer.setInterval(0);
    QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
    timer.start();
    std::vector<int> ticksSeen;  // by each piece of work, on its own thread
    SetCompactFault([&](CompactStep s) {
        if (s != CompactStep::Work)
            return;
        const int from = ticks;
        // A bound, not a measure: work on the window's thread would wait here in vain.
        for (int i = 0; i < 2000 && ticks < from + 3; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        ticksSeen.push_back(std::min(ticks - from, 3));
    });
    EXPECT_EQ(CompactMDB(), CompactResult::Done);
    EXPECT_EQ(ticksSeen, (std::vector<int>{3, 3}));
    EXPECT_TRUE(gDB && gDB->isOpen());
    EXPECT_TRUE(boxes.shown().empty());
}

// The copy is written once: kd.mdb, the copy and every log beside them never take more
// than twice the file's size, the space the compaction checks for. Each file's largest
// size is taken by the engine's own ticks while the copy is written and at every step,
// and they are added up as if all were at their largest at once.
TEST_F(CompactTest, TheFolderNeverHoldsMoreThanTwiceTheFile) {
    {
        // Some megabytes, with a table written after the biggest one.
        Database::Transaction tx(*gDB);
        for (int i = 0; i < 50000; ++i)
            gDB->execute(QStringLiteral("INSERT INTO odds (kaisaibi, kaijyoNo, raceNo, shubetu, kaime, odds1, odds2) "
                                        "VALUES ('20260102', '06', ?, '8', ?, 12.5, 0.0)"),
                         {QStringLiteral("%1").arg(i % 12 + 1, 2, 10, QLatin1Char('0')), QString::number(i)});
        for (int i = 0; i < 5000; ++i)
            gDB->execute(QStringLiteral("INSERT INTO Zandaka (sokupad, GinkoZandaka) VALUES (?, ?)"), {QString::number(i), i});
        tx.commit();
    }
    // A few pages to give back, as after a clean-up.
    gDB->execute(QStringLiteral("DELETE FROM odds WHERE raceNo = '01'"));
    gDB->execute(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
    const qint64 size = QFileInfo(DatabaseFilePath()).size() + QFileInfo(DatabaseFilePath() + "-wal").size();
    QHash<QString, qint64> largest;
    int ticks = 0;
    const auto measure = [&] {
        for (const QString& db : {DatabaseFilePath(), CompactCopyPath()})
            for (const char* side : {"", "-wal", "-shm", "-journal"}) {
                const QString f = db + QLatin1String(side);
                largest[f] = std::max(largest.value(f), QFileInfo(f).size());
            }
    };
    SetCompactProgress([&] {
        ++ticks;
        measure();
    });
    SetCompactFault([&](CompactStep) { measure(); });

    ASSERT_EQ(CompactMDB(), CompactResult::Done);
    SetCompactProgress({});

    qint64 peak = 0;
    for (qint64 bytes : std::as_const(largest))
        peak += bytes;
    EXPECT_GT(ticks, 100);
    EXPECT_GT(largest.value(CompactCopyPath()), size / 2);  // the copy was there
    EXPECT_LE(peak, 2 * size) << "file " << size << ", peak " << peak;
    EXPECT_TRUE(boxes.shown().empty());
}

TEST_F(CompactTest, AnOpenTransactionIsNeitherClosedNorLost) {
    const qint64 odds = Rows(*gDB, QStringLiteral("odds"));
    Database* connection = gDB.get();
    {
        Database::Transaction pending(*gDB);
        gDB->execute(QStringLiteral("DELETE FROM odds WHERE raceNo = '01'"));
        boxes.expect();
        EXPECT_EQ(CompactMDB(), CompactResult::Failed);
        ASSERT_EQ(boxes.shown().size(), 1u);
        EXPECT_TRUE(boxes.shown()[0].text.contains(QStringLiteral("データベースが他の処理で使用中です。")));
        ASSERT_EQ(gDB.get(), connection);
        EXPECT_TRUE(gDB->inTransaction());
        pending.commit();
    }
    EXPECT_LT(rowsOnDisk(QStringLiteral("odds")), odds);
    EXPECT_FALSE(QFileInfo::exists(CompactCopyPath()));
}

TEST_F(CompactTest, APasswordChangedInTheSettingsSinceTheStartClosesNothing) {
    Database* connection = gDB.get();
    test::WriteIni(folder.path(), {QStringLiteral("DatabasePassword=another-password")});
    boxes.expect();
    EXPECT_EQ(CompactMDB(), CompactResult::Failed);
    EXPECT_EQ(boxes.shown().size(), 1u);
    ASSERT_EQ(gDB.get(), connection);
    EXPECT_TRUE(gDB->isOpen());
    EXPECT_GT(rowsOnDisk(QStringLiteral("odds")), 0);
}

TEST_F(CompactTest, AReopenThatKeepsFailingIsReportedAndTheFileStaysReadable) {
    const qint64 odds = Rows(*gDB, QStringLiteral("odds"));
    SetCompactFault([](CompactStep s) {
        if (s == CompactStep::Reopen)
            throw Error(QStringLiteral("test"), kErrPathAccess, QStringLiteral("cannot open"));
    });
    boxes.expect();
    boxes.expect();
    EXPECT_EQ(CompactMDB(), CompactResult::Failed);
    EXPECT_EQ(boxes.shown().size(), 2u);
    EXPECT_FALSE(gDB);
    EXPECT_EQ(rowsOnDisk(QStringLiteral("odds")), odds);
}

TEST_F(CompactTest, TwiceTheFileSizeFreeIsNotEnough) {
    test::SpaceDisk disk;
    gDB->execute(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
    const qint64 size = QFileInfo(DatabaseFilePath()).size();
    int closes = 0;
    SetCompactFault([&](CompactStep s) { closes += s == CompactStep::Close; });

    disk.available = 2 * size;
    boxes.expect();
    EXPECT_EQ(CompactMDB(), CompactResult::NoSpace);
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown()[0].text, QStringLiteral("使用可能なディスク容量が少ないため、DBの最適化を行なうことができません。\r"
                                                   "ディスクの空き容量を増やしてください。"));
    EXPECT_EQ(boxes.shown()[0].title, QStringLiteral("メッセージ"));
    EXPECT_EQ(boxes.shown()[0].icon(), unsigned(vbExclamation));
    EXPECT_EQ(closes, 0);
    EXPECT_TRUE(gDB && gDB->isOpen());

    // A drive whose free space cannot be read is not written to either.
    disk.available = -1;
    boxes.expect();
    EXPECT_EQ(CompactMDB(), CompactResult::NoSpace);
    EXPECT_EQ(boxes.shown().size(), 2u);
    EXPECT_EQ(closes, 0);

    disk.available = 2 * size + 1;
    EXPECT_EQ(CompactMDB(), CompactResult::Done);
    EXPECT_EQ(closes, 1);
}

}  // namespace
}  // namespace koravel
