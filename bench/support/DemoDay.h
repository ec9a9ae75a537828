#pragma once

#include "shell/RaceKey.h"

#include <QString>

class QTemporaryDir;
struct sqlite3;

namespace koravel::bench {

extern const QString kPassword;
extern const QString kDay;  // "YYYYMMDD" of the demo meeting day

// The demo meeting day written by jvgen into `dir` and imported as the race list's
// "最新情報取得" imports it (odds and time-series odds, trio and trifecta odds of
// real-time reads when `trioOdds`) into a fresh encrypted kd.mdb, which gDB opens.
// Gives the database's path.
QString ImportDemoDay(const QTemporaryDir& dir, bool trioOdds);

// The demo day's race with the most trifecta combinations, and their number.
RaceKey MostTrifectaRace(int& combinations);

// A read-only connection of the sqlite3 API to the database, with its key given.
sqlite3* OpenRaw(const QString& path);

// Throws when `rc` is a failure of the sqlite3 API.
void CheckSqlite(sqlite3* db, int rc, const char* what);

}  // namespace koravel::bench
