/*
 * Registers each IPAT window with the shell under its form name, with a factory that creates a new
 * instance per call, and registers the IPAT login command so that it runs the web login.
 */
#include "ipat/IpatForms.h"

#include "ipat/frmLoginSettei.h"
#include "ipat/frmNyukin.h"
#include "ipat/frmShushi.h"
#include "ipat/frmWebLogin.h"
#include "ipat/frmZandaka.h"
#include "shell/FormNames.h"
#include "shell/Forms.h"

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
