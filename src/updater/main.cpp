// Koravel2vu: the updater of the main program.
#include "platform/ui/Looks.h"
#include "updater/frmKoravel2vu.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Koravel2vu"));
    QApplication::setFont(koravel::UiFont());
    QApplication::setWindowIcon(koravel::AppIcon());
    koravel::frmKoravel2vu window;
    window.show();
    return app.exec();
}
