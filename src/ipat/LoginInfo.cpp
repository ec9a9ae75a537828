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

}  // namespace

bool LoadLoginInfo(const QString& setNo, LoginInfoRow& out) {
    std::array<QString, kCredentials.size()> stored;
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
    bool anyClear = false;
    bool anyUnreadable = false;
    for (size_t i = 0; i < kCredentials.size(); ++i) {
        const QString& value = stored[i];
        QString& field = row.*kCredentials[i].field;
        if (value.isEmpty())
            continue;
        if (!IsProtected(value)) {
            field = value;
            anyClear = true;
            continue;
        }
        if (const auto plain = TheProtector().unprotect(value, contextFor(setNo, kCredentials[i].column)))
            field = *plain;
        else
            anyUnreadable = true;
    }

    // Storing again would replace an undecryptable value with an empty one and
    // lose it for good; the clear values stay as they are until it reads again.
    if (anyClear && !anyUnreadable)
        SaveLoginInfo(setNo, row);

    out = row;
    return true;
}

void SaveLoginInfo(const QString& setNo, const LoginInfoRow& row) {
    QVariantList values{setNo};
    for (const Credential& c : kCredentials)
        values << TheProtector().protect(row.*c.field, contextFor(setNo, c.column));
    values << row.loginMemo;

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

}  // namespace koravel
