// bench_betting: the trifecta odds table of a demo race (every combination of its runners,
// 4,896 for eighteen) loaded in each of its three orders, with payouts and V7 marks,
// against a plain program of the sqlite3 API doing the same reads (the sorted odds, the
// marks, the payout row; the rows sorted by marks for that order); then the allocation of
// those rows by each method.
//
// Then a trifecta box of all the race's runners appended to an empty allocation table and
// allocated (the condition window's OK: work list, forming, appending, equal method), against
// the raw read of the race's trifecta odds:
//   append ratio R   (raw seconds over append seconds)
//
// Each timing is the median of five runs (each the mean of ten calls), the program's side and
// the raw side taken in turns. The last line is
//   ratio R      (raw seconds over load seconds, the worst of the three orders)
#define SQLITE_HAS_CODEC 1

#include "bench/support/DemoDay.h"
#include "betting/KaimeBuild.h"
#include "betting/KaimeHyo.h"
#include "betting/OddsHyo.h"
#include "platform/Error.h"
#include "platform/db/Database.h"
#include "platform/sys/Usage.h"
#include "shell/Globals.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <initializer_list>
#include <sqlite3.h>
#include <string>
#include <vector>

using namespace koravel;
using namespace koravel::bench;

namespace {

// Timings: each is the mean of kRepeat calls, taken kRuns times in turns with its raw side;
// a figure is the median of those.
constexpr int kRuns = 5;
constexpr int kRepeat = 10;

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// What the odds table reads, through the sqlite3 API alone with statements kept prepared:
// the race's odds of the bet type sorted, its V7 marks and its payout row; for the order by
// marks the rows sorted by the marks of their horses.
class RawOddsTable {
public:
    explicit RawOddsTable(sqlite3* db) : db_(db) {
        byOdds_ = prepare("SELECT kaime, odds1 FROM odds WHERE kaisaibi = ? AND kaijyoNo = ? AND raceNo = ? AND shubetu = ? "
                          "ORDER BY CASE WHEN odds1 > 0 THEN 0 ELSE 1 END, odds1, kaime");
        byKaime_ = prepare("SELECT kaime, odds1 FROM odds WHERE kaisaibi = ? AND kaijyoNo = ? AND raceNo = ? AND shubetu = ? "
                           "ORDER BY kaime");
        hasMarks_ = prepare("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'YosoMark'");
        marks_ = prepare("SELECT umaBan, mark FROM YosoMark WHERE kaisaibi = ? AND kaijyoNo = ? AND raceNo = ? "
                         "ORDER BY umaBan LIMIT 18");
        // The payout columns the table looks up: special payouts, refunds, every slot.
        std::string columns;
        const auto add = [&](const std::string& c) { columns += (columns.empty() ? "" : ", ") + c; };
        for (int f : {1, 2, 3, 4, 5, 7, 8, 9})
            add("TokubaraiFlag" + std::to_string(f));
        for (int n = 1; n <= 28; ++n)
            add("HenkanUma" + std::to_string(n));
        for (int n = 1; n <= 8; ++n)
            add("HenkanWaku" + std::to_string(n));
        const std::pair<const char*, int> payoutSlots[] = {{"Tansyo", 3},  {"Fukusyo", 5},     {"Wakuren", 3},     {"Umaren", 3},
                                                     {"Wide", 7},    {"Umatan", 6},      {"Sanrenpuku", 3},  {"Sanrentan", 6}};
        for (const auto& slot : payoutSlots) {
            const std::string name = slot.first;
            const std::string kumi = name == "Tansyo" || name == "Fukusyo" ? "Umaban" : "Kumi";
            for (int i = 1; i <= slot.second; ++i) {
                add("Pay" + name + kumi + std::to_string(i));
                add("Pay" + name + "Pay" + std::to_string(i));
            }
        }
        harai_ = prepare(("SELECT " + columns + " FROM HARAI WHERE Year = ? AND MonthDay = ? AND JyoCD = ? AND RaceNum = ?").c_str());
    }
    ~RawOddsTable() {
        for (sqlite3_stmt* s : {byOdds_, byKaime_, hasMarks_, marks_, harai_})
            sqlite3_finalize(s);
    }

