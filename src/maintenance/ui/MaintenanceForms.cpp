/*
 * Registers the environment, optimisation, time adjustment and version windows with the window
 * registry, each made new by its factory lambda when asked for. The chat and support commands are
 * tied to ShowChat and OpenSupport.
 */
#include "maintenance/ui/MaintenanceForms.h"

#include "maintenance/ui/frmAbout.h"
#include "maintenance/ui/frmChat.h"
#include "maintenance/ui/frmEnv.h"
#include "maintenance/ui/frmMDBSaiteki.h"
#include "maintenance/ui/frmTimeAdj.h"
#include "shell/FormNames.h"
#include "shell/ui/Forms.h"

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
