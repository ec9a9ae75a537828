#include "racedata/ImportSupport.h"

#include "platform/sys/Clock.h"
#include "racedata/JVField.h"
#include "shell/Globals.h"

#include <QElapsedTimer>
#include <exception>
#include <utility>

namespace koravel {

namespace {

constexpr int kYieldMs = 20;
// While an import runs, the log of written pages is copied into the database once
// it holds this many pages instead of every thousand: each copy syncs the disk
// twice, and a page written again meanwhile is copied once.
constexpr int kReadCheckpointPages = 65536;
// The page cache while an import runs, in KiB: the odds a real-time read
// compares with were written moments before, and pages still cached are not
// read and decrypted again.
constexpr int kImportCacheKiB = 65536;

}  // namespace

namespace {

struct Batch {
    int depth = 0;                                // ImportBatch objects alive
    std::optional<Database::Transaction> tx;      // the rows of the records read so far
    QElapsedTimer sinceCommit;
};

struct Hold {
    int depth = 0;            // ImportHold objects alive
    QVariant checkpointPages;  // the connection's own settings
    QVariant cacheSize;
};

Hold& hold() {
    static Hold h;
    return h;
}

Batch& batch() {
    static Batch b;
    return b;
}

// Commits what is pending; on the way out of a failure it must not throw.
void commitBatch(bool quietly) {
    Batch& b = batch();
    if (!b.tx)
        return;
    try {
        b.tx->commit();
    } catch (...) {
        b.tx.reset();
        if (!quietly)
            throw;
    }
    b.tx.reset();
}

}  // namespace

ImportHold::ImportHold() {
    Hold& h = hold();
    if (h.depth++ > 0 || !gDB || !gDB->isOpen())
        return;
    try {
        h.checkpointPages = gDB->scalar(QStringLiteral("PRAGMA wal_autocheckpoint"));
        h.cacheSize = gDB->scalar(QStringLiteral("PRAGMA cache_size"));
        gDB->scalar(QStringLiteral("PRAGMA wal_autocheckpoint = %1").arg(kReadCheckpointPages));
        gDB->execute(QStringLiteral("PRAGMA cache_size = -%1").arg(kImportCacheKiB));
    } catch (...) {
        --h.depth;
        throw;
    }
}

ImportHold::~ImportHold() {
    Hold& h = hold();
    if (--h.depth > 0)
        return;
    const QVariant pages = std::exchange(h.checkpointPages, QVariant());
    const QVariant cache = std::exchange(h.cacheSize, QVariant());
    if (!pages.isValid() || !gDB || !gDB->isOpen())
        return;
    try {
        gDB->scalar(QStringLiteral("PRAGMA wal_autocheckpoint = %1").arg(pages.toLongLong()));
        if (cache.isValid())
            gDB->execute(QStringLiteral("PRAGMA cache_size = %1").arg(cache.toLongLong()));
        // What the import left in the log goes into the database now, not at some later write.
        if (!gDB->inTransaction())
            gDB->scalar(QStringLiteral("PRAGMA wal_checkpoint(PASSIVE)"));
    } catch (...) {
    }
}

ImportBatch::ImportBatch() { ++batch().depth; }

ImportBatch::~ImportBatch() {
    if (finished_)
        return;
    if (--batch().depth == 0)
        commitBatch(true);
}

void ImportBatch::finish() {
    if (finished_)
        return;
    finished_ = true;
    if (--batch().depth == 0)
        commitBatch(false);
}

void RunImportDeletes(const std::function<void()>& deletes) {
    if (!gDB || !gDB->isOpen()) {
        deletes();
        return;
    }
    Database& db = *gDB;
    const QVariant zeroed = db.scalar(QStringLiteral("PRAGMA secure_delete"));
    const auto restore = [&] { db.scalar(QStringLiteral("PRAGMA secure_delete = %1").arg(zeroed.toInt())); };
    db.scalar(QStringLiteral("PRAGMA secure_delete = 0"));
    try {
        deletes();
    } catch (...) {
        try {
            restore();
        } catch (...) {
        }
        throw;
    }
    restore();
}

void ImportYield() {
    static QElapsedTimer last;
    if (last.isValid() && last.elapsed() < kYieldMs)
        return;
    commitBatch(false);
    DoEvents();
    last.start();
}

RecordWrites::~RecordWrites() {
    // Reached with rows pending only when a write or the record's own work
    // failed: keep what was written, as single statements would have.
    if (std::uncaught_exceptions() > 0)
        commitBatch(true);
    if (!tx_)
        return;
    try {
        tx_->commit();
    } catch (...) {
    }
    tx_.reset();  // rolls back only when the commit did not go through
}

int RecordWrites::exec(const QString& sql, const QVariantList& params) {
    Database& db = DB();
    Batch& b = batch();
    if (b.depth > 0) {
        if (!b.tx && !db.inTransaction()) {
            b.tx.emplace(db);
            b.sinceCommit.start();
        }
    } else if (!tx_ && !db.inTransaction()) {
        tx_.emplace(db);
    }
    return db.execute(sql, params);
}

void RecordWrites::commit() {
    if (tx_) {
        tx_->commit();
        tx_.reset();
    } else if (batch().tx && batch().sinceCommit.elapsed() >= kYieldMs) {
        commitBatch(false);
    }
}

void RecordWrites::yield() { ImportYield(); }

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
