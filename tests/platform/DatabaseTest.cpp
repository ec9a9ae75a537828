/*
 * Tests Database, the wrapper around an encrypted SQLite file. Each test gets a program folder
 * with a database made by ProgramFolder, opened with the folder's password, plus a table t whose k
 * column is the primary key. Failures arrive as Error numbers offset from kErrDatabase, which
 * numberOf reduces to an int. The checks cover: refusing wrong passwords, foreign, damaged or
 * unwritable files without writing anything; swallowing key violations only; rolling back
 * uncommitted work; binding and reading values; and reporting writes past a file-size limit with
 * the full-disk number. Tests that need another user or a resource limit run in a forked
 * death-test child.
 */
#include "platform/Error.h"
#include "platform/db/Database.h"
#include "tests/support/TestSupport.h"

#include <QFile>
#include <QFileInfo>
#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>
#include <unistd.h>

using namespace koravel;
using koravel::test::ProgramFolder;

namespace {

class DatabaseTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder.makeDatabase();
        db = Database::open(path(), ProgramFolder::password());
        // k is the primary key, which the duplicate-row tests depend on.
        db->execute(QStringLiteral("CREATE TABLE t (k TEXT PRIMARY KEY, v TEXT, n INTEGER)"));
    }
    QString path() const { return folder.file(QStringLiteral("kd.mdb")); }

    ProgramFolder folder;
    std::unique_ptr<Database> db;
};

// Only Error is caught, so any other exception propagates. It returns 0 when f finishes without
// throwing.
int numberOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const Error& e) {
        return e.number();
    }
    return 0;
}

}  // namespace

TEST_F(DatabaseTest, FileIsEncryptedAndOpensOnlyWithItsPassword) {
    // Closes the test's own connection so the raw bytes and each case's open see the file alone.
    db.reset();
    QFile f(path());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // A plain SQLite file starts with this header, so not finding it shows the file is encrypted.
    EXPECT_FALSE(f.read(16).startsWith("SQLite format 3"));
    f.close();

    struct Case {
        QString password;
        bool opens;
    } cases[] = {
        {ProgramFolder::password(), true},
        {QString(), false},
        {QStringLiteral("vexmarlin905381"), false},
        {ProgramFolder::password() + QLatin1Char(' '), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.password.toStdString());
        const int number = numberOf([&] { Database::open(path(), c.password); });
        // Every wrong password, even the right one with a trailing space, fails with the same
        // number.
        EXPECT_EQ(number == 0, c.opens);
        if (!c.opens) {
            EXPECT_EQ(number, kErrDatabase + 26);
        }
    }
}

TEST_F(DatabaseTest, OpenNeverCreatesAFile) {
    const QString missing = folder.file(QStringLiteral("none.mdb"));
    EXPECT_NE(numberOf([&] { Database::open(missing, QStringLiteral("x")); }), 0);
    // The failed open must leave no empty file behind.
    EXPECT_FALSE(QFile::exists(missing));
}