    // The rows of the trifecta table of `race` in `order`; gives how many.
    int load(const RaceKey& race, char order) {
        const std::string day = race.kaisaibi.toStdString(), jyo = race.kaijyoNo.toStdString(),
                          no = race.raceNo.toStdString();
        // Marks by horse number.
        char mark[19] = {};
        if (step(hasMarks_) == SQLITE_ROW) {
            bind(marks_, {&day, &jyo, &no});
            while (step(marks_) == SQLITE_ROW) {
                const char* uma = text(marks_, 0);
                const char* m = text(marks_, 1);
                const int n = (uma[0] - '0') * 10 + (uma[1] - '0');
                if (n >= 1 && n <= 18 && m[0])
                    mark[n] = m[0];
            }
            sqlite3_reset(marks_);
        }
        sqlite3_reset(hasMarks_);
        // The payout row, every column kept.
        const std::string year = day.substr(0, 4), monthDay = day.substr(4, 4);
        bind(harai_, {&year, &monthDay, &jyo, &no});
        payout_.clear();
        if (step(harai_) == SQLITE_ROW)
            for (int c = 0; c < sqlite3_column_count(harai_); ++c)
                payout_.emplace_back(text(harai_, c));
        sqlite3_reset(harai_);

        sqlite3_stmt* odds = order == '2' ? byOdds_ : byKaime_;
        const std::string shubetu = "8";
        bind(odds, {&day, &jyo, &no, &shubetu});
        rows_.clear();
        while (step(odds) == SQLITE_ROW) {
            Row r;
            r.kaime = text(odds, 0);
            r.odds = sqlite3_column_double(odds, 1);
            if (order == '3')
                for (int h = 0; h < 3; ++h) {
                    const int n = (r.kaime[size_t(2 * h)] - '0') * 10 + (r.kaime[size_t(2 * h + 1)] - '0');
                    if (n >= 1 && n <= 18 && mark[n])
                        r.markKey = r.markKey << 16 | std::uint64_t(std::uint8_t(mark[n]));
                }
            rows_.push_back(std::move(r));
        }
        sqlite3_reset(odds);
        if (order == '3')
            std::stable_sort(rows_.begin(), rows_.end(), [](const Row& a, const Row& b) { return a.markKey < b.markKey; });
        return int(rows_.size());
    }

private:
    struct Row {
        std::string kaime;
        double odds = 0;
        std::uint64_t markKey = 0;
    };
    sqlite3_stmt* prepare(const char* sql) {
        sqlite3_stmt* stmt = nullptr;
        CheckSqlite(db_, sqlite3_prepare_v2(db_, sql, -1, &stmt, nullptr), "prepare");
        return stmt;
    }
    static void bind(sqlite3_stmt* s, std::initializer_list<const std::string*> values) {
        int at = 0;
        for (const std::string* v : values)
            sqlite3_bind_text(s, ++at, v->data(), int(v->size()), SQLITE_STATIC);
    }
    int step(sqlite3_stmt* s) {
        const int rc = sqlite3_step(s);
        CheckSqlite(db_, rc, "step");
        return rc;
    }
    static const char* text(sqlite3_stmt* s, int c) {
        const unsigned char* p = sqlite3_column_text(s, c);
        return p ? reinterpret_cast<const char*>(p) : "";
    }

    sqlite3* db_;
    sqlite3_stmt *byOdds_ = nullptr, *byKaime_ = nullptr, *hasMarks_ = nullptr, *marks_ = nullptr, *harai_ = nullptr;
    std::vector<Row> rows_;
    std::vector<std::string> payout_;
};

// The race's trifecta rows by combination, every column read; gives the seconds taken.
double rawRead(sqlite3* db, const RaceKey& race, int& rows) {
    const char* sql = "SELECT kaime, odds1 FROM odds WHERE kaisaibi = ? AND kaijyoNo = ? AND raceNo = ? AND shubetu = ? "
                      "ORDER BY kaime";
    QElapsedTimer clock;
    clock.start();
    sqlite3_stmt* stmt = nullptr;
    CheckSqlite(db, sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr), "prepare");
    const QByteArray keys[] = {race.kaisaibi.toUtf8(), race.kaijyoNo.toUtf8(), race.raceNo.toUtf8(), QByteArray("8")};
    for (int i = 0; i < 4; ++i)
        sqlite3_bind_text(stmt, i + 1, keys[i].constData(), int(keys[i].size()), SQLITE_STATIC);
    rows = 0;
    double sum = 0;
    size_t chars = 0;
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        chars += size_t(sqlite3_column_bytes(stmt, 0)) + (sqlite3_column_text(stmt, 0) ? 1 : 0);
        sum += sqlite3_column_double(stmt, 1);
        ++rows;
    }
    CheckSqlite(db, rc, "step");
    sqlite3_finalize(stmt);
    const double seconds = clock.nsecsElapsed() / 1e9;
    if (chars == 0 && sum < 0)
        std::printf("%f\n", sum);  // keeps the reads
    return seconds;
}

