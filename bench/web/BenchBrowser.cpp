// bench_browser: how long the window's event loop is held at most while the
// headless browser loads a page from the betting-site fake over TLS: the
// site's own top page, and hard pages under the size limit (many elements,
// many small forms, many named frames, pages past the nesting and the time
// limit), and answers that set many cookies, on one page and at every hop of
// a redirect loop. The fake runs on a thread of its own, so that only the
// browser's work is on the measured loop.
//
// A zero-interval timer fires on every turn of the loop; the longest gap
// between two of its turns, from the navigation until a moment after the page
// is shown, is the longest the loop was held ("block"), and the longest gap in
// the thread's own processor time is how long of that it worked ("busy": on a
// loaded machine the rest is time the thread waited for a processor). Peak
// memory is the growth of the process's peak resident size over the load,
// from a blank page whose memory was given back. Each page is loaded kRuns times.
// The last line is
//   longest block M ms   (over every page and run)
#include "platform/sys/Usage.h"
#include "platform/web/HeadlessBrowser.h"
#include "tools/sim/IpatSite.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <malloc.h>
#include <vector>

using namespace koravel;
using Fault = sim::IpatSite::Fault;

namespace {

constexpr int kRuns = 3;
// What is measured after the page is shown: its old document goes away then.
constexpr int kAfterMs = 100;

// A field of /proc/self/status in bytes.
qint64 status(const char* field) {
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(qsizetype(qstrlen(field))).trimmed().split(' ').value(0).toLongLong() * 1024;
    return 0;
}

// Starts the peak resident size afresh from the present resident size.
void resetPeak() {
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    if (f.open(QIODevice::WriteOnly))
        f.write("5");
}

const char* failureName(web::LoadFailure f) {
    switch (f) {
    case web::LoadFailure::None: return "shown";
    case web::LoadFailure::Connection: return "connection";
    case web::LoadFailure::Cancelled: return "cancelled";
    case web::LoadFailure::Refused: return "refused address";
    case web::LoadFailure::HttpStatus: return "http status";
    case web::LoadFailure::BadRedirect: return "bad redirect";
    case web::LoadFailure::TooManyCookies: return "too many cookies";
    case web::LoadFailure::TooLarge: return "too large";
    case web::LoadFailure::TooComplex: return "too complex";
    case web::LoadFailure::TooManyFrames: return "too many frames";
    case web::LoadFailure::Malformed: return "malformed";
    case web::LoadFailure::TimedOut: return "timed out";
    }
    return "?";
}

// The fake on a thread of its own.
class SiteThread {
public:
    explicit SiteThread(const sim::TlsFiles& tls) {
        thread_.start();
        home_.moveToThread(&thread_);
        QMetaObject::invokeMethod(
            &home_,
            [this, tls] {
                site_ = new sim::IpatSite(tls);
                listening_ = site_->listen();
                origin_ = site_->origin();
            },
            Qt::BlockingQueuedConnection);
    }
    ~SiteThread() {
        QMetaObject::invokeMethod(&home_, [this] { delete site_; }, Qt::BlockingQueuedConnection);
        thread_.quit();
        thread_.wait();
    }
    bool listening() const { return listening_; }
    const QString& origin() const { return origin_; }

    // The next request to the top page is answered with `fault`.
    void answerNext(Fault fault, int count) {
        QMetaObject::invokeMethod(
            &home_,
            [this, fault, count] {
                auto& s = site_->scenario();
                s.faultPath = QStringLiteral("/");
                s.faultOccurrence = int(site_->requestsTo(QStringLiteral("/")).size()) + 1;
                s.fault = fault;
                s.faultCount = count;
            },
            Qt::BlockingQueuedConnection);
    }

private:
    QThread thread_;
    QObject home_;
    sim::IpatSite* site_ = nullptr;
    bool listening_ = false;
    QString origin_;
};

// The processor time of the calling thread in milliseconds.
double threadCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// Lets the loop run for `ms`.
void spin(int ms) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, ms);
}

struct Run {
    double blockMs = 0;
    double busyMs = 0;
    double loadMs = 0;
    double peakMiB = 0;
    web::LoadFailure failure = web::LoadFailure::None;
    bool ended = false;
};

