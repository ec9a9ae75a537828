// bench_betting: the trifecta odds table of a demo race (every combination of its runners,
// 4,896 for eighteen) loaded in each of its three orders, with payouts and V7 marks,
// against the raw sorted read of the same rows through one prepared statement of the
// sqlite3 API; then the allocation of those rows by each method.
//
// Then a trifecta box of all the race's runners appended to an empty allocation table and
// allocated (the condition window's OK: work list, forming, appending, equal method), against
// the raw read of the race's trifecta odds:
//   append ratio R   (raw seconds over append seconds)
//
// Each timing is the best of its runs, load and raw read taken in turns. The last line is
//   ratio R      (raw seconds over load seconds, the worst of the three orders)
#define SQLITE_HAS_CODEC 1

#include "bench/support/DemoDay.h"
#include "betting/KaimeBuild.h"
#include "betting/KaimeHyo.h"
#include "betting/OddsHyo.h"
#include "platform/Error.h"
#include "platform/db/Database.h"
#include "shell/Globals.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <sqlite3.h>

using namespace koravel;
using namespace koravel::bench;

namespace {

constexpr int kRuns = 30;

// The race's trifecta rows in the order's SQL, every column read; gives the seconds taken.
double rawRead(sqlite3* db, const RaceKey& race, const QString& order, int& rows) {
    const char* sql = order == QLatin1String("2")
                          ? "SELECT kaime, odds1 FROM odds WHERE kaisaibi = ? AND kaijyoNo = ? AND raceNo = ? AND shubetu = ? "
                            "ORDER BY CASE WHEN odds1 > 0 THEN 0 ELSE 1 END, odds1, kaime"
                          : "SELECT kaime, odds1 FROM odds WHERE kaisaibi = ? AND kaijyoNo = ? AND raceNo = ? AND shubetu = ? "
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

double best(double a, double b) { return std::min(a, b); }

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

}  // namespace

int main(int argc, char** argv) {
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
        std::printf("best of %d runs each, in turns\n", kRuns);
        std::printf("%-22s %10s %10s %8s\n", "order", "load s", "raw s", "raw/load");
        double worst = 1e9;
        OddsHyo table;
        for (const char* order : {"1", "2", "3"}) {
            double load = 1e9, read = 1e9;
            int rows = 0;
            for (int run = 0; run < kRuns; ++run) {
                QElapsedTimer clock;
                clock.start();
                LoadOddsHyo(table, race, 8, QLatin1String(order));
                load = best(load, clock.nsecsElapsed() / 1e9);
                read = best(read, rawRead(raw, race, QLatin1String(order), rows));
            }
            if (int(table.size()) != rows)
                throw Error(QStringLiteral("bench_betting"), 3, QStringLiteral("the load and the raw read differ in rows"));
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
        double append = 1e9, read = 1e9;
        KaimeHyo built;
        for (int run = 0; run < kRuns; ++run) {
            built.clear();
            QElapsedTimer clock;
            clock.start();
            QString warning;
            const bool goesOn = MakeBoxKaime(built, race, box, [&](const QString& text) { warning = text; });
            if (!goesOn || !warning.isEmpty())
                throw Error(QStringLiteral("bench_betting"), 4, QStringLiteral("the box was refused: ") + warning);
            CalcHaibun(built, equal, {});
            append = best(append, clock.nsecsElapsed() / 1e9);
            int rows = 0;
            read = best(read, rawRead(raw, race, QStringLiteral("1"), rows));
        }
        if (int(built.size()) != combinations || built.back().KonyuKin != QLatin1String("100"))
            throw Error(QStringLiteral("bench_betting"), 5, QStringLiteral("the box did not append every combination"));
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
                    seconds = best(seconds, clock.nsecsElapsed() / 1e9);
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