// Allocation rows from the odds table, every odds multiplied by `scale`.
KaimeHyo allocationRows(const OddsHyo& odds, int scale) {
    KaimeHyo t;
    for (const OddsHyoRec& o : odds) {
        KaimeHyoRec r;
        r.Shubetu = 8;
        r.Kachishiki = KachishikiName(8);
        r.Kaime = o.Kaime;
        r.KonyuOdds = (NumberText(o.Odds1) * Money::FromWhole(scale)).toString();
        r.SaishinOdds = r.KonyuOdds;
        r.OddsHendo = QStringLiteral("－");
        r.HaraiTanka = o.HaraiTanka;
        r.HenkanFlag = o.HenkanFlag;
        t.push_back(r);
    }
    return t;
}

const char kUsage[] =
    "usage: bench_betting\n"
    "Times the trifecta odds table of a demo race in its three orders, a trifecta box appended\n"
    "and allocated, and the allocation by each method, against raw reads.\n";

}  // namespace

int main(int argc, char** argv) {
    if (koravel::AnswerHelp(argc, argv, kUsage))
        return 0;
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    if (!dir.isValid()) {
        std::fprintf(stderr, "bench_betting: no temporary folder\n");
        return 1;
    }
    try {
        ImportDemoDay(dir, true);

        int combinations = 0;
        const RaceKey race = MostTrifectaRace(combinations);
        const bool paid = DB().scalar(QStringLiteral("SELECT count(*) FROM HARAI WHERE Year = ? AND MonthDay = ? AND JyoCD = ? "
                                                     "AND RaceNum = ?"),
                                      {race.year(), race.monthDay(), race.kaijyoNo, race.raceNo})
                              .toInt() > 0;
        // V7 marks as the index stores them: seven picks, "X" for every other runner.
        DB().execute(QStringLiteral("CREATE TABLE IF NOT EXISTS YosoMark (kaisaibi TEXT, kaijyoNo TEXT, raceNo TEXT, umaBan TEXT, mark TEXT)"));
        for (int h = 1; h <= 18; ++h)
            DB().execute(QStringLiteral("INSERT INTO YosoMark VALUES (?, ?, ?, ?, ?)"),
                         {race.kaisaibi, race.kaijyoNo, race.raceNo, QStringLiteral("%1").arg(h, 2, 10, QLatin1Char('0')),
                          h <= 7 ? QString::number((h * 3) % 7 + 1) : QStringLiteral("X")});

        sqlite3* raw = OpenRaw(gDB->path());

        std::printf("race %s %s %s: %d trifecta combinations%s\n", qPrintable(race.kaisaibi), qPrintable(race.kaijyoNo),
                    qPrintable(race.raceNo), combinations, paid ? ", paid" : "");
        std::printf("median of %d runs each, in turns, each the mean of %d\n", kRuns, kRepeat);
        std::printf("%-22s %10s %10s %8s\n", "order", "load s", "raw s", "raw/load");
        double worst = 1e9;
        OddsHyo table;
        RawOddsTable rawTable(raw);
        for (const char* order : {"1", "2", "3"}) {
            std::vector<double> loads, reads;
            int rows = 0;
            for (int run = 0; run < kRuns; ++run) {
                QElapsedTimer clock;
                clock.start();
                for (int i = 0; i < kRepeat; ++i)
                    LoadOddsHyo(table, race, 8, QLatin1String(order));
                loads.push_back(clock.nsecsElapsed() / 1e9 / kRepeat);
                clock.restart();
                for (int i = 0; i < kRepeat; ++i)
                    rows = rawTable.load(race, *order);
                reads.push_back(clock.nsecsElapsed() / 1e9 / kRepeat);
            }
            if (int(table.size()) != rows)
                throw Error(QStringLiteral("bench_betting"), 3, QStringLiteral("the load and the raw read differ in rows"));
            const double load = median(loads), read = median(reads);
            const char* names[] = {"1 by combination", "2 by odds", "3 by V7 marks"};
            std::printf("%-22s %10.5f %10.5f %8.2f\n", names[*order - '1'], load, read, read / load);
            worst = std::min(worst, read / load);
        }
        // The box of every runner, appended to an empty table and allocated.
        const int runners = DB().scalar(QStringLiteral("SELECT count(*) FROM UMA_RACE WHERE Year = ? AND MonthDay = ? AND JyoCD = ? "
                                                       "AND RaceNum = ? AND Umaban <> '00'"),
                                        {race.year(), race.monthDay(), race.kaijyoNo, race.raceNo})
                                .toInt();
        KaimeBuildInput box;
        box.shubetu = 8;
        box.kachishiki = KachishikiName(8);
        box.umaSuu = runners;
        for (int h = 1; h <= runners; ++h)
            box.horses.push_back(h);
        HaibunInputs equal;
        equal.unit = Money::FromWhole(100);
        std::vector<double> appends, reads;
        KaimeHyo built;
        for (int run = 0; run < kRuns; ++run) {
            double seconds = 0;
            for (int i = 0; i < kRepeat; ++i) {
                built.clear();
                QElapsedTimer clock;
                clock.start();
                QString warning;
                const bool goesOn = MakeBoxKaime(built, race, box, [&](const QString& text) { warning = text; });
                if (!goesOn || !warning.isEmpty())
                    throw Error(QStringLiteral("bench_betting"), 4, QStringLiteral("the box was refused: ") + warning);
                CalcHaibun(built, equal, {});
                seconds += clock.nsecsElapsed() / 1e9;
            }
            appends.push_back(seconds / kRepeat);
            seconds = 0;
            for (int i = 0; i < kRepeat; ++i) {
                int rows = 0;
                seconds += rawRead(raw, race, rows);
            }
            reads.push_back(seconds / kRepeat);
        }
        if (int(built.size()) != combinations || built.back().KonyuKin != QLatin1String("100"))
            throw Error(QStringLiteral("bench_betting"), 5, QStringLiteral("the box did not append every combination"));
        const double append = median(appends), read = median(reads);
        std::printf("box of %d appended       %10.5f %10.5f  %zu rows, append ratio %.2f\n", runners, append, read, built.size(),
                    read / append);
        sqlite3_close(raw);

        // The allocation of every row: the race's odds as they are (their inverses sum above 1,
        // so the total-amount and loss-recovery methods refuse), and ten times higher.
        LoadOddsHyo(table, race, 8, QStringLiteral("2"));
        std::printf("CalcHaibun on %zu rows\n", table.size());
        std::printf("%-22s %6s %10s %8s  %s\n", "method", "odds", "seconds", "passes", "warning");
        for (int scale : {1, 10}) {
            for (int method : {0, 1, 2}) {
                HaibunInputs in;
                in.method = method;
                in.unit = Money::FromWhole(100);
                in.toshiKin = QStringLiteral("100000");
                in.lostKin = QStringLiteral("0");
                in.rieki = QStringLiteral("20000");
                in.choseiPer = 10;
                double seconds = 1e9;
                HaibunResult result;
                for (int run = 0; run < 5; ++run) {
                    KaimeHyo rows = allocationRows(table, scale);
                    QElapsedTimer clock;
                    clock.start();
                    result = CalcHaibun(rows, in, {});
                    seconds = std::min(seconds, clock.nsecsElapsed() / 1e9);
                }
                const char* names[] = {"0 equal", "1 total amount", "2 loss recovery"};
                std::printf("%-22s %5dx %10.5f %8lld  %s\n", names[method], scale, seconds, static_cast<long long>(result.passes),
                            result.warning ? "refused" : "-");
            }
        }
        std::printf("ratio %.2f\n", worst);
        return 0;
    } catch (const Error& e) {
        std::fprintf(stderr, "bench_betting: %s\n", e.description().toLocal8Bit().constData());
        return 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_betting: %s\n", e.what());
        return 1;
    }
}
