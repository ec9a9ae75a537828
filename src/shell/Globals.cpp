/*
 * Defines the shared program state declared in Globals.h with its start values, the version
 * strings, the guarded way to the database, and a reset back to those start values.
 */
#include "shell/Globals.h"

#include "platform/Error.h"

namespace koravel {

std::unique_ptr<Database> gDB;
QString gAppPath;
short gSaveKikan = 20;
QString gOddsGet;
QString gScheduleYear;
QString gOpt3Get = QStringLiteral("0");
QString gLoginSetNo = QStringLiteral("1");
QString gNetId;
QString gKanyuNo;
QString gAnsyoNo;
QString gP_ArsNo;
QString gLoginMemo;
QString gKaisaibi;
QString gKaijyoNo;
QString gRaceNo;
QString gKaijyoName;
QString gShimekiriTime;
QString gHassoTime;
QString gLostGetMode;

QString VersionText() {
    // With 1, 2 and 0 this gives "Version 1.20", because minor and revision are joined with no
    // separator.
    return QStringLiteral("Version %1.%2%3").arg(kVersionMajor).arg(kVersionMinor).arg(kVersionRevision);
}

QString VersionKey() { return QStringLiteral("%1%2%3").arg(kVersionMajor).arg(kVersionMinor).arg(kVersionRevision); }

Database& DB() {
    // Throws rather than returning, so a missing or closed connection reaches the caller's error
    // guard as a readable failure.
    if (!gDB || !gDB->isOpen())
        throw Error(QStringLiteral("Database"), kErrDatabase + 91, QStringLiteral("データベースが開かれていません。"));
    return *gDB;
}

void ResetGlobals() {
    gDB.reset();
    gAppPath.clear();
    // These must match the initial values above, or a reset state differs from a fresh start.
    gSaveKikan = 20;
    gOddsGet.clear();
    gScheduleYear.clear();
    gOpt3Get = QStringLiteral("0");
    gLoginSetNo = QStringLiteral("1");
    for (QString* s : {&gNetId, &gKanyuNo, &gAnsyoNo, &gP_ArsNo, &gLoginMemo, &gKaisaibi, &gKaijyoNo, &gRaceNo,
                       &gKaijyoName, &gShimekiriTime, &gHassoTime, &gLostGetMode})
        s->clear();
}

}  // namespace koravel
