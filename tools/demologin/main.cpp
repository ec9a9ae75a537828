// demo-login: stores a login set in kd.mdb of a program folder, protected as
// the login settings window stores it, and makes it the chosen set.
//   demo-login PROGRAM_FOLDER NETID KANYUNO ANSYONO PARSNO [MEMO]
#include "ipat/LoginInfo.h"
#include "platform/Error.h"
#include "platform/settings/Settings.h"
#include "platform/sys/Usage.h"
#include "shell/Globals.h"

#include <QCoreApplication>
#include <QDir>
#include <cstdio>

namespace {

const char kUsage[] =
    "usage: demo-login PROGRAM_FOLDER NETID KANYUNO ANSYONO PARSNO [MEMO]\n"
    "Stores login set 1 in the folder's kd.mdb, protected as the login settings window stores\n"
    "it, and makes it the chosen set.\n";

}  // namespace

int main(int argc, char** argv) {
    if (koravel::AnswerHelp(argc, argv, kUsage))
        return 0;
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 6 && args.size() != 7) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    const QString folder = QDir(args[1]).absolutePath();
    try {
        const auto install = koravel::InstallSettings::load(folder);
        koravel::gDB = koravel::Database::open(folder + QStringLiteral("/kd.mdb"), install.databasePassword);
        koravel::SaveLoginInfo(QStringLiteral("1"), {args[2], args[3], args[4], args[5], args.value(6)});
        koravel::SaveSetting(QStringLiteral("optLoginSetNo"), QStringLiteral("1"));
        koravel::gDB.reset();
        std::printf("login set 1 stored\n");
        return 0;
    } catch (const koravel::Error& e) {
        std::fprintf(stderr, "demo-login: %s\n", e.description().toLocal8Bit().constData());
        return 1;
    }
}
