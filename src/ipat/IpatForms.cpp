#include "ipat/IpatForms.h"

#include "ipat/frmLoginSettei.h"
#include "ipat/frmShushi.h"
#include "shell/Forms.h"

namespace koravel {

void RegisterIpatForms() {
    RegisterForm(QStringLiteral("frmLoginSettei"), [] { return new frmLoginSettei; });
    RegisterForm(QStringLiteral("frmShushi"), [] { return new frmShushi; });
}

}  // namespace koravel
