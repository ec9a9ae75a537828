#pragma once

// Counts the times a file is written into place. The settings store writes a new
// file and links it in under the name, or renames it over the old one: each is one
// write. Its folder must exist when the count starts.

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSettings>
#include <QString>
#include <QTemporaryDir>
#include <cerrno>
#include <sys/inotify.h>
#include <unistd.h>

namespace koravel::test {

class FileWrites {
public:
    explicit FileWrites(const QString& path) : name_(QFile::encodeName(QFileInfo(path).fileName())) {
        fd_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        if (fd_ >= 0)
            watch_ = inotify_add_watch(fd_, QFile::encodeName(QFileInfo(path).absolutePath()).constData(), IN_CREATE | IN_MOVED_TO);
    }
    ~FileWrites() {
        if (fd_ >= 0)
            ::close(fd_);
    }
    FileWrites(const FileWrites&) = delete;
    FileWrites& operator=(const FileWrites&) = delete;

    bool watching() const { return watch_ >= 0; }

    // The writes since the count started or was last taken.
    int take() {
        int writes = 0;
        alignas(inotify_event) char buffer[64 * 1024];
        for (;;) {
            const ssize_t n = ::read(fd_, buffer, sizeof buffer);
            if (n <= 0)
                break;
            for (ssize_t at = 0; at < n;) {
                const auto* e = reinterpret_cast<const inotify_event*>(buffer + at);
                if (e->len > 0 && name_ == e->name)
                    ++writes;
                at += ssize_t(sizeof(inotify_event) + e->len);
            }
        }
        return writes;
    }

private:
    QByteArray name_;
    int fd_ = -1;
    int watch_ = -1;
};

// The values of section "Settings" as the settings file holds them, read from a copy
// so that nothing the program keeps in memory plays a part.
inline QHash<QString, QString> SettingsInFile(const QString& file) {
    QHash<QString, QString> values;
    QTemporaryDir dir;
    const QString copy = dir.filePath(QStringLiteral("copy.ini"));
    if (!QFile::copy(file, copy))
        return values;
    QSettings s(copy, QSettings::IniFormat);
    s.beginGroup(QStringLiteral("Settings"));
    for (const QString& key : s.childKeys())
        values.insert(key, s.value(key).toString());
    return values;
}

}  // namespace koravel::test