// What a start finds in the folder that is not a whole database of the program: refused
// before anything is written, into the file or beside it.
TEST_F(DatabaseTest, OpenRefusesWhatIsNotTheProgramsDatabaseAndWritesNothing) {
    db.reset();
    QFile whole(path());
    ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
    const QByteArray database = whole.readAll();
    whole.close();
    // More than eight 1 KiB pages, so both cuts below leave a real part of the file. For 20,480
    // bytes they give 10,240 and 10,340.
    ASSERT_GT(database.size(), 8 * 1024);
    QByteArray zeroedHeader = database;
    zeroedHeader.replace(0, 1024, QByteArray(1024, '\0'));
    // A file of the program's password with tables of its own: in WAL mode, as the
    // program's files are, so even a plain reader would make its -wal and -shm.
    const QString foreignPath = folder.file(QStringLiteral("foreign.mdb"));
    // A real database with the program's password but a table of its own. Its bytes are kept and
    // the file is removed, so only x.mdb is left to open.
    Database::create(foreignPath, ProgramFolder::password())->execute(QStringLiteral("CREATE TABLE t (k TEXT)"));
    QFile foreignFile(foreignPath);
    ASSERT_TRUE(foreignFile.open(QIODevice::ReadOnly));
    const QByteArray foreign = foreignFile.readAll();
    foreignFile.close();
    ASSERT_TRUE(QFile::remove(foreignPath));

    const struct {
        const char* what;
        QByteArray bytes;
        int number;
        const char* says;
    } cases[] = {
        {"empty", QByteArray(), kErrDatabase + 26, "データベースファイル x.mdb が空です。"},
        {"not a database", QByteArray(4096, 'x'), kErrDatabase + 26, "パスワードが違うか、ファイルが壊れています"},
        {"header zeroed", zeroedHeader, kErrDatabase + 26, "パスワードが違うか、ファイルが壊れています"},
        {"cut short at a page", database.left(database.size() / 2 / 1024 * 1024), kErrDatabase + 11, "データベースが壊れています"},
        {"cut short inside a page", database.left(database.size() / 2 + 100), kErrDatabase + 11, "データベースが壊れています"},
        {"none of the program's tables", foreign, kErrDatabase + 26, "x.mdb はこのプログラムのデータベースではありません。"},
    };
    const QString x = folder.file(QStringLiteral("x.mdb"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QFile f(x);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(f.write(c.bytes), c.bytes.size());
        f.close();

        int number = 0;
        QString says;
        try {
            Database::open(x, ProgramFolder::password());
        } catch (const Error& e) {
            number = e.number();
            says = e.description();
        }
        EXPECT_EQ(number, c.number);
        // The description only has to contain the expected text.
        EXPECT_TRUE(says.contains(QString::fromUtf8(c.says))) << says.toStdString();

        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        // The file must be byte for byte what was written, and no log or journal may appear beside
        // it.
        EXPECT_TRUE(f.readAll() == c.bytes);
        f.close();
        for (const char* side : {"-wal", "-shm", "-journal"})
            EXPECT_FALSE(QFile::exists(x + QLatin1String(side))) << side;
    }
}

// One table of the program is enough: the rest is the Parts' own failures ("no such table").
TEST_F(DatabaseTest, AFileWithSomeOfTheProgramsTablesOpens) {
    db.reset();
    const QString x = folder.file(QStringLiteral("some.mdb"));
    Database::create(x, ProgramFolder::password())->execute(QStringLiteral("CREATE TABLE Kaime (k TEXT)"));
    // A file with one of the program's tables, Kaime here, opens.
    EXPECT_EQ(numberOf([&] { Database::open(x, ProgramFolder::password()); }), 0);
}

// A file the process may read but not write (its mode here; a read-only mount does the
// same): SQLite would open it for reading without a word.
TEST_F(DatabaseTest, FileThatCannotBeWrittenIsRefusedBeforeAnythingIsWritten) {
    db.reset();
    QFile f(path());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray before = f.readAll();
    f.close();
    // The database becomes read-only for everyone.
    ASSERT_TRUE(f.setPermissions(QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
    // The folder gives other users read and search but no write, so a user other than the owner
    // cannot create -wal or -shm files there either.
    ASSERT_TRUE(QFile(folder.path()).setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                                    QFile::ReadOther | QFile::ExeOther));
    // The child is forked directly rather than re-run, so it keeps the folder and lambdas set up
    // here.
    GTEST_FLAG_SET(death_test_style, "fast");
    const auto openAsAUserWhoCannotWrite = [&] {
        // Root writes whatever the mode says: the child opens as nobody.
        if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0))
            std::_Exit(3);
        try {
            Database::open(path(), ProgramFolder::password());
        } catch (const Error& e) {
            std::fprintf(stderr, "%s\n", e.what());
            // Only kErrDatabase + 8 exits 0, and EXPECT_EXIT also matches the printed message. An
            // open that succeeds exits with 2.
            std::_Exit(e.number() == kErrDatabase + 8 ? 0 : 1);
        }
        std::_Exit(2);
    };
    EXPECT_EXIT(openAsAUserWhoCannotWrite(), ::testing::ExitedWithCode(0),
                "データベース kd.mdb に書き込めません。ファイルまたはドライブが読み取り専用になっていないか確認してください。");

    // Afterwards the parent checks that the file is unchanged and that no file appeared beside it.
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(f.readAll() == before);
    for (const char* side : {"-wal", "-shm", "-journal"})
        EXPECT_FALSE(QFile::exists(path() + QLatin1String(side))) << side;
}

