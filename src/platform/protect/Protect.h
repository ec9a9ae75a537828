#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

namespace koravel {

// Per-user protection of secrets stored in the database. A protected value is
// text "kv1:" + base64(nonce + ciphertext), bound to `context` (what it is and
// where it lives) so that a value copied to another column does not read back.
class Protector {
public:
    virtual ~Protector() = default;
    virtual QString protect(const QString& plain, const QByteArray& context) = 0;
    // nullopt when the value cannot be brought back (another user's key, damaged).
    virtual std::optional<QString> unprotect(const QString& stored, const QByteArray& context) = 0;
};

// True for text in the protected form (anything else is a value in clear).
bool IsProtected(const QString& stored);

// The user's protector: its key is 32 random bytes in $XDG_DATA_HOME/Koravel2/key
// (folder 0700, file 0600), made on first use and refused when others can read it.
Protector& TheProtector();
void SetProtector(Protector* p);

// The key file the user's protector uses.
QString ProtectKeyFile();

}  // namespace koravel
