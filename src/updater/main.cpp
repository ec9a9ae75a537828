// Koravel2vu: the updater of the main program.
#include "platform/archive/Signature.h"
#include "platform/settings/Settings.h"
#include "platform/sys/Process.h"
#include "platform/sys/Usage.h"
#include "platform/ui/Looks.h"
#include "platform/ui/WindowServices.h"
#include "updater/ui/frmKoravel2vu.h"

#include <QApplication>
#include <QDir>

namespace {

const char kUsage[] =
    "usage: Koravel2vu\n"
    "The updater of Koravel2, which starts it when a newer version is announced: downloads\n"
    "the update archive and its signature from the publisher's server, checks them and\n"
    "installs the update in the program folder it lies in. Takes no arguments.\n";

}  // namespace

int main(int argc, char** argv) {
    if (koravel::AnswerHelp(argc, argv, kUsage))
        return 0;
    koravel::CatchFileSizeSignal();
    QApplication app(argc, argv);
    koravel::InstallWindowServices();
    QApplication::setApplicationName(QStringLiteral("Koravel2vu"));
    QApplication::setFont(koravel::UiFont());
    QApplication::setWindowIcon(koravel::AppIcon());

    // The program folder is the updater's own.
    const QString folder = QDir(QCoreApplication::applicationDirPath()).canonicalPath();
    QDir::setCurrent(folder);
    // One updater at a time works on the folder; a second one started meanwhile ends at once.
    koravel::InstanceLock lock(folder + QLatin1Char('/') + koravel::kUpdaterLockFile);
    if (!lock.acquire())
        return 0;
    koravel::UpdateSetup setup;
    setup.programFolder = folder;
    setup.publisherServer = koravel::InstallSettings::load(folder).publisherServer;
    // The publisher's key is fixed when the updater is built.
    setup.publicKey = koravel::PublicKeyFromHex(QByteArrayLiteral(KORAVEL_RELEASE_PUBLIC_KEY));

    koravel::frmKoravel2vu window;
    if (window.Form_Load(setup) == koravel::Update::End::DownloadFailed)
        return 0;
    return app.exec();
}
