#include "tools/sim/LzhWriter.h"

#include "platform/text/Cp932.h"

#include <algorithm>

namespace koravel::sim {

namespace {

constexpr unsigned kIfReg = 0100000, kIfDir = 0040000, kIfLnk = 0120000;
constexpr quint32 kStamp = 1765843200;  // a fixed time stamp, so fixtures are the same every run

void le16(QByteArray& b, unsigned v) {
    b.append(char(v & 0xff));
    b.append(char((v >> 8) & 0xff));
}

void le32(QByteArray& b, quint32 v) {
    le16(b, v & 0xffff);
    le16(b, v >> 16);
}

void put16(QByteArray& b, int at, unsigned v) {
    b[at] = char(v & 0xff);
    b[at + 1] = char((v >> 8) & 0xff);
}

// One extended header: its type and data, followed by the size of the next one.
void ext(QByteArray& b, char type, const QByteArray& data) {
    b.append(type);
    b.append(data);
    le16(b, 0);  // patched when another follows
}

// Bits, the first in the highest place, as the LHA decoders read them.
class BitWriter {
public:
    void put(unsigned value, int bits) {
        for (int i = bits - 1; i >= 0; --i) {
            acc_ = (acc_ << 1) | ((value >> i) & 1);
            if (++n_ == 8) {
                out_.append(char(acc_));
                acc_ = n_ = 0;
            }
        }
    }
    QByteArray finish() {
        if (n_)
            put(0, 8 - n_);
        return out_;
    }

private:
    QByteArray out_;
    unsigned acc_ = 0;
    int n_ = 0;
};

// -lh5- blocks of literals only. Each block: its code count; the code-length table's
// code as a single code (10, which stands for length 8); 256 literals of length 8, so a
// literal's code is its byte; the position table as a single code; then the bytes.
QByteArray lh5Literals(const QByteArray& data) {
    BitWriter w;
    for (qsizetype at = 0; at < data.size(); at += 0xffff) {
        const qsizetype n = std::min<qsizetype>(0xffff, data.size() - at);
        w.put(unsigned(n), 16);
        w.put(0, 5), w.put(10, 5);  // code-length codes: none, one code 10
        w.put(256, 9);              // 256 literal lengths, all read with the one code
        w.put(0, 4), w.put(0, 4);   // position codes: none, one code 0
        for (qsizetype i = 0; i < n; ++i)
            w.put(static_cast<unsigned char>(data[at + i]), 8);
    }
    return w.finish();
}

// -lh5- blocks of one byte repeated: the byte once, then matches of 256 that
// copy the byte before, then the byte for what is left, one bit each. Every
// block carries the same tables: the code-length code has two codes of one bit,
// 2 (a run of 20 to 531 zero lengths, nine bits follow) and 3 (length 1); of the
// 510 literal and length codes only the byte ('0') and the match of 256 ('1')
// have a length; the position table is a single code, 0: the byte just before.
QByteArray lh5Run(char byte, quint32 count) {
    const unsigned b = static_cast<unsigned char>(byte);  // from 20 up
    const quint32 matches = count > 0 ? (count - 1) / 256 : 0;
    const quint32 codes = count > 0 ? 1 + matches + (count - 1) % 256 : 0;
    BitWriter w;
    for (quint32 at = 0; at < codes; at += 0xffff) {
        const quint32 n = std::min<quint32>(0xffff, codes - at);
        w.put(n, 16);
        w.put(4, 5), w.put(0, 3), w.put(0, 3), w.put(1, 3), w.put(0, 2), w.put(1, 3);
        w.put(510, 9);
        w.put(0, 1), w.put(b - 20, 9), w.put(1, 1);
        w.put(0, 1), w.put(508 - b - 20, 9), w.put(1, 1);
        w.put(0, 4), w.put(0, 4);
        for (quint32 i = at; i < at + n; ++i)
            w.put(i >= 1 && i <= matches ? 1 : 0, 1);
    }
    return w.finish();
}

// LhaCrc16 of `count` copies of `byte`, a byte at a time through a table.
quint16 runCrc16(char byte, quint32 count) {
    quint16 table[256];
    for (unsigned i = 0; i < 256; ++i)
        table[i] = LhaCrc16(QByteArray(1, char(i)));
    quint16 crc = 0;
    for (quint32 i = 0; i < count; ++i)
        crc = quint16(table[(crc ^ static_cast<unsigned char>(byte)) & 0xff] ^ (crc >> 8));
    return crc;
}

}  // namespace

quint16 LhaCrc16(const QByteArray& data, quint16 crc) {
    for (unsigned char c : data) {
        crc ^= c;
        for (int i = 0; i < 8; ++i)
            crc = (crc & 1) ? quint16((crc >> 1) ^ 0xA001) : quint16(crc >> 1);
    }
    return crc;
}

LzhWriter& LzhWriter::file(const QString& path, const QByteArray& data, unsigned mode) {
    members_.push_back({path, data, "-lh0-", quint32(data.size()), LhaCrc16(data), mode ? (kIfReg | (mode & 07777)) : 0u, {}});
    return *this;
}

LzhWriter& LzhWriter::fileLh5(const QString& path, const QByteArray& data, unsigned mode) {
    members_.push_back(
        {path, lh5Literals(data), "-lh5-", quint32(data.size()), LhaCrc16(data), mode ? (kIfReg | (mode & 07777)) : 0u, {}});
    return *this;
}

LzhWriter& LzhWriter::fileLh5Run(const QString& path, char byte, quint32 count) {
    members_.push_back({path, lh5Run(byte, count), "-lh5-", count, runCrc16(byte, count), 0u, {}});
    return *this;
}

LzhWriter& LzhWriter::folder(const QString& path) {
    members_.push_back({path, {}, "-lhd-", 0, 0, kIfDir | 0755, {}});
    return *this;
}

LzhWriter& LzhWriter::symlink(const QString& path, const QString& target) {
    members_.push_back({path, {}, "-lhd-", 0, 0, kIfLnk | 0777, target});
    return *this;
}

QByteArray LzhWriter::header(const Member& m) {
    const bool isDir = (m.mode & 0170000) == kIfDir;
    QString dir, name = m.path;
    bool hasDir = false;
    if (isDir) {
        dir = m.path;
        name.clear();
        hasDir = true;
    } else if (const qsizetype slash = m.path.lastIndexOf(QLatin1Char('/')); slash >= 0) {
        dir = m.path.left(slash);
        name = m.path.mid(slash + 1);
        hasDir = true;
    }
    if (!m.linkTarget.isEmpty())
        name += QLatin1Char('|') + m.linkTarget;

    QByteArray h;
    le16(h, 0);  // total header size, patched below
    h.append(m.method);
    le32(h, quint32(m.data.size()));
    le32(h, m.size);
    le32(h, kStamp);
    h.append(char(0x20));  // MS-DOS attribute: archive
    h.append(char(2));     // header level
    le16(h, m.crc);
    h.append(m.mode ? 'U' : 'M');
    le16(h, 0);  // size of the first extended header

    // Each extended header's size counts its type byte, its data and the next size.
    auto add = [&h](char type, const QByteArray& data) {
        put16(h, int(h.size()) - 2, unsigned(1 + data.size() + 2));
        ext(h, type, data);
    };
    add(0x00, QByteArray(2, '\0'));  // header CRC, filled in last
    const int crcAt = int(h.size()) - 4;
    if (!name.isEmpty())
        add(0x01, ToCp932(name));
    if (hasDir) {
        // Folders end with 0xFF each; a path from the root ("/x") starts with one.
        QByteArray d = ToCp932(dir);
        d.replace('/', '\xff');
        if (!d.endsWith('\xff'))
            d.append('\xff');
        add(0x02, d);
    }
    if (m.mode) {
        QByteArray mode;
        le16(mode, m.mode);
        add(0x50, mode);
    }
    // A header whose size ends in a zero byte would read as the end mark: pad it.
    if ((h.size() & 0xff) == 0)
        h.append('\0');
    put16(h, 0, unsigned(h.size()));
    put16(h, crcAt, LhaCrc16(h));
    return h;
}

QByteArray LzhWriter::bytes() const {
    QByteArray out;
    for (const Member& m : members_)
        out += header(m) + m.data;
    out.append('\0');
    return out;
}

}  // namespace koravel::sim
