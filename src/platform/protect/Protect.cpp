#include "platform/protect/Protect.h"

#include "platform/Error.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <array>
#include <fcntl.h>
#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>

namespace koravel {

namespace {

const QString kSource = QStringLiteral("Protect");
const QString kPrefix = QStringLiteral("kv1:");
constexpr size_t kKeyBytes = crypto_aead_xchacha20poly1305_ietf_KEYBYTES;
constexpr size_t kNonceBytes = crypto_aead_xchacha20poly1305_ietf_NPUBBYTES;
constexpr size_t kTagBytes = crypto_aead_xchacha20poly1305_ietf_ABYTES;

[[noreturn]] void fail(const QString& text) { throw Error(kSource, kErrProtect, text); }

class KeyFileProtector : public Protector {
public:
    QString protect(const QString& plain, const QByteArray& context) override {
        const auto& key = loadKey();
        const QByteArray message = plain.toUtf8();
        QByteArray out(int(kNonceBytes + message.size() + kTagBytes), '\0');
        auto* nonce = reinterpret_cast<unsigned char*>(out.data());
        randombytes_buf(nonce, kNonceBytes);
        unsigned long long written = 0;
        crypto_aead_xchacha20poly1305_ietf_encrypt(
            nonce + kNonceBytes, &written, reinterpret_cast<const unsigned char*>(message.constData()),
            size_t(message.size()), reinterpret_cast<const unsigned char*>(context.constData()),
            size_t(context.size()), nullptr, nonce, key.data());
        out.resize(int(kNonceBytes + written));
        return kPrefix + QString::fromLatin1(out.toBase64());
    }

    std::optional<QString> unprotect(const QString& stored, const QByteArray& context) override {
        if (!IsProtected(stored))
            return std::nullopt;
        const auto decoded = QByteArray::fromBase64Encoding(stored.mid(kPrefix.size()).toLatin1(),
                                                            QByteArray::AbortOnBase64DecodingErrors);
        if (!decoded || decoded.decoded.size() < qsizetype(kNonceBytes + kTagBytes))
            return std::nullopt;
        const QByteArray& raw = decoded.decoded;
        const auto& key = loadKey();
        QByteArray plain(int(raw.size() - kNonceBytes - kTagBytes), '\0');
        unsigned long long length = 0;
        const auto* nonce = reinterpret_cast<const unsigned char*>(raw.constData());
        if (crypto_aead_xchacha20poly1305_ietf_decrypt(
                reinterpret_cast<unsigned char*>(plain.data()), &length, nullptr, nonce + kNonceBytes,
                size_t(raw.size()) - kNonceBytes, reinterpret_cast<const unsigned char*>(context.constData()),
                size_t(context.size()), nonce, key.data()) != 0)
            return std::nullopt;
        plain.resize(int(length));
        const QString text = QString::fromUtf8(plain);
        sodium_memzero(plain.data(), size_t(plain.size()));
        return text;
    }

private:
    const std::array<unsigned char, kKeyBytes>& loadKey() {
        const QString file = ProtectKeyFile();
        if (loaded_ && file == loadedFrom_)
            return key_;
        if (sodium_init() < 0)
            fail(QStringLiteral("暗号ライブラリを初期化できません。"));
        const QByteArray path = QFile::encodeName(file);
        const QByteArray folder = QFile::encodeName(QFileInfo(file).absolutePath());
        if (!QFileInfo::exists(QFileInfo(file).absolutePath())) {
            QDir().mkpath(QFileInfo(QFileInfo(file).absolutePath()).absolutePath());
            if (::mkdir(folder.constData(), 0700) != 0 && errno != EEXIST)
                fail(QStringLiteral("鍵のフォルダを作成できません。"));
        }
        // Read into a scratch key: a file that fails must not spoil the one in use.
        std::array<unsigned char, kKeyBytes> key{};
        struct Wipe {
            std::array<unsigned char, kKeyBytes>& k;
            ~Wipe() { sodium_memzero(k.data(), k.size()); }
        } wipe{key};
        int fd = ::open(path.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0 && errno == ENOENT) {
            fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
            if (fd < 0)
                fail(QStringLiteral("鍵ファイルを作成できません。"));
            randombytes_buf(key.data(), key.size());
            const bool ok = ::write(fd, key.data(), key.size()) == ssize_t(key.size()) && ::fsync(fd) == 0;
            ::close(fd);
            if (!ok) {
                ::unlink(path.constData());
                fail(QStringLiteral("鍵ファイルを書き込めません。"));
            }
        } else {
            if (fd < 0)
                fail(QStringLiteral("鍵ファイルを読めません。"));
            struct stat st {};
            if (::fstat(fd, &st) != 0 || (st.st_mode & 077) != 0 || st.st_uid != ::getuid()) {
                ::close(fd);
                fail(QStringLiteral("鍵ファイル %1 が他のユーザーから読める状態です。所有者だけが読めるようにしてください（chmod 600）。")
                         .arg(file));
            }
            const bool ok = ::read(fd, key.data(), key.size()) == ssize_t(key.size());
            ::close(fd);
            if (!ok)
                fail(QStringLiteral("鍵ファイル %1 が壊れています。").arg(file));
        }
        key_ = key;
        loaded_ = true;
        loadedFrom_ = file;
        return key_;
    }

    std::array<unsigned char, kKeyBytes> key_{};
    bool loaded_ = false;
    QString loadedFrom_;
};

Protector*& current() {
    static Protector* p = nullptr;
    return p;
}

}  // namespace

bool IsProtected(const QString& stored) { return stored.startsWith(kPrefix); }

QString ProtectKeyFile() {
    QString base = qEnvironmentVariable("XDG_DATA_HOME");
    if (base.isEmpty())
        base = QDir::homePath() + QStringLiteral("/.local/share");
    return base + QStringLiteral("/Koravel2/key");
}

Protector& TheProtector() {
    static KeyFileProtector real;
    return current() ? *current() : real;
}

void SetProtector(Protector* p) { current() = p; }

}  // namespace koravel
