#define SQLITE_HAS_CODEC 1
#include "platform/db/Database.h"

#include "platform/Error.h"
#include "platform/db/FileSizeWatch.h"
#include "platform/db/KdTables.h"

#include <QFileInfo>
#include <QUrl>
#include <atomic>
#include <sqlite3.h>

namespace koravel {

namespace {

const QString kSource = QStringLiteral("Database");

QString messageFor(int rc) {
    switch (rc & 0xff) {
    case SQLITE_NOTADB:
        return QStringLiteral("データベースを開けません。パスワードが違うか、ファイルが壊れています。");
    case SQLITE_CANTOPEN:
        return QStringLiteral("データベースファイルを開けません。");
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return QStringLiteral("データベースが他の処理で使用中です。");
    case SQLITE_FULL:
        return QStringLiteral("ディスクの空き容量が不足しています。");
    case SQLITE_READONLY:
    case SQLITE_PERM:
        return QStringLiteral("データベースに書き込めません。");
    case SQLITE_CORRUPT:
        return QStringLiteral("データベースが壊れています。");
    case SQLITE_IOERR:
        return QStringLiteral("データベースの読み書きに失敗しました。");
    case SQLITE_CONSTRAINT:
        return QStringLiteral("データベースの制約に反するため書き込めません。");
    default:
        return QStringLiteral("データベースの処理に失敗しました。");
    }
}

// A QString parameter as it is held, without a copy.
const QString* textOf(const QVariant& v) {
    return v.typeId() == QMetaType::QString ? static_cast<const QString*>(v.constData()) : nullptr;
}

// Binds one value that is not a text; false for a text.
bool bindValue(sqlite3_stmt* stmt, int at, const QVariant& v) {
    if (v.isNull()) {
        sqlite3_bind_null(stmt, at);
        return true;
    }
    switch (v.typeId()) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        sqlite3_bind_int64(stmt, at, v.toLongLong());
        return true;
    case QMetaType::Double:
    case QMetaType::Float:
        sqlite3_bind_double(stmt, at, v.toDouble());
        return true;
    case QMetaType::QByteArray: {
        const QByteArray b = v.toByteArray();
        sqlite3_bind_blob(stmt, at, b.constData(), int(b.size()), SQLITE_TRANSIENT);
        return true;
    }
    default:
        return false;
    }
}

// Every value of a statement whose texts sqlite copies.
void bindAll(sqlite3_stmt* stmt, const QVariantList& params) {
    for (int i = 0; i < params.size(); ++i) {
        if (bindValue(stmt, i + 1, params[i]))
            continue;
        const QByteArray t = params[i].toString().toUtf8();
        sqlite3_bind_text(stmt, i + 1, t.constData(), int(t.size()), SQLITE_TRANSIENT);
    }
}

// Appends `s` in UTF-8; plain ASCII, the common case, without a converter.
void appendUtf8(QByteArray& out, const QString& s) {
    const QChar* p = s.constData();
    const qsizetype n = s.size();
    qsizetype i = 0;
    while (i < n && p[i].unicode() < 0x80)
        ++i;
    if (i == n) {
        const qsizetype at = out.size();
        out.resize(at + n);
        char* o = out.data() + at;
        for (qsizetype k = 0; k < n; ++k)
            o[k] = char(p[k].unicode());
    } else {
        out += s.toUtf8();
    }
}

// Every value of a statement run at once: its texts are bound in place from
// `texts`, which holds them until the step is done.
void bindInPlace(sqlite3_stmt* stmt, const QVariantList& params, QByteArray& texts) {
    constexpr qsizetype kMost = 64;
    if (params.size() > kMost) {
        bindAll(stmt, params);
        return;
    }
    texts.resize(0);  // keeps its capacity for the next run
    qsizetype ends[kMost];
    bool isText[kMost];
    for (int i = 0; i < params.size(); ++i) {
        const QVariant& v = params[i];
        isText[i] = !bindValue(stmt, i + 1, v);
        if (isText[i]) {
            if (const QString* s = textOf(v))
                appendUtf8(texts, *s);
            else
                texts += v.toString().toUtf8();
        }
        ends[i] = texts.size();
    }
    // Bound once every text is in place: the buffer no longer moves.
    for (int i = 0; i < params.size(); ++i)
        if (isText[i]) {
            const qsizetype from = i ? ends[i - 1] : 0;
            sqlite3_bind_text(stmt, i + 1, texts.constData() + from, int(ends[i] - from), SQLITE_STATIC);
        }
}

QVariant columnValue(sqlite3_stmt* stmt, int i) {
    switch (sqlite3_column_type(stmt, i)) {
    case SQLITE_INTEGER:
        return QVariant(qint64(sqlite3_column_int64(stmt, i)));
    case SQLITE_FLOAT:
        return QVariant(sqlite3_column_double(stmt, i));
    case SQLITE_TEXT:
        return QVariant(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, i)),
                                          sqlite3_column_bytes(stmt, i)));
    case SQLITE_BLOB:
        return QVariant(QByteArray(static_cast<const char*>(sqlite3_column_blob(stmt, i)),
                                   sqlite3_column_bytes(stmt, i)));
    default:
        return QVariant();
    }
}

