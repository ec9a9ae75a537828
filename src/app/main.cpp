// Koravel2: the main program.
#include "app/AppForms.h"
#include "app/Startup.h"
#include "maintenance/Retention.h"
#include "platform/ui/Looks.h"
#include "racedata/JVImporters.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Koravel2"));
    QApplication::setFont(koravel::UiFont());
    QApplication::setWindowIcon(koravel::AppIcon());
    QApplication::setQuitOnLastWindowClosed(false);

    koravel::RegisterJVImporters();
    koravel::RegisterAllForms();
    koravel::SetRetentionCleanup([](const koravel::SplashNotice& notice) { koravel::DeleteOldData(notice); });

    if (koravel::RunStartup(QCoreApplication::applicationDirPath()) != koravel::StartupEnd::MainShown)
        return 0;
    return app.exec();
}
