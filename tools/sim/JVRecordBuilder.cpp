/*
 * Builds fixed-width records and writes them into a folder tree laid out as stored and realtime
 * data. JVRecordBuilder starts from a record of spaces holding the type and CR LF, and check()
 * guards every 1-based field placement. str and num stay clear of the closing CR LF, while raw may
 * write anywhere in the record. JVDataFolder turns a spec, a time stamp or key, and a root into a
 * path, then hands the records to writeFile. Bad fields throw std::invalid_argument; failed file
 * operations throw std::runtime_error.
 */
#include "tools/sim/JVRecordBuilder.h"

#include "platform/text/Cp932.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cstring>
#include <stdexcept>
#include <string>

namespace koravel::sim {

namespace {

// Every refusal carries the class prefix. Being noreturn lets callers skip the code that would
// follow a failed check.
[[noreturn]] void refuse(const std::string& what) { throw std::invalid_argument("JVRecordBuilder: " + what); }

// The records are concatenated in order with nothing added between them, so each record must
// already carry its own CR LF.
void writeFile(const QString& path, const QList<QByteArray>& records) {
    const QFileInfo target(path);
    if (!QDir().mkpath(target.absolutePath()))
        throw std::runtime_error("JVDataFolder: cannot make " + target.absolutePath().toStdString());
    // The temporary file sits in the target folder with a leading dot, so the rename stays within
    // one folder; for example /r/stored/RA/DATA_1.jvd is first written as
    // /r/stored/RA/.DATA_1.jvd.part.
    const QString part = target.absolutePath() + QStringLiteral("/.") + target.fileName() + QStringLiteral(".part");
    QFile f(part);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw std::runtime_error("JVDataFolder: cannot write " + part.toStdString());
    for (const QByteArray& r : records) {
        // A short write throws before the target path is touched, so any earlier file at that path
        // remains.
        if (f.write(r) != r.size())
            throw std::runtime_error("JVDataFolder: cannot write " + part.toStdString());
    }
    f.close();
    // QFile::rename fails when the destination already exists, so the old file is removed first.
    QFile::remove(path);
    if (!QFile::rename(part, path))
        throw std::runtime_error("JVDataFolder: cannot rename into " + path.toStdString());
}

// The length must match exactly and only ASCII 0-9 counts as a digit; a 13-digit stamp, or one
// holding a full-width digit, is rejected.
bool digits(const QString& text, qsizetype count) {
    if (text.size() != count)
        return false;
    for (QChar c : text) {
        if (c < u'0' || c > u'9')
            return false;
    }
    return true;
}

}  // namespace

// The length includes the two type bytes and the CR LF, so 4 is the smallest record and leaves no
// room for fields.
JVRecordBuilder::JVRecordBuilder(const char* type, int length) {
    if (!type || std::char_traits<char>::length(type) != 2)
        refuse("the record type is two bytes");
    if (length < 4)
        refuse("a record holds at least its type and CR LF");
    // With length 40, bytes 0-1 hold the type, bytes 38-39 hold CR LF, and bytes 2-37 are spaces
    // until fields are placed.
    record_ = QByteArray(length, ' ');
    record_[0] = type[0];
    record_[1] = type[1];
    record_[length - 2] = '\r';
    record_[length - 1] = '\n';
}

// A field covers the 1-based bytes pos through pos+len-1 and must end by limit; the qint64 sum
// keeps a large pos plus len from overflowing. With limit 38, pos 37 len 2 passes, but len 3 is
// refused.
void JVRecordBuilder::check(int pos, int len, int limit) const {
    if (pos < 1 || len < 0 || qint64(pos) - 1 + len > limit)
        refuse(QStringLiteral("field at %1 length %2 is outside the %3 bytes it may use")
                   .arg(pos).arg(len).arg(limit).toStdString());
}

JVRecordBuilder& JVRecordBuilder::str(int pos, int len, const QString& text) {
    check(pos, len, int(record_.size()) - 2);
    const QByteArray field = ToCp932(text);
    // The limit is counted in code page 932 bytes, not characters, so four kanji take 8 bytes.
    if (field.size() > len)
        refuse(QStringLiteral("\"%1\" is %2 bytes, more than %3 at %4")
                   .arg(text).arg(field.size()).arg(len).arg(pos).toStdString());
    char* out = record_.data() + (pos - 1);
    std::memcpy(out, field.constData(), size_t(field.size()));
    // The rest of the field is filled with spaces, which overwrites anything placed there before.
    std::memset(out + field.size(), ' ', size_t(len - field.size()));
    return *this;
}

JVRecordBuilder& JVRecordBuilder::num(int pos, int len, qint64 value) {
    check(pos, len, int(record_.size()) - 2);
    if (value < 0)
        refuse("num takes no negative value (" + std::to_string(value) + ")");
    // num(3, 4, 7) writes "0007" into bytes 3-6.
    const QByteArray field = QByteArray::number(value);
    if (field.size() > len)
        refuse(std::to_string(value) + " has more than " + std::to_string(len) + " digits at " + std::to_string(pos));
    char* out = record_.data() + (pos - 1);
    std::memset(out, '0', size_t(len - field.size()));
    std::memcpy(out + (len - field.size()), field.constData(), size_t(field.size()));
    return *this;
}

JVRecordBuilder& JVRecordBuilder::raw(int pos, const QByteArray& bytes) {
    // The limit is the whole record, so raw can overwrite the type or the CR LF.
    check(pos, int(bytes.size()), int(record_.size()));
    std::memcpy(record_.data() + (pos - 1), bytes.constData(), size_t(bytes.size()));
    return *this;
}

JVDataFolder::JVDataFolder(QString root) : root_(std::move(root)) {}

QString JVDataFolder::stored(const QString& spec, const QString& timeStamp14, const QList<QByteArray>& records,
                             const QString& namePrefix) {
    if (!digits(timeStamp14, 14))
        throw std::invalid_argument("JVDataFolder: time stamp \"" + timeStamp14.toStdString() + "\" is not 14 digits");
    // For example, spec "RA" with stamp 20260101120000 gives
    // <root>/stored/RA/DATA_20260101120000.jvd.
    const QString path = root_ + QStringLiteral("/stored/") + spec + QLatin1Char('/') + namePrefix + QLatin1Char('_') +
                         timeStamp14 + QStringLiteral(".jvd");
    writeFile(path, records);
    return path;
}

QString JVDataFolder::realtime(const QString& spec, const QString& key, const QList<QByteArray>& records,
                               const QString& fileName) {
    // realtime("RA", "K1", records) writes <root>/rt/RA/K1/RA_K1.jvd.
    const QString name = fileName.isEmpty() ? spec + QLatin1Char('_') + key + QStringLiteral(".jvd") : fileName;
    const QString path = root_ + QStringLiteral("/rt/") + spec + QLatin1Char('/') + key + QLatin1Char('/') + name;
    writeFile(path, records);
    return path;
}

}  // namespace koravel::sim
