// bench_haibun: twelve loss-recovery cases, goals from 1 to 20,000,000 yen, run through the
// allocation tool's case runner (tools/haibun) as one batch. Each case's amounts are checked:
// every row, winning at its adjusted odds, returns the whole stake plus the goal; the case of
// 4.0 and 5.0 at 30 % with a loss of 20,000,000 gives 20,000,000 and 16,000,000.
// The last line is
//   seconds S   (the best of five runs of the twelve cases)
#include "betting/BetTypes.h"
#include "platform/num/Money.h"
#include "platform/sys/Usage.h"
#include "tools/haibun/Haibun.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>
#include <cstdio>
#include <exception>
#include <vector>

using namespace koravel;

namespace {

// A loss-recovery case: the amount lost, the profit goal, the percent handed to ChoseiRitu to
// adjust each row's odds, and one odds text per row.
struct Case {
    const char* lost;
    const char* rieki;
    int p;
    std::vector<const char*> odds;
};

const Case kCases[] = {
    {"20000000", "0", 30, {"4.0", "5.0"}},
    {"0", "1", 10, {"4.0", "5.0"}},
    {"10", "0", 0, {"2.5", "6.0", "9.9"}},
    {"100", "0", 20, {"3.1", "7.4"}},
    {"1000", "0", 30, {"12.0", "8.5", "20.3", "6.6"}},
    {"8000", "2000", 10, {"2.2", "5.5"}},
    {"100000", "0", 15, {"30.0", "25.0", "18.0", "14.0", "9.0", "40.0"}},
    {"1000000", "0", 30, {"3.5", "6.2", "11.0"}},
    {"4000000", "1000000", 25, {"5.0", "5.0", "9.0"}},
    {"10000000", "0", 10, {"2.1", "4.4"}},
    {"15000000", "0", 30, {"7.0", "8.0", "9.0", "10.0"}},
    {"19998000", "2000", 5, {"1.9", "3.0"}},
};

const char kUsage[] =
    "usage: bench_haibun\n"
    "Times twelve loss-recovery goals from 1 to 20,000,000 yen allocated through haibun's case\n"
    "runner and checks their amounts.\n";

}  // namespace

int main(int argc, char** argv) {
    if (koravel::AnswerHelp(argc, argv, kUsage))
        return 0;
    try {
        QJsonArray cases;
        // Each row gives the same odds as both its latest and its bought odds, with a zero payout
        // per 100; every case asks for method 2 in units of 100.
        for (const Case& c : kCases) {
            QJsonArray rows;
            for (const char* o : c.odds)
                rows.append(QJsonObject{{"saishin", o}, {"konyu", o}, {"tanka", "0"}});
            cases.append(QJsonObject{{"method", 2}, {"unit", 100}, {"total", "0"}, {"lost", c.lost}, {"rieki", c.rieki},
                                     {"p", c.p}, {"rows", rows}});
        }
        // The input is built once, outside the clock, so each run times only RunCases.
        const QByteArray input = QJsonDocument(cases).toJson(QJsonDocument::Compact);
        // The figure is the fastest of five runs; the amounts checked are those of the last run.
        double seconds = 1e9;
        QByteArray output;
        for (int run = 0; run < 5; ++run) {
            QElapsedTimer clock;
            clock.start();
            output = haibun::RunCases(input);
            seconds = std::min(seconds, clock.nsecsElapsed() / 1e9);
        }

        const QJsonArray results = QJsonDocument::fromJson(output).array();
        bool right = results.size() == qsizetype(std::size(kCases));
        std::printf("%-10s %-8s %3s %10s  %s\n", "lost", "profit", "p", "stake", "amounts");
        // The loop stops at the first wrong case, so later cases are neither checked nor printed.
        for (qsizetype i = 0; right && i < results.size(); ++i) {
            const Case& c = kCases[i];
            const QJsonObject r = results[i].toObject();
            const QJsonArray amounts = r.value("amounts").toArray();
            // The goal is the loss plus the profit in whole yen: 0 + 1 = 1 for the second case,
            // 19,998,000 + 2,000 = 20,000,000 for the last.
            const Money goal = Money::FromWhole(std::atoll(c.lost) + std::atoll(c.rieki));
            Money total;
            for (const QJsonValue& a : amounts)
                total += Money::FromWhole(a.toInteger());
            QString shown;
            for (qsizetype k = 0; k < amounts.size(); ++k) {
                const Money amount = Money::FromWhole(amounts[k].toInteger());
                // A row wins its adjusted odds times its amount and must, less the whole stake,
                // reach the goal. For the first case, 4.0 × 20,000,000 and 5.0 × 16,000,000 are
                // both 80,000,000, so each needs 80,000,000 times the rate less 36,000,000 to
                // reach 20,000,000.
                if (NumberText(QLatin1String(c.odds[size_t(k)])) * ChoseiRitu(c.p) * amount - total < goal)
                    right = false;
                shown += (k ? QStringLiteral(" ") : QString()) + amount.toString();
            }
            // A case also fails on any warning, on an error key, or when it gives a count of
            // amounts other than its rows.
            if (!r.value("warning").isNull() || r.contains("error") || amounts.size() != qsizetype(c.odds.size()))
                right = false;
            std::printf("%-10s %-8s %3d %10s  %s\n", c.lost, c.rieki, c.p, total.toString().toUtf8().constData(),
                        shown.toUtf8().constData());
        }
        // With no results this is an empty array, which fails the comparison below.
        const QJsonArray first = results.isEmpty() ? QJsonArray() : results[0].toObject().value("amounts").toArray();
        if (!right || first != QJsonArray{20000000, 16000000}) {
            std::fprintf(stderr, "bench_haibun: a case did not recover its goal\n");
            return 1;
        }
        std::printf("seconds %.5f\n", seconds);
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_haibun: %s\n", e.what());
        return 1;
    }
}
