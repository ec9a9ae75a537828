// bench_timeseries: the time-series sheet built for every race of a demo
// meeting day (36 races, snapshots over the whole day) against reading the
// same JKOdds rows (win and place at the three odds times of each race)
// straight through the sqlite3 API with one prepared statement.
//
// Each benchmark runs the whole day per iteration; the two are run in turns,
// five times each, and each keeps its best time. The last line is
//   ratio R      (raw seconds over build seconds; 1 would be as fast as the raw read)
#define SQLITE_HAS_CODEC 1

#include "bench/support/DemoDay.h"
#include "platform/Error.h"
#include "platform/db/Database.h"
#include "shell/Globals.h"
#include "timeseries/JKUmaHyo.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>
#include <sqlite3.h>
#include <string>
#include <vector>

using namespace koravel;
using namespace koravel::bench;

namespace {


struct Race {
    JKRace key;
    QString hassoTime;  // "YYYYMMDDHHMM00"
    // The odds times the sheet found, as UTF-8 for the raw read.
    std::string kaisaibi, kaijyoNo, raceNo, t1, t2, t3;
};

std::vector<Race> gRaces;
QString gPath;
std::size_t gSheetRows = 0;  // odds rows the sheets hold, for the check against the raw read

JKUmaHyo buildSheet(const Race& r) {
    return MakeJKUmaHyo(r.key, 9, 40, MinutesBeforePost(r.key, r.hassoTime, 10));
}

// The day generated, imported as the program imports it, and the odds times of every race.
void prepare(const QTemporaryDir& dir) {
    gPath = ImportDemoDay(dir, false);

    Recordset rs = DB().query(QStringLiteral("SELECT JyoCD, RaceNum, HassoTime FROM RACE WHERE Year = ? AND MonthDay = ? "
                                             "ORDER BY JyoCD, RaceNum"),
                              {kDay.left(4), kDay.mid(4)});
    while (rs.next()) {
        Race r;
        r.key = {kDay, rs.str(0), rs.str(1)};
        r.hassoTime = kDay + rs.str(2) + QStringLiteral("00");
        gRaces.push_back(r);
    }
    rs.close();
    for (Race& r : gRaces) {
        const JKUmaHyo hyo = buildSheet(r);
        if (!hyo.complete())
            throw Error(QStringLiteral("bench_timeseries"), 2, QStringLiteral("no sheet for race ") + r.key.kaijyoNo + r.key.raceNo);
        r.kaisaibi = r.key.kaisaibi.toStdString();
        r.kaijyoNo = r.key.kaijyoNo.toStdString();
        r.raceNo = r.key.raceNo.toStdString();
        r.t1 = hyo.t1.toStdString();
        r.t2 = hyo.t2.toStdString();
        r.t3 = hyo.t3.toStdString();
        for (const JKUmaRec& u : hyo.uma)
            for (int i = 0; i < 6; ++i)
                gSheetRows += u.Col[size_t(i)].isZero() ? 0 : 1;
    }
}

void BM_Sheet(benchmark::State& state) {
    std::size_t horses = 0;
    for (auto _ : state) {
        for (const Race& r : gRaces) {
            JKUmaHyo hyo = buildSheet(r);
            horses += hyo.uma.size();
            benchmark::DoNotOptimize(hyo);
        }
    }
    state.counters["races"] = double(gRaces.size());
    benchmark::DoNotOptimize(horses);
}

void BM_Raw(benchmark::State& state) {
    sqlite3* db = OpenRaw(gPath);
    const char* sql = "SELECT shubetu, kaime, happyoDateTime, odds1 FROM JKOdds WHERE kaisaibi = ? AND kaijyoNo = ? "
                      "AND raceNo = ? AND shubetu IN ('1', '2') AND happyoDateTime IN (?, ?, ?)";
    sqlite3_stmt* stmt = nullptr;
    CheckSqlite(db, sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr), "prepare");
    std::size_t rows = 0;
    double sum = 0;
    for (auto _ : state) {
        rows = 0;
        for (const Race& r : gRaces) {
            const std::string* values[] = {&r.kaisaibi, &r.kaijyoNo, &r.raceNo, &r.t1, &r.t2, &r.t3};
            for (int i = 0; i < 6; ++i)
                sqlite3_bind_text(stmt, i + 1, values[i]->data(), int(values[i]->size()), SQLITE_STATIC);
            int rc;
            while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
                benchmark::DoNotOptimize(sqlite3_column_text(stmt, 0));
                benchmark::DoNotOptimize(sqlite3_column_text(stmt, 1));
                benchmark::DoNotOptimize(sqlite3_column_text(stmt, 2));
                sum += sqlite3_column_double(stmt, 3);
                ++rows;
            }
            CheckSqlite(db, rc, "step");
            sqlite3_reset(stmt);
        }
    }
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    benchmark::DoNotOptimize(sum);
    state.counters["rows"] = double(rows);
}

// Taken in turns, so that both see the machine alike.
constexpr int kRuns = 5;
void registerRuns() {
    for (int i = 0; i < kRuns; ++i) {
        benchmark::RegisterBenchmark("BM_Sheet", BM_Sheet)->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark("BM_Raw", BM_Raw)->Unit(benchmark::kMicrosecond);
    }
}

// Prints as the console does and keeps the best time of each benchmark.
class BestReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.run_type != Run::RT_Iteration || run.error_occurred)
                continue;
            const std::string name = run.run_name.function_name;  // "BM_Sheet" or "BM_Raw"
            const double seconds = run.GetAdjustedRealTime() / 1e6;  // microseconds
            auto it = best.find(name);
            if (it == best.end() || seconds < it->second)
                best[name] = seconds;
        }
    }
    std::map<std::string, double> best;
};

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    if (!dir.isValid()) {
        std::fprintf(stderr, "bench_timeseries: no temporary folder\n");
        return 1;
    }
    try {
        prepare(dir);
    } catch (const Error& e) {
        std::fprintf(stderr, "bench_timeseries: %s\n", e.description().toLocal8Bit().constData());
        return 1;
    }
    registerRuns();
    benchmark::Initialize(&argc, argv);
    BestReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    gDB.reset();

    const double sheet = reporter.best["BM_Sheet"], raw = reporter.best["BM_Raw"];
    std::printf("day %s: %zu races, %zu odds values in the sheets\n", qPrintable(kDay), gRaces.size(), gSheetRows);
    std::printf("best of %d runs each, in turns\n", kRuns);
    std::printf("sheet: %.1f us a day, %.1f us a race\n", sheet * 1e6, sheet * 1e6 / double(gRaces.size()));
    std::printf("raw:   %.1f us a day, %.1f us a race\n", raw * 1e6, raw * 1e6 / double(gRaces.size()));
    if (sheet <= 0 || raw <= 0) {
        std::fprintf(stderr, "bench_timeseries: a benchmark did not run\n");
        return 1;
    }
    std::printf("ratio %.2f\n", raw / sheet);
    return 0;
}
