// bench_import: a full demo meeting day imported through the race-data
// component, the dispatch and the importers into an encrypted kd.mdb, against
// the rows the import kept inserted straight into a fresh kd.mdb with one
// prepared statement per table inside one transaction: the same end state.
//
// Both sides keep the same page cache (what an import keeps, 64 MiB) and are
// timed from their first write to the database's close. An untimed pass with
// counting triggers tells the rows the import wrote (inserted or updated) per
// table, the odds of the stored read that the real-time reads replace included,
// and gives the rows it kept. Five runs, import and raw insert taken in turns;
// each run gives raw seconds over import seconds (below 1 the import is slower
// than the raw insert; above 1 says the two sides do different work). It prints
// the best and the median run, and its last line is the median run's
//   ratio R      (raw seconds over import seconds)
#define SQLITE_HAS_CODEC 1

#include "platform/Error.h"
#include "platform/db/Database.h"
#include "platform/jvlink/FolderJVLink.h"
#include "platform/sys/Usage.h"
#include "racedata/DayImport.h"
#include "racedata/JVImporters.h"
#include "shell/Globals.h"
#include "tools/jvgen/JVGen.h"
#include "tools/jvimport/ImportTool.h"
#include "tools/kdmake/KdMake.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <sqlite3.h>
#include <string>
#include <variant>
#include <vector>

using namespace koravel;

namespace {

const QString kPassword = QStringLiteral("bench-password-1");
const QString kDay = QStringLiteral("20260322");
// Runs of each, taken in turns.
constexpr int kRuns = 5;
// The page cache an import keeps while it writes (racedata/ImportSupport.cpp), in KiB.
constexpr int kImportCacheKiB = 65536;

QString newDatabase(const QTemporaryDir& dir, const QString& name) {
    const QString path = dir.filePath(name);
    CreateKdMdb(path, kPassword, QStringLiteral(KORAVEL_SOURCE_DIR "/db/schema.sql"),
                QStringLiteral(KORAVEL_SOURCE_DIR "/db/code_table.tsv"));
    return path;
}

// The program's downloads of the day: the schedule, the day with odds and time-series
// odds. Gives the records read by type.
QMap<QString, qint64> importDay(const QString& dataFolder) {
    FolderJVLink folder(dataFolder);
    CountingJVLink jv(folder);
    jv.JVInit(QStringLiteral("UNKNOWN"));
    StreamWindow window(nullptr);
    if (!ImportYearSchedule(jv, window) || !ImportMeetingDay(jv, window, kDay, true, true) || !window.text().isEmpty())
        throw Error(QStringLiteral("bench_import"), 1, QStringLiteral("the import failed: ") + window.text());
    return jv.records();
}

// Rows each table received, inserted or updated, counted by temporary triggers.
QMap<QString, qint64> countWrites(const QString& dataFolder) {
    QString script = QStringLiteral("CREATE TEMP TABLE written (t TEXT PRIMARY KEY, n INTEGER NOT NULL);");
    for (const QString& t : ImportedTables())
        script += QStringLiteral("INSERT INTO written VALUES ('%1', 0);"
                                 "CREATE TEMP TRIGGER count_%1 AFTER INSERT ON main.%1 "
                                 "BEGIN UPDATE written SET n = n + 1 WHERE t = '%1'; END;"
                                 "CREATE TEMP TRIGGER count_update_%1 AFTER UPDATE ON main.%1 "
                                 "BEGIN UPDATE written SET n = n + 1 WHERE t = '%1'; END;")
                      .arg(t);
    DB().executeScript(script);
    importDay(dataFolder);
    QMap<QString, qint64> out;
    Recordset rs = DB().query(QStringLiteral("SELECT t, n FROM written"));
    while (rs.next())
        out[rs.str(0)] = rs.value(1).toLongLong();
    return out;
}

using Value = std::variant<std::monostate, qint64, double, std::string>;
struct Table {
    QString name;
    QStringList columns;
    std::vector<std::vector<Value>> rows;
};

std::vector<Table> readBack() {
    std::vector<Table> tables;
    for (const QString& t : ImportedTables()) {
        Table table{t, {}, {}};
        Recordset rs = DB().query(QStringLiteral("SELECT * FROM ") + t);
        for (int c = 0; c < rs.columnCount(); ++c)
            table.columns << rs.columnName(c);
        while (rs.next()) {
            std::vector<Value> row;
            row.reserve(size_t(rs.columnCount()));
            for (int c = 0; c < rs.columnCount(); ++c) {
                const QVariant v = rs.value(c);
                if (v.isNull())
                    row.emplace_back(std::monostate{});
                else if (v.typeId() == QMetaType::LongLong)
                    row.emplace_back(v.toLongLong());
                else if (v.typeId() == QMetaType::Double)
                    row.emplace_back(v.toDouble());
                else
                    row.emplace_back(v.toString().toStdString());
            }
            table.rows.push_back(std::move(row));
        }
        tables.push_back(std::move(table));
    }
    return tables;
}

void check(sqlite3* db, int rc, const char* what) {
    if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW)
        throw Error(QStringLiteral("bench_import"), rc,
                    QStringLiteral("%1: %2").arg(QLatin1String(what), QString::fromUtf8(sqlite3_errmsg(db))));
}

