// jvfuzz: feeds mutated JV-Data through the stored and real-time reads, the
// dispatch and the importers into a fresh encrypted kd.mdb.
//   jvfuzz [--seed N] [--records N] [--folder DIR]
// Each finding is one line; the last line is
//   fuzzed N records: R refused, S stored, P partial
// The exit status is 0 only when no record was stored in part and no rule broke.
#include "platform/Error.h"
#include "tools/jvfuzz/Fuzz.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QStringList>
#include <cstdio>
#include <exception>

using namespace koravel;

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCommandLineParser p;
    p.setApplicationDescription(QStringLiteral("Feeds mutated JV-Data records through the importers."));
    p.addHelpOption();
    const QCommandLineOption seed(QStringLiteral("seed"), QStringLiteral("seed of the mutations"), QStringLiteral("N"),
                                  QStringLiteral("1"));
    const QCommandLineOption records(QStringLiteral("records"), QStringLiteral("records to feed"), QStringLiteral("N"),
                                     QStringLiteral("10000"));
    const QCommandLineOption folder(QStringLiteral("folder"),
                                    QStringLiteral("keep kd.mdb and the data folder here (default: a temporary folder)"),
                                    QStringLiteral("DIR"));
    p.addOptions({seed, records, folder});
    p.process(app);

    jvfuzz::FuzzOptions o;
    bool okSeed = false, okRecords = false;
    o.seed = p.value(seed).toUInt(&okSeed);
    o.records = p.value(records).toLongLong(&okRecords);
    o.folder = p.value(folder);
    if (!okSeed || !okRecords || o.records < 1) {
        std::fprintf(stderr, "jvfuzz: --seed and --records take a whole number (records at least 1)\n");
        return 2;
    }
    try {
        const jvfuzz::FuzzSummary s = jvfuzz::RunFuzz(o, stdout);
        QStringList stored;
        for (auto it = s.storedBy.cbegin(); it != s.storedBy.cend(); ++it)
            stored << QStringLiteral("%1 %2").arg(it.key()).arg(it.value());
        std::printf("stored by importer: %s\n", qPrintable(stored.join(QStringLiteral(", "))));
        std::printf("%lld reads, %lld ended by an importer's error, %lld rules broken\n",
                    static_cast<long long>(s.reads), static_cast<long long>(s.failures),
                    static_cast<long long>(s.ruleBroken));
        std::printf("fuzzed %lld records: %lld refused, %lld stored, %lld partial\n",
                    static_cast<long long>(s.records), static_cast<long long>(s.refused),
                    static_cast<long long>(s.stored), static_cast<long long>(s.partial));
        std::fflush(stdout);
        return s.partial == 0 && s.ruleBroken == 0 ? 0 : 1;
    } catch (const Error& e) {
        std::fprintf(stderr, "jvfuzz: %s\n", e.description().toLocal8Bit().constData());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "jvfuzz: %s\n", e.what());
    }
    return 1;
}
