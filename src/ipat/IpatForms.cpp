#include "ipat/IpatForms.h"

#include "ipat/frmLoginSettei.h"
#include "ipat/frmNyukin.h"
#include "ipat/frmShushi.h"
#include "ipat/frmWebLogin.h"
#include "ipat/frmZandaka.h"
#include "shell/Forms.h"

namespace koravel {

void RegisterIpatForms() {
    RegisterForm(QStringLiteral("frmLoginSettei"), [] { return new frmLoginSettei; });
    RegisterForm(QStringLiteral("frmShushi"), [] { return new frmShushi; });
    RegisterForm(QStringLiteral("frmZandaka"), [] { return new frmZandaka; });
    RegisterForm(QStringLiteral("frmNyukin"), [] { return new frmNyukin; });
    RegisterForm(QStringLiteral("frmSeisan"), [] { return new frmSeisan; });
    RegisterCommand(QStringLiteral("IPATLogin"), [] { RunWebLogin(); });
}

}  // namespace koravel
