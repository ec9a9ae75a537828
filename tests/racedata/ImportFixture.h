#pragma once

// A fresh kd.mdb per test, the current day set, and records built for a race.

#include "shell/Globals.h"
#include "tests/support/Fixtures.h"
#include "tests/support/TestSupport.h"
#include "tests/support/TextLabel.h"
#include "tools/sim/JVRecordBuilder.h"

#include <QStringList>
#include <algorithm>
#include <initializer_list>
#include <gtest/gtest.h>

namespace koravel::test {

// Race 11 at Tokyo (05) on 25 May 2008, second meeting, twelfth day.
struct RaceId {
    QString day = QStringLiteral("20080525");
    QString jyo = QStringLiteral("05");
    QString race = QStringLiteral("11");
};

// A record of `type` with the race key in bytes 12 to 27.
inline sim::JVRecordBuilder RaceRecord(const char* type, int length, const RaceId& r = {}) {
    sim::JVRecordBuilder b(type, length);
    b.str(12, 8, r.day).str(20, 2, r.jyo).str(22, 2, QStringLiteral("02")).str(24, 2, QStringLiteral("12"));
    b.str(26, 2, r.race);
    return b;
}

// An O1 record announced at 12-16 15:00 with the win and place odds (tenths) of
// horses 1, 2, ...: place a third of win, 1.0 at the least.
inline QByteArray WithO1Odds(sim::JVRecordBuilder b, std::initializer_list<int> tenths) {
    b.str(28, 8, QStringLiteral("12161500"));
    int i = 0;
    for (int t : tenths) {
        b.num(44 + 8 * i, 2, i + 1).num(46 + 8 * i, 4, t);
        b.num(268 + 12 * i, 2, i + 1).num(270 + 12 * i, 4, std::max(10, t / 3));
        ++i;
    }
    return b;
}

class ImportTest : public DatabaseTest {
protected:
    void SetUp() override {
        DatabaseTest::SetUp();
        gKaisaibi = RaceId().day;
    }

    // Every row of a query, each as its column texts.
    static QList<QStringList> Rows(const QString& sql, const QVariantList& params = {}) {
        QList<QStringList> out;
        Recordset rs = DB().query(sql, params);
        while (rs.next()) {
            QStringList row;
            for (int i = 0; i < rs.columnCount(); ++i)
                row << rs.str(i);
            out << row;
        }
        return out;
    }
    static qint64 Count(const QString& tableAndWhere, const QVariantList& params = {}) {
        return DB().scalar(QStringLiteral("SELECT count(*) FROM ") + tableAndWhere, params).toLongLong();
    }
    // Rows changed on the connection so far.
    static qint64 Changes() { return DB().scalar(QStringLiteral("SELECT total_changes()")).toLongLong(); }

    // Bare runner rows (race key and horse number only).
    static void SeedRunners(const QStringList& umaban, const RaceId& r = {}) {
        for (const QString& u : umaban)
            DB().execute(QStringLiteral("INSERT INTO UMA_RACE (Year, MonthDay, JyoCD, RaceNum, Umaban) "
                                        "VALUES (?, ?, ?, ?, ?)"),
                         {r.day.left(4), r.day.mid(4), r.jyo, r.race, u});
    }
};

}  // namespace koravel::test
