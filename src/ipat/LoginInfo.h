#pragma once

#include <QString>

namespace koravel {

// One IPAT login set as the user typed it.
struct LoginInfoRow {
    QString netId, kanyuNo, ansyoNo, pArsNo, loginMemo;
};

// Reads login set `setNo` ("1" or "2"); false when it has no row. A credential
// that does not decrypt reads as "" and stays stored as it is. Credentials still
// stored in clear are stored again protected, in one transaction.
bool LoadLoginInfo(const QString& setNo, LoginInfoRow& out);

// Replaces the rows of login set `setNo` with `row`, in one transaction; the
// four credentials are stored protected, the memo in clear.
void SaveLoginInfo(const QString& setNo, const LoginInfoRow& row);

}  // namespace koravel
