#pragma once

// Rows of one race for the time-series sheet: runners, the race row and odds
// snapshots, written straight into the test database.

#include "shell/Globals.h"
#include "timeseries/JKUmaHyo.h"

#include <QVariant>

namespace koravel::test {

inline const JKRace kJKRace{QStringLiteral("20260322"), QStringLiteral("05"), QStringLiteral("11")};

inline QString Two(int n) { return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')); }

inline void AddRunner(const QString& umaban, const QString& wakuban, const QString& bamei,
                      const JKRace& race = kJKRace) {
    DB().execute(QStringLiteral("INSERT INTO UMA_RACE (Year, MonthDay, JyoCD, RaceNum, Wakuban, Umaban, Bamei) "
                                "VALUES (?, ?, ?, ?, ?, ?, ?)"),
                 {race.kaisaibi.left(4), race.kaisaibi.mid(4, 4), race.kaijyoNo, race.raceNo, wakuban, umaban, bamei});
}

// Runners 1 to n, frame (n + 1) / 2, named "ウマ01" ...
inline void AddRunners(int n, const JKRace& race = kJKRace) {
    for (int i = 1; i <= n; ++i)
        AddRunner(Two(i), QString::number((i + 1) / 2), QStringLiteral("ウマ") + Two(i), race);
}

inline void AddRaceRow(const QString& syussoTosu, const QString& torokuTosu, const QString& hassoTime = "1540") {
    DB().execute(QStringLiteral("INSERT INTO RACE (Year, MonthDay, JyoCD, RaceNum, SyussoTosu, TorokuTosu, HassoTime) "
                                "VALUES ('2026', '0322', '05', '11', ?, ?, ?)"),
                 {syussoTosu, torokuTosu, hassoTime});
}

inline void AddOdds(const QString& shubetu, const QString& kaime, const QString& time, const QVariant& odds,
                    const JKRace& race = kJKRace) {
    DB().execute(QStringLiteral("INSERT INTO JKOdds (kaisaibi, kaijyoNo, raceNo, shubetu, kaime, happyoDateTime, odds1, "
                                "odds2) VALUES (?, ?, ?, ?, ?, ?, ?, 0)"),
                 {race.kaisaibi, race.kaijyoNo, race.raceNo, shubetu, kaime, time, odds});
}

// Win and place odds of one horse at one time; 0 writes no row.
inline void AddSnapshot(const QString& time, int horse, double win, double place) {
    if (win != 0)
        AddOdds(QStringLiteral("1"), Two(horse), time, win);
    if (place != 0)
        AddOdds(QStringLiteral("2"), Two(horse), time, place);
}

}  // namespace koravel::test
