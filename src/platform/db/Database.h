#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QHash>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <functional>
#include <memory>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace koravel {

class Database;

// Forward-only rows of one SELECT. Columns by name or 0-based position;
// a NULL reads as an invalid QVariant, and str() turns it into "".
class Recordset {
public:
    Recordset(Recordset&& other) noexcept;
    Recordset& operator=(Recordset&&) = delete;
    Recordset(const Recordset&) = delete;
    ~Recordset();

    // Moves to the next row; false at the end.
    bool next();
    bool eof() const { return done_; }

    QVariant value(int column) const;
    QVariant value(const QString& column) const;
    QString str(int column) const;
    QString str(const QString& column) const;
    // The same as str(column) and value(column).toDouble() without a QVariant, for reads of
    // many rows.
    QString text(int column) const;
    double real(int column) const;
    // The UTF-8 bytes of a text value as stored, valid until the next row; false
    // for a value that is not text.
    bool utf8(int column, QByteArrayView& out) const;
    // A value stored as a floating-point number; false for any other kind of value.
    bool realValue(int column, double& out) const;
    bool isNull(const QString& column) const;
    int columnCount() const;
    QString columnName(int column) const;

    void close();

private:
    friend class Database;
    Recordset(Database* db, sqlite3_stmt* stmt, QString sql);
    int indexOf(const QString& column) const;

    Database* db_ = nullptr;
    sqlite3_stmt* stmt_ = nullptr;
    QString sql_;
    bool done_ = false;
    std::shared_ptr<const QHash<QString, int>> names_;
};

// The one connection to kd.mdb. Every value is bound; statements are cached
// by their text. A statement whose row breaks a primary or unique key is
// refused without failing (nothing written, execute() gives 0); any other
// failure, other constraints included, throws koravel::Error.
class Database {
public:
    // Opens an existing database file of the program with its password, for writing.
    // Never creates one; refuses, before writing anything, an empty file, a file that
    // holds none of the program's tables and a file that cannot be written.
    static std::unique_ptr<Database> open(const QString& path, const QString& password);
    // Creates a new encrypted database file (the installation tool only).
    static std::unique_ptr<Database> create(const QString& path, const QString& password);

    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    // Runs one statement; gives the number of rows it changed.
    int execute(const QString& sql, const QVariantList& params = {});
    Recordset query(const QString& sql, const QVariantList& params = {});
    // First column of the first row, or an invalid QVariant when there is no row.
    QVariant scalar(const QString& sql, const QVariantList& params = {});
    // Runs a script of statements without parameters (schema files).
    void executeScript(const QString& sql);

    bool inTransaction() const;
    // Copies the whole log into the file and empties it; throws when it cannot, another
    // connection reading or writing included (in use).
    void checkpoint();
    // Calls `tick` every `steps` engine steps while a statement of this connection runs,
    // on the thread that runs it; an empty `tick` stops it. A failing tick stops the statement.
    void setProgressHandler(int steps, std::function<void()> tick);
    void close();

    // What the connection reads: two equal stamps mean that nothing was written
    // through this connection, committed by another one or changed in the schema
    // between them, on the same connection object. Inside a transaction the
    // stamp cannot tell a rollback to come: `settled` is false then.
    struct DataStamp {
        quint64 connection = 0;
        qint64 changes = -1, dataVersion = -1, schemaVersion = -1;
        bool settled = false;
        bool operator==(const DataStamp&) const = default;
    };
    DataStamp dataStamp();
    bool isOpen() const { return db_ != nullptr; }
    const QString& path() const { return path_; }

    // Begins a transaction; commits on commit(), which throws when the commit
    // fails, and rolls back when destroyed without it. Never throws when destroyed.
    class Transaction {
    public:
        explicit Transaction(Database& db);
        ~Transaction();
        void commit();
        Transaction(const Transaction&) = delete;
        Transaction& operator=(const Transaction&) = delete;

    private:
        Database& db_;
        bool open_ = true;
    };

private:
    friend class Recordset;
    Database(sqlite3* db, QString path);
    static std::unique_ptr<Database> openFile(const QString& path, const QString& password, bool create);
    // Throws unless `path` opens with `password` and holds one of the program's tables;
    // writes nothing, beside it neither.
    static void checkProgramDatabase(const QString& path, const QString& password);

    sqlite3_stmt* acquire(const QString& sql, const QVariantList& params);
    std::shared_ptr<const QHash<QString, int>> columnNames(sqlite3_stmt* stmt);
    sqlite3_stmt* prepared(const QString& sql);
    void release(const QString& sql, sqlite3_stmt* stmt);
    [[noreturn]] void fail(int rc, const QString& what) const;
    // Whether the file-size limit refused a write since the statement began.
    void watchWrites();
    bool writeRefused() const;

    sqlite3* db_ = nullptr;
    QString path_;
    quint64 refusalsBefore_ = 0;
    quint64 serial_ = 0;  // this connection object among those the program made
    QHash<QString, std::vector<sqlite3_stmt*>> idle_;
    // Column positions of each prepared statement by name, lower-cased and as
    // written, made once per statement.
    struct ColumnNames {
        std::vector<QByteArray> raw;
        std::shared_ptr<const QHash<QString, int>> index;
    };
    QHash<sqlite3_stmt*, ColumnNames> names_;
    // The statement execute() ran last, kept aside: an import runs one statement
    // many times over, and the same text is then found without hashing it.
    QString lastSql_;
    sqlite3_stmt* last_ = nullptr;
    // The texts execute() binds, in UTF-8, one after the other.
    QByteArray texts_;
    std::function<void()> progress_;
};

}  // namespace koravel
