#pragma once

#include <QDate>
#include <QString>
#include <QStringList>
#include <functional>

namespace koravel {

class Database;

// A table the clean-up ages and the columns that hold a row's date, which lead the
// table's key: `kaisaibi` ("YYYYMMDD"), or `Year` and `MonthDay` joined.
struct AgedTable {
    QString name;
    QStringList dateColumns;
    // The row's date as the clean-up compares it, in SQL.
    QString dateExpr() const { return dateColumns.join(QStringLiteral(" || ")); }
};

// The fifteen aged tables, in the order of deletion.
const QList<AgedTable>& AgedTables();
// The nineteen tables the optimisation window empties, in its order.
const QStringList& DataTables();

// Retention in days as the clean-up takes it: outside 2 to 1000, the default 20.
int RetentionDays(int stored);
// The last day deleted: today minus `days`, as "YYYYMMDD".
QString RetentionCutoff(const QDate& today, int days);

// Deletes every row dated on or before `cutoff` (compared as text) from the aged tables,
// table by table in their order, a day at a time. Every row is found through the key.
void DeleteOldRows(Database& db, const QString& cutoff);
// Tests: called on the deleting thread before each day of a table is deleted; may throw.
void SetDeleteDayHook(std::function<void(const QString& table, const QString& day)> hook);

// Empties the data tables in one transaction: a failure leaves every row.
void EmptyDataTables(Database& db);

// What the clean-up says while it deletes, to be shown on the splash window; "" takes it away.
using CleanupNotice = std::function<void(const QString& text)>;
inline const QString kDeletingNotice = QStringLiteral("古いデータを削除しています。しばらくお待ちください。");

// The clean-up the start-up runs: old rows deleted off the window's thread, then the
// compaction offered. Reports its own failures.
void DeleteOldData(const CleanupNotice& notice = {});

}  // namespace koravel