TEST_F(DatabaseTest, RowBreakingAKeyIsRefusedAndTheWorkGoesOn) {
    const QString insert = QStringLiteral("INSERT INTO t (k, v) VALUES (?, ?)");
    // execute gives the number of rows changed: a duplicate key gives 0 without throwing, and
    // later inserts still work.
    EXPECT_EQ(db->execute(insert, {QStringLiteral("a"), QStringLiteral("first")}), 1);
    EXPECT_EQ(db->execute(insert, {QStringLiteral("a"), QStringLiteral("second")}), 0);
    EXPECT_EQ(db->execute(insert, {QStringLiteral("b"), QStringLiteral("third")}), 1);
    // The first row for key 'a' is kept.
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT v FROM t WHERE k = 'a'")).toString(), QStringLiteral("first"));
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT count(*) FROM t")).toInt(), 2);
}

TEST_F(DatabaseTest, OnlyKeyViolationsAreRefusedQuietly) {
    db->executeScript(QStringLiteral(
        "CREATE TABLE parent (id INTEGER PRIMARY KEY);"
        "INSERT INTO parent VALUES (1);"
        "CREATE TABLE c (id INTEGER PRIMARY KEY, u TEXT UNIQUE, nn TEXT NOT NULL, pos INTEGER CHECK (pos > 0), "
        "p INTEGER REFERENCES parent (id));"
        "INSERT INTO c VALUES (1, 'u1', 'x', 1, 1);"
        "CREATE TRIGGER c_refuse BEFORE INSERT ON c WHEN NEW.nn = 'refuse' "
        "BEGIN SELECT RAISE(ABORT, 'refused'); END;"));
    const QString insert = QStringLiteral("INSERT INTO c (id, u, nn, pos, p) VALUES (?, ?, ?, ?, ?)");
    const struct {
        const char* what;
        QVariantList row;
        bool quiet;
    } cases[] = {
        {"primary key", {1, "u2", "x", 1, 1}, true},
        {"unique", {2, "u1", "x", 1, 1}, true},
        {"not null", {3, "u3", QVariant(), 1, 1}, false},
        {"check", {4, "u4", "x", 0, 1}, false},
        {"foreign key", {5, "u5", "x", 1, 9}, false},
        {"trigger", {6, "u6", "refuse", 1, 1}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.quiet) {
            EXPECT_EQ(db->execute(insert, c.row), 0);
        } else {
            EXPECT_EQ(numberOf([&] { db->execute(insert, c.row); }), kErrDatabase + 19);
        }
        EXPECT_EQ(db->scalar(QStringLiteral("SELECT count(*) FROM c")).toInt(), 1);
    }
}

TEST_F(DatabaseTest, CommitTheEngineTurnsDownThrowsAndLeavesNothingOpen) {
    // A deferred check fails at the commit itself.
    db->executeScript(QStringLiteral("CREATE TABLE parent (id INTEGER PRIMARY KEY);"
                                     "CREATE TABLE child (p INTEGER REFERENCES parent (id) DEFERRABLE INITIALLY DEFERRED);"));
    db->execute(QStringLiteral("INSERT INTO t (k, v) VALUES ('a', 'old')"));
    int number = 0;
    try {
        Database::Transaction tx(*db);
        db->execute(QStringLiteral("UPDATE t SET v = 'new'"));
        // Child value 7 has no parent, but the deferred check only fails at the commit.
        db->execute(QStringLiteral("INSERT INTO child VALUES (7)"));
        number = numberOf([&] { tx.commit(); });
    } catch (const Error&) {
        // Reached only if a statement before the commit threw.
        ADD_FAILURE() << "only the commit fails";
    }
    // The failed commit leaves no transaction open and undoes both the update and the insert.
    EXPECT_EQ(number, kErrDatabase + 19);
    EXPECT_FALSE(db->inTransaction());
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT v FROM t WHERE k = 'a'")).toString(), QStringLiteral("old"));
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT count(*) FROM child")).toInt(), 0);
}

