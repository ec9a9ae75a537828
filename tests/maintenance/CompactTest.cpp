#include "maintenance/Compact.h"
#include "tests/maintenance/MaintenanceFixture.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <cstdio>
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

// While the log is copied in, the copy made and checked the window's thread goes on serving its events:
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
    EXPECT_EQ(ticksSeen, (std::vector<int>{3, 3, 3}));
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

// Under a file-size limit below kd.mdb's size the compaction fails with the full disk's
// number and says why, whether the limit refuses the copy of kd.mdb's log into the file or
// the compacted copy: never as a database in use. kd.mdb keeps every row and opens again.
TEST_F(CompactTest, AFileSizeLimitIsNamedAsSuchAndKdMdbStaysWhole) {
    // The rows written last lie at the end of the file.
    gDB->checkpoint();
    const qint64 size = QFileInfo(DatabaseFilePath()).size();
    const qint64 odds = Rows(*gDB, QStringLiteral("odds"));
    struct Case {
        const char* name;
        qint64 limit;
        const char* before;  // written first, in the log
    };
    const Case cases[] = {
        {"the log cannot go into the file", size - 64 * 1024,
         "UPDATE odds SET odds1 = 2.5 WHERE rowid > (SELECT max(rowid) - 300 FROM odds)"},
        {"the copy cannot be written", size / 2, nullptr},
    };
    gDB.reset();  // the child opens its own connection
    GTEST_FLAG_SET(death_test_style, "fast");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto compact = [&] {
            gDB = Database::open(DatabaseFilePath(), ProgramFolder::password());
            if (c.before)
                gDB->execute(QLatin1String(c.before));
            test::ScriptedMsgBox boxes;
            boxes.expect();
            const CompactResult result = CompactMDB();
            // The box's lines on one line.
            const QString said = boxes.shown().empty() ? QString() : QString(boxes.shown()[0].text).replace(u'\r', u' ');
            std::fprintf(stderr, "%s\n", said.toUtf8().constData());
            return result == CompactResult::Failed && boxes.shown().size() == 1 && gDB && gDB->isOpen() &&
                           Rows(*gDB, QStringLiteral("odds")) == odds
                       ? 0
                       : 1;
        };
        EXPECT_EXIT(test::RunUnderFileSizeLimit(c.limit, compact), ::testing::ExitedWithCode(0),
                    "エラーソース：Database エラー番号：3013 "
                    "エラー内容：ディスクの空き容量が不足しています。（ファイルサイズの上限に達しました）");
        EXPECT_FALSE(QFileInfo::exists(CompactCopyPath()));
        EXPECT_EQ(rowsOnDisk(QStringLiteral("odds")), odds);
    }
}

// Another process with kd.mdb open, and only that, makes the compaction say the database
// is in use; kd.mdb stays as it was, and once the other has ended the compaction goes ahead.
TEST_F(CompactTest, ItIsInUseOnlyWhileAnotherProcessHasTheFileOpen) {
    const qint64 odds = Rows(*gDB, QStringLiteral("odds"));
    gDB.reset();  // the other process opens the file afresh
    test::OtherProcess other([&] {
        Database* db = Database::open(DatabaseFilePath(), ProgramFolder::password()).release();
        return Rows(*db, QStringLiteral("odds")) == odds;
    });
    ASSERT_TRUE(other.holding());
    gDB = Database::open(DatabaseFilePath(), ProgramFolder::password());
    const QDateTime before = QFileInfo(DatabaseFilePath()).lastModified();

    boxes.expect();
    EXPECT_EQ(CompactMDB(), CompactResult::Failed);
    other.kill();
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_TRUE(boxes.shown()[0].text.contains(QStringLiteral("エラー番号：3005\rエラー内容：データベースが他の処理で使用中です。")))
        << boxes.shown()[0].text.toStdString();
    ASSERT_TRUE(gDB && gDB->isOpen());
    EXPECT_EQ(QFileInfo(DatabaseFilePath()).lastModified(), before);
    EXPECT_EQ(Rows(*gDB, QStringLiteral("odds")), odds);

    EXPECT_EQ(CompactMDB(), CompactResult::Done);
    EXPECT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(rowsOnDisk(QStringLiteral("odds")), odds);
}

}  // namespace
}  // namespace koravel
