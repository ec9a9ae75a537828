/*
 * Registers the betting windows and commands with the shell's registry, and keeps the single
 * current KaimeScreen pointer that other code sets and reads. KaimeRace builds its key from the
 * global meeting day, venue and race number, so it reflects whatever race those globals hold at
 * the time of the call.
 */
#include "betting/BettingForms.h"

#include "betting/KaimeScreen.h"
#include "betting/frmChosei.h"
#include "betting/frmJyoken.h"
#include "betting/frmKin.h"
#include "betting/frmKohoUmaJyoken.h"
#include "betting/frmMarkYoso.h"
#include "shell/Forms.h"
#include "shell/Globals.h"
#include "timeseries/frmJKDataSearch.h"

namespace koravel {

namespace {
// Not owned here: SetKaimeScreen only stores the pointer.
KaimeScreen* gScreen = nullptr;
}  // namespace

RaceKey KaimeScreen::KaimeRace() const { return RaceKey{gKaisaibi, gKaijyoNo, gRaceNo}; }

void SetKaimeScreen(KaimeScreen* screen) { gScreen = screen; }
KaimeScreen* CurrentKaimeScreen() { return gScreen; }

void RegisterBettingForms() {
    RegisterForm(QStringLiteral("frmChosei"), [] { return new frmChosei; });
    RegisterForm(QStringLiteral("frmKin"), [] { return new frmKin; });
    RegisterForm(QStringLiteral("frmJyoken"), [] { return new frmJyoken; });
    RegisterCommand(QStringLiteral("frmMarkYoso"), [] { ShowMarkYoso(); });
    RegisterCommand(frmJKDataSearch::kKohoUmaCommand, [] { ShowKohoUmaJyoken(); });
}

}  // namespace koravel
