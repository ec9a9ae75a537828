/*
 * Tests the retention clean-up against kd.mdb, which MaintenanceTest keeps open in gDB.
 * RetentionCutoff and RetentionDays are checked as plain rules. DeleteOldRows is run over
 * AgedTables with rows from InsertDated and InsertRow. DeleteOldData is run as at start-up: the
 * fixed clock and gSaveKikan give the cut-off, a box asks about compaction, and the splash text is
 * captured. EmptyDataTables is checked over DataTables. SetCompactFault hooks count
 * CompactStep::Close to see whether a compaction began. The file-size-limit test runs the clean-up
 * in a child process through EXPECT_EXIT and checks kd.mdb afterwards from the parent.
 */
#include "maintenance/Compact.h"
#include "maintenance/Retention.h"
#include "platform/Error.h"
#include "tests/maintenance/MaintenanceFixture.h"

#include <QFileInfo>
#include <cstdio>
#include <gtest/gtest.h>

namespace koravel {
namespace {

using test::InsertDated;
using test::InsertRow;
using test::ProgramFolder;
using test::Rows;

// The cut-off is the date `days` days before today: 2009-06-21 less 20 gives 20090601; 2008-03-01
// less 1 gives the leap day 20080229; and 2009-03-01 less 2 gives 20090227.
TEST(RetentionRules, CutoffIsTodayLessTheDays) {
    struct Case {
        QDate today;
        int days;
        const char* cutoff;
    };
    const Case cases[] = {
        {QDate(2009, 6, 21), 20, "20090601"},
        {QDate(2009, 3, 1), 2, "20090227"},
        {QDate(2008, 3, 1), 1, "20080229"},
        {QDate(2010, 1, 5), 1000, "20070411"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RetentionCutoff(c.today, c.days), QLatin1String(c.cutoff)) << c.days;
}

TEST(RetentionRules, OnlyADayCountTheSettingsWindowOffersIsTaken) {
    // Each pair is (stored, taken): values from 2 to 1000 are kept as stored, while 1, 0,
    // negatives and 1001 give 20.
    const std::pair<int, int> cases[] = {{2, 2}, {20, 20}, {1000, 1000}, {1, 20}, {0, 20}, {-3, 20}, {1001, 20}};
    for (auto [stored, taken] : cases)
        EXPECT_EQ(RetentionDays(stored), taken) << stored;
}

class RetentionTest : public test::MaintenanceTest {};

// The days of a table that are left, in order, each as often as it has rows.
QStringList DaysLeft(Database& db, const AgedTable& t) {
    QStringList days;
    Recordset rs = db.query(QStringLiteral("SELECT %1 FROM %2 ORDER BY 1").arg(t.dateExpr(), t.name));
    while (rs.next())
        days << rs.str(0);
    return days;
}

TEST_F(RetentionTest, DeletesTheCutoffDayAndOlderFromEveryAgedTable) {
    // Nine days around a year's end, each inserted twice with its own n so no key repeats.
    const QStringList stored = {"20081230", "20081231", "20090101", "20090102", "20090531",
                                "20090601", "20090602", "20090621", "20100101"};
    struct Case {
        const char* cutoff;
        int kept;  // the stored days from this one on are kept
    };
    // `kept` is the index of the first stored day after the cut-off: for 20090601, index 5 is
    // 20090601 itself and is deleted, so the list starts at index 6, 20090602.
    const Case cases[] = {
        {"20090601", 6},  // 20 days before 2009-06-21
        {"20081231", 2},  // the last day of a year
        {"20090101", 3},  // the first day of a year
        {"20081229", 0},  // nothing that old
        {"20100101", 9},  // every day
    };
    ASSERT_EQ(AgedTables().size(), 15);
    // Read before and compared after the cases, so DeleteOldRows must leave the secure_delete
    // setting as it found it.
    const QVariant secureDelete = gDB->scalar(QStringLiteral("PRAGMA secure_delete"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cutoff);
        for (const AgedTable& t : AgedTables()) {
            // Every table is emptied and refilled for each case; otherwise the rows left by the
            // previous case would count.
            gDB->execute(QStringLiteral("DELETE FROM %1").arg(t.name));
            for (int i = 0; i < stored.size(); ++i) {
                InsertDated(*gDB, t.name, stored[i], 2 * i);
                InsertDated(*gDB, t.name, stored[i], 2 * i + 1);
            }
        }

        DeleteOldRows(*gDB, QLatin1String(c.cutoff));

        // Each kept day is expected twice, once for each of its two rows.
        QStringList left;
        for (const QString& day : stored.mid(c.kept))
            left << day << day;
        for (const AgedTable& t : AgedTables())
            EXPECT_EQ(DaysLeft(*gDB, t), left) << t.name.toStdString();
    }
    EXPECT_EQ(gDB->scalar(QStringLiteral("PRAGMA secure_delete")), secureDelete);
}

// The date is the year and the day joined and compared as text, whatever they hold.
TEST_F(RetentionTest, DatesAreComparedJoinedAsText) {
    struct Case {
        const char* year;
        const char* monthDay;
        bool kept;
    };
    // Against the cut-off 20090601.
    const Case cases[] = {
        {"2008", "1231", false}, {"2009", "0601", false}, {"2009", "0602", true},  {"2010", "0101", true},
        {" ", " ", false},       {"2009", "06", false},   {"2009", "0601 ", true}, {"200", "90601", false},
        {"20", "991231", true},  {"20090", "601", false}, {"20091", "", true},     {"2009", "0531 ", false},
    };
    for (const AgedTable& t : AgedTables()) {
        SCOPED_TRACE(t.name.toStdString());
        QStringList left;
        int n = 0;
        for (const Case& c : cases) {
            const QString year = QLatin1String(c.year), monthDay = QLatin1String(c.monthDay);
            // Tables dated by two columns get Year and MonthDay separately, and the others get the
            // joined text in kaisaibi.
            if (t.dateColumns.size() == 2)
                InsertRow(*gDB, t.name, {{QStringLiteral("Year"), year}, {QStringLiteral("MonthDay"), monthDay}}, ++n);
            else
                InsertRow(*gDB, t.name, {{QStringLiteral("kaisaibi"), year + monthDay}}, ++n);
            if (c.kept)
                left << year + monthDay;
        }
        // Sorted to match DaysLeft, which orders by text rather than by insertion.
        std::sort(left.begin(), left.end());

        DeleteOldRows(*gDB, QStringLiteral("20090601"));

        EXPECT_EQ(DaysLeft(*gDB, t), left);
    }
}

TEST_F(RetentionTest, KeepsTheScheduleLedgersBalanceCredentialsAndCodes) {
    const QStringList kept = {"SCHEDULE", "ShushiHyoNew", "Zandaka", "LoginInfo", "KISYU_SEISEKI"};
    for (const QString& t : kept)
        InsertDated(*gDB, t, QStringLiteral("20000101"), 1);
    const qint64 codes = Rows(*gDB, QStringLiteral("CODE_TABLE"));
    // A non-empty code table, so an unchanged count shows that it was not touched.
    ASSERT_GT(codes, 0);

    DeleteOldRows(*gDB, QStringLiteral("20090601"));

    for (const QString& t : kept)
        EXPECT_EQ(Rows(*gDB, t), 1) << t.toStdString();
    EXPECT_EQ(Rows(*gDB, QStringLiteral("CODE_TABLE")), codes);
}

TEST_F(RetentionTest, AtStartItDeletesAndAsksAndNoLeavesTheFileAlone) {
    test::FixedClock clock(test::Jst(2009, 6, 21, 9, 0));
    test::ScriptedMsgBox boxes;
    // With the clock at 2009-06-21, 20 days gives the cut-off 20090601, so of the two RACE rows
    // only the one of 20090602 stays.
    gSaveKikan = 20;
    InsertDated(*gDB, QStringLiteral("RACE"), QStringLiteral("20090601"), 1);
    InsertDated(*gDB, QStringLiteral("RACE"), QStringLiteral("20090602"), 2);
    gDB->execute(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
    const QDateTime before = QFileInfo(DatabaseFilePath()).lastModified();
    int compactions = 0;
    // Every compaction begins with a Close step, so this counts the compactions.
    SetCompactFault([&](CompactStep s) { compactions += s == CompactStep::Close; });

    boxes.expect(vbNo);
    DeleteOldData();
    SetCompactFault({});

    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown()[0].text, QStringLiteral("データベースの最適化を行いますか？\r\r出来るだけ行うように推奨致します。"));
    EXPECT_EQ(boxes.shown()[0].title, QStringLiteral("メッセージ"));
    EXPECT_EQ(boxes.shown()[0].style, unsigned(vbYesNo | vbQuestion | vbMsgBoxSetForeground));
    EXPECT_EQ(Rows(*gDB, QStringLiteral("RACE")), 1);
    EXPECT_EQ(compactions, 0);
    EXPECT_EQ(QFileInfo(DatabaseFilePath()).lastModified(), before);
}

// Answering Yes compacts. The question is still the only box, and no copy file is left behind.
TEST_F(RetentionTest, AtStartYesCompactsWithoutACompletionMessage) {
    test::FixedClock clock(test::Jst(2009, 6, 21, 9, 0));
    test::ScriptedMsgBox boxes;
    InsertDated(*gDB, QStringLiteral("odds"), QStringLiteral("20090602"), 1);
    boxes.expect(vbYes);
    DeleteOldData();
    EXPECT_EQ(boxes.shown().size(), 1u);
    ASSERT_TRUE(gDB && gDB->isOpen());
    EXPECT_EQ(Rows(*gDB, QStringLiteral("odds")), 1);
    EXPECT_FALSE(QFileInfo::exists(CompactCopyPath()));
}

TEST_F(RetentionTest, AtStartTheSplashSaysSoWhileTheDatabaseIsCompacted) {
    test::FixedClock clock(test::Jst(2009, 6, 21, 9, 0));
    test::ScriptedMsgBox boxes;
    InsertDated(*gDB, QStringLiteral("odds"), QStringLiteral("20090601"), 1);
    QStringList said;
    QString whileCopying;
    // Records the last splash text at the moment the copy starts.
    SetCompactFault([&](CompactStep s) {
        if (s == CompactStep::Export)
            whileCopying = said.value(said.size() - 1);
    });
    boxes.expect(vbYes);
    DeleteOldData([&](const QString& text) { said << text; });
    SetCompactFault({});

    EXPECT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(whileCopying, QStringLiteral("データベースの最適化中です......."));
    // The deletion notice, a clear, the compaction notice, and a clear, in that order.
    EXPECT_EQ(said, (QStringList{kDeletingNotice, QString(), QStringLiteral("データベースの最適化中です......."), QString()}));
    ASSERT_TRUE(gDB && gDB->isOpen());
    EXPECT_EQ(Rows(*gDB, QStringLiteral("odds")), 0);
}

// Under a file-size limit below kd.mdb's size the clean-up ends at the first write the limit
// refuses, the copy of the log into the file a commit makes included, with the full disk's
// number and the reason; no compaction is offered. The days not reached keep every row, and
// kd.mdb opens again.
TEST_F(RetentionTest, AFileSizeLimitEndsTheCleanUpAtTheFirstRefusedWrite) {
    // Retention 20 days on 2009-06-21: 20090601 and before go. The rows kept fill the file's
    // first megabytes; the limit lies past them and sixty old days, written later, above it.
    const auto insertDay = [&](const QString& day, int rows) {
        Database::Transaction tx(*gDB);
        for (int i = 0; i < rows; ++i)
            gDB->execute(QStringLiteral("INSERT INTO odds (kaisaibi, kaijyoNo, raceNo, shubetu, kaime, odds1, odds2) "
                                        "VALUES (?, '05', '01', '1', ?, 12.5, 0.0)"),
                         {day, QStringLiteral("%1").arg(i, 100, 10, QLatin1Char('0'))});
        tx.commit();
    };
    // The kept day is written first, so its 8000 rows fill the file's first part; the limit lies
    // 64 KiB past them.
    insertDay(QStringLiteral("20090610"), 8000);
    gDB->checkpoint();
    const qint64 limit = QFileInfo(DatabaseFilePath()).size() + 64 * 1024;
    const int oldDays = 60, rowsADay = 200;
    // Sixty days from 2009-03-01 onward, all on or before the cut-off 20090601, each with 200
    // rows.
    for (int d = 0; d < oldDays; ++d)
        insertDay(QDate(2009, 3, 1).addDays(d).toString(QStringLiteral("yyyyMMdd")), rowsADay);
    gDB->checkpoint();
    // The file must pass the limit by more than 2 MiB, or the clean-up could finish without
    // meeting the limit.
    ASSERT_GT(QFileInfo(DatabaseFilePath()).size(), limit + 2 * 1024 * 1024);
    gDB.reset();  // the child opens its own connection

    // The "fast" style runs the lambda in a forked child of this process.
    GTEST_FLAG_SET(death_test_style, "fast");
    const auto cleanUp = [&] {
        gDB = Database::open(DatabaseFilePath(), ProgramFolder::password());
        test::FixedClock clock(test::Jst(2009, 6, 21, 9, 0));
        test::ScriptedMsgBox boxes;
        gSaveKikan = 20;
        int days = 0;
        // Counts the days deleted from odds, one call per day.
        SetDeleteDayHook([&](const QString& table, const QString&) { days += table == QLatin1String("odds"); });
        boxes.expect();
        DeleteOldData();
        const QString said = boxes.shown().empty() ? QString() : QString(boxes.shown()[0].text).replace(u'\r', u' ');
        std::fprintf(stderr, "%d days: %s\n", days, said.toUtf8().constData());
        // Ended while the log first went past the size the engine copies it into the file at.
        return boxes.shown().size() == 1 && days < oldDays / 2 && gDB && gDB->isOpen() ? 0 : 1;
    };
    EXPECT_EXIT(test::RunUnderFileSizeLimit(limit, cleanUp), ::testing::ExitedWithCode(0),
                "エラーソース：Database エラー番号：3013 "
                "エラー内容：ディスクの空き容量が不足しています。（ファイルサイズの上限に達しました）");

    // The parent opens kd.mdb afresh to see what the child left on disk.
    gDB = Database::open(DatabaseFilePath(), ProgramFolder::password());
    EXPECT_EQ(Rows(*gDB, QStringLiteral("odds"), QStringLiteral("WHERE kaisaibi = '20090610'")), 8000);
    // Whole days are gone, the oldest first, and every other keeps its rows.
    const qint64 left = gDB->scalar(QStringLiteral("SELECT count(DISTINCT kaisaibi) FROM odds WHERE kaisaibi <= '20090601'")).toLongLong();
    EXPECT_GT(left, oldDays / 2);
    EXPECT_EQ(Rows(*gDB, QStringLiteral("odds"), QStringLiteral("WHERE kaisaibi <= '20090601'")), left * rowsADay);
    // Days go oldest first, so the earliest left is day 60-left: for example, with 40 days left,
    // 20 are gone and the minimum is 20090321.
    EXPECT_EQ(gDB->scalar(QStringLiteral("SELECT min(kaisaibi) FROM odds")).toString(),
              QDate(2009, 3, 1).addDays(oldDays - left).toString(QStringLiteral("yyyyMMdd")));
}

TEST_F(RetentionTest, AStoredRetentionOutOfRangeKeepsTwentyDays) {
    test::FixedClock clock(test::Jst(2009, 6, 21, 9, 0));
    test::ScriptedMsgBox boxes;
    InsertDated(*gDB, QStringLiteral("RACE"), QStringLiteral("20090621"), 1);
    InsertDated(*gDB, QStringLiteral("RACE"), QStringLiteral("20090602"), 2);
    InsertDated(*gDB, QStringLiteral("RACE"), QStringLiteral("20090601"), 3);
    // Both stored values fall back to 20 days. The first pass deletes the row of 20090601, and the
    // second finds nothing more to delete.
    for (short stored : {short(0), short(-5)}) {
        gSaveKikan = stored;
        boxes.expect(vbNo);
        DeleteOldData();
        EXPECT_EQ(Rows(*gDB, QStringLiteral("RACE")), 2) << stored;
    }
}

TEST_F(RetentionTest, AMissingTableEndsTheCleanUpWithTheErrorBox) {
    test::FixedClock clock(test::Jst(2009, 6, 21, 9, 0));
    test::ScriptedMsgBox boxes;
    InsertDated(*gDB, QStringLiteral("Kaime"), QStringLiteral("20090101"), 1);
    InsertDated(*gDB, QStringLiteral("RACE"), QStringLiteral("20090101"), 1);
    // The rows in Kaime and RACE show where the loop stopped: Kaime comes before the dropped table
    // and is emptied, and RACE comes after it and is never reached.
    gDB->execute(QStringLiteral("DROP TABLE YosoMark"));

    boxes.expect();
    DeleteOldData();

    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown()[0].title, QStringLiteral("エラーメッセージ"));
    EXPECT_TRUE(boxes.shown()[0].text.contains(QStringLiteral("エラーソース：")));
    EXPECT_EQ(Rows(*gDB, QStringLiteral("Kaime")), 0);  // deleted before the missing table
    EXPECT_EQ(Rows(*gDB, QStringLiteral("RACE")), 1);   // never reached
}

TEST_F(RetentionTest, EmptyingClearsTheNineteenTablesAndKeepsCredentialsAndCodes) {
    for (const QString& t : DataTables())
        InsertDated(*gDB, t, QStringLiteral("20260101"), 1);
    InsertDated(*gDB, QStringLiteral("LoginInfo"), QStringLiteral("20260101"), 1);
    const qint64 codes = Rows(*gDB, QStringLiteral("CODE_TABLE"));
    ASSERT_EQ(DataTables().size(), 19);

    EmptyDataTables(*gDB);

    for (const QString& t : DataTables())
        EXPECT_EQ(Rows(*gDB, t), 0) << t.toStdString();
    EXPECT_EQ(Rows(*gDB, QStringLiteral("LoginInfo")), 1);
    EXPECT_EQ(Rows(*gDB, QStringLiteral("CODE_TABLE")), codes);
}

TEST_F(RetentionTest, EmptyingThatFailsHalfWayLeavesEveryRow) {
    for (const QString& t : DataTables())
        InsertDated(*gDB, t, QStringLiteral("20260101"), 1);
    // The last table is dropped, so every table before it has already been emptied when the error
    // comes.
    gDB->execute(QStringLiteral("DROP TABLE TORIKESI_JYOGAI"));  // the last of the list

    EXPECT_THROW(EmptyDataTables(*gDB), Error);

    // The failure leaves no transaction open, and every table that was emptied gets its row back.
    EXPECT_FALSE(gDB->inTransaction());
    for (const QString& t : DataTables())
        if (t != QLatin1String("TORIKESI_JYOGAI")) {
            EXPECT_EQ(Rows(*gDB, t), 1) << t.toStdString();
        }
}

}  // namespace
}  // namespace koravel
