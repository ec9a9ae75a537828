#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <memory>

namespace koravel {

// A new file written piece by piece beside its path (see Files::create).
class NewFile {
public:
    // Without commit() the new file goes and the path is left as it was.
    virtual ~NewFile() = default;
    virtual void append(const char* data, qsizetype size) = 0;
    // Flushes the new file to disk and renames it over the path.
    virtual void commit() = 0;
};

// Files of the program folder, by absolute path. Nothing here follows a
// symbolic link: a link is an entry of its own. Every failure throws an Error
// naming the file.
class Files {
public:
    enum class Kind { None, File, Folder, Link, Other };

    virtual ~Files() = default;
    virtual Kind kind(const QString& path) = 0;
    bool exists(const QString& path) { return kind(path) != Kind::None; }
    virtual QByteArray read(const QString& path) = 0;
    // The names inside a folder, without "." and "..", in name order.
    virtual QStringList list(const QString& folder) = 0;
    // True when both names are the same file on disk (links of one file).
    virtual bool sameFile(const QString& a, const QString& b) = 0;
    // Writes a new file beside `path`, flushes it to disk and renames it over
    // `path`: a reader sees the old file or the whole new one, never a part.
    virtual void write(const QString& path, const QByteArray& data, bool executable) = 0;
    // The same, for a file that arrives piece by piece.
    virtual std::unique_ptr<NewFile> create(const QString& path, bool executable) = 0;
    // Renames, replacing a file of the new name at once.
    virtual void rename(const QString& from, const QString& to) = 0;
    // A second name for the same file (a copy where the disk has no links).
    virtual void link(const QString& existing, const QString& newName) = 0;
    // Deletes a file, a link or an empty folder.
    virtual void remove(const QString& path) = 0;
    virtual void makeFolder(const QString& path) = 0;
    // Deletes a folder and everything inside it; links are removed, not followed.
    virtual void removeTree(const QString& path) = 0;
};

Files& TheFiles();
// Replaces the files (tests); nullptr puts back the ones before (in the end the real ones).
void SetFiles(Files* files);

// The real files, for doubles that change one operation.
Files& RealFiles();

// The user's base folder named by an XDG variable ("XDG_CONFIG_HOME"), or
// `underHome` below the home folder when the variable is unset or not absolute.
QString UserBaseFolder(const char* variable, const QString& underHome);

}  // namespace koravel
