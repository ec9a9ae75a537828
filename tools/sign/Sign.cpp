/*
 * Wraps libsodium's Ed25519 key generation and detached signing behind QByteArray. Each entry
 * point calls init first, since libsodium must be initialised before use; sodium_init may be
 * called repeatedly and reports failure only with a negative result.
 */
#include "tools/sign/Sign.h"

#include <sodium.h>
#include <stdexcept>

namespace koravel::sign {

namespace {
void init() {
    if (sodium_init() < 0)
        throw std::runtime_error("libsodium cannot start");
}
unsigned char* bytes(QByteArray& b) { return reinterpret_cast<unsigned char*>(b.data()); }
const unsigned char* bytes(const QByteArray& b) { return reinterpret_cast<const unsigned char*>(b.constData()); }
}  // namespace

KeyPair GenerateKeyPair() {
    init();
    // The buffers are sized first: 64 bytes for the secret key and 32 for the public key.
    // crypto_sign_keypair takes the public key before the secret one.
    KeyPair k{QByteArray(crypto_sign_SECRETKEYBYTES, '\0'), QByteArray(crypto_sign_PUBLICKEYBYTES, '\0')};
    crypto_sign_keypair(bytes(k.publicKey), bytes(k.secretKey));
    return k;
}

QByteArray SignDetached(const QByteArray& message, const QByteArray& secretKey) {
    init();
    // Any other length, such as hex text that was never decoded, is refused before libsodium reads
    // 64 bytes from it.
    if (secretKey.size() != crypto_sign_SECRETKEYBYTES)
        throw std::runtime_error("the secret key must be 64 bytes");
    QByteArray sig(crypto_sign_BYTES, '\0');
    crypto_sign_detached(bytes(sig), nullptr, bytes(message), quint64(message.size()), bytes(secretKey));
    return sig;
}

}  // namespace koravel::sign