TEST_F(DatabaseTest, StatementsThatCannotRunThrow) {
    const QString statements[] = {
        QStringLiteral("INSERT INTO missing (k) VALUES (1)"),
        QStringLiteral("SELEC k FROM t"),
        QStringLiteral("SELECT nosuch FROM t"),
    };
    for (const QString& sql : statements) {
        SCOPED_TRACE(sql.toStdString());
        // Any number above kErrDatabase passes.
        EXPECT_GT(numberOf([&] { db->execute(sql); }), kErrDatabase);
    }
    // Too few values for the markers is a failure, not a NULL.
    EXPECT_NE(numberOf([&] { db->execute(QStringLiteral("INSERT INTO t (k, v) VALUES (?, ?)"), {1}); }), 0);
}

TEST_F(DatabaseTest, ValuesAreBoundNeverSpliced) {
    const QString hostile = QStringLiteral("x'); DROP TABLE t; --");
    // Spliced into the SQL, this text would drop t; bound, it is stored as-is.
    db->execute(QStringLiteral("INSERT INTO t (k, v, n) VALUES (?, ?, ?)"), {QStringLiteral("k1"), hostile, 7});
    auto rs = db->query(QStringLiteral("SELECT v, n FROM t WHERE k = ?"), {QStringLiteral("k1")});
    ASSERT_TRUE(rs.next());
    EXPECT_EQ(rs.str(QStringLiteral("V")), hostile);  // column names ignore case
    EXPECT_EQ(rs.value(QStringLiteral("n")).toInt(), 7);
    EXPECT_FALSE(rs.next());
}

TEST_F(DatabaseTest, NullReadsAsEmptyTextAndUnknownColumnsFail) {
    db->execute(QStringLiteral("INSERT INTO t (k) VALUES ('a')"));
    auto rs = db->query(QStringLiteral("SELECT k, v FROM t"));
    ASSERT_TRUE(rs.next());
    // A NULL column reads as a null QString through str.
    EXPECT_TRUE(rs.isNull(QStringLiteral("v")));
    EXPECT_EQ(rs.str(QStringLiteral("v")), QString());
    // An unknown column name throws instead of giving an empty value.
    EXPECT_NE(numberOf([&] { rs.value(QStringLiteral("nosuch")); }), 0);
}

TEST_F(DatabaseTest, TextAndRealReadAsStrAndValueDo) {
    db->execute(QStringLiteral("CREATE TABLE r (x)"));
    // Six values: full-width digits as text, a real, an integer, NULL, the text "4.25" and a
    // non-number.
    for (const QVariant& v : {QVariant(QStringLiteral("１２.5")), QVariant(12.5), QVariant(qlonglong(7)), QVariant(),
                              QVariant(QStringLiteral("4.25")), QVariant(QStringLiteral("x"))})
        db->execute(QStringLiteral("INSERT INTO r VALUES (?)"), {v});
    auto rs = db->query(QStringLiteral("SELECT x FROM r"));
    int rows = 0;
    while (rs.next()) {
        ++rows;
        EXPECT_EQ(rs.text(0), rs.str(0));
        EXPECT_EQ(rs.real(0), rs.value(0).toDouble());
        // Only a value stored as a real is one: the text "4.25" and the integer 7 are not.
        double real = -1;
        // realValue returns true only for a value of double type, and otherwise leaves `real` at
        // -1.
        EXPECT_EQ(rs.realValue(0, real), rs.value(0).typeId() == QMetaType::Double);
        EXPECT_EQ(real, rs.value(0).typeId() == QMetaType::Double ? rs.value(0).toDouble() : -1);
    }
    EXPECT_EQ(rows, 6);
}

TEST_F(DatabaseTest, SameStatementCanBeOpenTwice) {
    for (const char* k : {"a", "b"})
        db->execute(QStringLiteral("INSERT INTO t (k) VALUES (?)"), {QString::fromLatin1(k)});
    const QString sql = QStringLiteral("SELECT k FROM t ORDER BY k");
    QStringList pairs;
    auto outer = db->query(sql);
    while (outer.next()) {
        // Two cursors for the same SQL text run at once, giving 2 × 2 pairs in order.
        auto inner = db->query(sql);
        while (inner.next())
            pairs << outer.str(0) + inner.str(0);
    }
    EXPECT_EQ(pairs, (QStringList{"aa", "ab", "ba", "bb"}));
}

