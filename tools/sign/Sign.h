#pragma once

#include <QByteArray>

namespace koravel::sign {

// An Ed25519 key pair (libsodium): the secret key is 64 bytes, the public key 32.
struct KeyPair {
    QByteArray secretKey;
    QByteArray publicKey;
};

KeyPair GenerateKeyPair();
// The 64-byte detached signature of `message`.
QByteArray SignDetached(const QByteArray& message, const QByteArray& secretKey);

}  // namespace koravel::sign
