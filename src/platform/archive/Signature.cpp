/*
 * Verifies Ed25519 detached signatures and parses a hex-written public key using libsodium.
 */
#include "platform/archive/Signature.h"

#include <sodium.h>

namespace koravel {

bool VerifySignature(const QByteArray& message, const QByteArray& signature, const QByteArray& publicKey) {
    // Ties the header's sizes to libsodium's, so a mismatch fails the build.
    static_assert(kSignatureBytes == crypto_sign_BYTES && kPublicKeyBytes == crypto_sign_PUBLICKEYBYTES);
    // sodium_init may be called on every use. The sizes are checked before any pointer reaches the
    // library.
    if (sodium_init() < 0 || signature.size() != kSignatureBytes || publicKey.size() != kPublicKeyBytes)
        return false;
    return crypto_sign_verify_detached(reinterpret_cast<const unsigned char*>(signature.constData()),
                                       reinterpret_cast<const unsigned char*>(message.constData()),
                                       quint64(message.size()),
                                       reinterpret_cast<const unsigned char*>(publicKey.constData())) == 0;
}

QByteArray PublicKeyFromHex(const QByteArray& hex) {
    const QByteArray t = hex.trimmed();
    // The text must be exactly 64 characters after trimming, and every one must be a hex digit,
    // since QByteArray::fromHex silently skips invalid characters.
    if (t.size() != 2 * kPublicKeyBytes)
        return {};
    for (char c : t)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F')))
            return {};
    return QByteArray::fromHex(t);
}

}  // namespace koravel
