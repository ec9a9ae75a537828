#pragma once

#include "ipat/ShushiHyo.h"

#include <QString>

namespace koravel {

// The window whose totals the ledger records (the analysis screen), as the ledger reaches it.
class ShushiScreen {
public:
    virtual ~ShushiScreen() = default;
    // The race the screen shows.
    virtual ShushiRace shushiRace() const = 0;
    // The text of the screen's total `label`: lblKaimeSuu, lblTotalToshikin,
    // lblTotalHaraimodoshi or lblShushi.
    virtual QString totalText(const QString& label) const = 0;
    // The loss the loss-recovery method sets out to win back (txtLostKin).
    virtual void setLostKin(const QString& text) = 0;
};

// The screen registers itself while it is open; nullptr when none is.
void SetShushiScreen(ShushiScreen* screen);
ShushiScreen* CurrentShushiScreen();

}  // namespace koravel
