// koravel2-sign: the publisher's signing of an update archive.
//   koravel2-sign keygen SECRET_KEY_FILE        makes a key pair; prints the public key (hex)
//   koravel2-sign sign SECRET_KEY_FILE ARCHIVE  writes ARCHIVE.sig, the detached signature
//   koravel2-sign verify PUBLIC_KEY_HEX ARCHIVE checks ARCHIVE.sig as the updater does
#include "platform/archive/Signature.h"
#include "platform/sys/Usage.h"
#include "tools/sign/Sign.h"

#include <QFile>
#include <QFileDevice>
#include <cstdio>
#include <exception>
#include <sys/stat.h>

namespace {

// Reads the whole file; a missing or unreadable file throws, which main reports with exit code 1.
QByteArray readFile(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot read " + path.toStdString());
    return f.readAll();
}

// With secret set, an existing file is refused and the new one gets owner-only read and write
// permission. A short write or a failed flush throws, so a partial key or signature is reported
// rather than left silently.
void writeFile(const QString& path, const QByteArray& data, bool secret) {
    QFile f(path);
    if (f.exists() && secret)
        throw std::runtime_error(path.toStdString() + " exists already; a key is never overwritten");
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw std::runtime_error("cannot write " + path.toStdString());
    if (secret)
        f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    if (f.write(data) != data.size() || !f.flush())
        throw std::runtime_error("cannot write " + path.toStdString());
}

const char kUsage[] =
    "usage: koravel2-sign keygen SECRET_KEY_FILE        makes a key pair; prints the public key\n"
    "       koravel2-sign sign SECRET_KEY_FILE ARCHIVE  writes ARCHIVE.sig, the detached signature\n"
    "       koravel2-sign verify PUBLIC_KEY_HEX ARCHIVE checks ARCHIVE.sig as the updater does\n";

int usage() {
    std::fputs(kUsage, stderr);
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (koravel::AnswerHelp(argc, argv, kUsage))
        return 0;
    // Arguments are taken straight from argv without the program name, so args[0] is the command.
    const QStringList args = [&] {
        QStringList a;
        for (int i = 1; i < argc; ++i)
            a << QString::fromLocal8Bit(argv[i]);
        return a;
    }();
    try {
        if (args.size() == 2 && args[0] == QLatin1String("keygen")) {
            const koravel::sign::KeyPair k = koravel::sign::GenerateKeyPair();
            const mode_t before = ::umask(077);  // the secret key is never readable by others, not even at first
            writeFile(args[1], k.secretKey.toHex() + '\n', true);
            ::umask(before);
            // The umask was restored just before, so the public key file gets the usual
            // permissions; writeFile with secret false replaces any existing .pub.
            writeFile(args[1] + QStringLiteral(".pub"), k.publicKey.toHex() + '\n', false);
            // The same hex text as the .pub file, printed for the caller to copy.
            std::printf("%s\n", k.publicKey.toHex().constData());
            return 0;
        }
        if (args.size() == 3 && args[0] == QLatin1String("sign")) {
            // keygen writes the key as hex followed by a newline; trimming removes the newline
            // before decoding.
            const QByteArray secret = QByteArray::fromHex(readFile(args[1]).trimmed());
            const QByteArray archive = readFile(args[2]);
            // The whole archive is held in memory and signed; the signature is written as raw
            // bytes, not hex, and replaces any earlier .sig.
            writeFile(args[2] + QStringLiteral(".sig"), koravel::sign::SignDetached(archive, secret), false);
            return 0;
        }
        if (args.size() == 3 && args[0] == QLatin1String("verify")) {
            const QByteArray key = koravel::PublicKeyFromHex(args[1].toLatin1());
            // The signature is always read from ARCHIVE.sig beside the archive; the archive and
            // the signature are both read whole.
            const bool good = koravel::VerifySignature(readFile(args[2]), readFile(args[2] + QStringLiteral(".sig")), key);
            std::printf("%s\n", good ? "good signature" : "BAD signature");
            return good ? 0 : 1;
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "koravel2-sign: %s\n", e.what());
        return 1;
    }
    // Reached when no command and argument count match, an unknown command included; prints usage
    // and exits with 2.
    return usage();
}
