#pragma once

#include "shell/RaceKey.h"

namespace koravel {

// The window that shows the allocation table (the analysis screen), as the betting
// windows below it reach it.
class KaimeScreen {
public:
    virtual ~KaimeScreen() = default;
    // Allocates the whole table with the screen's inputs; false while another allocation
    // of the table runs. Draws nothing.
    virtual bool CalcHaibun() = 0;
    virtual void ShowKaimeGokei() = 0;
    virtual void ShowKaimeHyo() = 0;
    // The race whose table the screen shows; the shared current race unless the screen
    // keeps its own (the race list may choose another day meanwhile).
    virtual RaceKey KaimeRace() const;
};

// The screen registers itself while it is open; nullptr when none is.
void SetKaimeScreen(KaimeScreen* screen);
KaimeScreen* CurrentKaimeScreen();

// What the betting windows ask of the open screen; each does nothing when none is open.
// The race of the screen's table; the shared current race when no screen is open.
RaceKey CurrentKaimeRace();
// Draws the table's total and the table again.
void ShowKaime();
// After rows were added: allocates the whole table again, then draws it.
void AllocateAndShowKaime();
// "買目クリア": empties the table unless it is busy, then draws it.
void ClearAndShowKaime();

}  // namespace koravel
