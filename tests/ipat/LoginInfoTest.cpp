#include "ipat/LoginInfo.h"

#include "platform/Error.h"
#include "platform/protect/Protect.h"
#include "shell/Globals.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace koravel {

// Lets gtest print the rows it compares.
void PrintTo(const LoginInfoRow& r, std::ostream* os) {
    *os << "{" << r.netId.toStdString() << ", " << r.kanyuNo.toStdString() << ", " << r.ansyoNo.toStdString()
        << ", " << r.pArsNo.toStdString() << ", " << r.loginMemo.toStdString() << "}";
}

bool operator==(const LoginInfoRow& a, const LoginInfoRow& b) {
    return a.netId == b.netId && a.kanyuNo == b.kanyuNo && a.ansyoNo == b.ansyoNo && a.pArsNo == b.pArsNo &&
           a.loginMemo == b.loginMemo;
}

namespace {

using test::OpenTestDatabase;
using test::ProgramFolder;

const QStringList kCredentialColumns{"NetId", "KanyuNo", "AnsyoNo", "P_ArsNo"};

QByteArray contextOf(const QString& set, const QString& column) {
    return QStringLiteral("LoginInfo/%1/%2").arg(set, column).toUtf8();
}

class LoginInfoTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetGlobals();
        OpenTestDatabase(folder);
    }
    void TearDown() override { ResetGlobals(); }

    // Every row of the table as stored, every column as text ("<null>" for Null).
    static std::vector<QStringList> rawTable() {
        std::vector<QStringList> rows;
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
        return DB().scalar(QStringLiteral("SELECT %1 FROM LoginInfo WHERE SetNo = ?").arg(column), {set});
    }

    // Writes a row as an older program (or an attacker) would have left it.
    static void insertRaw(const QString& set, const QVariantList& credentials, const QVariant& memo = QString()) {
        DB().execute(QStringLiteral("INSERT INTO LoginInfo (SetNo, NetId, KanyuNo, AnsyoNo, P_ArsNo, loginMemo) "
                                    "VALUES (?, ?, ?, ?, ?, ?)"),
                     QVariantList{set} + credentials + QVariantList{memo});
    }

    static LoginInfoRow load(const QString& set) {
        LoginInfoRow row;
        EXPECT_TRUE(LoadLoginInfo(set, row)) << "set " << set.toStdString();
        return row;
    }

    ProgramFolder folder;
    test::ScriptedMsgBox boxes;
};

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
                for (const QString& secret : {row.netId, row.kanyuNo, row.ansyoNo, row.pArsNo}) {
                    if (!secret.isEmpty()) {
                        EXPECT_FALSE(value.contains(secret)) << value.toStdString();
                    }
                }
            }
        }
        for (const QString& column : kCredentialColumns)
            EXPECT_TRUE(rawColumn("1", column).toString().startsWith("kv1:")) << column.toStdString();
        EXPECT_EQ(rawColumn("1", "loginMemo").toString(), row.loginMemo);
        EXPECT_EQ(load("1"), row);
    }
}

TEST_F(LoginInfoTest, MissingSetGivesFalse) {
    SaveLoginInfo("1", {"a", "b", "c", "d", "e"});
    LoginInfoRow row{"x", "x", "x", "x", "x"};
    EXPECT_FALSE(LoadLoginInfo("2", row));
}

// A value in clear reads as it stands and the row is stored again protected;
// a row with nothing in clear is left as it is.
TEST_F(LoginInfoTest, ClearValuesAreStoredAgainProtected) {
    const QString goodKanyu = TheProtector().protect("87654321", contextOf("1", "KanyuNo"));
    const struct {
        const char* name;
        QVariantList stored;
        LoginInfoRow expected;
        bool rewritten;
    } cases[] = {
        {"all in clear", {"INETCLEAR", "11112222", "1234", "99998888"}, {"INETCLEAR", "11112222", "1234", "99998888", "銀行"}, true},
        {"clear next to null", {"INETCLEAR", QVariant(), QVariant(), ""}, {"INETCLEAR", "", "", "", "銀行"}, true},
        {"clear next to protected", {"INETCLEAR", goodKanyu, "", ""}, {"INETCLEAR", "87654321", "", "", "銀行"}, true},
        {"only null and empty", {QVariant(), "", QVariant(), ""}, {"", "", "", "", "銀行"}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DB().execute("DELETE FROM LoginInfo");
        insertRaw("1", c.stored, QStringLiteral("銀行"));
        const auto before = rawTable();

        EXPECT_EQ(load("1"), c.expected);

        if (c.rewritten) {
            for (const QString& column : kCredentialColumns)
                EXPECT_TRUE(rawColumn("1", column).toString().startsWith("kv1:")) << column.toStdString();
            EXPECT_EQ(rawColumn("1", "loginMemo").toString(), "銀行");
        } else {
            EXPECT_EQ(rawTable(), before);
        }
        EXPECT_EQ(load("1"), c.expected);
    }
}

// A value that does not decrypt reads as "" and stays in the table untouched,
// together with any clear value of its row.
TEST_F(LoginInfoTest, UndecryptableValueReadsEmptyAndIsKept) {
    const QString setOnesNetId = TheProtector().protect("INETONE", contextOf("1", "NetId"));
    const QString kanyuAsNetId = TheProtector().protect("INETTWO", contextOf("2", "KanyuNo"));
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
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DB().execute("DELETE FROM LoginInfo");
        insertRaw("2", c.stored, QStringLiteral("m"));
        const auto before = rawTable();

        EXPECT_EQ(load("2"), c.expected);
        EXPECT_EQ(rawTable(), before);
    }
}

