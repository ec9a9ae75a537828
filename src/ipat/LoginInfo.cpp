#include "ipat/LoginInfo.h"

#include "platform/Error.h"
#include "platform/protect/Protect.h"
#include "shell/Globals.h"

#include <array>

namespace koravel {

namespace {

// The protected columns, in table order, with their field in the row.
struct Credential {
    const char* column;
    QString LoginInfoRow::*field;
};

constexpr std::array<Credential, 4> kCredentials{{
    {"NetId", &LoginInfoRow::netId},
    {"KanyuNo", &LoginInfoRow::kanyuNo},
    {"AnsyoNo", &LoginInfoRow::ansyoNo},
    {"P_ArsNo", &LoginInfoRow::pArsNo},
}};

QByteArray contextFor(const QString& setNo, const char* column) {
    return (QStringLiteral("LoginInfo/") + setNo + QLatin1Char('/') + QLatin1String(column)).toUtf8();
}

using StoredCredentials = std::array<QString, kCredentials.size()>;

// Replaces the rows of a set with one row of credentials already in stored form,
// in one transaction: a failure leaves the old row.
void writeLoginInfo(const QString& setNo, const StoredCredentials& stored, const QString& memo) {
    QVariantList values{setNo};
    for (const QString& value : stored)
        values << value;
    values << memo;

    Database& db = DB();
    Database::Transaction tx(db);
    db.execute(QStringLiteral("DELETE FROM LoginInfo WHERE SetNo = ?"), {setNo});
    // A refused row gives 0 rather than failing: the old row must stay then.
    if (db.execute(QStringLiteral("INSERT INTO LoginInfo (SetNo, NetId, KanyuNo, AnsyoNo, P_ArsNo, loginMemo) "
                                  "VALUES (?, ?, ?, ?, ?, ?)"),
                   values) != 1)
        throw Error(QStringLiteral("SaveLoginInfo"), kErrDatabase,
                    QStringLiteral("ログイン情報を保存できませんでした。"));
    tx.commit();
}

}  // namespace

bool LoadLoginInfo(const QString& setNo, LoginInfoRow& out) {
    StoredCredentials stored;
    QString memo;
    {
        Recordset rs = DB().query(
            QStringLiteral("SELECT NetId, KanyuNo, AnsyoNo, P_ArsNo, loginMemo FROM LoginInfo WHERE SetNo = ?"),
            {setNo});
        if (!rs.next())
            return false;
        for (size_t i = 0; i < kCredentials.size(); ++i)
            stored[i] = rs.str(kCredentials[i].column);
        memo = rs.str(QStringLiteral("loginMemo"));
    }

    LoginInfoRow row;
    row.loginMemo = memo;
    // What the row is to hold: protected values stay exactly as stored (one that
    // does not decrypt must not be lost by an empty one); the rest is protected.
    StoredCredentials again = stored;
    bool anyClear = false;
    for (size_t i = 0; i < kCredentials.size(); ++i) {
        const QString& value = stored[i];
        QString& field = row.*kCredentials[i].field;
        if (IsProtected(value)) {
            field = TheProtector()
                        .unprotect(value, contextFor(setNo, kCredentials[i].column))
                        .value_or(QString());
        } else {
            field = value;
            anyClear = anyClear || !value.isEmpty();
        }
    }
    if (anyClear) {
        for (size_t i = 0; i < kCredentials.size(); ++i)
            if (!IsProtected(stored[i]))
                again[i] = TheProtector().protect(stored[i], contextFor(setNo, kCredentials[i].column));
        writeLoginInfo(setNo, again, memo);
    }

    out = row;
    return true;
}

void SaveLoginInfo(const QString& setNo, const LoginInfoRow& row) {
    StoredCredentials stored;
    for (size_t i = 0; i < kCredentials.size(); ++i)
        stored[i] = TheProtector().protect(row.*kCredentials[i].field, contextFor(setNo, kCredentials[i].column));
    writeLoginInfo(setNo, stored, row.loginMemo);
}

}  // namespace koravel
