/*
 * Tests how login credentials are stored and how the key that protects them is kept. LoginInfoTest
 * saves and loads through SaveLoginInfo and LoadLoginInfo, and it also reads and plants raw rows.
 * Its checks: the four credential columns hold "kv1:" values protected under a set-and-column
 * context, clear values are stored again protected on load, undecryptable ones read empty and are
 * left as they were, and a failed write leaves the old row. KeyFileTest points XDG_DATA_HOME at
 * fresh folders to check the key's path, size and modes, which bad files or folders are refused,
 * and that an interrupted first write leaves no key.
 */
#include "ipat/LoginInfo.h"

#include "platform/Error.h"
#include "platform/protect/Protect.h"
#include "shell/Globals.h"
#include "tests/support/Fixtures.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QFileInfo>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <functional>
#include <future>
#include <gtest/gtest.h>
#include <optional>
#include <sys/resource.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace koravel {

// Lets gtest print the rows it compares.
void PrintTo(const LoginInfoRow& r, std::ostream* os) {
    *os << "{" << r.netId.toStdString() << ", " << r.kanyuNo.toStdString() << ", " << r.ansyoNo.toStdString()
        << ", " << r.pArsNo.toStdString() << ", " << r.loginMemo.toStdString() << "}";
}

// Equality field by field lets EXPECT_EQ compare whole rows; like PrintTo, it sits in koravel
// beside LoginInfoRow so argument-dependent lookup finds it.
bool operator==(const LoginInfoRow& a, const LoginInfoRow& b) {
    return a.netId == b.netId && a.kanyuNo == b.kanyuNo && a.ansyoNo == b.ansyoNo && a.pArsNo == b.pArsNo &&
           a.loginMemo == b.loginMemo;
}

namespace {

using test::OpenTestDatabase;
using test::ProgramFolder;

// The columns that must hold protected values, in the order insertRaw takes them and the tests
// index c.stored.
const QStringList kCredentialColumns{"NetId", "KanyuNo", "AnsyoNo", "P_ArsNo"};

// Set 1's NetId gives "LoginInfo/1/NetId"; a value protected under one context does not read under
// another, which the copied-value cases rely on.
QByteArray contextOf(const QString& set, const QString& column) {
    return QStringLiteral("LoginInfo/%1/%2").arg(set, column).toUtf8();
}

class LoginInfoTest : public test::DatabaseTest {
protected:
    // Every row of the table as stored, every column as text ("<null>" for Null).
    static std::vector<QStringList> rawTable() {
        std::vector<QStringList> rows;
        // Ordering by SetNo lets two reads of the table be compared row for row.
        Recordset rs = DB().query(QStringLiteral("SELECT * FROM LoginInfo ORDER BY SetNo"));
        while (rs.next()) {
            QStringList row;
            for (int i = 0; i < rs.columnCount(); ++i)
                row << (rs.value(i).isNull() ? QStringLiteral("<null>") : rs.str(i));
            rows.push_back(row);
        }
        return rows;
    }

    static QVariant rawColumn(const QString& set, const QString& column) {
        // Only the set is bound; the column name is pasted into the SQL, so callers pass only
        // known column names.
        return DB().scalar(QStringLiteral("SELECT %1 FROM LoginInfo WHERE SetNo = ?").arg(column), {set});
    }

    // Writes a row as an older program (or an attacker) would have left it.
    static void insertRaw(const QString& set, const QVariantList& credentials, const QVariant& memo = QString()) {
        // Bypasses SaveLoginInfo, so rows with clear text, Null or undecryptable values can be
        // planted exactly as given.
        DB().execute(QStringLiteral("INSERT INTO LoginInfo (SetNo, NetId, KanyuNo, AnsyoNo, P_ArsNo, loginMemo) "
                                    "VALUES (?, ?, ?, ?, ?, ?)"),
                     QVariantList{set} + credentials + QVariantList{memo});
    }

