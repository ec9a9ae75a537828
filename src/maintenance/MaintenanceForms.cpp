/*
 * Registers four maintenance windows with the window registry, each made new by its factory lambda
 * when the registry asks for it. The chat and support commands are bound to ShowChat and
 * OpenSupport, which run when the command is given.
 */
#include "maintenance/MaintenanceForms.h"

#include "maintenance/frmAbout.h"
#include "maintenance/frmChat.h"
#include "maintenance/frmEnv.h"
#include "maintenance/frmMDBSaiteki.h"
#include "maintenance/frmTimeAdj.h"
#include "shell/FormNames.h"
#include "shell/Forms.h"

namespace koravel {

void RegisterMaintenanceForms() {
    RegisterForm(form::frmEnv, [] { return new frmEnv; });
    RegisterForm(form::frmMDBSaiteki, [] { return new frmMDBSaiteki; });
    RegisterForm(form::frmTimeAdj, [] { return new frmTimeAdj; });
    RegisterForm(form::frmAbout, [] { return new frmAbout; });
    RegisterCommand(command::ShowChat, [] { ShowChat(); });
    RegisterCommand(command::OpenSupport, [] { OpenSupport(); });
}

}  // namespace koravel
