/*
 * Implements the real disk layer on Qt and POSIX calls: file sizes, drive space, deletion and
 * atomic replacement. TheDisk() returns this layer unless a test has installed a double with
 * SetDisk. RealDisk() stays reachable so that a double can pass the operations it does not change
 * on to this layer.
 */
#include "platform/sys/Disk.h"

#include "platform/Replaceable.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStorageInfo>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace koravel {

namespace {

// Makes a rename in `folder` durable.
void syncFolder(const QString& folder) {
    // O_DIRECTORY makes open fail on anything that is not a folder. A failed open only skips the
    // sync.
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

class SystemDisk : public Disk {
public:
    qint64 fileSize(const QString& path) override {
        const QFileInfo fi(path);
        // A folder and a missing path both give -1.
        return fi.isFile() ? fi.size() : -1;
    }

    DriveSpace space(const QString& folder) override {
        QStorageInfo info(folder);
        info.refresh();
        DriveSpace s;
        // A drive that cannot be read returns the defaults: an empty name and -1 for both sizes.
        if (!info.isValid() || !info.isReady())
            return s;
        s.name = info.rootPath();
        s.total = info.bytesTotal();
        s.available = info.bytesAvailable();
        return s;
    }

    bool remove(const QString& path) override {
        // A path with nothing at it already counts as removed. A dangling link fails exists() but
        // is still an entry to delete, hence the isSymLink check.
        if (!QFileInfo::exists(path) && !QFileInfo(path).isSymLink())
            return true;
        return QFile::remove(path);
    }

    bool replace(const QString& from, const QString& to) override {
        // rename(2) replaces the target atomically; QFile::rename refuses an existing one.
        if (std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) != 0)
            return false;
        // The folder is synced only after a successful rename. A failed sync does not change the
        // result.
        syncFolder(QFileInfo(to).absolutePath());
        return true;
    }
};

}  // namespace

Disk& RealDisk() {
    static SystemDisk real;
    return real;
}

Disk& TheDisk() { return Replaceable<Disk>::Use(RealDisk()); }

void SetDisk(Disk* disk) { Replaceable<Disk>::Set(disk); }

}  // namespace koravel