    // A missing set fails the test but still returns the default row, so the calling check goes
    // on.
    static LoginInfoRow load(const QString& set) {
        LoginInfoRow row;
        EXPECT_TRUE(LoadLoginInfo(set, row)) << "set " << set.toStdString();
        return row;
    }

    test::ScriptedMsgBox boxes;
};

// Neither any non-empty credential nor any part of one may appear in any stored column. Every
// credential column must start with "kv1:", the memo stays in clear, and loading gives the row
// back. Saving each case to set 1 keeps the table at one row, which also shows a save replaces its
// set.
TEST_F(LoginInfoTest, SavedCredentialsAreNeverInClearAndLoadBack) {
    const LoginInfoRow cases[] = {
        {"INET7X2QK9", "31415926", "2718", "16180339", "みずほ銀行　渋谷支店 "},
        {"", "", "", "", ""},
        {"ＩＤ全角", "加入者", "暗証", "ＰＡＲＳ", "memo"},
    };
    for (const LoginInfoRow& row : cases) {
        SCOPED_TRACE(row.netId.toStdString());
        SaveLoginInfo("1", row);
        const auto table = rawTable();
        ASSERT_EQ(table.size(), 1u);
        for (const QStringList& stored : table) {
            for (const QString& value : stored) {
                // Empty credentials are skipped, since every string contains "".
                for (const QString& secret : {row.netId, row.kanyuNo, row.ansyoNo, row.pArsNo}) {
                    if (!secret.isEmpty()) {
                        EXPECT_FALSE(value.contains(secret)) << value.toStdString();
                    }
                }
            }
        }
        // The all-empty case shows empty credentials are stored protected too, not as "".
        for (const QString& column : kCredentialColumns)
            EXPECT_TRUE(rawColumn("1", column).toString().startsWith("kv1:")) << column.toStdString();
        EXPECT_EQ(rawColumn("1", "loginMemo").toString(), row.loginMemo);
        EXPECT_EQ(load("1"), row);
    }
}

TEST_F(LoginInfoTest, MissingSetGivesFalse) {
    SaveLoginInfo("1", {"a", "b", "c", "d", "e"});
    // The row starts filled with "x"; only the false return is checked, not what happens to the
    // row.
    LoginInfoRow row{"x", "x", "x", "x", "x"};
    EXPECT_FALSE(LoadLoginInfo("2", row));
}

// A value in clear reads as it stands and the row is stored again protected;
// a row with nothing in clear is left as it is.
TEST_F(LoginInfoTest, ClearValuesAreStoredAgainProtected) {
    // Protected under set 1's KanyuNo context, so it reads back as 87654321 in that column.
    const QString goodKanyu = TheProtector().protect("87654321", contextOf("1", "KanyuNo"));
    const struct {
        const char* name;
        QVariantList stored;
        LoginInfoRow expected;
        // When false, no write is allowed, and the whole table is compared with its state before
        // the load.
        bool rewritten;
    } cases[] = {
        {"all in clear", {"INETCLEAR", "11112222", "1234", "99998888"}, {"INETCLEAR", "11112222", "1234", "99998888", "銀行"}, true},
        {"clear next to null", {"INETCLEAR", QVariant(), QVariant(), ""}, {"INETCLEAR", "", "", "", "銀行"}, true},
        {"clear next to protected", {"INETCLEAR", goodKanyu, "", ""}, {"INETCLEAR", "87654321", "", "", "銀行"}, true},
        {"only null and empty", {QVariant(), "", QVariant(), ""}, {"", "", "", "", "銀行"}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from an empty table, so rawTable holds only the planted row.
        DB().execute("DELETE FROM LoginInfo");
        insertRaw("1", c.stored, QStringLiteral("銀行"));
        const auto before = rawTable();

        EXPECT_EQ(load("1"), c.expected);

        // After a rewrite every credential column is protected, Null and empty ones included, and
        // the memo is written back unchanged.
        if (c.rewritten) {
            for (const QString& column : kCredentialColumns)
                EXPECT_TRUE(rawColumn("1", column).toString().startsWith("kv1:")) << column.toStdString();
            EXPECT_EQ(rawColumn("1", "loginMemo").toString(), "銀行");
        } else {
            EXPECT_EQ(rawTable(), before);
        }
        // A second load must give the same values, so what the first load stored decrypts under
        // its own contexts.
        EXPECT_EQ(load("1"), c.expected);
    }
}

// A value that does not decrypt reads as "" and stays in the table exactly as it
// was; clear values beside it are stored again protected all the same.
TEST_F(LoginInfoTest, UndecryptableValueReadsEmptyAndIsKept) {
    // Made for set 1 but planted in set 2, so the set in its context does not match.
    const QString setOnesNetId = TheProtector().protect("INETONE", contextOf("1", "NetId"));
    // Made for set 2's KanyuNo but planted in NetId, so the column in its context does not match.
    const QString kanyuAsNetId = TheProtector().protect("INETTWO", contextOf("2", "KanyuNo"));
    // The one value made for the very set and column it is planted in, so it must read back.
    const QString goodPars = TheProtector().protect("55556666", contextOf("2", "P_ArsNo"));
    const struct {
        const char* name;
        QVariantList stored;
        LoginInfoRow expected;
    } cases[] = {
        {"copied from set 1", {setOnesNetId, "", "", ""}, {"", "", "", "", "m"}},
        {"copied from another column", {kanyuAsNetId, "", "", ""}, {"", "", "", "", "m"}},
        {"garbage", {"kv1:AAAA", "", "", ""}, {"", "", "", "", "m"}},
        {"not base64", {"kv1:!!!!", "", "", ""}, {"", "", "", "", "m"}},
        {"garbage next to clear", {"kv1:AAAA", "11112222", "", ""}, {"", "11112222", "", "", "m"}},
        {"garbage between clear, null and protected",
         {"INETCLEAR", QVariant(), "kv1:!!!!", goodPars}, {"INETCLEAR", "", "", "55556666", "m"}},
        {"clear beside a value of set 1", {setOnesNetId, "11112222", "1234", QVariant()}, {"", "11112222", "1234", "", "m"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DB().execute("DELETE FROM LoginInfo");
        insertRaw("2", c.stored, QStringLiteral("m"));
        const auto before = rawTable();
        // A value counts as clear when it is non-empty and lacks the prefix; Null and "" do not
        // count, as in the unrewritten case above.
        bool anyClear = false;
        for (const QVariant& v : c.stored)
            anyClear = anyClear || (!v.toString().isEmpty() && !v.toString().startsWith("kv1:"));

        EXPECT_EQ(load("2"), c.expected);

        // With nothing in clear the load must not write, so even undecryptable values stay exactly
        // as planted.
        if (!anyClear) {
            EXPECT_EQ(rawTable(), before);
            continue;
        }
        ASSERT_EQ(rawTable().size(), 1u);
        for (qsizetype i = 0; i < kCredentialColumns.size(); ++i) {
            const QString was = c.stored[i].toString();
            const QString now = rawColumn("2", kCredentialColumns[i]).toString();
            // Values already carrying the prefix, readable or not, are kept as they are; only
            // clear, Null or empty ones are protected anew.
            if (was.startsWith("kv1:"))
                EXPECT_EQ(now, was) << kCredentialColumns[i].toStdString();
            else
                EXPECT_TRUE(now.startsWith("kv1:")) << kCredentialColumns[i].toStdString();
        }
        EXPECT_EQ(rawColumn("2", "loginMemo").toString(), "m");
        // After the rewrite nothing is in clear, so a second load reads the same values and must
        // leave the table as it is.
        const auto rewritten = rawTable();
        EXPECT_EQ(load("2"), c.expected);
        EXPECT_EQ(rawTable(), rewritten);
    }
}

// Replacing set 1 with a row of partly empty values must leave set 2's stored text unchanged,
// protected values included.
TEST_F(LoginInfoTest, SaveReplacesItsOwnSetOnly) {
    const LoginInfoRow first{"ID1", "K1", "A1", "P1", "M1"};
    const LoginInfoRow second{"ID2", "K2", "A2", "P2", "M2"};
    const LoginInfoRow replaced{"ID1b", "K1b", "", "P1b", ""};
    SaveLoginInfo("1", first);
    SaveLoginInfo("2", second);
    // Row 1 of the SetNo-ordered table is set 2.
    const QStringList setTwo = rawTable().at(1);

    SaveLoginInfo("1", replaced);

    const auto table = rawTable();
    ASSERT_EQ(table.size(), 2u);
    EXPECT_EQ(table.at(1), setTwo);
    EXPECT_EQ(load("1"), replaced);
    EXPECT_EQ(load("2"), second);
}

// Both ways a row is written replace it in one transaction: a failed write leaves the old row.
TEST_F(LoginInfoTest, FailedWriteKeepsTheOldRow) {
    // Covers both writers: SaveLoginInfo, and the store that LoadLoginInfo makes when a value is
    // in clear. The second case mixes clear, undecryptable and Null values so that the load must
    // write.
    const struct {
        const char* name;
        std::function<void()> arrange;
        std::function<void()> write;
    } cases[] = {
        {"saving", [] { SaveLoginInfo("1", {"INETOLD", "11110000", "4321", "22220000", "旧メモ"}); },
         [] { SaveLoginInfo("1", {"INETNEW", "", "", "", ""}); }},
        {"storing clear values again",
         [] { insertRaw("1", {"INETCLEAR", "kv1:AAAA", "1234", QVariant()}, "旧メモ"); },
         [] {
             LoginInfoRow row;
             LoadLoginInfo("1", row);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DB().execute("DELETE FROM LoginInfo");
        c.arrange();
        const auto before = rawTable();
        // The trigger aborts every insert. A write that removes the old row before inserting fails
        // midway, so the old row can come back only if the whole write is rolled back.
        DB().execute("CREATE TRIGGER refuse BEFORE INSERT ON LoginInfo BEGIN SELECT RAISE(ABORT, 'x'); END");

        EXPECT_THROW(c.write(), Error);

        // The failed write must not leave a transaction open for later statements.
        EXPECT_FALSE(DB().inTransaction());
        DB().execute("DROP TRIGGER refuse");
        EXPECT_EQ(rawTable(), before);
    }
}

// ---- the key file ----

class KeyFileTest : public ::testing::Test {
protected:
    // XDG_DATA_HOME decides where the key lives, so its value is saved before each test and put
    // back after.
    void SetUp() override { userDataHome = qgetenv("XDG_DATA_HOME"); }
    void TearDown() override { qputenv("XDG_DATA_HOME", userDataHome); }

    // Points the protector at a data folder nobody used yet.
    QString useDataHome(const QString& name) {
        // Each name gives a path under the temporary directory that no earlier use has touched.
        const QString home = temp.filePath(name);
        qputenv("XDG_DATA_HOME", home.toUtf8());
        return home;
    }

    static mode_t modeOf(const QString& path) {
        struct stat st {};
        EXPECT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0) << path.toStdString();
        // Only the permission bits are kept, so results compare directly with modes such as 0600.
        return st.st_mode & 0777;
    }

    QByteArray userDataHome;
    QTemporaryDir temp;
};

// Working out the path does not create the key. The first protect leaves a 32-byte key open to the
// owner alone, in a folder open to the owner alone, and holding no other entry.
TEST_F(KeyFileTest, MadeOwnerOnlyOnFirstUse) {
    const QString home = useDataHome("fresh");
    ASSERT_EQ(ProtectKeyFile(), home + "/Koravel2/key");
    ASSERT_FALSE(QFile::exists(ProtectKeyFile()));

    const QString value = TheProtector().protect("secret", "ctx");

    EXPECT_EQ(QFile(ProtectKeyFile()).size(), 32);
    EXPECT_EQ(modeOf(ProtectKeyFile()), 0600u);
    EXPECT_EQ(modeOf(home + "/Koravel2"), 0700u);
    EXPECT_EQ(QDir(home + "/Koravel2").entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{"key"});
    EXPECT_EQ(TheProtector().unprotect(value, "ctx"), std::optional<QString>("secret"));
    // The same key refuses the value under a different context.
    EXPECT_EQ(TheProtector().unprotect(value, "other"), std::nullopt);
}

// Runs `call` on a thread of its own and gives whether it came back within a few
// seconds; a call blocked on a FIFO at `path` is then freed by opening its other end.
bool returnsInTime(const QString& path, const std::function<void()>& call) {
    // The promise and future stay in this frame and the worker is joined before the return, so the
    // lambda's references stay valid.
    std::promise<void> done;
    std::future<void> finished = done.get_future();
    std::thread worker([&] {
        call();
        done.set_value();
    });
    // The verdict is fixed after five seconds; the loop below only frees a blocked call so the
    // thread can be joined.
    const bool inTime = finished.wait_for(std::chrono::seconds(5)) == std::future_status::ready;
    while (finished.wait_for(std::chrono::milliseconds(50)) != std::future_status::ready) {
        // A non-blocking write-only open of a FIFO succeeds only while a reader waits on it, and
        // opening it lets that reader's blocked open go on.
        const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_NONBLOCK);
        if (fd >= 0)
            ::close(fd);
    }
    worker.join();
    return inTime;
}

// The mode is set with chmod after writing, so it is exact whatever the umask.
void writeFile(const QString& path, const QByteArray& content, mode_t mode) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(content);
    f.close();
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), mode), 0);
}

