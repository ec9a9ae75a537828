/*
 * Shared data for the crash tests: the race they store into and a 4,896-row table, built the same
 * way by the test and by kaime_save_child, so both sides know the rows.
 */
#pragma once

#include "betting/KaimeHyo.h"
#include "shell/RaceKey.h"

namespace koravel::test {

inline const RaceKey kCrashRace{QStringLiteral("20260322"), QStringLiteral("05"), QStringLiteral("11")};

// Every trifecta of 18 horses (4,896 rows), each staked `amount` yen at the odds `amount`.5.
inline KaimeHyo CrashTable(int amount) {
    KaimeHyo t;
    // For amount 100 the odds text is "100.5", as the crash tests expect.
    const QString odds = Money::FromWhole(amount).toString() + QStringLiteral(".5");
    for (int a = 1; a <= 18; ++a)
        for (int b = 1; b <= 18; ++b)
            for (int c = 1; c <= 18; ++c) {
                // Only three different horses make a trifecta, which leaves 18 × 17 × 16 = 4,896
                // rows.
                if (a == b || a == c || b == c)
                    continue;
                KaimeHyoRec r;
                r.Shubetu = 8;
                r.Kachishiki = KachishikiName(8);
                // Each horse is padded to two digits, so horses 1, 2 and 3 give "010203".
                r.Kaime = QStringLiteral("%1%2%3").arg(a, 2, 10, QLatin1Char('0')).arg(b, 2, 10, QLatin1Char('0')).arg(c, 2, 10, QLatin1Char('0'));
                r.KonyuOdds = odds;
                r.SaishinOdds = odds;
                r.KonyuKin = QString::number(amount);
                t.push_back(r);
            }
    return t;
}

}  // namespace koravel::test
