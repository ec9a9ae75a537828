// bench_timeseries: the time-series sheet built for every race of a demo
// meeting day (36 races, snapshots over the whole day) against a plain program
// of the sqlite3 API reading what the sheet needs: the runners with the race's
// starters, the three odds times (the first, the last before the post, the
// middle one from those two) and the win and place odds at those times.
//
// Each benchmark runs the whole day per iteration; the two are run in turns,
// five times each, and each gives its median. The last line is
//   ratio R      (raw seconds over build seconds; 1 would be as fast as the raw read)
#define SQLITE_HAS_CODEC 1

#include "bench/support/DemoDay.h"
#include "platform/Error.h"
#include "platform/db/Database.h"
#include "platform/sys/Usage.h"
#include "shell/Globals.h"
#include "timeseries/JKUmaHyo.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <algorithm>
#include <cstring>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>
#include <sqlite3.h>
#include <string>
#include <vector>

using namespace koravel;
using namespace koravel::bench;

namespace {

// One race of the day: the key and post time the sheet is built from, plus the UTF-8 fields that
// prepare fills for RawReader::read, whose own odds times must then equal t1, t2 and t3.
struct Race {
    JKRace key;
    QString hassoTime;  // "YYYYMMDDHHMM00"
    // The race for the raw read, in UTF-8: the key, the year and month-day of the RACE
    // tables, the post time "HHMM", and the odds times the sheet found.
    std::string kaisaibi, kaijyoNo, raceNo, year, monthDay, post, t1, t2, t3;
};

// Filled once by prepare in JyoCD, RaceNum order; both benchmarks walk all of it in each
// iteration.
std::vector<Race> gRaces;
// BM_Raw opens its own read-only connection on this path, apart from gDB.
QString gPath;
std::size_t gSheetRows = 0;  // odds values the sheets hold, for the check against the raw read

// The check in prepare and BM_Sheet both build the sheet through this one call, so the timed work
// is the work that was checked; the raw side likewise starts at 09:40 and ends ten minutes before
// the post.
JKUmaHyo buildSheet(const Race& r) {
    return MakeJKUmaHyo(r.key, 9, 40, MinutesBeforePost(r.key, r.hassoTime, 10));
}

// ---- The raw side: a plain program that reads what the sheet needs ----

int num(const char* p, int n) {
    // Reads `n` ASCII digits with no check; "0940" with n = 2 gives 9.
    int v = 0;
    for (int i = 0; i < n; ++i)
        v = v * 10 + (p[i] - '0');
    return v;
}

// `v` must be in 0..99, or the digits are not digits.
void put2(char* p, int v) {
    p[0] = char('0' + v / 10);
    p[1] = char('0' + v % 10);
}

// Days before each month of a leap year, indexed 1..12, so a February 29 still has a place (March
// starts at 31 + 29 = 60).
constexpr int kDaysBefore[13] = {0, 0, 31, 60, 91, 121, 152, 182, 213, 244, 274, 305, 335};  // a leap year

// "MMDDHHMM" as minutes into a leap year, and back.
int minuteOf(const std::string& t) {
    // "03011005": (60 + 1 - 1) * 1440 + 10 * 60 + 5 = 87005.
    return (kDaysBefore[num(t.data(), 2)] + num(t.data() + 2, 2) - 1) * 1440 + num(t.data() + 4, 2) * 60 +
           num(t.data() + 6, 2);
}
// The inverse of minuteOf, writing eight characters with no terminator: 87005 is day 60, the loop
// stops at March (60 <= 60), day 60 - 60 + 1 = 1, 605 minutes into it is 10:05, giving "03011005".
void timeAt(int minute, char out[8]) {
    const int day = minute / 1440;
    int m = 12;
    while (kDaysBefore[m] > day)
        --m;
    put2(out, m);
    put2(out + 2, day - kDaysBefore[m] + 1);
    put2(out + 4, minute % 1440 / 60);
    put2(out + 6, minute % 60);
}

// odds[2 * t + place]: t is 0, 1 or 2 for t1, t2, t3, and place is 0 for win (shubetu '1') and 1
// for place (shubetu '2').
struct RawHorse {
    std::string waku, uma, name;
    double odds[6] = {};
};

// syusso and toroku come from the first runner row only; values counts the nonzero odds stored, to
// compare with the sheet's nonzero columns.
struct RawSheet {
    std::vector<RawHorse> uma;
    int syusso = 0, toroku = 0;
    std::string t1, t2, t3;
    std::size_t values = 0;
};

// Three statements prepared once and reused for every race; every parameter is bound again before
// each step, since SQLITE_STATIC binds point into strings and local arrays that only live for one
// call of read.
class RawReader {
public:
    explicit RawReader(sqlite3* db) : db_(db) {
        // One row per runner; each row repeats the race's two counts and the latest win-odds time
        // at or before 09:40 of the day before (?6) and of the race day (?7). ?3 and ?4 serve both
        // the RACE and the JKOdds keys.
        runners_ = prepare(
            "SELECT Wakuban, Umaban, Bamei, "
            "(SELECT SyussoTosu FROM RACE WHERE Year = ?1 AND MonthDay = ?2 AND JyoCD = ?3 AND RaceNum = ?4), "
            "(SELECT TorokuTosu FROM RACE WHERE Year = ?1 AND MonthDay = ?2 AND JyoCD = ?3 AND RaceNum = ?4), "
            "(SELECT max(happyoDateTime) FROM JKOdds WHERE kaisaibi = ?5 AND kaijyoNo = ?3 AND raceNo = ?4 "
            "AND shubetu = '1' AND happyoDateTime <= ?6), "
            "(SELECT max(happyoDateTime) FROM JKOdds WHERE kaisaibi = ?5 AND kaijyoNo = ?3 AND raceNo = ?4 "
            "AND shubetu = '1' AND happyoDateTime <= ?7) "
            "FROM UMA_RACE WHERE Year = ?1 AND MonthDay = ?2 AND JyoCD = ?3 AND RaceNum = ?4");
        // The latest win-odds time at or before a target "MMDDHHMM"; max() gives one row even when
        // none matches, with NULL.
        latest_ = prepare("SELECT max(happyoDateTime) FROM JKOdds WHERE kaisaibi = ? AND kaijyoNo = ? AND raceNo = ? "
                          "AND shubetu = '1' AND happyoDateTime <= ?");
        // Column 0 is 1 for place and 0 for win; column 2 is a bit mask of which of the three
        // times the row's time equals, so when t1 equals t2 one row gives mask 3 and fills both
        // slots.
        odds_ = prepare("SELECT shubetu = '2', kaime, (happyoDateTime = ?4) + 2 * (happyoDateTime = ?5) + "
                        "4 * (happyoDateTime = ?6), odds1 FROM JKOdds WHERE kaisaibi = ?1 AND kaijyoNo = ?2 AND "
                        "raceNo = ?3 AND shubetu IN ('1', '2') AND happyoDateTime IN (?4, ?5, ?6)");
    }
    ~RawReader() {
        for (sqlite3_stmt* s : {runners_, latest_, odds_})
            sqlite3_finalize(s);
    }

