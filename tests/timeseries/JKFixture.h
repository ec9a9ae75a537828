#pragma once

// Rows of one race for the time-series sheet: runners, the race row and odds
// snapshots, written straight into the test database.

#include "shell/Globals.h"
#include "timeseries/JKUmaHyo.h"

#include <QVariant>

namespace koravel::test {

inline const JKRace kJKRace{QStringLiteral("20260322"), QStringLiteral("05"), QStringLiteral("11")};

// Makes kJKRace the program's current race, post time 15:40.
inline void ChooseJKRace() {
    gKaisaibi = kJKRace.kaisaibi;
    gKaijyoNo = kJKRace.kaijyoNo;
    gRaceNo = kJKRace.raceNo;
    gHassoTime = QStringLiteral("20260322154000");
}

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

// The one race of a meeting day as the race list shows it: 2026-12-16, racecourse
// 05, race 1 at 15:40, runners 1 to 3, and their win and place odds at four times
// (horse n at 4n and 1.5n).
inline const JKRace kListedJKRace{QStringLiteral("20261216"), QStringLiteral("05"), QStringLiteral("01")};
inline void AddListedJKRace() {
    DB().execute(QStringLiteral("INSERT INTO SCHEDULE (Year, MonthDay, JyoCD, YoubiCD) VALUES ('2026', '1216', '05', '6')"));
    DB().execute(QStringLiteral("INSERT INTO RACE (Year, MonthDay, JyoCD, RaceNum, HassoTime, Ryakusyo10, SyubetuCD, "
                                "JyokenCD5, SyussoTosu, TorokuTosu) VALUES ('2026', '1216', '05', '01', '1540', "
                                "'テスト特別', '13', '005', '03', '03')"));
    AddRunners(3, kListedJKRace);
    for (const char* t : {"12160900", "12160938", "12161200", "12161530"})
        for (int horse = 1; horse <= 3; ++horse) {
            AddOdds(QStringLiteral("1"), Two(horse), QLatin1String(t), 4.0 * horse, kListedJKRace);
            AddOdds(QStringLiteral("2"), Two(horse), QLatin1String(t), 1.5 * horse, kListedJKRace);
        }
}

// Win and place odds of one horse at one time; 0 writes no row.
inline void AddSnapshot(const QString& time, int horse, double win, double place) {
    if (win != 0)
        AddOdds(QStringLiteral("1"), Two(horse), time, win);
    if (place != 0)
        AddOdds(QStringLiteral("2"), Two(horse), time, place);
}

}  // namespace koravel::test
