#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace koravel {

// A table of kd.mdb, as db/schema.sql makes it.
struct KdTable {
    QString name;
    // The columns that hold a row's date and lead the table's key: `kaisaibi` ("YYYYMMDD"),
    // or `Year` and `MonthDay`. The clean-up deletes the rows past the retention; a table
    // without them keeps its rows whatever their age.
    QStringList dateColumns;
    // The optimisation window's initialisation empties it: every table but the code lists
    // and the login sets.
    bool data = true;
};

// Every table of kd.mdb, in the order the clean-up and the initialisation go through them.
const QList<KdTable>& KdTables();

}  // namespace koravel
