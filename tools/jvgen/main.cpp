// jvgen: writes a demo JV-Data folder for one meeting day.
//   jvgen OUT_FOLDER [--day YYYYMMDD] [--seed N] [--now HHMM] [--courses N] [--races N] [--force]
#include "platform/sys/Clock.h"
#include "tools/jvgen/JVGen.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <cstdio>
#include <exception>

// Validates every option into JVGenOptions before touching the disk, then refuses an out folder
// that already holds stored or rt data unless --force is given, and only then generates. Every
// failure prints one jvgen line on stderr and exits 2, the same code showHelp uses for a wrong
// argument count.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCommandLineParser p;
    p.setApplicationDescription(QStringLiteral("Writes a demo JV-Data folder for one meeting day."));
    p.addHelpOption();
    p.addPositionalArgument(QStringLiteral("OUT_FOLDER"), QStringLiteral("the data folder to write"));
    const QCommandLineOption day(QStringLiteral("day"), QStringLiteral("the meeting day (default: today in Japan)"),
                                 QStringLiteral("YYYYMMDD"));
    const QCommandLineOption seed(QStringLiteral("seed"), QStringLiteral("the seed (default 1)"), QStringLiteral("N"),
                                  QStringLiteral("1"));
    const QCommandLineOption now(QStringLiteral("now"),
                                 QStringLiteral("the time of the data (default: now in Japan for today, else 1700)"),
                                 QStringLiteral("HHMM"));
    const QCommandLineOption courses(QStringLiteral("courses"), QStringLiteral("racecourses racing, 1 to 3 (default 3)"),
                                     QStringLiteral("N"), QStringLiteral("3"));
    const QCommandLineOption races(QStringLiteral("races"), QStringLiteral("races a racecourse, 1 to 12 (default 12)"),
                                   QStringLiteral("N"), QStringLiteral("12"));
    const QCommandLineOption force(QStringLiteral("force"),
                                   QStringLiteral("empty the folder's stored and rt data first"));
    p.addOptions({day, seed, now, courses, races, force});
    p.process(app);
    if (p.positionalArguments().size() != 1)
        p.showHelp(2);

    const auto fail = [](const QString& text) {
        std::fprintf(stderr, "jvgen: %s\n", qPrintable(text));
        return 2;
    };
    koravel::jvgen::JVGenOptions o;
    // An unparsable or impossible date such as 20240230 gives an invalid QDate and stops here.
    o.day = p.isSet(day) ? QDate::fromString(p.value(day), QStringLiteral("yyyyMMdd")) : koravel::Today();
    if (!o.day.isValid())
        return fail(QStringLiteral("--day wants YYYYMMDD"));
    bool ok = false;
    // toUInt rejects negatives and non-digits, so --seed -1 fails, while the default string 1
    // always parses.
    o.seed = p.value(seed).toUInt(&ok);
    if (!ok)
        return fail(QStringLiteral("--seed wants a whole number"));
    // Without --now, o.now is left as JVGenOptions starts it.
    if (p.isSet(now)) {
        // With the HHmm format, 0930 becomes 09:30 and 2460 is invalid.
        o.now = QTime::fromString(p.value(now), QStringLiteral("HHmm"));
        if (!o.now.isValid())
            return fail(QStringLiteral("--now wants HHMM"));
    }
    o.courses = p.value(courses).toInt(&ok);
    // ok is reused from the seed parse but reset by each toInt call, so a value like 3x fails even
    // where the range check would pass.
    if (!ok || o.courses < 1 || o.courses > 3)
        return fail(QStringLiteral("--courses wants 1 to 3"));
    o.races = p.value(races).toInt(&ok);
    if (!ok || o.races < 1 || o.races > 12)
        return fail(QStringLiteral("--races wants 1 to 12"));

    const QDir folder(p.positionalArguments().first());
    // Without --force the first existing subfolder stops the run before anything is removed; with
    // it, each existing subfolder is removed in turn, stored before rt.
    for (const char* sub : {"stored", "rt"}) {
        QDir d(folder.filePath(QLatin1String(sub)));
        if (!d.exists())
            continue;
        if (!p.isSet(force))
            return fail(QStringLiteral("%1 already holds JV-Data (--force empties it)").arg(folder.path()));
        if (!d.removeRecursively())
            return fail(QStringLiteral("cannot empty %1").arg(d.path()));
    }
    try {
        // The generator gets an absolute path, and any std::exception it throws is reported
        // through fail with its message.
        const koravel::jvgen::JVGenSummary s = koravel::jvgen::GenerateJVData(folder.absolutePath(), o);
        QStringList counts;
        // Builds one "TYPE count" entry per record type for the second summary line.
        for (auto it = s.records.cbegin(); it != s.records.cend(); ++it)
            counts << QStringLiteral("%1 %2").arg(it.key()).arg(it.value());
        std::printf("jvgen: %s: %d races (%d run), %d runners, %d schedule days, %d files\n", qPrintable(s.day),
                    s.races, s.racesRun, s.runners, s.scheduleDays, s.files);
        std::printf("jvgen: records: %s\n", qPrintable(counts.join(QStringLiteral(", "))));
        return 0;
    } catch (const std::exception& e) {
        return fail(QString::fromLocal8Bit(e.what()));
    }
}
