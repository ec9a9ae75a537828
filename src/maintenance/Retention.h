#pragma once

#include <QDate>
#include <QString>
#include <QStringList>

namespace koravel {

class Database;

// A table the clean-up ages and how its date is read ("YYYYMMDD").
struct AgedTable {
    QString name;
    QString dateExpr;  // `kaisaibi`, or `Year || MonthDay`
};

// The fifteen aged tables, in the order of deletion.
const QList<AgedTable>& AgedTables();
// The nineteen tables the optimisation window empties, in its order.
const QStringList& DataTables();

// Retention in days as the clean-up takes it: outside 2 to 1000, the default 20.
int RetentionDays(int stored);
// The last day deleted: today minus `days`, as "YYYYMMDD".
QString RetentionCutoff(const QDate& today, int days);

// Deletes every row dated on or before `cutoff` from the aged tables, one statement each.
void DeleteOldRows(Database& db, const QString& cutoff);

// Empties the data tables in one transaction: a failure leaves every row.
void EmptyDataTables(Database& db);

// The clean-up the start-up runs: old rows deleted, then the compaction offered.
// Reports its own failures.
void DeleteOldData();

}  // namespace koravel