// The same rows through the sqlite3 API alone; gives the seconds taken, the close included.
double insertRaw(const QString& path, const std::vector<Table>& tables) {
    sqlite3* db = nullptr;
    check(db, sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READWRITE, nullptr), "open");
    const QByteArray key = kPassword.toUtf8();
    check(db, sqlite3_key(db, key.constData(), int(key.size())), "key");
    // As Database::open: reading the schema derives the key, then the same settings, and
    // the page cache of an import.
    const QByteArray cache = QByteArrayLiteral("PRAGMA cache_size = -") + QByteArray::number(kImportCacheKiB);
    for (const char* sql : {"SELECT count(*) FROM sqlite_master", "PRAGMA journal_mode=WAL", "PRAGMA synchronous=NORMAL",
                            "PRAGMA foreign_keys=ON", cache.constData()})
        check(db, sqlite3_exec(db, sql, nullptr, nullptr, nullptr), sql);

    QElapsedTimer clock;
    clock.start();
    check(db, sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), "begin");
    for (const Table& t : tables) {
        QStringList marks;
        for (int i = 0; i < t.columns.size(); ++i)
            marks << QStringLiteral("?");
        const QByteArray sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                   .arg(t.name, t.columns.join(QLatin1Char(',')), marks.join(QLatin1Char(',')))
                                   .toUtf8();
        sqlite3_stmt* stmt = nullptr;
        check(db, sqlite3_prepare_v2(db, sql.constData(), int(sql.size()), &stmt, nullptr), "prepare");
        for (const auto& row : t.rows) {
            for (size_t c = 0; c < row.size(); ++c) {
                const int at = int(c) + 1;
                if (const auto* i = std::get_if<qint64>(&row[c]))
                    sqlite3_bind_int64(stmt, at, *i);
                else if (const auto* d = std::get_if<double>(&row[c]))
                    sqlite3_bind_double(stmt, at, *d);
                else if (const auto* s = std::get_if<std::string>(&row[c]))
                    sqlite3_bind_text(stmt, at, s->data(), int(s->size()), SQLITE_STATIC);
                else
                    sqlite3_bind_null(stmt, at);
            }
            check(db, sqlite3_step(stmt), "insert");
            sqlite3_reset(stmt);
        }
        sqlite3_finalize(stmt);
    }
    check(db, sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), "commit");
    check(db, sqlite3_close(db), "close");
    return clock.nsecsElapsed() / 1e9;
}

qint64 total(const QMap<QString, qint64>& m) {
    qint64 n = 0;
    for (qint64 v : m)
        n += v;
    return n;
}

