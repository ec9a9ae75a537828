#include "racedata/ImportSupport.h"

#include "platform/sys/Clock.h"
#include "racedata/JVField.h"
#include "shell/base/Globals.h"

#include <QElapsedTimer>

namespace koravel {

namespace {

constexpr int kYieldMs = 20;

}  // namespace

RecordWrites::~RecordWrites() {
    if (!tx_)
        return;
    // Reached with the transaction open only when a write or the record's own
    // work failed: keep what was written, as single statements would have.
    try {
        tx_->commit();
    } catch (...) {
    }
    tx_.reset();  // rolls back only when the commit did not go through
}

int RecordWrites::exec(const QString& sql, const QVariantList& params) {
    Database& db = DB();
    if (!tx_ && !db.inTransaction())
        tx_.emplace(db);
    return db.execute(sql, params);
}

void RecordWrites::commit() {
    if (!tx_)
        return;
    tx_->commit();
    tx_.reset();
}

void RecordWrites::yield() {
    if (tx_) {
        // Yield at most every kYieldMs while rows are waiting: commit them first,
        // so that a window event may write, or close the database, safely.
        static QElapsedTimer sinceYield;
        if (sinceYield.isValid() && sinceYield.elapsed() < kYieldMs)
            return;
        commit();
        sinceYield.start();
    }
    DoEventsEvery(kYieldMs);
}

void AddSeries(JVColumns& cols, const char* name, int start, int step, int len, int count) {
    for (int n = 1; n <= count; ++n)
        cols.push_back({QLatin1String(name) + QString::number(n), start + step * (n - 1), len});
}

QVariantList ColumnValues(const QByteArray& rec, const JVColumns& cols) {
    QVariantList values;
    values.reserve(qsizetype(cols.size()));
    for (const JVColumn& c : cols) {
        if (c.kind == JVColumn::Hex)
            values << QString::number(GetFieldHex(rec, c.pos, c.len));
        else
            values << GetFieldStr(rec, c.pos, c.len);
    }
    return values;
}

QString ColumnList(const JVColumns& cols, const char* suffix) {
    QString out;
    for (const JVColumn& c : cols) {
        if (!out.isEmpty())
            out += QStringLiteral(", ");
        out += c.name + QLatin1String(suffix);
    }
    return out;
}

QString InsertSql(const char* table, const JVColumns& cols) {
    QString marks;
    for (size_t i = 0; i < cols.size(); ++i)
        marks += i ? QStringLiteral(", ?") : QStringLiteral("?");
    return QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(QLatin1String(table), ColumnList(cols), marks);
}

QString Digits(int value, int width) {
    if (value >= 0 && value < 100 && width == 2) {
        const QChar d[2] = {QChar(u'0' + value / 10), QChar(u'0' + value % 10)};
        return QString(d, 2);
    }
    return QStringLiteral("%1").arg(value, width, 10, QLatin1Char('0'));
}

}  // namespace koravel