Run load(web::HeadlessBrowser& browser, const QString& url) {
    using Clock = std::chrono::steady_clock;
    Run run;
    // The last page's document goes, and its memory back to the system.
    browser.navigate(QStringLiteral("about:blank"), 14, QString(), QByteArray(), QString());
    spin(200);
    malloc_trim(0);
    resetPeak();
    const qint64 before = status("VmRSS:");
    Clock::time_point last = Clock::now();
    double lastCpu = threadCpuMs();
    double longest = 0, busiest = 0;
    QTimer turn;
    turn.setTimerType(Qt::PreciseTimer);
    QObject::connect(&turn, &QTimer::timeout, [&] {
        const Clock::time_point now = Clock::now();
        const double cpu = threadCpuMs();
        longest = std::max(longest, std::chrono::duration<double, std::milli>(now - last).count());
        busiest = std::max(busiest, cpu - lastCpu);
        last = now;
        lastCpu = cpu;
    });
    turn.start(0);
    QElapsedTimer t;
    t.start();
    last = Clock::now();
    lastCpu = threadCpuMs();
    browser.navigate(url, 14, QString(), QByteArray(), QString());
    while (browser.busy() && t.elapsed() < 120'000)
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    run.ended = !browser.busy();
    run.loadMs = double(t.nsecsElapsed()) / 1e6;
    spin(kAfterMs);
    turn.stop();
    run.blockMs = longest;
    run.busyMs = busiest;
    run.failure = browser.failure();
    run.peakMiB = double(status("VmHWM:") - before) / (1024.0 * 1024.0);
    return run;
}

const char kUsage[] =
    "usage: bench_browser\n"
    "Measures the longest the event loop is held and the peak memory while the headless browser\n"
    "loads the betting-site fake's pages over TLS.\n";

}  // namespace

int main(int argc, char** argv) {
    if (koravel::AnswerHelp(argc, argv, kUsage))
        return 0;
    QCoreApplication app(argc, argv);
    QTemporaryDir folder;
    sim::TlsFiles tls;
    QString error;
    if (!folder.isValid() || !sim::MakeTlsFiles(folder.path(), tls, &error)) {
        std::fprintf(stderr, "bench_browser: no test certificates: %s\n", qPrintable(error));
        return 1;
    }
    SiteThread site(tls);
    if (!site.listening()) {
        std::fprintf(stderr, "bench_browser: the fake does not listen\n");
        return 1;
    }
    web::BrowserGroup group;
    group.setAllowedOrigins({QUrl(site.origin())});
    if (!group.setExtraCaFile(tls.caCert)) {
        std::fprintf(stderr, "bench_browser: the test CA cannot be read\n");
        return 1;
    }
    web::HeadlessBrowser browser(group);

    struct Page {
        const char* name;
        Fault fault;
        int count;
    };
    const Page pages[] = {
        {"the site's top page", Fault::None, 0},
        {"150,000 empty elements", Fault::ManyElements, 150000},
        {"200,000 empty elements", Fault::ManyElements, 200000},
        {"100,000 small forms", Fault::ManyForms, 100000},
        {"75,000 named frames", Fault::ManyFrames, 75000},
        {"1,000 nested (nesting limit)", Fault::DeepNesting, 1000},
        {"200,000 nested", Fault::DeepNesting, 200000},
        {"40,000 left open (time limit)", Fault::SlowToParse, 40000},
        {"180 cookies (answer limit)", Fault::CookieFlood, 180},
        {"3,000 cookies", Fault::CookieFlood, 3000},
        {"redirects adding 180 cookies", Fault::CookieRedirects, 180},
        {"redirects adding 3,500 cookies", Fault::CookieRedirects, 3500},
    };
    QFile loadavg(QStringLiteral("/proc/loadavg"));
    if (loadavg.open(QIODevice::ReadOnly))
        std::printf("load average %s", loadavg.readAll().constData());
    std::printf("%-31s %-16s %10s %10s %10s %10s %10s\n", "page", "outcome", "block max", "block med", "busy max",
                "load med", "peak MiB");
    double longest = 0;
    for (const Page& p : pages) {
        std::vector<Run> runs;
        for (int i = 0; i < kRuns; ++i) {
            site.answerNext(p.fault, p.count);
            runs.push_back(load(browser, site.origin() + QStringLiteral("/")));
        }
        const auto median = [&](auto field) {
            std::vector<double> v;
            for (const Run& r : runs)
                v.push_back(r.*field);
            std::sort(v.begin(), v.end());
            return v[v.size() / 2];
        };
        double worst = 0, busy = 0, peak = 0;
        bool ended = true;
        for (const Run& r : runs) {
            worst = std::max(worst, r.blockMs);
            busy = std::max(busy, r.busyMs);
            peak = std::max(peak, r.peakMiB);
            ended = ended && r.ended;
        }
        longest = std::max(longest, worst);
        std::printf("%-31s %-16s %7.1f ms %7.1f ms %7.1f ms %7.0f ms %10.1f%s\n", p.name,
                    failureName(runs.back().failure), worst, median(&Run::blockMs), busy, median(&Run::loadMs), peak,
                    ended ? "" : "  (did not end)");
    }
    std::printf("longest block %.1f ms\n", longest);
    return 0;
}