    // On an early return `out` keeps what it has so far with the later times empty, which prepare
    // then reports as other odds times.
    void read(const Race& r, RawSheet& out) {
        out.uma.clear();
        out.values = 0;
        out.t1.clear();
        out.t2.clear();
        out.t3.clear();
        // The first odds time: 09:40 the day before, else the race day.
        char before[8], day[8];
        // The day before as "MMDD"; the year only decides February's length. "20240301" gives d =
        // 0, so m = 2 and, 2024 being a leap year, d = 29: "0229".
        int m = num(r.kaisaibi.data() + 4, 2), d = num(r.kaisaibi.data() + 6, 2) - 1;
        if (d == 0) {
            m = m == 1 ? 12 : m - 1;
            const int y = num(r.kaisaibi.data(), 4);
            static const int length[13] = {0, 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
            d = length[m] + (m == 2 && y % 4 == 0 && (y % 100 != 0 || y % 400 == 0) ? 1 : 0);
        }
        put2(before, m);
        put2(before + 2, d);
        std::memcpy(day, r.monthDay.data(), 4);
        std::memcpy(before + 4, "0940", 4);
        std::memcpy(day + 4, "0940", 4);
        text(runners_, 1, r.year);
        text(runners_, 2, r.monthDay);
        text(runners_, 3, r.kaijyoNo);
        text(runners_, 4, r.raceNo);
        text(runners_, 5, r.kaisaibi);
        sqlite3_bind_text(runners_, 6, before, 8, SQLITE_STATIC);
        sqlite3_bind_text(runners_, 7, day, 8, SQLITE_STATIC);
        int rc;
        // The counts and t1 are taken from the first row; t1 falls back to the race day's 09:40
        // when the day before has no odds.
        while ((rc = sqlite3_step(runners_)) == SQLITE_ROW) {
            RawHorse h;
            h.waku = column(runners_, 0);
            h.uma = column(runners_, 1);
            h.name = column(runners_, 2);
            if (out.uma.empty()) {
                out.syusso = sqlite3_column_int(runners_, 3);
                out.toroku = sqlite3_column_int(runners_, 4);
                out.t1 = column(runners_, 5);
                if (out.t1.empty())
                    out.t1 = column(runners_, 6);
            }
            out.uma.push_back(std::move(h));
        }
        CheckSqlite(db_, rc, "runners");
        sqlite3_reset(runners_);
        // No runners or no first odds time: nothing more to read.
        if (out.uma.empty() || out.t1.empty())
            return;

        // The last: ten minutes before the post time; the middle: halfway back from it.
        char target[8];
        std::memcpy(target, r.monthDay.data(), 4);
        // The post time less ten minutes, wrapped within a day: "1545" is 945 minutes, (945 +
        // 1430) % 1440 = 935, 15:35.
        const int post = (num(r.post.data(), 2) * 60 + num(r.post.data() + 2, 2) + 1430) % 1440;
        put2(target + 4, post / 60);
        put2(target + 6, post % 60);
        out.t3 = latest(r, target);
        if (out.t3.empty())
            return;
        // Half the span, rounded half to even: a span of 7 truncates to 3, both odd, so it becomes
        // 4; a span of 9 keeps 4; a span of -7 becomes -4.
        const int m1 = minuteOf(out.t1), m3 = minuteOf(out.t3);
        const int span = m3 - m1;
        int half = span / 2;
        if (span % 2 != 0 && half % 2 != 0)
            half += span > 0 ? 1 : -1;
        // The middle target is t3 less that half, and t2 is the latest odds time at or before it.
        timeAt(m3 - half, target);
        out.t2 = latest(r, target);
        if (out.t2.empty())
            return;

        // The times bound here are out's own strings, which stay alive through the loop below.
        text(odds_, 1, r.kaisaibi);
        text(odds_, 2, r.kaijyoNo);
        text(odds_, 3, r.raceNo);
        text(odds_, 4, out.t1);
        text(odds_, 5, out.t2);
        text(odds_, 6, out.t3);
        while ((rc = sqlite3_step(odds_)) == SQLITE_ROW) {
            const int place = sqlite3_column_int(odds_, 0);
            const char* kaime = reinterpret_cast<const char*>(sqlite3_column_text(odds_, 1));
            const int at = sqlite3_column_int(odds_, 2);
            const double odds = sqlite3_column_double(odds_, 3);
            // Only a two-byte kaime is a horse number; horse n fills entry n - 1 of uma, and any
            // number outside 1..uma.size() is skipped.
            const int n = sqlite3_column_bytes(odds_, 1) == 2 ? num(kaime, 2) : 0;
            if (n < 1 || n > int(out.uma.size()))
                continue;
            // A row counts once for each time it matches, as the sheet's columns would, and zero
            // odds are stored but not counted.
            for (int t = 0; t < 3; ++t)
                if (at & (1 << t)) {
                    out.uma[size_t(n - 1)].odds[2 * t + place] = odds;
                    out.values += odds != 0 ? 1 : 0;
                }
        }
        CheckSqlite(db_, rc, "odds");
        sqlite3_reset(odds_);
    }

private:
    // Throws through CheckSqlite when the statement does not compile.
    sqlite3_stmt* prepare(const char* sql) {
        sqlite3_stmt* stmt = nullptr;
        CheckSqlite(db_, sqlite3_prepare_v2(db_, sql, -1, &stmt, nullptr), "prepare");
        return stmt;
    }
    static void text(sqlite3_stmt* s, int at, const std::string& v) {
        sqlite3_bind_text(s, at, v.data(), int(v.size()), SQLITE_STATIC);
    }
    // A NULL column comes back as an empty string, which read treats as "not found".
    static std::string column(sqlite3_stmt* s, int at) {
        const unsigned char* p = sqlite3_column_text(s, at);
        return p ? std::string(reinterpret_cast<const char*>(p), size_t(sqlite3_column_bytes(s, at))) : std::string();
    }
    // Returns the found "MMDDHHMM", or an empty string when no odds time is at or before the
    // target.
    std::string latest(const Race& r, const char target[8]) {
        text(latest_, 1, r.kaisaibi);
        text(latest_, 2, r.kaijyoNo);
        text(latest_, 3, r.raceNo);
        sqlite3_bind_text(latest_, 4, target, 8, SQLITE_STATIC);
        const int rc = sqlite3_step(latest_);
        CheckSqlite(db_, rc, "time");
        std::string found = rc == SQLITE_ROW ? column(latest_, 0) : std::string();
        sqlite3_reset(latest_);
        return found;
    }

    sqlite3* db_;
    sqlite3_stmt* runners_ = nullptr;
    sqlite3_stmt* latest_ = nullptr;
    sqlite3_stmt* odds_ = nullptr;
};

// The day generated, imported as the program imports it; every race's sheet, and the
// raw read checked against it.
void prepare(const QTemporaryDir& dir) {
    // Both sides read this one imported database.
    gPath = ImportDemoDay(dir, false);

    Recordset rs = DB().query(QStringLiteral("SELECT JyoCD, RaceNum, HassoTime FROM RACE WHERE Year = ? AND MonthDay = ? "
                                             "ORDER BY JyoCD, RaceNum"),
                              {kDay.left(4), kDay.mid(4)});
    while (rs.next()) {
        Race r;
        r.key = {kDay, rs.str(0), rs.str(1)};
        // "YYYYMMDD" + "HHMM" + "00", the form the Race field expects.
        r.hassoTime = kDay + rs.str(2) + QStringLiteral("00");
        gRaces.push_back(r);
    }
    rs.close();
    sqlite3* db = OpenRaw(gPath);
    RawReader raw(db);
    RawSheet read;
    // For each race: build the sheet, fill the raw fields, count the sheet's nonzero odds over all
    // six columns of each horse, read raw, and throw error 2 naming the race on any difference, so
    // a benchmark of unequal work never starts.
    for (Race& r : gRaces) {
        const JKUmaHyo hyo = buildSheet(r);
        const auto fail = [&](const char* what) {
            throw Error(QStringLiteral("bench_timeseries"), 2,
                        QStringLiteral("race %1%2: %3").arg(r.key.kaijyoNo, r.key.raceNo, QLatin1String(what)));
        };
        if (!hyo.complete())
            fail("no sheet");
        r.kaisaibi = r.key.kaisaibi.toStdString();
        r.kaijyoNo = r.key.kaijyoNo.toStdString();
        r.raceNo = r.key.raceNo.toStdString();
        r.year = r.kaisaibi.substr(0, 4);
        r.monthDay = r.kaisaibi.substr(4, 4);
        // Characters 8..11 of hassoTime are the post "HHMM".
        r.post = r.hassoTime.mid(8, 4).toStdString();
        r.t1 = hyo.t1.toStdString();
        r.t2 = hyo.t2.toStdString();
        r.t3 = hyo.t3.toStdString();
        std::size_t values = 0;
        for (const JKUmaRec& u : hyo.uma)
            for (int i = 0; i < 6; ++i)
                values += u.Col[size_t(i)].isZero() ? 0 : 1;
        raw.read(r, read);
        if (read.t1 != r.t1 || read.t2 != r.t2 || read.t3 != r.t3)
            fail("the raw read found other odds times");
        if (read.uma.size() != hyo.uma.size() || read.values != values)
            fail("the raw read found other rows");
        gSheetRows += values;
    }
    sqlite3_close(db);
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

// Opening the connection is outside the timed loop; the reader sits in an inner scope so its
// statements are finalized before the close.
void BM_Raw(benchmark::State& state) {
    sqlite3* db = OpenRaw(gPath);
    std::size_t values = 0;
    {
        RawReader raw(db);
        RawSheet sheet;
        for (auto _ : state) {
            // Reset per iteration, so the counter shows one day's values, comparable to the
            // sheets' total.
            values = 0;
            for (const Race& r : gRaces) {
                raw.read(r, sheet);
                values += sheet.values;
                benchmark::DoNotOptimize(sheet);
            }
        }
    }
    sqlite3_close(db);
    state.counters["values"] = double(values);
}

// Taken in turns, so that both see the machine alike.
constexpr int kRuns = 5;
// Five BM_Sheet and BM_Raw pairs, registered alternately so that they run in turns.
void registerRuns() {
    for (int i = 0; i < kRuns; ++i) {
        benchmark::RegisterBenchmark("BM_Sheet", BM_Sheet)->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark("BM_Raw", BM_Raw)->Unit(benchmark::kMicrosecond);
    }
}

// Prints as the console does and keeps the times of each benchmark.
class MedianReporter : public benchmark::ConsoleReporter {
public:
    // Only iteration runs without an error are kept; GetAdjustedRealTime is in the benchmark's
    // unit, microseconds here, so dividing by 1e6 stores seconds.
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.run_type != Run::RT_Iteration || run.error_occurred)
                continue;
            // "BM_Sheet" or "BM_Raw", in microseconds
            times[run.run_name.function_name].push_back(run.GetAdjustedRealTime() / 1e6);
        }
    }
    // Sorts in place and takes the upper middle: of 5 times, index 2; with none, 0, which main
    // takes as "did not run".
    double median(const std::string& name) {
        std::vector<double>& t = times[name];
        if (t.empty())
            return 0;
        std::sort(t.begin(), t.end());
        return t[t.size() / 2];
    }
    // Keyed by function name, so the five runs of each benchmark collect in one list.
    std::map<std::string, std::vector<double>> times;
};

