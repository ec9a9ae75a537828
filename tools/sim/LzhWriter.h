#pragma once

#include <QByteArray>
#include <QString>
#include <vector>

namespace koravel::sim {

// Writes LZH archives with level-2 headers: stored files ("-lh0-"), files in
// the "-lh5-" method (coded as literals only, so it compresses nothing but goes
// through a reader's decoder), folders and symbolic links ("-lhd-").
class LzhWriter {
public:
    // A stored file; `path` uses '/' between folders. `mode` is the Unix mode
    // written into the header (0 leaves it out, as an MS-DOS archiver does).
    LzhWriter& file(const QString& path, const QByteArray& data, unsigned mode = 0);
    LzhWriter& fileLh5(const QString& path, const QByteArray& data, unsigned mode = 0);
    // A file of `count` copies of one byte (from 20 up) in "-lh5-", coded as
    // matches of 256 bytes at a bit each: a small archive that unpacks to a
    // great size.
    LzhWriter& fileLh5Run(const QString& path, char byte, quint32 count);
    LzhWriter& folder(const QString& path);
    LzhWriter& symlink(const QString& path, const QString& target);

    // The archive: every member in order, then the end mark.
    QByteArray bytes() const;

private:
    struct Member {
        QString path;
        QByteArray data;    // as stored in the archive
        QByteArray method;
        quint32 size = 0;   // before coding
        quint16 crc = 0;    // of the bytes before coding
        unsigned mode = 0;
        QString linkTarget;
    };
    static QByteArray header(const Member& m);
    std::vector<Member> members_;
};

// CRC-16 as LHA uses it (polynomial 0xA001, reflected, start 0).
quint16 LhaCrc16(const QByteArray& data, quint16 crc = 0);

}  // namespace koravel::sim
