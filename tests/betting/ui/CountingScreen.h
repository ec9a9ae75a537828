#pragma once

// The analysis screen as the betting windows reach it: the equal method at 100 yen,
// the redraws counted.
#include "betting/KaimeHyo.h"
#include "betting/ui/KaimeScreen.h"
#include "shell/Globals.h"

#include <optional>

namespace koravel::test {

class CountingScreen : public KaimeScreen {
public:
    bool CalcHaibun() override {
        ++calc;
        HaibunInputs in;
        in.unit = Money::FromWhole(100);
        return koravel::CalcHaibun(gKaimeHyo, in, {}).ran;
    }
    void ShowKaimeGokei() override { ++gokei; }
    void ShowKaimeHyo() override { ++hyo; }
    RaceKey KaimeRace() const override { return race ? *race : KaimeScreen::KaimeRace(); }
    int calc = 0, gokei = 0, hyo = 0;
    std::optional<RaceKey> race;  // the screen's own race
};

}  // namespace koravel::test
