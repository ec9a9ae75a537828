// Koravel2: the main program.
#include "app/AppForms.h"
#include "app/Startup.h"
#include "maintenance/Retention.h"
#include "platform/sys/Process.h"
#include "platform/sys/Usage.h"
#include "platform/ui/Looks.h"
#include "platform/ui/WindowServices.h"
#include "racedata/JVImporters.h"

#include <QApplication>

namespace {

const char kUsage[] =
    "usage: Koravel2\n"
    "Analyses the races of a meeting day and places bets on the betting site. Takes no\n"
    "arguments: works in the program folder it lies in (kd.mdb, Koravel2.ini) with the\n"
    "user's settings in ~/.config/Koravel2/Koravel2.ini.\n";

}  // namespace

int main(int argc, char** argv) {
    // Help is answered before QApplication is created, so a usage request returns before any
    // window setup.
    if (koravel::AnswerHelp(argc, argv, kUsage))
        return 0;
    koravel::CatchFileSizeSignal();
    QApplication app(argc, argv);
    koravel::InstallWindowServices();
    QApplication::setApplicationName(QStringLiteral("Koravel2"));
    QApplication::setFont(koravel::UiFont());
    QApplication::setWindowIcon(koravel::AppIcon());
    // With this off, closing the splash window does not end the event loop on its own.
    QApplication::setQuitOnLastWindowClosed(false);

    // Importers, forms and the retention clean-up must be registered before RunStartup, which may
    // show windows and run the clean-up.
    koravel::RegisterJVImporters();
    koravel::RegisterAllForms();
    koravel::SetRetentionCleanup([](const koravel::SplashNotice& notice) { koravel::DeleteOldData(notice); });

    // Only MainShown enters the event loop; when the updater starts or start-up stops, main
    // returns 0 at once.
    if (koravel::RunStartup(QCoreApplication::applicationDirPath()) != koravel::StartupEnd::MainShown)
        return 0;
    return app.exec();
}