TEST_F(DatabaseTest, TransactionWithoutCommitLeavesTheOldRows) {
    db->execute(QStringLiteral("INSERT INTO t (k, v) VALUES ('a', 'old')"));
    try {
        Database::Transaction tx(*db);
        db->execute(QStringLiteral("DELETE FROM t"));
        // This throws before the commit, and leaving the scope undoes the DELETE, as the checks
        // below show.
        db->execute(QStringLiteral("INSERT INTO nosuch VALUES (1)"));
        tx.commit();
    } catch (const Error&) {
    }
    EXPECT_FALSE(db->inTransaction());
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT v FROM t WHERE k = 'a'")).toString(), QStringLiteral("old"));
}

// Under a file-size limit below the file's size every write the limit refuses fails the
// statement with the full disk's number and says why, the copy of the log into the file
// included, which the engine itself passes over after a commit. What was committed stays.
TEST_F(DatabaseTest, AWriteOrCheckpointPastTheFileSizeLimitFailsAsOnAFullDisk) {
    // Rows of some 300 bytes, three to a page: the first 6,000 fill the file's first two
    // MB, the limit lies just past them, and the next 6,000 lie above it.
    const auto insert = [&](int from, int to) {
        // Each batch runs in one transaction, so the rows reach the file together.
        Database::Transaction tx(*db);
        for (int n = from; n < to; ++n)
            db->execute(QStringLiteral("INSERT INTO t (k, v, n) VALUES (?, ?, ?)"),
                        {QString::number(n), QString(300, QLatin1Char('a')), n});
        tx.commit();
    };
    insert(0, 6000);
    // Copies the log into the file so its size counts the first 6,000 rows.
    db->checkpoint();
    // The limit lies 64 KiB past the first batch, below where rows 6,000 and up are stored.
    const qint64 limit = QFileInfo(path()).size() + 64 * 1024;
    insert(6000, 12000);
    db->checkpoint();
    // The file now reaches more than 1 MiB past the limit.
    ASSERT_GT(QFileInfo(path()).size(), limit + 1024 * 1024);
    // Writes `mark` into rows above the limit.
    const auto update = [](Database& d, char mark, int rows) {
        // Marks rows 6000 to 6000 + rows - 1.
        d.execute(QStringLiteral("UPDATE t SET v = ? WHERE n >= 6000 AND n < ?"),
                  {QString(300, QLatin1Char(mark)), 6000 + rows});
    };
    struct Case {
        const char* name;
        qint64 limit;
        char mark;
        std::function<void(Database&)> pastTheLimit;
        qint64 committed;  // rows that hold the mark afterwards
    };
    const Case cases[] = {
        // The log itself cannot take the rows: nothing is written.
        {"a write into the log", 64 * 1024, 'b', [&](Database& d) { update(d, 'b', 6000); }, 0},
        // Some 1,100 pages in the log: the commit copies them into the file.
        {"the copy of the log a commit makes", limit, 'c', [&](Database& d) { update(d, 'c', 3300); }, 3300},
        {"the copy of the log asked for", limit, 'd', [&](Database& d) {
             update(d, 'd', 600);
             d.checkpoint();
         }, 600},
    };
    // The parent's connection is closed before each child opens its own.
    db.reset();  // the child opens its own connection
    GTEST_FLAG_SET(death_test_style, "fast");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto write = [&] {
            try {
                c.pastTheLimit(*Database::open(path(), ProgramFolder::password()));
            } catch (const Error& e) {
                std::fprintf(stderr, "%d %s\n", e.number(), e.what());
                // Only kErrDatabase + 13 exits 0, and an error-free run exits 2.
                return e.number() == kErrDatabase + 13 ? 0 : 1;
            }
            return 2;
        };
        EXPECT_EXIT(test::RunUnderFileSizeLimit(c.limit, write), ::testing::ExitedWithCode(0),
                    "3013 ディスクの空き容量が不足しています。（ファイルサイズの上限に達しました）");

        // The parent reopens the file: all 12,000 rows remain, and the count of marked rows shows
        // what each case committed.
        db = Database::open(path(), ProgramFolder::password());
        EXPECT_EQ(db->scalar(QStringLiteral("SELECT count(*) FROM t")).toLongLong(), 12000);
        EXPECT_EQ(db->scalar(QStringLiteral("SELECT count(*) FROM t WHERE substr(v, 1, 1) = ?"), {QString(QLatin1Char(c.mark))})
                      .toLongLong(),
                  c.committed);
        // Closed again so the next child opens the file alone.
        db.reset();
    }
}
