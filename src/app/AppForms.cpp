#include "app/AppForms.h"

#include "analysis/frmBunseki.h"
#include "betting/BettingForms.h"
#include "ipat/IpatForms.h"
#include "maintenance/MaintenanceForms.h"
#include "racedata/frmBangumi.h"
#include "timeseries/TimeSeriesForms.h"

namespace koravel {

void RegisterAllForms() {
    RegisterRaceDataForms();
    RegisterTimeSeriesForms();
    RegisterBettingForms();
    RegisterAnalysisForms();
    RegisterIpatForms();
    RegisterMaintenanceForms();
}

}  // namespace koravel