const char kUsage[] =
    "usage: bench_timeseries [--benchmark_... flags of Google Benchmark]\n"
    "Times the time-series sheet of every race of a demo day against reading the same odds raw.\n";

}  // namespace

int main(int argc, char** argv) {
    if (koravel::AnswerHelp(argc, argv, kUsage))
        return 0;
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
    // Initialize takes the --benchmark_... flags; a filter that leaves one benchmark out gives it
    // a median of 0.
    benchmark::Initialize(&argc, argv);
    MedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    // Drops the global database before `dir`, which holds its file, is removed at the end of main.
    gDB.reset();

    const double sheet = reporter.median("BM_Sheet"), raw = reporter.median("BM_Raw");
    std::printf("day %s: %zu races, %zu odds values in the sheets\n", qPrintable(kDay), gRaces.size(), gSheetRows);
    std::printf("median of %d runs each, in turns\n", kRuns);
    std::printf("sheet: %.1f us a day, %.1f us a race\n", sheet * 1e6, sheet * 1e6 / double(gRaces.size()));
    std::printf("raw:   %.1f us a day, %.1f us a race\n", raw * 1e6, raw * 1e6 / double(gRaces.size()));
    if (sheet <= 0 || raw <= 0) {
        std::fprintf(stderr, "bench_timeseries: a benchmark did not run\n");
        return 1;
    }
    // Raw seconds over sheet seconds: below 1 the raw read is the faster.
    std::printf("ratio %.2f\n", raw / sheet);
    return 0;
}