// A row that breaks a primary or unique key: the one failure a write may pass over.
bool isKeyViolation(int extended) {
    return extended == SQLITE_CONSTRAINT_PRIMARYKEY || extended == SQLITE_CONSTRAINT_UNIQUE ||
           extended == SQLITE_CONSTRAINT_ROWID;
}

}  // namespace

// ---- Recordset ----

Recordset::Recordset(Database* db, sqlite3_stmt* stmt, QString sql)
    : db_(db), stmt_(stmt), sql_(std::move(sql)), names_(db->columnNames(stmt)) {}

Recordset::Recordset(Recordset&& o) noexcept
    : db_(o.db_), stmt_(o.stmt_), sql_(std::move(o.sql_)), done_(o.done_), names_(std::move(o.names_)) {
    o.db_ = nullptr;
    o.stmt_ = nullptr;
}

Recordset::~Recordset() { close(); }

void Recordset::close() {
    if (stmt_ && db_)
        db_->release(sql_, stmt_);
    stmt_ = nullptr;
    db_ = nullptr;
    done_ = true;
}

bool Recordset::next() {
    if (!stmt_ || done_)
        return false;
    db_->watchWrites();
    const int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW)
        return true;
    done_ = true;
    if (rc != SQLITE_DONE || db_->writeRefused()) {
        Database* db = db_;
        close();
        db->fail(rc, sql_);
    }
    return false;
}

int Recordset::indexOf(const QString& column) const {
    auto it = names_->constFind(column);
    if (it == names_->constEnd())
        it = names_->constFind(column.toLower());
    if (it == names_->constEnd())
        throw Error(kSource, kErrDatabase + 265,
                    QStringLiteral("項目 %1 がレコードセットにありません。").arg(column));
    return it.value();
}

QVariant Recordset::value(int column) const {
    if (!stmt_ || done_)
        throw Error(kSource, kErrDatabase + 21, QStringLiteral("カレントレコードがありません。"));
    return columnValue(stmt_, column);
}

QVariant Recordset::value(const QString& column) const { return value(indexOf(column)); }
QString Recordset::str(int column) const { return value(column).toString(); }
QString Recordset::str(const QString& column) const { return value(column).toString(); }
bool Recordset::isNull(const QString& column) const { return value(column).isNull(); }

QString Recordset::text(int column) const {
    if (!stmt_ || done_ || sqlite3_column_type(stmt_, column) != SQLITE_TEXT)
        return str(column);
    return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column)),
                             sqlite3_column_bytes(stmt_, column));
}

bool Recordset::utf8(int column, QByteArrayView& out) const {
    if (!stmt_ || done_ || sqlite3_column_type(stmt_, column) != SQLITE_TEXT)
        return false;
    out = QByteArrayView(reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column)),
                         sqlite3_column_bytes(stmt_, column));
    return true;
}

bool Recordset::realValue(int column, double& out) const {
    if (!stmt_ || done_ || sqlite3_column_type(stmt_, column) != SQLITE_FLOAT)
        return false;
    out = sqlite3_column_double(stmt_, column);
    return true;
}

double Recordset::real(int column) const {
    if (!stmt_ || done_)
        return value(column).toDouble();
    switch (sqlite3_column_type(stmt_, column)) {
    case SQLITE_INTEGER:
    case SQLITE_FLOAT: return sqlite3_column_double(stmt_, column);
    default: return value(column).toDouble();
    }
}
int Recordset::columnCount() const { return stmt_ ? sqlite3_column_count(stmt_) : 0; }
QString Recordset::columnName(int column) const {
    return stmt_ ? QString::fromUtf8(sqlite3_column_name(stmt_, column)) : QString();
}