TEST_F(LoginInfoTest, SaveReplacesItsOwnSetOnly) {
    const LoginInfoRow first{"ID1", "K1", "A1", "P1", "M1"};
    const LoginInfoRow second{"ID2", "K2", "A2", "P2", "M2"};
    const LoginInfoRow replaced{"ID1b", "K1b", "", "P1b", ""};
    SaveLoginInfo("1", first);
    SaveLoginInfo("2", second);
    const QStringList setTwo = rawTable().at(1);

    SaveLoginInfo("1", replaced);

    const auto table = rawTable();
    ASSERT_EQ(table.size(), 2u);
    EXPECT_EQ(table.at(1), setTwo);
    EXPECT_EQ(load("1"), replaced);
    EXPECT_EQ(load("2"), second);
}

TEST_F(LoginInfoTest, FailedSaveKeepsTheOldRow) {
    const LoginInfoRow old{"INETOLD", "11110000", "4321", "22220000", "旧メモ"};
    SaveLoginInfo("1", old);
    DB().execute("CREATE TRIGGER refuse BEFORE INSERT ON LoginInfo BEGIN SELECT RAISE(ABORT, 'x'); END");

    EXPECT_THROW(SaveLoginInfo("1", {"INETNEW", "", "", "", ""}), Error);

    EXPECT_FALSE(DB().inTransaction());
    DB().execute("DROP TRIGGER refuse");
    EXPECT_EQ(load("1"), old);
}

// ---- the key file ----

class KeyFileTest : public ::testing::Test {
protected:
    void SetUp() override { userDataHome = qgetenv("XDG_DATA_HOME"); }
    void TearDown() override { qputenv("XDG_DATA_HOME", userDataHome); }

    // Points the protector at a data folder nobody used yet.
    QString useDataHome(const QString& name) {
        const QString home = temp.filePath(name);
        qputenv("XDG_DATA_HOME", home.toUtf8());
        return home;
    }

    static mode_t modeOf(const QString& path) {
        struct stat st {};
        EXPECT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0) << path.toStdString();
        return st.st_mode & 0777;
    }

    QByteArray userDataHome;
    QTemporaryDir temp;
};

TEST_F(KeyFileTest, MadeOwnerOnlyOnFirstUse) {
    const QString home = useDataHome("fresh");
    ASSERT_EQ(ProtectKeyFile(), home + "/Koravel2/key");
    ASSERT_FALSE(QFile::exists(ProtectKeyFile()));

    const QString value = TheProtector().protect("secret", "ctx");

    EXPECT_EQ(QFile(ProtectKeyFile()).size(), 32);
    EXPECT_EQ(modeOf(ProtectKeyFile()), 0600u);
    EXPECT_EQ(modeOf(home + "/Koravel2"), 0700u);
    EXPECT_EQ(TheProtector().unprotect(value, "ctx"), std::optional<QString>("secret"));
    EXPECT_EQ(TheProtector().unprotect(value, "other"), std::nullopt);
}

// A bad key file is refused, and the key already in use is not disturbed by it.
TEST_F(KeyFileTest, BadKeyFileIsRefused) {
    const QString kept = TheProtector().protect("secret", "ctx");
    const struct {
        const char* name;
        QByteArray content;
        mode_t mode;
    } cases[] = {
        {"readable by others", QByteArray(32, 'k'), 0644},
        {"readable by the group", QByteArray(32, 'k'), 0640},
        {"too short", QByteArray(5, 'k'), 0600},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString home = useDataHome(c.name);
        ASSERT_TRUE(QDir().mkpath(home + "/Koravel2"));
        QFile key(ProtectKeyFile());
        ASSERT_TRUE(key.open(QIODevice::WriteOnly));
        key.write(c.content);
        key.close();
        ASSERT_EQ(::chmod(QFile::encodeName(ProtectKeyFile()).constData(), c.mode), 0);

        try {
            TheProtector().protect("secret", "ctx");
            ADD_FAILURE() << "key file taken";
        } catch (const Error& e) {
            EXPECT_EQ(e.number(), kErrProtect);
        }
        EXPECT_THROW(TheProtector().unprotect(kept, "ctx"), Error);

        qputenv("XDG_DATA_HOME", userDataHome);
        EXPECT_EQ(TheProtector().unprotect(kept, "ctx"), std::optional<QString>("secret"));
    }
}

}  // namespace
}  // namespace koravel
