/*
 * Registers the time-series search window with the form registry, under its form name, as a
 * factory that builds it on demand.
 */
#include "timeseries/ui/TimeSeriesForms.h"

#include "shell/FormNames.h"
#include "shell/ui/Forms.h"
#include "timeseries/ui/frmJKDataSearch.h"

namespace koravel {

void RegisterTimeSeriesForms() {
    RegisterForm(form::frmJKDataSearch, [] { return new frmJKDataSearch; });
}

}  // namespace koravel
