#pragma once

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
    QHash<QString, int> names_;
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
    // Calls `tick` every `steps` engine steps while a statement of this connection runs,
    // on the thread that runs it; an empty `tick` stops it. A failing tick stops the statement.
    void setProgressHandler(int steps, std::function<void()> tick);
    void close();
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
    sqlite3_stmt* prepared(const QString& sql);
    void release(const QString& sql, sqlite3_stmt* stmt);
    [[noreturn]] void fail(int rc, const QString& what) const;

    sqlite3* db_ = nullptr;
    QString path_;
    QHash<QString, std::vector<sqlite3_stmt*>> idle_;
    // The statement execute() ran last, kept aside: an import runs one statement
    // many times over, and the same text is then found without hashing it.
    QString lastSql_;
    sqlite3_stmt* last_ = nullptr;
    // The texts execute() binds, in UTF-8, one after the other.
    QByteArray texts_;
    std::function<void()> progress_;
};

}  // namespace koravel