const char kUsage[] =
    "usage: bench_import\n"
    "Times a full demo meeting day imported through the program's own path against raw inserts,\n"
    "five runs of each in turns.\n";

}  // namespace

int main(int argc, char** argv) {
    if (koravel::AnswerHelp(argc, argv, kUsage))
        return 0;
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    if (!dir.isValid()) {
        std::fprintf(stderr, "bench_import: no temporary folder\n");
        return 1;
    }
    try {
        const QString data = dir.filePath(QStringLiteral("JVData"));
        jvgen::JVGenOptions o;
        o.day = QDate::fromString(kDay, QStringLiteral("yyyyMMdd"));
        o.now = QTime(17, 0);
        const jvgen::JVGenSummary generated = jvgen::GenerateJVData(data, o);
        RegisterJVImporters();
        gOpt3Get = QStringLiteral("1");

        // Untimed: the rows each table received, and the rows the import kept.
        gDB = Database::open(newDatabase(dir, QStringLiteral("count.mdb")), kPassword);
        const QMap<QString, qint64> written = countWrites(data);
        const QMap<QString, qint64> kept = TableRows();
        const std::vector<Table> tables = readBack();
        gDB.reset();

        // Timed, kRuns of each, taken in turns so that both see the machine alike: the
        // import into a new kd.mdb and its close, then the rows it kept straight into another.
        struct Run {
            double importSeconds, rawSeconds;
            double ratio() const { return rawSeconds / importSeconds; }
        };
        std::vector<Run> runs;
        QMap<QString, qint64> read;
        for (int run = 0; run < kRuns; ++run) {
            gDB = Database::open(newDatabase(dir, QStringLiteral("kd%1.mdb").arg(run)), kPassword);
            QElapsedTimer clock;
            clock.start();
            read = importDay(data);
            gDB.reset();
            const double importSeconds = clock.nsecsElapsed() / 1e9;
            runs.push_back({importSeconds, insertRaw(newDatabase(dir, QStringLiteral("raw%1.mdb").arg(run)), tables)});
        }

        qint64 records = 0;
        for (qint64 n : read)
            records += n;
        std::printf("day %s: %d races (%d run), %d runners, %lld records read, %d files\n", qPrintable(generated.day),
                    generated.races, generated.racesRun, generated.runners, static_cast<long long>(records),
                    generated.files);
        std::printf("%-22s %10s %10s\n", "table", "written", "kept");
        for (const QString& t : ImportedTables())
            std::printf("%-22s %10lld %10lld\n", qPrintable(t), static_cast<long long>(written.value(t)),
                        static_cast<long long>(kept.value(t)));
        std::printf("%d runs each, in turns, %d KiB of page cache each, the close timed: import %lld rows written, raw "
                    "%lld rows inserted\n",
                    kRuns, kImportCacheKiB, static_cast<long long>(total(written)), static_cast<long long>(total(kept)));
        for (size_t i = 0; i < runs.size(); ++i)
            std::printf("run %zu: import %.3f s, raw %.3f s, ratio %.2f\n", i + 1, runs[i].importSeconds, runs[i].rawSeconds,
                        runs[i].ratio());
        std::sort(runs.begin(), runs.end(), [](const Run& a, const Run& b) { return a.ratio() < b.ratio(); });
        const Run& best = runs.back();
        const Run& median = runs[runs.size() / 2];
        std::printf("best ratio %.2f (import %.3f s, raw %.3f s)\n", best.ratio(), best.importSeconds, best.rawSeconds);
        std::printf("median ratio %.2f (import %.3f s, raw %.3f s)\n", median.ratio(), median.importSeconds,
                    median.rawSeconds);
        std::printf("ratio %.2f\n", median.ratio());
        return 0;
    } catch (const Error& e) {
        std::fprintf(stderr, "bench_import: %s\n", e.description().toLocal8Bit().constData());
        return 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_import: %s\n", e.what());
        return 1;
    }
}
