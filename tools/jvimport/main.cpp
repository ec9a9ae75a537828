// jvimport: runs the race list's imports headless against a JV-Data folder.
//   jvimport DATA_FOLDER KD_MDB [--password P] [--day YYYYMMDD] [--odds] [--timeseries]
// First the yearly schedule, then the day's latest information as "最新情報取得"
// fetches it (--odds: with odds, trio and trifecta included; --timeseries: with the
// time-series odds). The day defaults to the one the race list chooses: the last
// meeting day of this year not after today.
#include "platform/Error.h"
#include "platform/db/Database.h"
#include "platform/jvlink/FolderJVLink.h"
#include "platform/settings/Settings.h"
#include "platform/sys/Clock.h"
#include "racedata/DayImport.h"
#include "racedata/JVImporters.h"
#include "racedata/RaceList.h"
#include "shell/Globals.h"
#include "tools/jvimport/ImportTool.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <cstdio>

using namespace koravel;

namespace {

// Returns 1, so runtime failures differ from the exit code 2 that showHelp gives a wrong argument
// count.
int fail(const QString& text) {
    std::fprintf(stderr, "jvimport: %s\n", text.toLocal8Bit().constData());
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCommandLineParser p;
    p.setApplicationDescription(QStringLiteral("Imports a meeting day from a JV-Data folder into kd.mdb."));
    p.addHelpOption();
    p.addPositionalArgument(QStringLiteral("DATA_FOLDER"), QStringLiteral("the JV-Data folder"));
    p.addPositionalArgument(QStringLiteral("KD_MDB"), QStringLiteral("the database"));
    const QCommandLineOption password(QStringLiteral("password"),
                                      QStringLiteral("the database password (default: Koravel2.ini beside KD_MDB)"),
                                      QStringLiteral("P"));
    const QCommandLineOption day(QStringLiteral("day"), QStringLiteral("the meeting day"), QStringLiteral("YYYYMMDD"));
    const QCommandLineOption odds(QStringLiteral("odds"), QStringLiteral("import the odds"));
    const QCommandLineOption timeSeries(QStringLiteral("timeseries"), QStringLiteral("import the time-series odds"));
    p.addOptions({password, day, odds, timeSeries});
    p.process(app);
    if (p.positionalArguments().size() != 2)
        p.showHelp(2);
    const QString dataFolder = QDir(p.positionalArguments()[0]).absolutePath();
    const QString mdb = QFileInfo(p.positionalArguments()[1]).absoluteFilePath();
    if (!QFileInfo(dataFolder).isDir())
        return fail(QStringLiteral("%1 is not a folder").arg(dataFolder));
    // Only checked here; the same raw string is used as the meeting day further down.
    if (p.isSet(day) && !QDate::fromString(p.value(day), QStringLiteral("yyyyMMdd")).isValid())
        return fail(QStringLiteral("--day wants YYYYMMDD"));

    // An explicit --password wins; otherwise the setting is read from the folder holding KD_MDB,
    // and an empty result stops the run before the database is opened.
    const QString pw =
        p.isSet(password) ? p.value(password) : InstallSettings::load(QFileInfo(mdb).absolutePath()).databasePassword;
    if (pw.isEmpty())
        return fail(QStringLiteral("no password: give --password or a Koravel2.ini with DatabasePassword beside %1")
                        .arg(QFileInfo(mdb).fileName()));

    try {
        // Globals are set before the importers are registered and run; gAppPath is the database's
        // folder, not the data folder.
        gDB = Database::open(mdb, pw);
        gAppPath = QFileInfo(mdb).absolutePath();
        RegisterJVImporters();
        // Real-time reads take trio and trifecta odds too.
        gOpt3Get = QStringLiteral("1");

        FolderJVLink folder(dataFolder);
        // Both imports read through the counting wrapper, so the record tally covers the yearly
        // schedule as well as the day.
        CountingJVLink jv(folder);
        jv.JVInit(QStringLiteral("UNKNOWN"));
        // Messages go to stderr, leaving stdout to the two summary lines.
        StreamWindow window(stderr);

        // An import succeeds only with a true return and an empty window text; any text left is
        // taken as the failure reason.
        if (!ImportYearSchedule(jv, window) || !window.text().isEmpty())
            return fail(QStringLiteral("the yearly schedule: %1").arg(window.text()));

        QString kaisaibi = p.value(day);
        if (kaisaibi.isEmpty()) {
            const QString year = Today().toString(QStringLiteral("yyyy"));
            const QVector<ScheduleDay> days = ScheduleDays(year);
            // With no --day, the day is picked from this year's schedule; a negative index means
            // no meeting day up to today.
            const int i = ChooseScheduleDay(days, year, Today().toString(QStringLiteral("yyyyMMdd")));
            if (i < 0)
                return fail(QStringLiteral("the schedule has no meeting day of %1 up to today; give --day").arg(year));
            // The day string is the year followed by the chosen day's monthDay.
            kaisaibi = year + days[i].monthDay;
        }
        std::fprintf(stderr, "jvimport: meeting day %s%s%s\n", qPrintable(kaisaibi), p.isSet(odds) ? ", odds" : "",
                     p.isSet(timeSeries) ? ", time-series odds" : "");
        // The result is held back until the counts are printed, so a failed import still shows
        // what it read and wrote.
        const bool done = ImportMeetingDay(jv, window, kaisaibi, p.isSet(odds), p.isSet(timeSeries));

        QStringList records;
        for (auto it = jv.records().cbegin(); it != jv.records().cend(); ++it)
            records << QStringLiteral("%1 %2").arg(it.key()).arg(it.value());
        std::printf("records read: %s\n", qPrintable(records.join(QStringLiteral(", "))));
        const QMap<QString, qint64> rows = TableRows();
        std::printf("rows:");
        // Rows print in ImportedTables order; a table missing from the map would print 0.
        for (const QString& t : ImportedTables())
            std::printf(" %s %lld", qPrintable(t), static_cast<long long>(rows[t]));
        std::printf("\n");
        if (!done || !window.text().isEmpty())
            return fail(window.text().isEmpty() ? QStringLiteral("the import ended early") : window.text());
        // The connection is released only on the success path; the failure returns leave gDB set.
        gDB.reset();
        return 0;
    } catch (const Error& e) {
        return fail(e.description());
    }
}
