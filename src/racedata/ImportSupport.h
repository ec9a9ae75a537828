#pragma once

// What the importers share: the grouped writes of one record and the column
// tables that cut a record into the values of one row.

#include "platform/db/Database.h"

#include <QByteArray>
#include <QString>
#include <QVariantList>
#include <functional>
#include <optional>
#include <vector>

namespace koravel {

// The writes of one record, grouped into one transaction for speed. While a
// read runs (an ImportBatch is alive) the records share one transaction that
// is committed at least every 20 ms, before window events are let in and when
// the read ends. Rows end up exactly as single statements would leave them:
// - when a write fails, what was written before it is committed as the
//   failure passes on;
// - window events never run inside the open transaction: ImportYield()
//   commits first when it is about to let them in.
class RecordWrites {
public:
    RecordWrites() = default;
    ~RecordWrites();
    RecordWrites(const RecordWrites&) = delete;
    RecordWrites& operator=(const RecordWrites&) = delete;

    // One statement on the shared connection; the rows it changed (0 when a key refused it).
    int exec(const QString& sql, const QVariantList& params);
    // The record's writes are complete (outside a read they are committed now).
    void commit();
    // Lets window events run between two writes, on the 20 ms clock.
    void yield();

private:
    std::optional<Database::Transaction> tx_;
};

// While one is alive (a command's downloads, or one read) the log of written
// pages is copied into the database less often and more pages stay cached; the
// connection's own settings come back when the last one ends, failed or not.
class ImportHold {
public:
    ImportHold();
    ~ImportHold();
    ImportHold(const ImportHold&) = delete;
    ImportHold& operator=(const ImportHold&) = delete;
};

// The writes of a whole read share transactions, as described above. The read
// ends with finish(), whose commit throws when it fails. Destroyed without
// finish() (a failure is on its way out), it commits what it can and never throws.
class ImportBatch {
public:
    ImportBatch();
    ~ImportBatch();
    ImportBatch(const ImportBatch&) = delete;
    ImportBatch& operator=(const ImportBatch&) = delete;

    void finish();

private:
    ImportHold hold_;
    bool finished_ = false;
};

// Every yield of an import: at most every 20 ms, the pending rows are
// committed and the window events handled.
void ImportYield();

// Runs a command's deletes of the rows it imports again. Those rows are a cache
// of what JV-Link delivers, so the space they leave is not overwritten with
// zeros, which would write every page they free once more; the connection's
// setting comes back after them, failed or not. No window event runs meanwhile.
void RunImportDeletes(const std::function<void()>& deletes);

// One column of a row cut from a record: 1-based byte position and length.
struct JVColumn {
    enum Kind { Text, Hex };
    QString name;
    int pos;
    int len;
    Kind kind = Text;
};
using JVColumns = std::vector<JVColumn>;

// Appends the columns name1 to nameN, at start, start + step, ... and `len` bytes each.
void AddSeries(JVColumns& cols, const char* name, int start, int step, int len, int count);

// The row's values in column order: GetFieldStr, or for Hex the hexadecimal
// value in decimal text.
QVariantList ColumnValues(const QByteArray& rec, const JVColumns& cols);
// INSERT INTO table (columns) VALUES (?, ...).
QString InsertSql(const char* table, const JVColumns& cols);
// Column names joined by ", ", each followed by `suffix` (" = ?" for updates).
QString ColumnList(const JVColumns& cols, const char* suffix = "");

// A whole number of 0 or more written with at least `width` digits ("07", "0123").
QString Digits(int value, int width);

}  // namespace koravel
