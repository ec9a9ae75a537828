// Koravel2: the main program.
#include "analysis/frmBunseki.h"
#include "betting/BettingForms.h"
#include "ipat/IpatForms.h"
#include "maintenance/MaintenanceForms.h"
#include "maintenance/Retention.h"
#include "platform/ui/Looks.h"
#include "racedata/JVImporters.h"
#include "racedata/frmBangumi.h"
#include "timeseries/TimeSeriesForms.h"
#include "app/Startup.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Koravel2"));
    QApplication::setFont(koravel::UiFont());
    QApplication::setWindowIcon(koravel::AppIcon());
    QApplication::setQuitOnLastWindowClosed(false);

    koravel::RegisterJVImporters();
    koravel::RegisterRaceDataForms();
    koravel::RegisterTimeSeriesForms();
    koravel::RegisterBettingForms();
    koravel::RegisterAnalysisForms();
    koravel::RegisterIpatForms();
    koravel::RegisterMaintenanceForms();
    koravel::SetRetentionCleanup(koravel::DeleteOldData);

    if (koravel::RunStartup(QCoreApplication::applicationDirPath()) != koravel::StartupEnd::MainShown)
        return 0;
    return app.exec();
}
