/*
 * Encrypts and decrypts per-user secrets with libsodium's XChaCha20-Poly1305 under a key held in a
 * file. TheProtector hands out the key-file protector unless another was given to SetProtector.
 * Both protect and unprotect call loadKey first. loadKey caches the key per file path, opens and
 * checks the folder, creates the key file when it is missing, and reads it through strict
 * ownership and size checks. The context is the associated data, so a value only opens with the
 * context it was sealed with.
 */
#include "platform/protect/Protect.h"

#include "platform/Error.h"
#include "platform/Replaceable.h"
#include "platform/sys/Files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace koravel {

namespace {

const QString kSource = QStringLiteral("Protect");
const QString kPrefix = QStringLiteral("kv1:");
constexpr size_t kKeyBytes = crypto_aead_xchacha20poly1305_ietf_KEYBYTES;
constexpr size_t kNonceBytes = crypto_aead_xchacha20poly1305_ietf_NPUBBYTES;
constexpr size_t kTagBytes = crypto_aead_xchacha20poly1305_ietf_ABYTES;

// Every failure here throws Error with source "Protect" and code kErrProtect.
[[noreturn]] void fail(const QString& text) { throw Error(kSource, kErrProtect, text); }

using Key = std::array<unsigned char, kKeyBytes>;

// A file descriptor closed when it goes.
class Fd {
public:
    explicit Fd(int fd = -1) : fd_(fd) {}
    ~Fd() {
        if (fd_ >= 0)
            ::close(fd_);
    }
    Fd(Fd&& o) noexcept : fd_(std::exchange(o.fd_, -1)) {}
    // Swapping hands the old descriptor to the source, which closes it when it goes; `fd = Fd()`
    // below closes the file this way.
    Fd& operator=(Fd&& o) noexcept {
        std::swap(fd_, o.fd_);
        return *this;
    }
    int get() const { return fd_; }
    explicit operator bool() const { return fd_ >= 0; }

private:
    int fd_;
};

// No group or other permission bits, and owned by the real user id.
bool ownerOnly(const struct stat& st) { return (st.st_mode & 077) == 0 && st.st_uid == ::getuid(); }

// The key's folder, made owner-only when missing; refused when others can use it.
Fd openKeyFolder(const QString& folder) {
    const QByteArray path = QFile::encodeName(folder);
    if (!QFileInfo::exists(folder)) {
        // Parents are made first with default modes, so only the key's own folder is created as
        // 0700; EEXIST covers another process making it between the check and mkdir.
        QDir().mkpath(QFileInfo(folder).absolutePath());
        if (::mkdir(path.constData(), 0700) != 0 && errno != EEXIST)
            fail(QStringLiteral("鍵のフォルダ %1 を作成できません。").arg(folder));
    }
    // Later steps name files relative to this descriptor through the *at calls, so they work in
    // the folder whose ownership was checked.
    Fd dir(::open(path.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    struct stat st {};
    if (!dir || ::fstat(dir.get(), &st) != 0)
        fail(QStringLiteral("鍵のフォルダ %1 を開けません。").arg(folder));
    if (!ownerOnly(st))
        fail(QStringLiteral("鍵のフォルダ %1 が他のユーザーから使える状態です。所有者だけが使えるようにしてください（chmod 700）。")
                 .arg(folder));
    return dir;
}

// Loops over short writes and retries on EINTR; a write of zero bytes counts as failure rather
// than looping forever.
bool writeAll(int fd, const unsigned char* data, size_t size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        data += n;
        size -= size_t(n);
    }
    return true;
}

// Puts a new random key in place as `name` of `dir`: written to a file of its own,
// synced, then moved in under the name, so that the name never holds a part of a
// key. A key another copy put there first is kept.
void makeKeyFile(const Fd& dir, const QString& folder, const QByteArray& name) {
    QByteArray temp = QFile::encodeName(folder) + '/' + name + ".XXXXXX";
    // mkostemp replaces the XXXXXX in place, so temp then holds the real unique name, from which
    // tempName takes the part after the last slash.
    Fd fd(::mkostemp(temp.data(), O_CLOEXEC));
    if (!fd)
        fail(QStringLiteral("鍵ファイルを作成できません（%1）。").arg(folder));
    const QByteArray tempName = temp.mid(temp.lastIndexOf('/') + 1);
    Key key{};
    randombytes_buf(key.data(), key.size());
    // The mode is narrowed before the key is written, and && stops at the first step that fails.
    bool ok = ::fchmod(fd.get(), 0600) == 0 && writeAll(fd.get(), key.data(), key.size()) && ::fsync(fd.get()) == 0;
    // The in-memory copy is wiped whatever happened; the key in use is always read back from the
    // file afterwards.
    sodium_memzero(key.data(), key.size());
    fd = Fd();
    if (ok) {
        // RENAME_NOREPLACE fails with EEXIST when the name already exists, so a key another copy
        // placed first is never overwritten.
        int placed = ::renameat2(dir.get(), tempName.constData(), dir.get(), name.constData(), RENAME_NOREPLACE);
        if (placed != 0 && (errno == EINVAL || errno == ENOSYS)) {
            // A file system without the flag: a hard link refuses an existing name too.
            placed = ::linkat(dir.get(), tempName.constData(), dir.get(), name.constData(), 0);
        }
        // EEXIST counts as success: the existing key stays and is the one opened next.
        ok = placed == 0 || errno == EEXIST;
    }
    ::unlinkat(dir.get(), tempName.constData(), 0);
    // Syncing the folder makes the new name itself durable.
    if (!ok || ::fsync(dir.get()) != 0)
        fail(QStringLiteral("鍵ファイルを書き込めません（%1）。").arg(folder));
}

// Reads the key of an open key file: a regular file of the user's own that nobody
// else can read, exactly one key long.
void readKeyFile(const Fd& fd, const QString& file, Key& key) {
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0)
        fail(QStringLiteral("鍵ファイル %1 を読めません。").arg(file));
    if (!S_ISREG(st.st_mode))
        fail(QStringLiteral("鍵ファイル %1 が通常のファイルではありません。").arg(file));
    if (!ownerOnly(st))
        fail(QStringLiteral("鍵ファイル %1 が他のユーザーから読める状態です。所有者だけが読めるようにしてください（chmod 600）。")
                 .arg(file));
    // Anything other than exactly one key's length is refused before reading.
    if (st.st_size != off_t(key.size()))
        fail(QStringLiteral("鍵ファイル %1 が壊れています。").arg(file));
    size_t got = 0;
    while (got < key.size()) {
        const ssize_t n = ::read(fd.get(), key.data() + got, key.size() - got);
        if (n < 0 && errno == EINTR)
            continue;
        // End of file before a whole key, or a read error, fails as a damaged file.
        if (n <= 0)
            fail(QStringLiteral("鍵ファイル %1 が壊れています。").arg(file));
        got += size_t(n);
    }
}

class KeyFileProtector : public Protector {
public:
    QString protect(const QString& plain, const QByteArray& context) override {
        const auto& key = loadKey();
        const QByteArray message = plain.toUtf8();
        QByteArray out(int(kNonceBytes + message.size() + kTagBytes), '\0');
        auto* nonce = reinterpret_cast<unsigned char*>(out.data());
        // A fresh random nonce for every value, stored in front of the ciphertext.
        randombytes_buf(nonce, kNonceBytes);
        unsigned long long written = 0;
        // The ciphertext and tag go right after the nonce; the context is the associated data.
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
        // Any invalid base64 character gives nullopt instead of partial bytes.
        const auto decoded = QByteArray::fromBase64Encoding(stored.mid(kPrefix.size()).toLatin1(),
                                                            QByteArray::AbortOnBase64DecodingErrors);
        // Anything shorter than a nonce and a tag cannot hold a sealed value.
        if (!decoded || decoded.decoded.size() < qsizetype(kNonceBytes + kTagBytes))
            return std::nullopt;
        const QByteArray& raw = decoded.decoded;
        const auto& key = loadKey();
        QByteArray plain(int(raw.size() - kNonceBytes - kTagBytes), '\0');
        unsigned long long length = 0;
        const auto* nonce = reinterpret_cast<const unsigned char*>(raw.constData());
        // A wrong key, changed bytes or a different context all fail authentication here and give
        // nullopt.
        if (crypto_aead_xchacha20poly1305_ietf_decrypt(
                reinterpret_cast<unsigned char*>(plain.data()), &length, nullptr, nonce + kNonceBytes,
                size_t(raw.size()) - kNonceBytes, reinterpret_cast<const unsigned char*>(context.constData()),
                size_t(context.size()), nonce, key.data()) != 0)
            return std::nullopt;
        plain.resize(int(length));
        const QString text = QString::fromUtf8(plain);
        // The clear bytes are wiped; only the returned QString keeps the text.
        sodium_memzero(plain.data(), size_t(plain.size()));
        return text;
    }

private:
    const Key& loadKey() {
        const QString file = ProtectKeyFile();
        // The cache is keyed on the path, so a changed key file location loads afresh.
        if (loaded_ && file == loadedFrom_)
            return key_;
        if (sodium_init() < 0)
            fail(QStringLiteral("暗号ライブラリを初期化できません。"));
        const QString folder = QFileInfo(file).absolutePath();
        const QByteArray name = QFile::encodeName(QFileInfo(file).fileName());
        const Fd dir = openKeyFolder(folder);
        // Non-blocking, so that a FIFO in the key's place cannot hold the program up.
        const auto openKey = [&] {
            return Fd(::openat(dir.get(), name.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
        };
        Fd fd = openKey();
        // A key is made only when the file is missing; any other open error fails below.
        if (!fd && errno == ENOENT) {
            makeKeyFile(dir, folder, name);
            fd = openKey();
        }
        if (!fd)
            fail(QStringLiteral("鍵ファイル %1 を読めません。").arg(file));
        // Read into a scratch key: a file that fails must not spoil the one in use.
        Key key{};
        // Wipe zeroes the scratch key on every way out, a throw from readKeyFile included.
        struct Wipe {
            Key& k;
            ~Wipe() { sodium_memzero(k.data(), k.size()); }
        } wipe{key};
        readKeyFile(fd, file, key);
        // key_ and the cache are replaced only after the whole file has been read and checked.
        key_ = key;
        loaded_ = true;
        loadedFrom_ = file;
        return key_;
    }

    Key key_{};
    bool loaded_ = false;
    QString loadedFrom_;
};

}  // namespace

// Only the prefix is tested; the rest is checked when unprotect decodes it.
bool IsProtected(const QString& stored) { return stored.startsWith(kPrefix); }

QString ProtectKeyFile() {
    return UserBaseFolder("XDG_DATA_HOME", QStringLiteral(".local/share")) + QStringLiteral("/Koravel2/key");
}

Protector& TheProtector() {
    static KeyFileProtector real;
    // Replaceable<Protector> decides between the key-file protector and one given to SetProtector.
    return Replaceable<Protector>::Use(real);
}

void SetProtector(Protector* p) { Replaceable<Protector>::Set(p); }

}  // namespace koravel
