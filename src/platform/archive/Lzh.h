#pragma once

#include <QByteArray>
#include <QString>
#include <vector>

namespace koravel {

// One member of an archive as it was stored: its path inside the archive
// ('/' between folders, exactly as written, unchecked), kind, Unix mode bits
// (0 when the archiver kept none) and, for a file, its bytes.
struct ArchiveMember {
    enum class Kind { File, Folder, Link, Other };
    QString path;
    Kind kind = Kind::File;
    unsigned mode = 0;
    QByteArray data;
    QString linkTarget;
};

// Reads every member of an LZH archive held in memory (any method the
// archive library decodes: -lh0- to -lh7-, -lzs-, -lz5-, folders and links).
// A damaged or truncated archive, a bad CRC, any member that cannot be read or
// members that unpack to more than `unpackedLimit` bytes together throw;
// nothing is returned half-read.
std::vector<ArchiveMember> ReadLzh(const QByteArray& archive, qint64 unpackedLimit);

}  // namespace koravel
