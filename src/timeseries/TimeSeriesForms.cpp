/*
 * Registers the time-series search form by its form name; the factory lambda builds a new
 * frmJKDataSearch each time it is called.
 */
#include "timeseries/TimeSeriesForms.h"

#include "shell/FormNames.h"
#include "shell/Forms.h"
#include "timeseries/frmJKDataSearch.h"

namespace koravel {

void RegisterTimeSeriesForms() {
    RegisterForm(form::frmJKDataSearch, [] { return new frmJKDataSearch; });
}

}  // namespace koravel
