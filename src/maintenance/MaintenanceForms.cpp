#include "maintenance/MaintenanceForms.h"

#include "maintenance/frmAbout.h"
#include "maintenance/frmChat.h"
#include "maintenance/frmEnv.h"
#include "maintenance/frmMDBSaiteki.h"
#include "maintenance/frmTimeAdj.h"
#include "shell/Forms.h"

namespace koravel {

void RegisterMaintenanceForms() {
    RegisterForm(QStringLiteral("frmEnv"), [] { return new frmEnv; });
    RegisterForm(QStringLiteral("frmMDBSaiteki"), [] { return new frmMDBSaiteki; });
    RegisterForm(QStringLiteral("frmTimeAdj"), [] { return new frmTimeAdj; });
    RegisterForm(QStringLiteral("frmAbout"), [] { return new frmAbout; });
    RegisterCommand(QStringLiteral("ShowChat"), [] { ShowChat(); });
    RegisterCommand(QStringLiteral("OpenSupport"), [] { OpenSupport(); });
}

}  // namespace koravel
