#pragma once

#include "platform/db/Database.h"

#include <QString>
#include <memory>

namespace koravel {

// The program's version: 1.2.0.
inline constexpr int kVersionMajor = 1;
inline constexpr int kVersionMinor = 2;
inline constexpr int kVersionRevision = 0;
// "Version 1.20"
QString VersionText();
// "120", compared with the publisher's answer.
QString VersionKey();
inline const QString kAppTitle = QStringLiteral("Koravel2");

// The one open connection to kd.mdb.
extern std::unique_ptr<Database> gDB;
// The program folder, without a trailing separator; also the working directory.
extern QString gAppPath;
// Days race data is kept.
extern short gSaveKikan;

// Import switches: a stored read stores odds ("1"); a real-time read stores trio and trifecta odds (not "0").
extern QString gOddsGet;
extern QString gOpt3Get;
// The year whose schedule rows the running schedule read has already replaced.
extern QString gScheduleYear;

// The chosen IPAT login set and its credentials, in memory only.
extern QString gLoginSetNo;
extern QString gNetId;
extern QString gKanyuNo;
extern QString gAnsyoNo;
extern QString gP_ArsNo;
extern QString gLoginMemo;

// The current race.
extern QString gKaisaibi;
extern QString gKaijyoNo;
extern QString gRaceNo;
extern QString gKaijyoName;
extern QString gShimekiriTime;
extern QString gHassoTime;

// "1" while the ledger is opened to fetch the accumulated loss.
extern QString gLostGetMode;

// The connection, or a failure a user can read when there is none.
Database& DB();

// Back to the values at start (tests).
void ResetGlobals();

}  // namespace koravel
