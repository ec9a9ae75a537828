/*
 * Ties each betting-site window name to a factory that makes a new instance, and the login command
 * to RunWebLogin. No window is built until the registry calls its factory.
 */
#include "ipat/ui/IpatForms.h"

#include "ipat/ui/frmLoginSettei.h"
#include "ipat/ui/frmNyukin.h"
#include "ipat/ui/frmShushi.h"
#include "ipat/ui/frmWebLogin.h"
#include "ipat/ui/frmZandaka.h"
#include "shell/FormNames.h"
#include "shell/ui/Forms.h"

namespace koravel {

void RegisterIpatForms() {
    RegisterForm(form::frmLoginSettei, [] { return new frmLoginSettei; });
    RegisterForm(form::frmShushi, [] { return new frmShushi; });
    RegisterForm(form::frmZandaka, [] { return new frmZandaka; });
    RegisterForm(form::frmNyukin, [] { return new frmNyukin; });
    RegisterForm(form::frmSeisan, [] { return new frmSeisan; });
    RegisterCommand(command::IPATLogin, [] { RunWebLogin(); });
}

}  // namespace koravel
