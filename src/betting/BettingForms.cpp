#include "betting/BettingForms.h"

#include "betting/KaimeScreen.h"
#include "betting/frmChosei.h"
#include "betting/frmJyoken.h"
#include "betting/frmKin.h"
#include "shell/Forms.h"

namespace koravel {

namespace {
KaimeScreen* gScreen = nullptr;
}  // namespace

void SetKaimeScreen(KaimeScreen* screen) { gScreen = screen; }
KaimeScreen* CurrentKaimeScreen() { return gScreen; }

void RegisterBettingForms() {
    RegisterForm(QStringLiteral("frmChosei"), [] { return new frmChosei; });
    RegisterForm(QStringLiteral("frmKin"), [] { return new frmKin; });
    RegisterForm(QStringLiteral("frmJyoken"), [] { return new frmJyoken; });
}

}  // namespace koravel
