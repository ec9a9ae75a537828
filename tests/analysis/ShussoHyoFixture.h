/*
 * Provides the database fixture for the race card's tests. addRunner writes one UMA_RACE row,
 * keyed by a race and a horse number, with only the columns it is given. clearRunners empties the
 * table between table-driven cases, and umabans reads back the horse-number text of loaded rows so
 * a test can check their order.
 */
#pragma once

// The runner rows of a race in a fresh kd.mdb, for the race card's tests.

#include "analysis/ShussoHyo.h"
#include "shell/Globals.h"
#include "tests/support/Fixtures.h"

#include <QColor>
#include <QStringList>
#include <QVariantList>
#include <utility>
#include <vector>

namespace koravel::test {

using Columns = std::vector<std::pair<QString, QString>>;

inline const RaceKey kRace{QStringLiteral("20261220"), QStringLiteral("06"), QStringLiteral("11")};

inline const QColor kWhite(255, 255, 255);
inline const QColor kBlack(0, 0, 0);
inline const QColor kRed(255, 0, 0);
inline const QColor kBlue(0, 0, 255);
inline const QColor kYellow(255, 255, 0);

class ShussoHyoTest : public DatabaseTest {
protected:
    // One runner row with just the columns given; `race` defaults to kRace.
    static void addRunner(const QString& umaban, const Columns& cols, const RaceKey& race = kRace) {
        QStringList names{QStringLiteral("Year"), QStringLiteral("MonthDay"), QStringLiteral("JyoCD"),
                          QStringLiteral("RaceNum"), QStringLiteral("Umaban")};
        QVariantList values{race.year(), race.monthDay(), race.kaijyoNo, race.raceNo, umaban};
        for (const auto& [name, value] : cols) {
            names << name;
            values << value;
        }
        // One "?" per column: the five key columns plus two given ones make "?, " seven times, and
        // chopped() removes the trailing ", ".
        const QString marks = QStringLiteral("?, ").repeated(names.size()).chopped(2);
        // An ASSERT inside this helper returns only from addRunner; the calling test goes on
        // running after the failure is recorded.
        ASSERT_EQ(1, DB().execute(QStringLiteral("INSERT INTO UMA_RACE (%1) VALUES (%2)")
                                      .arg(names.join(QStringLiteral(", ")), marks),
                                  values));
    }
    static void clearRunners() { DB().execute(QStringLiteral("DELETE FROM UMA_RACE")); }

    static QStringList umabans(const QVector<ShussoRow>& rows) {
        QStringList out;
        for (const ShussoRow& r : rows)
            out << r.text[kColUmaban];
        return out;
    }
};

}  // namespace koravel::test