// ---- Database ----

Database::Database(sqlite3* db, QString path)
    : db_(db), path_(std::move(path)), refusalsBefore_(FileSizeRefusals()) {
    static std::atomic<quint64> made{0};
    serial_ = ++made;
}

Database::~Database() { close(); }

std::unique_ptr<Database> Database::open(const QString& path, const QString& password) {
    const QFileInfo file(path);
    if (!file.isFile())
        throw Error(kSource, kErrDatabase + SQLITE_CANTOPEN,
                    QStringLiteral("データベースファイル %1 がありません。").arg(file.fileName()));
    // SQLite takes an empty file for a new database and writes one into it.
    if (file.size() == 0)
        throw Error(kSource, kErrDatabase + SQLITE_NOTADB,
                    QStringLiteral("データベースファイル %1 が空です。").arg(file.fileName()));
    checkProgramDatabase(path, password);
    return openFile(path, password, false);
}

void Database::checkProgramDatabase(const QString& path, const QString& password) {
    // Immutable: no lock, no -wal or -shm (a reader of a WAL database makes both), no write.
    const QByteArray uri = QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()).toEncoded() + "?immutable=1";
    sqlite3* raw = nullptr;
    const int rc = sqlite3_open_v2(uri.constData(), &raw, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX,
                                   FileSizeWatchVfs());
    Database probe(raw, path);
    if (rc != SQLITE_OK)
        probe.fail(rc, QStringLiteral("open"));
    const QByteArray key = password.toUtf8();
    if (key.isEmpty() || sqlite3_key(raw, key.constData(), int(key.size())) != SQLITE_OK)
        throw Error(kSource, kErrDatabase + SQLITE_NOTADB, messageFor(SQLITE_NOTADB));
    // Reading the schema proves the key, and finds a file cut short.
    Recordset rs = probe.query(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table'"));
    // A file that holds none of the tables of kd.mdb is not the program's database.
    while (rs.next())
        for (const KdTable& t : KdTables())
            if (t.name.compare(rs.str(0), Qt::CaseInsensitive) == 0)
                return;
    throw Error(kSource, kErrDatabase + SQLITE_NOTADB,
                QStringLiteral("%1 はこのプログラムのデータベースではありません。").arg(QFileInfo(path).fileName()));
}

std::unique_ptr<Database> Database::create(const QString& path, const QString& password) {
    if (QFileInfo::exists(path))
        throw Error(kSource, kErrDatabase + SQLITE_CANTOPEN,
                    QStringLiteral("%1 は既にあります。").arg(QFileInfo(path).fileName()));
    return openFile(path, password, true);
}

std::unique_ptr<Database> Database::openFile(const QString& path, const QString& password, bool create) {
    sqlite3* raw = nullptr;
    // One connection, used by one thread at a time.
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX | (create ? SQLITE_OPEN_CREATE : 0);
    const int rc = sqlite3_open_v2(QFile::encodeName(path).constData(), &raw, flags, FileSizeWatchVfs());
    std::unique_ptr<Database> db(new Database(raw, path));
    if (rc != SQLITE_OK)
        db->fail(rc, QStringLiteral("open"));
    // A file that cannot be written is opened for reading without a word; every store
    // the user made would then fail.
    if (!create && sqlite3_db_readonly(raw, "main") == 1)
        throw Error(kSource, kErrDatabase + SQLITE_READONLY,
                    QStringLiteral("データベース %1 に書き込めません。ファイルまたはドライブが読み取り専用になっていないか確認してください。")
                        .arg(QFileInfo(path).fileName()));
    const QByteArray key = password.toUtf8();
    // Without a password the file would be read, or made, in clear.
    if (key.isEmpty() || sqlite3_key(raw, key.constData(), int(key.size())) != SQLITE_OK)
        throw Error(kSource, kErrDatabase + SQLITE_NOTADB, messageFor(SQLITE_NOTADB));
    sqlite3_busy_timeout(raw, 5000);
    // Reading the schema is what proves the key.
    try {
        db->scalar(QStringLiteral("SELECT count(*) FROM sqlite_master"));
    } catch (const Error&) {
        throw Error(kSource, kErrDatabase + SQLITE_NOTADB, messageFor(SQLITE_NOTADB));
    }
    db->scalar(QStringLiteral("PRAGMA journal_mode=WAL"));
    db->execute(QStringLiteral("PRAGMA synchronous=NORMAL"));
    db->execute(QStringLiteral("PRAGMA foreign_keys=ON"));
    return db;
}

