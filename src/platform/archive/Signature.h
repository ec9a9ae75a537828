#pragma once

#include <QByteArray>

namespace koravel {

// Ed25519 detached signatures (libsodium).
inline constexpr int kSignatureBytes = 64;
inline constexpr int kPublicKeyBytes = 32;

// True when `signature` (64 bytes) is the signature of `message` under
// `publicKey` (32 bytes). Anything else, a key or signature of the wrong size
// included, is false.
bool VerifySignature(const QByteArray& message, const QByteArray& signature, const QByteArray& publicKey);

// A public key written as 64 hexadecimal digits; empty when the text is not one.
QByteArray PublicKeyFromHex(const QByteArray& hex);

}  // namespace koravel
