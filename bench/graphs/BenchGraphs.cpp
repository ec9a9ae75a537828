// bench_graphs: the odds chart of the trifecta of a demo race (every combination of its
// runners, 4,896 for eighteen) drawn as the odds graph window draws it: the odds read
// and ranked, the chart data of the view, the chart laid out and painted at the
// window's size. The win odds of the same race for comparison.
//
// Each timing is the best of its runs; the first draw of the program is given apart.
// The last line is
//   trifecta drawn S      (seconds of the slower view's best whole draw)
#include "analysis/ui/GraphChart.h"
#include "analysis/GraphData.h"
#include "bench/support/DemoDay.h"
#include "platform/Error.h"
#include "platform/db/Database.h"
#include "platform/sys/Usage.h"
#include "platform/ui/Looks.h"
#include "shell/Globals.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPixmap>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>

using namespace koravel;
using namespace koravel::bench;

namespace {

constexpr int kRuns = 10;

struct Timing {
    double data = 1e9;  // read and chart data
    double draw = 1e9;  // data, layout and paint
    double first = 0;   // the first whole draw
    int labels = 0;     // value labels on show
};

Timing measure(GraphChart& view, const RaceKey& race, int shubetu, int viewIndex) {
    Timing t;
    for (int run = 0; run < kRuns; ++run) {
        QElapsedTimer clock;
        clock.start();
        const ChartData d = OddsChart(shubetu, viewIndex, ReadGraphOdds(race, shubetu));
        t.data = std::min(t.data, clock.nsecsElapsed() / 1e9);

        clock.start();
        view.SetChartData(OddsChart(shubetu, viewIndex, ReadGraphOdds(race, shubetu)));
        QApplication::processEvents();
        const QPixmap shot = view.grab();
        const double seconds = clock.nsecsElapsed() / 1e9;
        if (shot.isNull())
            throw Error(QStringLiteral("bench_graphs"), 4, QStringLiteral("the chart did not paint"));
        if (run == 0)
            t.first = seconds;
        t.draw = std::min(t.draw, seconds);
        t.labels = int(view.valueLabels().size());
    }
    return t;
}

const char kUsage[] =
    "usage: bench_graphs\n"
    "Times the odds graph of a demo race's trifectas read, laid out and painted at the\n"
    "window's size.\n";

}  // namespace

int main(int argc, char** argv) {
    if (koravel::AnswerHelp(argc, argv, kUsage))
        return 0;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    if (!dir.isValid()) {
        std::fprintf(stderr, "bench_graphs: no temporary folder\n");
        return 1;
    }
    try {
        ImportDemoDay(dir, true);

        int combinations = 0;
        const RaceKey race = MostTrifectaRace(combinations);

        GraphChart view;
        view.resize(Twips(13005), Twips(8325));
        view.show();
        QApplication::processEvents();

        std::printf("race %s %s %s: %d trifecta combinations, chart %dx%d px\n", qPrintable(race.kaisaibi),
                    qPrintable(race.kaijyoNo), qPrintable(race.raceNo), combinations, view.width(), view.height());
        std::printf("best of %d runs each\n", kRuns);
        std::printf("%-20s %10s %10s %10s %7s\n", "chart", "data s", "drawn s", "first s", "labels");
        double worst = 0;
        const struct {
            const char* name;
            int shubetu, view;
        } charts[] = {{"trifecta odds", 8, kOddsView}, {"trifecta share", 8, kShareView}, {"win odds", 1, kOddsView}};
        for (const auto& c : charts) {
            const Timing t = measure(view, race, c.shubetu, c.view);
            std::printf("%-20s %10.5f %10.5f %10.5f %7d\n", c.name, t.data, t.draw, t.first, t.labels);
            if (c.shubetu == 8)
                worst = std::max(worst, t.draw);
        }
        std::printf("trifecta drawn %.5f\n", worst);
        return 0;
    } catch (const Error& e) {
        std::fprintf(stderr, "bench_graphs: %s\n", e.description().toLocal8Bit().constData());
        return 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_graphs: %s\n", e.what());
        return 1;
    }
}