// A bad key file or key folder is refused at once, for its own reason, and the key
// already in use is not disturbed by it.
TEST_F(KeyFileTest, BadKeyFileIsRefused) {
    // Protected with the key in the real data home, to show that refusals elsewhere leave that key
    // working.
    const QString kept = TheProtector().protect("secret", "ctx");
    // Taken before any case moves XDG_DATA_HOME, so it names the good key for the link case.
    const QString goodKey = ProtectKeyFile();
    const struct {
        const char* name;
        std::function<void(const QString& folder, const QString& key)> make;
        const char* says;
    } cases[] = {
        {"readable by others", [](auto&, auto& key) { writeFile(key, QByteArray(32, 'k'), 0644); }, "chmod 600"},
        {"readable by the group", [](auto&, auto& key) { writeFile(key, QByteArray(32, 'k'), 0640); }, "chmod 600"},
        {"too short", [](auto&, auto& key) { writeFile(key, QByteArray(5, 'k'), 0600); }, "壊れています"},
        {"empty", [](auto&, auto& key) { writeFile(key, QByteArray(), 0600); }, "壊れています"},
        {"one byte too long", [](auto&, auto& key) { writeFile(key, QByteArray(33, 'k'), 0600); }, "壊れています"},
        {"twice as long", [](auto&, auto& key) { writeFile(key, QByteArray(64, 'k'), 0600); }, "壊れています"},
        {"a folder", [](auto&, auto& key) { ASSERT_EQ(::mkdir(QFile::encodeName(key).constData(), 0700), 0); },
         "通常のファイル"},
        {"a FIFO", [](auto&, auto& key) { ASSERT_EQ(::mkfifo(QFile::encodeName(key).constData(), 0600), 0); },
         "通常のファイル"},
        {"a link to a good key",
         [goodKey](auto&, auto& key) { ASSERT_TRUE(QFile::link(goodKey, key)); }, "読めません"},
        {"folder readable by others",
         [](auto& folder, auto& key) {
             writeFile(key, QByteArray(32, 'k'), 0600);
             ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0755), 0);
         },
         "chmod 700"},
        {"folder writable by the group",
         [](auto& folder, auto& key) {
             writeFile(key, QByteArray(32, 'k'), 0600);
             ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0770), 0);
         },
         "chmod 700"},
        {"folder open to others, no key yet",
         [](auto& folder, auto&) { ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0707), 0); },
         "chmod 700"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own data home, named after it, so no case sees another's key or
        // folder.
        const QString home = useDataHome(c.name);
        const QString folder = home + "/Koravel2";
        ASSERT_TRUE(QDir().mkpath(home));
        // The folder starts owner-only, so each case changes only the one thing it tests.
        ASSERT_EQ(::mkdir(QFile::encodeName(folder).constData(), 0700), 0);
        c.make(folder, ProtectKeyFile());

        // Both calls must throw. protect must raise a kErrProtect Error whose text names the
        // case's reason, and unprotect of the kept value must fail because the key now in force is
        // refused.
        std::optional<Error> refused;
        bool keptRefused = false;
        // The deadline is needed because opening the key in the FIFO case would otherwise block
        // for good.
        EXPECT_TRUE(returnsInTime(ProtectKeyFile(), [&] {
            try {
                TheProtector().protect("secret", "ctx");
            } catch (const Error& e) {
                refused = e;
            }
            try {
                TheProtector().unprotect(kept, "ctx");
            } catch (const Error&) {
                keptRefused = true;
            }
        })) << "blocked";
        if (refused) {
            EXPECT_EQ(refused->number(), kErrProtect);
            EXPECT_TRUE(refused->description().contains(QString::fromUtf8(c.says)))
                << refused->description().toStdString();
        } else {
            ADD_FAILURE() << "key file taken";
        }
        EXPECT_TRUE(keptRefused);

        // Back in the original data home, the key used before must still read the kept value.
        qputenv("XDG_DATA_HOME", userDataHome);
        EXPECT_EQ(TheProtector().unprotect(kept, "ctx"), std::optional<QString>("secret"));
    }
}

