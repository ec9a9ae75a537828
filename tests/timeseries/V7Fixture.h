#pragma once

// A race whose V7 marks are worked out by hand, for the tests of the
// computation and of the screen.

#include "tests/timeseries/JKFixture.h"

namespace koravel::test {

// Nine horses whose win odds move between 08:30, 10:00 and 11:30 while their
// place odds stand still (so X = 0 and V = W), and a later snapshot at 15:00
// that the V7 times must not take.
//   AC ranks follow the horse numbers (place odds 1.6 .. 10): 1 to 4 by rank;
//   5 and 6 shorten most (W > 0, the two largest W); 8 lengthens most (the
//   lowest V); 7 and 9 are left: seven picks, marks by rank.
inline void AddNineHorses() {
    AddRunners(9);
    AddRaceRow(QStringLiteral("09"), QStringLiteral("09"));
    const struct {
        double t1, t2, t3, f;
    } horses[] = {{2, 2, 2, 1.6},   {3, 3, 3, 2},   {4, 4, 4, 2.5}, {5, 5, 5, 3.2}, {8, 6, 4, 4},
                  {9, 8.5, 8, 5},  {5, 6, 7, 6.4}, {4, 6, 9, 8},   {9, 9, 9, 10}};
    for (int h = 1; h <= 9; ++h) {
        const auto& o = horses[h - 1];
        AddSnapshot(QStringLiteral("03220830"), h, o.t1, o.f);
        AddSnapshot(QStringLiteral("03221000"), h, o.t2, o.f);
        AddSnapshot(QStringLiteral("03221130"), h, o.t3, o.f);
        AddSnapshot(QStringLiteral("03221500"), h, 10 - h * 0.5, 3);
    }
}

}  // namespace koravel::test
