#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

namespace koravel::sim {

// One JV-Data record: `length` bytes of spaces, the record type in bytes 1-2, CR LF in the
// last two. Fields go in by 1-based byte position, text as code page 932:
//   QByteArray r = JVRecordBuilder("RA", 40).num(3, 4, 2026).str(7, 20, QStringLiteral("有馬記念")).bytes();
// A field that does not fit its place throws std::invalid_argument.
class JVRecordBuilder {
public:
    JVRecordBuilder(const char* type, int length);

    // Text left-aligned, padded with spaces.
    JVRecordBuilder& str(int pos, int len, const QString& text);
    // A number of 0 or more, padded with zeros on the left.
    JVRecordBuilder& num(int pos, int len, qint64 value);
    // Bytes as they are, anywhere in the record (CR LF included).
    JVRecordBuilder& raw(int pos, const QByteArray& bytes);

    const QByteArray& bytes() const { return record_; }
    operator const QByteArray&() const { return record_; }

private:
    void check(int pos, int len, int limit) const;

    QByteArray record_;
};

// Writes JV-Data files the way FolderJVLink reads them:
//   <root>/stored/<spec>/<prefix>_<time stamp>.jvd  and  <root>/rt/<spec>/<key>/<file>.
// Records are written as they are (they carry their CR LF); each file is written under a
// temporary name and renamed into place. Each call gives the path it wrote.
class JVDataFolder {
public:
    explicit JVDataFolder(QString root);
    const QString& root() const { return root_; }

    QString stored(const QString& spec, const QString& timeStamp14, const QList<QByteArray>& records,
                   const QString& namePrefix = QStringLiteral("DATA"));
    // The file name defaults to <spec>_<key>.jvd.
    QString realtime(const QString& spec, const QString& key, const QList<QByteArray>& records,
                     const QString& fileName = QString());

private:
    QString root_;
};

}  // namespace koravel::sim
