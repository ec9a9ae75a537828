/*
 * Implements Files on POSIX calls, and fail() turns each error into an Error. A write goes first
 * to a hidden ".name.new" beside the target, gets its mode set and is fsynced, then is renamed
 * over the target, after which the folder is fsynced. write does this in one call, and RealNewFile
 * does it piece by piece for create. Entries are examined with lstat and opened with O_NOFOLLOW,
 * so links are not followed. link falls back to a copy through read and write where a hard link is
 * refused, and removeTree recurses through list and remove.
 */
#include "platform/sys/Files.h"

#include "platform/Error.h"
#include "platform/Replaceable.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace koravel {

namespace {

QByteArray native(const QString& path) { return QFile::encodeName(path); }

[[noreturn]] void fail(const char* what, const QString& path, int err) {
    // EACCES, EPERM and EROFS map to kErrPermission, ENOENT maps to kErrFileNotFound, and any
    // other errno maps to kErrPathAccess. The message names only the file's name, not its folder.
    const std::int32_t number = (err == EACCES || err == EPERM || err == EROFS) ? kErrPermission
                                : err == ENOENT                                ? kErrFileNotFound
                                                                               : kErrPathAccess;
    throw Error(QStringLiteral("Files"), number,
                QStringLiteral("%1 %2 ができません（%3）。")
                    .arg(QFileInfo(path).fileName(), QString::fromLatin1(what), QString::fromLocal8Bit(std::strerror(err))));
}

// Errors from open or fsync are ignored here, because the rename before it has already succeeded.
void syncFolderOf(const QString& path) {
    const int fd = ::open(native(QFileInfo(path).absolutePath()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

// write may take fewer bytes than asked, so this loops until all are written, retrying after
// EINTR. A zero return counts as EIO so the loop cannot spin. On failure it closes fd before
// throwing, and the caller removes the temp file.
void writeAll(int fd, const QByteArray& data, const QString& path) {
    const char* p = data.constData();
    qsizetype left = data.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, size_t(left));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            const int err = n < 0 ? errno : EIO;
            ::close(fd);
            fail("write", path, err);
        }
        p += n;
        left -= n;
    }
}

QString newFileOf(const QString& path) {
    // Example: "/a/b/conf.ini" becomes "/a/b/.conf.ini.new".
    return QFileInfo(path).absolutePath() + QStringLiteral("/.") + QFileInfo(path).fileName() + QStringLiteral(".new");
}

class RealNewFile : public NewFile {
public:
    RealNewFile(const QString& path, bool executable)
        : path_(path), temp_(newFileOf(path)), mode_(executable ? 0755 : 0644) {
        ::unlink(native(temp_).constData());
        // O_EXCL together with O_NOFOLLOW creates a fresh file and refuses to open through a link
        // at the temp name.
        fd_ = ::open(native(temp_).constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode_);
        if (fd_ < 0)
            fail("write", path_, errno);
    }
    // Until commit has renamed the temp file, it is deleted here and the target stays as it was.
    // After commit the temp name is gone, so the unlink is skipped.
    ~RealNewFile() override {
        if (fd_ >= 0)
            ::close(fd_);
        if (!committed_)
            ::unlink(native(temp_).constData());
    }
    // On failure this throws with fd_ still open. The destructor closes it and removes the temp
    // file.
    void append(const char* data, qsizetype size) override {
        while (size > 0) {
            const ssize_t n = ::write(fd_, data, size_t(size));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                fail("write", path_, n < 0 ? errno : EIO);
            data += n;
            size -= n;
        }
    }
    void commit() override {
        // The mode asked for, whatever the process's umask took away.
        if (::fchmod(fd_, mode_) != 0 || ::fsync(fd_) != 0)
            fail("write", path_, errno);
        // fd_ is cleared before close, so the destructor cannot close the descriptor a second
        // time, even when close fails.
        const int fd = fd_;
        fd_ = -1;
        if (::close(fd) != 0)
            fail("write", path_, errno);
        if (::rename(native(temp_).constData(), native(path_).constData()) != 0)
            fail("write", path_, errno);
        // Set as soon as the temp name no longer exists, so that the destructor does not unlink
        // anything.
        committed_ = true;
        syncFolderOf(path_);
    }

private:
    QString path_, temp_;
    mode_t mode_;
    int fd_ = -1;
    bool committed_ = false;
};

class RealFilesImpl : public Files {
public:
    // lstat reports a link as Link, never as its target. A missing or unreadable path gives None.
    Kind kind(const QString& path) override {
        struct stat st {};
        if (::lstat(native(path).constData(), &st) != 0)
            return Kind::None;
        if (S_ISREG(st.st_mode))
            return Kind::File;
        if (S_ISDIR(st.st_mode))
            return Kind::Folder;
        if (S_ISLNK(st.st_mode))
            return Kind::Link;
        return Kind::Other;
    }

    QByteArray read(const QString& path) override {
        // With O_NOFOLLOW, opening a link fails, and that error is reported as kErrPathAccess.
        const int fd = ::open(native(path).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0)
            fail("read", path, errno);
        QByteArray out;
        char buffer[65536];
        // The loop reads 64 KiB at a time until read returns 0 at the end of the file.
        for (;;) {
            const ssize_t n = ::read(fd, buffer, sizeof buffer);
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0) {
                const int err = errno;
                ::close(fd);
                fail("read", path, err);
            }
            if (n == 0)
                break;
            out.append(buffer, n);
        }
        ::close(fd);
        return out;
    }

