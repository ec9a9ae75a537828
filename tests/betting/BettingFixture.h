#pragma once

// A kd.mdb with the odds, payouts and marks of made-up races.
#include "shell/Globals.h"
#include "shell/RaceKey.h"
#include "tests/support/TestSupport.h"

#include <QStringList>
#include <QVariant>
#include <utility>
#include <vector>

namespace koravel::test {

inline const RaceKey kRaceA{QStringLiteral("20260322"), QStringLiteral("06"), QStringLiteral("11")};
inline const RaceKey kRaceB{QStringLiteral("20260322"), QStringLiteral("06"), QStringLiteral("12")};

// The RACE rows of kRaceA and kRaceB, no more than their keys.
inline void AddRaceRows() {
    for (const RaceKey* r : {&kRaceA, &kRaceB})
        DB().execute(QStringLiteral("INSERT INTO RACE (Year, MonthDay, JyoCD, RaceNum) VALUES (?, ?, ?, ?)"),
                     {r->year(), r->monthDay(), r->kaijyoNo, r->raceNo});
}

inline void AddOdds(const RaceKey& race, int shubetu, const QString& kaime, const QVariant& odds1) {
    DB().execute(QStringLiteral("INSERT INTO odds (kaisaibi, kaijyoNo, raceNo, shubetu, kaime, odds1, odds2) "
                                "VALUES (?, ?, ?, ?, ?, ?, 0)"),
                 {race.kaisaibi, race.kaijyoNo, race.raceNo, QString::number(shubetu), kaime, odds1});
}

// A HARAI row of the race with the given columns set.
inline void AddHarai(const RaceKey& race, const std::vector<std::pair<QString, QString>>& columns) {
    QStringList names{QStringLiteral("Year"), QStringLiteral("MonthDay"), QStringLiteral("JyoCD"), QStringLiteral("RaceNum")};
    QVariantList values{race.year(), race.monthDay(), race.kaijyoNo, race.raceNo};
    for (const auto& [name, value] : columns) {
        names << name;
        values << value;
    }
    const QString marks = QStringLiteral("?,").repeated(names.size()).chopped(1);
    DB().execute(QStringLiteral("INSERT INTO HARAI (%1) VALUES (%2)").arg(names.join(u','), marks), values);
}

// Table YosoMark as the V7 index keeps it, with the race's marks by horse number.
inline void AddYosoMarks(const RaceKey& race, const std::vector<std::pair<QString, QString>>& marks) {
    DB().execute(QStringLiteral("CREATE TABLE IF NOT EXISTS YosoMark (kaisaibi TEXT, kaijyoNo TEXT, raceNo TEXT, "
                                "umaBan TEXT, mark TEXT)"));
    for (const auto& [uma, mark] : marks)
        DB().execute(QStringLiteral("INSERT INTO YosoMark VALUES (?, ?, ?, ?, ?)"),
                     {race.kaisaibi, race.kaijyoNo, race.raceNo, uma, mark});
}

}  // namespace koravel::test
