// Builds the demo meeting day that the benches share. ImportDemoDay generates the day's JV data in
// the given folder, creates an encrypted kd.mdb beside it, imports the year schedule and the day,
// and leaves that database open as gDB. MostTrifectaRace queries gDB, so it must run after
// ImportDemoDay. OpenRaw opens a kd.mdb read-only through the sqlite3 API with the same password.
#define SQLITE_HAS_CODEC 1

#include "bench/support/DemoDay.h"

#include "platform/Error.h"
#include "platform/db/Database.h"
#include "platform/jvlink/FolderJVLink.h"
#include "racedata/DayImport.h"
#include "racedata/JVImporters.h"
#include "shell/Globals.h"
#include "tools/jvgen/JVGen.h"
#include "tools/jvimport/ImportTool.h"
#include "tools/kdmake/KdMake.h"

#include <QCoreApplication>
#include <QDate>
#include <QFile>
#include <QTemporaryDir>
#include <sqlite3.h>

namespace koravel::bench {

const QString kPassword = QStringLiteral("bench-password-1");
const QString kDay = QStringLiteral("20260322");

namespace {
// Errors carry the running program's name as their source.
QString program() { return QCoreApplication::applicationName(); }
}  // namespace

QString ImportDemoDay(const QTemporaryDir& dir, bool trioOdds) {
    const QString data = dir.filePath(QStringLiteral("JVData"));
    jvgen::JVGenOptions o;
    o.day = QDate::fromString(kDay, QStringLiteral("yyyyMMdd"));
    o.now = QTime(17, 0);
    jvgen::GenerateJVData(data, o);
    RegisterJVImporters();
    gOpt3Get = trioOdds ? QStringLiteral("1") : QStringLiteral("0");

    const QString path = dir.filePath(QStringLiteral("kd.mdb"));
    CreateKdMdb(path, kPassword, QStringLiteral(KORAVEL_SOURCE_DIR "/db/schema.sql"),
                QStringLiteral(KORAVEL_SOURCE_DIR "/db/code_table.tsv"));
    gDB = Database::open(path, kPassword);
    FolderJVLink folder(data);
    folder.JVInit(QStringLiteral("UNKNOWN"));
    StreamWindow window(nullptr);
    // If either import returns false, this throws with the window's text as the reason, and gDB
    // stays open.
    if (!ImportYearSchedule(folder, window) || !ImportMeetingDay(folder, window, kDay, true, true))
        throw Error(program(), 1, QStringLiteral("the import failed: ") + window.text());
    return path;
}

RaceKey MostTrifectaRace(int& combinations) {
    // Counts trifecta rows (shubetu '8') per race and keeps the race with the most; ties go to the
    // lowest kaijyoNo, then raceNo.
    auto rs = DB().query(QStringLiteral("SELECT kaisaibi, kaijyoNo, raceNo, count(*) AS n FROM odds WHERE shubetu = '8' "
                                        "GROUP BY kaisaibi, kaijyoNo, raceNo ORDER BY n DESC, kaijyoNo, raceNo LIMIT 1"));
    if (!rs.next())
        throw Error(program(), 2, QStringLiteral("the demo day has no trifecta odds"));
    // combinations is written only when a race is found.
    combinations = rs.value(3).toInt();
    return RaceKey{rs.str(0), rs.str(1), rs.str(2)};
}

void CheckSqlite(sqlite3* db, int rc, const char* what) {
    // SQLITE_DONE and SQLITE_ROW pass as well as SQLITE_OK, so step results can be checked too; rc
    // becomes the Error's code.
    if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW)
        throw Error(program(), rc, QStringLiteral("%1: %2").arg(QLatin1String(what), QString::fromUtf8(sqlite3_errmsg(db))));
}

sqlite3* OpenRaw(const QString& path) {
    sqlite3* db = nullptr;
    CheckSqlite(db, sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr), "open");
    const QByteArray key = kPassword.toUtf8();
    CheckSqlite(db, sqlite3_key(db, key.constData(), int(key.size())), "key");
    // Reading the schema puts the key to use, so a wrong password fails here rather than at a
    // later query.
    CheckSqlite(db, sqlite3_exec(db, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr), "schema");
    return db;
}

}  // namespace koravel::bench
