/*
 * Registers every window group in turn: race data, time series, betting, analysis, IPAT and
 * maintenance, so the main window can open each one by name.
 */
#include "app/AppForms.h"

#include "analysis/ui/frmBunseki.h"
#include "betting/ui/BettingForms.h"
#include "ipat/ui/IpatForms.h"
#include "maintenance/ui/MaintenanceForms.h"
#include "racedata/ui/frmBangumi.h"
#include "timeseries/ui/TimeSeriesForms.h"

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
