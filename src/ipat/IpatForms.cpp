#include "ipat/IpatForms.h"

#include "ipat/frmLoginSettei.h"
#include "shell/Forms.h"

namespace koravel {

void RegisterIpatForms() {
    RegisterForm(QStringLiteral("frmLoginSettei"), [] { return new frmLoginSettei; });
}

}  // namespace koravel
