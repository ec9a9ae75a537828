#pragma once

#include <QString>

namespace koravel {

// The drive (file system) that holds a folder.
struct DriveSpace {
    QString name;          // its mount point on this system
    qint64 total = -1;     // bytes; -1 when it cannot be read
    qint64 available = -1; // bytes the current user may still write
};

// Files and disk space of the program folder. Tests replace it to make a step fail
// or the disk full.
class Disk {
public:
    virtual ~Disk() = default;
    // Bytes, or -1 when the file is not there.
    virtual qint64 fileSize(const QString& path) = 0;
    virtual DriveSpace space(const QString& folder) = 0;
    // Deletes a file; true when it is gone afterwards.
    virtual bool remove(const QString& path) = 0;
    // Puts `from` in the place of `to` in one step: `to` is at every moment either
    // the old file or the new one. False when it cannot.
    virtual bool replace(const QString& from, const QString& to) = 0;
};

Disk& TheDisk();
// Replaces the layer (tests); nullptr puts back the one before (in the end the real one).
void SetDisk(Disk* disk);

// The real layer, for doubles that change one operation and pass on the rest.
Disk& RealDisk();

}  // namespace koravel
