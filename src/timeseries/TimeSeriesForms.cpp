#include "timeseries/TimeSeriesForms.h"

#include "shell/Forms.h"
#include "timeseries/frmJKDataSearch.h"

namespace koravel {

void RegisterTimeSeriesForms() {
    RegisterForm(QStringLiteral("frmJKDataSearch"), [] { return new frmJKDataSearch; });
}

}  // namespace koravel
