#pragma once

#include "maintenance/Retention.h"
#include "platform/Error.h"
#include "platform/db/Database.h"
#include "platform/sys/Disk.h"
#include "shell/Globals.h"
#include "tests/support/Fixtures.h"
#include "tests/support/TestSupport.h"

#include <QFile>
#include <QStringList>
#include <gtest/gtest.h>

namespace koravel::test {

// A row of any table with the date columns as given, every other column a text of its
// own so that no key repeats.
inline void InsertRow(Database& db, const QString& table, const QVariantHash& dates, int n) {
    QStringList cols;
    QVariantList values;
    {
        Recordset rs = db.query(QStringLiteral("PRAGMA table_info(%1)").arg(table));
        while (rs.next()) {
            const QString c = rs.str(QStringLiteral("name"));
            cols << c;
            if (dates.contains(c))
                values << dates.value(c);
            else if (rs.str(QStringLiteral("type")) == QLatin1String("REAL"))
                values << 1.5;
            else
                values << QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
        }
    }
    QStringList marks;
    for (int i = 0; i < cols.size(); ++i)
        marks << QStringLiteral("?");
    ASSERT_EQ(db.execute(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                             .arg(table, cols.join(QLatin1Char(',')), marks.join(QLatin1Char(','))),
                         values),
              1)
        << table.toStdString();
}

// A row dated `day` ("YYYYMMDD") in any table, the date where the table keeps it.
inline void InsertDated(Database& db, const QString& table, const QString& day, int n) {
    InsertRow(db, table,
              {{QStringLiteral("kaisaibi"), day}, {QStringLiteral("Year"), day.left(4)}, {QStringLiteral("MonthDay"), day.mid(4)}},
              n);
}

inline qint64 Rows(Database& db, const QString& table, const QString& where = QString()) {
    return db.scalar(QStringLiteral("SELECT count(*) FROM %1 %2").arg(table, where)).toLongLong();
}

// The real disk with the drive's size and free space as the test says.
class SpaceDisk : public Disk {
public:
    SpaceDisk() { SetDisk(this); }
    ~SpaceDisk() override { SetDisk(nullptr); }
    qint64 fileSize(const QString& path) override { return RealDisk().fileSize(path); }
    DriveSpace space(const QString&) override { return {QStringLiteral("/data"), total, available}; }
    bool remove(const QString& path) override { return RealDisk().remove(path); }
    bool replace(const QString& from, const QString& to) override { return RealDisk().replace(from, to); }
    qint64 total = qint64(1) << 40;
    qint64 available = qint64(1) << 39;
};

// A program folder with kd.mdb open in gDB and the program folder as gAppPath.
class MaintenanceTest : public DatabaseTest {
protected:
    void SetUp() override {
        DatabaseTest::SetUp();
        folder.writeIni();
        gAppPath = folder.path();
    }
};

}  // namespace koravel::test