    QStringList list(const QString& folder) override {
        DIR* d = ::opendir(native(folder).constData());
        if (!d)
            fail("list", folder, errno);
        QStringList names;
        // readdir returns names in no set order, hence the sort below.
        while (const dirent* e = ::readdir(d)) {
            const QString name = QFile::decodeName(e->d_name);
            if (name != QLatin1String(".") && name != QLatin1String(".."))
                names << name;
        }
        ::closedir(d);
        names.sort();
        return names;
    }

    bool sameFile(const QString& a, const QString& b) override {
        struct stat sa {}, sb {};
        // lstat compares the entries themselves. Two hard links of one file share device and
        // inode. If either path is missing, the result is false.
        return ::lstat(native(a).constData(), &sa) == 0 && ::lstat(native(b).constData(), &sb) == 0 &&
               sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
    }

    void write(const QString& path, const QByteArray& data, bool executable) override {
        const QString temp = QFileInfo(path).absolutePath() + QStringLiteral("/.") + QFileInfo(path).fileName() +
                             QStringLiteral(".new");
        ::unlink(native(temp).constData());
        const int fd = ::open(native(temp).constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                              executable ? 0755 : 0644);
        if (fd < 0)
            fail("write", path, errno);
        // writeAll has already closed fd when it throws, so only the temp file is left to remove.
        try {
            writeAll(fd, data, path);
        } catch (...) {
            ::unlink(native(temp).constData());
            throw;
        }
        // The mode asked for, whatever the process's umask took away.
        if (::fchmod(fd, executable ? 0755 : 0644) != 0 || ::fsync(fd) != 0) {
            const int err = errno;
            ::close(fd);
            ::unlink(native(temp).constData());
            fail("write", path, err);
        }
        // close can report a write error that the system held back, so it is checked before the
        // rename.
        if (::close(fd) != 0) {
            const int err = errno;
            ::unlink(native(temp).constData());
            fail("write", path, err);
        }
        if (::rename(native(temp).constData(), native(path).constData()) != 0) {
            const int err = errno;
            ::unlink(native(temp).constData());
            fail("write", path, err);
        }
        syncFolderOf(path);
    }

    std::unique_ptr<NewFile> create(const QString& path, bool executable) override {
        return std::make_unique<RealNewFile>(path, executable);
    }

    void rename(const QString& from, const QString& to) override {
        if (::rename(native(from).constData(), native(to).constData()) != 0)
            fail("rename", from, errno);
        syncFolderOf(to);
    }

    void link(const QString& existing, const QString& newName) override {
        if (::link(native(existing).constData(), native(newName).constData()) == 0) {
            syncFolderOf(newName);
            return;
        }
        const int err = errno;
        // Only these errors lead to the copy: no permission for the link, different devices, too
        // many links, or links not supported. Any other error throws.
        if (err != EPERM && err != EXDEV && err != EMLINK && err != ENOTSUP)
            fail("link", newName, err);
        struct stat st {};
        // stat follows a link here, unlike the rest of this file. The copy is executable when any
        // execute bit (0111) is set.
        const bool executable = ::stat(native(existing).constData(), &st) == 0 && (st.st_mode & 0111);
        // The fallback copy is a separate file: later changes to one do not show in the other, and
        // sameFile then reports false.
        write(newName, read(existing), executable);
    }

    void remove(const QString& path) override {
        const QByteArray p = native(path);
        // A folder goes through rmdir, which removes only an empty one. Anything else goes through
        // unlink, which deletes a link itself rather than its target.
        if (kind(path) == Kind::Folder ? ::rmdir(p.constData()) != 0 : ::unlink(p.constData()) != 0)
            fail("remove", path, errno);
        syncFolderOf(path);
    }

    void makeFolder(const QString& path) override {
        // The parent must already exist. An existing path fails with EEXIST, which is reported as
        // kErrPathAccess.
        if (::mkdir(native(path).constData(), 0755) != 0)
            fail("mkdir", path, errno);
    }

    void removeTree(const QString& path) override {
        // A link to a folder is of kind Link, so it is removed as an entry and never descended
        // into.
        if (kind(path) != Kind::Folder) {
            // A missing path is not an error.
            if (exists(path))
                remove(path);
            return;
        }
        // Children are removed first, so the folder is empty by the time rmdir runs.
        for (const QString& name : list(path))
            removeTree(path + QLatin1Char('/') + name);
        remove(path);
    }
};

}  // namespace

Files& RealFiles() {
    static RealFilesImpl real;
    return real;
}

Files& TheFiles() { return Replaceable<Files>::Use(RealFiles()); }

void SetFiles(Files* files) { Replaceable<Files>::Set(files); }

// Example: with XDG_CONFIG_HOME unset, underHome ".config" and home "/home/u", the result is
// "/home/u/.config".
QString UserBaseFolder(const char* variable, const QString& underHome) {
    const QString base = qEnvironmentVariable(variable);
    // A relative path is not a valid value and is ignored.
    if (base.isEmpty() || !QDir::isAbsolutePath(base))
        return QDir::homePath() + QLatin1Char('/') + underHome;
    return base;
}

}  // namespace koravel