void Database::close() {
    if (!db_)
        return;
    sqlite3_finalize(last_);
    last_ = nullptr;
    lastSql_.clear();
    for (auto& list : idle_)
        for (sqlite3_stmt* s : list)
            sqlite3_finalize(s);
    idle_.clear();
    names_.clear();
    sqlite3_close_v2(db_);
    db_ = nullptr;
}

void Database::fail(int rc, const QString& what) const {
    QString detail;
    if (db_)
        detail = QString::fromUtf8(sqlite3_errmsg(db_));
    // A write past the process's file-size limit: reported as a full disk is, whatever the
    // engine made of it, and also where the statement itself went on.
    if (db_ && writeRefused()) {
        rc = SQLITE_FULL;
        detail = QStringLiteral("ファイルサイズの上限に達しました");
    }
    QString text = messageFor(rc);
    if (!detail.isEmpty() && (rc & 0xff) != SQLITE_NOTADB)
        text += QStringLiteral("（%1）").arg(detail);
    Q_UNUSED(what);
    throw Error(kSource, kErrDatabase + (rc & 0xff), text);
}

void Database::watchWrites() { refusalsBefore_ = FileSizeRefusals(); }
bool Database::writeRefused() const { return FileSizeRefusals() != refusalsBefore_; }

sqlite3_stmt* Database::prepared(const QString& sql) {
    if (!db_)
        throw Error(kSource, kErrDatabase + 91, QStringLiteral("データベースが開かれていません。"));
    watchWrites();
    auto it = idle_.find(sql);
    if (it != idle_.end() && !it->empty()) {
        sqlite3_stmt* stmt = it->back();
        it->pop_back();
        return stmt;
    }
    sqlite3_stmt* stmt = nullptr;
    const QByteArray text = sql.toUtf8();
    const int rc = sqlite3_prepare_v2(db_, text.constData(), int(text.size()), &stmt, nullptr);
    if (rc != SQLITE_OK) {
        sqlite3_finalize(stmt);
        fail(rc, sql);
    }
    return stmt;
}

std::shared_ptr<const QHash<QString, int>> Database::columnNames(sqlite3_stmt* stmt) {
    ColumnNames& cached = names_[stmt];
    const int n = sqlite3_column_count(stmt);
    // A statement prepared again after a change of the schema may name other columns.
    bool same = cached.index && int(cached.raw.size()) == n;
    for (int i = 0; same && i < n; ++i)
        same = cached.raw[size_t(i)] == sqlite3_column_name(stmt, i);
    if (!same) {
        // Lower-cased, a later column of the same name winning; each name as
        // written finds the position its lower-cased form gives.
        auto made = std::make_shared<QHash<QString, int>>();
        cached.raw.clear();
        for (int i = 0; i < n; ++i) {
            cached.raw.emplace_back(sqlite3_column_name(stmt, i));
            made->insert(QString::fromUtf8(cached.raw.back()).toLower(), i);
        }
        for (const QByteArray& raw : cached.raw) {
            const QString name = QString::fromUtf8(raw);
            made->insert(name, made->value(name.toLower()));
        }
        cached.index = std::move(made);
    }
    return cached.index;
}

sqlite3_stmt* Database::acquire(const QString& sql, const QVariantList& params) {
    sqlite3_stmt* stmt = prepared(sql);
    if (sqlite3_bind_parameter_count(stmt) != params.size()) {
        release(sql, stmt);
        throw Error(kSource, kErrDatabase + SQLITE_RANGE,
                    QStringLiteral("パラメータの数が合いません。"));
    }
    bindAll(stmt, params);
    return stmt;
}

void Database::release(const QString& sql, sqlite3_stmt* stmt) {
    if (!db_) {
        sqlite3_finalize(stmt);
        return;
    }
    // Every parameter is bound again at the next use, so the old bindings may stay.
    sqlite3_reset(stmt);
    idle_[sql].push_back(stmt);
}

