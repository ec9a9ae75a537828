/*
 * Keeps the one open allocation screen in a file-level pointer and routes the betting windows'
 * requests to it, each doing nothing while no screen is registered. It also gives the window
 * registry the constructors of frmChosei, frmKin and frmJyoken and the commands for frmMarkYoso
 * and frmKohoUmaJyoken.
 */
#include "betting/ui/BettingForms.h"

#include "betting/KaimeHyo.h"
#include "betting/ui/KaimeScreen.h"
#include "betting/ui/frmChosei.h"
#include "betting/ui/frmJyoken.h"
#include "betting/ui/frmKin.h"
#include "betting/ui/frmKohoUmaJyoken.h"
#include "betting/ui/frmMarkYoso.h"
#include "shell/FormNames.h"
#include "shell/ui/Forms.h"
#include "shell/Globals.h"
#include "timeseries/ui/frmJKDataSearch.h"

namespace koravel {

namespace {
KaimeScreen* gScreen = nullptr;
}  // namespace

RaceKey KaimeScreen::KaimeRace() const { return RaceKey{gKaisaibi, gKaijyoNo, gRaceNo}; }

void SetKaimeScreen(KaimeScreen* screen) { gScreen = screen; }
KaimeScreen* CurrentKaimeScreen() { return gScreen; }

// Without a screen the race comes from the shared globals, as the default KaimeRace also does.
RaceKey CurrentKaimeRace() { return gScreen ? gScreen->KaimeRace() : RaceKey{gKaisaibi, gKaijyoNo, gRaceNo}; }

void ShowKaime() {
    if (gScreen) {
        gScreen->ShowKaimeGokei();
        gScreen->ShowKaimeHyo();
    }
}

void AllocateAndShowKaime() {
    if (gScreen) {
        // Allocation comes first so the drawn table shows the new amounts; a false result is
        // ignored and the table is drawn anyway.
        gScreen->CalcHaibun();
        ShowKaime();
    }
}

void ClearAndShowKaime() {
    // The table is redrawn only when ClearKaimeHyo reports that it emptied it.
    if (ClearKaimeHyo(gKaimeHyo))
        ShowKaime();
}

void RegisterBettingForms() {
    RegisterForm(form::frmChosei, [] { return new frmChosei; });
    RegisterForm(form::frmKin, [] { return new frmKin; });
    RegisterForm(form::frmJyoken, [] { return new frmJyoken; });
    RegisterCommand(command::frmMarkYoso, [] { ShowMarkYoso(); });
    RegisterCommand(command::frmKohoUmaJyoken, [] { ShowKohoUmaJyoken(); });
}

}  // namespace koravel