// Only an absolute XDG_DATA_HOME counts; anything else falls back to ~/.local/share.
TEST_F(KeyFileTest, RelativeDataHomeIsIgnored) {
    const QString fallback = QDir::homePath() + "/.local/share/Koravel2/key";
    const struct {
        const char* value;
        QString expected;
    } cases[] = {
        {"", fallback},
        {"relative/data", fallback},
        {"./data", fallback},
        {"/srv/data", "/srv/data/Koravel2/key"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        qputenv("XDG_DATA_HOME", c.value);
        EXPECT_EQ(ProtectKeyFile(), c.expected);
    }
}

// A first use cut short while the key is written (here: the process is killed by
// the file size limit) leaves no key file behind, so the next use makes a whole one.
TEST_F(KeyFileTest, KeyCutShortWhileWrittenLeavesNoKey) {
    const QString home = useDataHome("cut");
    // The fast style forks and runs the statement in the child at once, so the child sees the data
    // home set just above.
    GTEST_FLAG_SET(death_test_style, "fast");
    const auto firstUseWithoutRoomForAByte = [] {
        // A file size limit of zero makes the first byte written raise SIGXFSZ, which by default
        // kills the child.
        const struct rlimit none {0, 0};
        ::setrlimit(RLIMIT_FSIZE, &none);
        TheProtector().protect("secret", "ctx");
        // Reached only if no write raised the signal; a normal exit then fails EXPECT_EXIT.
        std::_Exit(0);
    };
    EXPECT_EXIT(firstUseWithoutRoomForAByte(), ::testing::KilledBySignal(SIGXFSZ), "");
    // In the same data home, the parent must find no partly written key.
    EXPECT_FALSE(QFileInfo::exists(ProtectKeyFile()));

    // The next first use must write a whole 32-byte key that protects and reads back.
    const QString value = TheProtector().protect("secret", "ctx");
    EXPECT_EQ(QFile(ProtectKeyFile()).size(), 32);
    EXPECT_EQ(TheProtector().unprotect(value, "ctx"), std::optional<QString>("secret"));
}

}  // namespace
}  // namespace koravel