int Database::execute(const QString& sql, const QVariantList& params) {
    sqlite3_stmt* stmt;
    // The same text as last time shares its characters: no need to compare or hash them.
    if (last_ && sql.constData() == lastSql_.constData() && sql.size() == lastSql_.size()) {
        stmt = last_;
        last_ = nullptr;
    } else {
        stmt = prepared(sql);
    }
    if (sqlite3_bind_parameter_count(stmt) != params.size()) {
        release(sql, stmt);
        throw Error(kSource, kErrDatabase + SQLITE_RANGE,
                    QStringLiteral("パラメータの数が合いません。"));
    }
    bindInPlace(stmt, params, texts_);
    watchWrites();
    int rc;
    do {
        rc = sqlite3_step(stmt);
    } while (rc == SQLITE_ROW);
    const int extended = rc == SQLITE_DONE ? rc : sqlite3_extended_errcode(db_);
    sqlite3_reset(stmt);
    // Kept aside for the next run; the one kept before goes back to the cache.
    if (last_)
        release(lastSql_, last_);
    last_ = stmt;
    lastSql_ = sql;
    // A write refused by the file-size limit fails the statement even where the engine
    // went on: the checkpoint a commit runs is such a write.
    if (rc == SQLITE_DONE && !writeRefused())
        return sqlite3_changes(db_);
    if (isKeyViolation(extended))
        return 0;
    fail(rc, sql);
}

Recordset Database::query(const QString& sql, const QVariantList& params) {
    return Recordset(this, acquire(sql, params), sql);
}

QVariant Database::scalar(const QString& sql, const QVariantList& params) {
    Recordset rs = query(sql, params);
    return rs.next() ? rs.value(0) : QVariant();
}

void Database::executeScript(const QString& sql) {
    if (!db_)
        throw Error(kSource, kErrDatabase + 91, QStringLiteral("データベースが開かれていません。"));
    char* err = nullptr;
    watchWrites();
    const int rc = sqlite3_exec(db_, sql.toUtf8().constData(), nullptr, nullptr, &err);
    sqlite3_free(err);
    if (rc != SQLITE_OK || writeRefused())
        fail(rc, QStringLiteral("script"));
}

void Database::checkpoint() {
    if (!db_)
        throw Error(kSource, kErrDatabase + 91, QStringLiteral("データベースが開かれていません。"));
    watchWrites();
    const int rc = sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
    if (rc != SQLITE_OK || writeRefused())
        fail(rc, QStringLiteral("checkpoint"));
}

void Database::setProgressHandler(int steps, std::function<void()> tick) {
    if (!db_)
        return;
    progress_ = std::move(tick);
    if (!progress_) {
        sqlite3_progress_handler(db_, 0, nullptr, nullptr);
        return;
    }
    sqlite3_progress_handler(
        db_, steps,
        [](void* self) -> int {
            try {
                static_cast<Database*>(self)->progress_();
                return 0;
            } catch (...) {
                return 1;  // the statement ends as interrupted
            }
        },
        this);
}

bool Database::inTransaction() const { return db_ && !sqlite3_get_autocommit(db_); }

Database::DataStamp Database::dataStamp() {
    DataStamp s;
    if (!db_)
        return s;
    s.connection = serial_;
    s.changes = sqlite3_total_changes(db_);
    s.dataVersion = scalar(QStringLiteral("PRAGMA data_version")).toLongLong();
    s.schemaVersion = scalar(QStringLiteral("PRAGMA schema_version")).toLongLong();
    s.settled = !inTransaction();
    return s;
}

Database::Transaction::Transaction(Database& db) : db_(db) { db_.execute(QStringLiteral("BEGIN IMMEDIATE")); }

Database::Transaction::~Transaction() {
    if (open_ && db_.isOpen()) {
        try {
            db_.execute(QStringLiteral("ROLLBACK"));
        } catch (...) {
        }
    }
}

void Database::Transaction::commit() {
    db_.execute(QStringLiteral("COMMIT"));
    // A commit the engine turned down leaves the transaction open (a deferred
    // check failed): nothing was written, and the caller must hear of it.
    if (db_.inTransaction())
        throw Error(kSource, kErrDatabase + SQLITE_CONSTRAINT, messageFor(SQLITE_CONSTRAINT));
    open_ = false;
}

}  // namespace koravel
