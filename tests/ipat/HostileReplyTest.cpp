#include "ipat/IpatRun.h"

#include "platform/web/HtmlDocument.h"
#include "platform/web/HttpExchange.h"
#include "tests/support/TestSupport.h"
#include "tools/sim/IpatSite.h"

#include <QCoreApplication>
#include <QFile>
#include <QNetworkCookie>
#include <QNetworkCookieJar>
#include <QThread>
#include <QTimer>
#include <gtest/gtest.h>
#include <mutex>
#include <semaphore>

namespace koravel {
namespace {

using Fault = sim::IpatSite::Fault;

// The resident memory of this process in bytes.
qint64 residentBytes() {
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong() * 1024;
    return 0;
}

QString fault(const QString& why) {
    return QStringLiteral("サーバーとの通信に失敗しました。\r（") + why + QStringLiteral("）");
}

// Builds each page as the real builder does, but first holds it on its thread
// until the window's thread has handled an event posted from there. A window
// held still while a page is built never lets the build go on: the wait ends
// only at its bound, far beyond any load, and the build is marked so.
class HeldBuilder : public web::PageBuilder {
public:
    struct Build {
        bool offWindowThread = false;
        bool windowTurned = false;
    };

    HeldBuilder() { web::SetPageBuilder(this); }
    ~HeldBuilder() override { web::SetPageBuilder(nullptr); }

    std::unique_ptr<web::HtmlDocument> build(const web::PageSource& page, web::Browser* owner,
                                             const std::atomic<bool>& cancelled) override {
        Build b;
        b.offWindowThread = QThread::currentThread() != QCoreApplication::instance()->thread();
        auto turned = std::make_shared<std::binary_semaphore>(0);
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [turned] { turned->release(); }, Qt::QueuedConnection);
        b.windowTurned = turned->try_acquire_for(std::chrono::seconds(60));
        {
            const std::lock_guard<std::mutex> hold(lock_);
            builds_.push_back(b);
        }
        return web::PageBuilder::build(page, owner, cancelled);
    }

    std::vector<Build> builds() {
        const std::lock_guard<std::mutex> hold(lock_);
        return builds_;
    }

private:
    std::mutex lock_;
    std::vector<Build> builds_;
};

// The site's top page answered with one fault, loaded by the real exchange
// and browser while the memory is sampled.
struct HostileLoad {
    HostileLoad(Fault fault, int count) : site(test::SiteTls()) {
        site.scenario().faultPath = QStringLiteral("/");
        site.scenario().fault = fault;
        site.scenario().faultCount = count;
        listening = site.listen();
        ConfigureIpatGroup(group, {QUrl(site.origin()), QUrl(), test::SiteTls().caCert});
    }

    // True when the browser came to rest within the limit.
    bool load() {
        const qint64 before = residentBytes();
        peak = before;
        QTimer sampler;
        QObject::connect(&sampler, &QTimer::timeout, [&] { peak = std::max(peak, residentBytes()); });
        sampler.start(5);
        browser.navigate(site.origin() + QStringLiteral("/"), 14, QString(), QByteArray(), QString());
        // Posted once the navigation has begun: the loop handles it on its next
        // turn, and the answer cannot have come by then (it takes many turns).
        QMetaObject::invokeMethod(
            &browser, [&] { turnedWhileLoading = browser.busy(); }, Qt::QueuedConnection);
        const bool rested = WaitUntil([&] { return !browser.busy(); }, 10 * 60'000, 50);
        sampler.stop();
        growth = std::max(peak, residentBytes()) - before;
        return rested;
    }

    HeldBuilder builder;
    sim::IpatSite site;
    bool listening = false;
    web::BrowserGroup group;
    web::HeadlessBrowser browser{group};
    bool turnedWhileLoading = false;
    qint64 peak = 0, growth = 0;
};

// Hostile answers to a page request, through the real exchange and browser:
// each ends as a failure the runs report in words, while the event loop keeps
// turning, the page is built off the window's thread and memory stays bounded.
TEST(HostileReplyTest, EachEndsAsAFailureWithItsMessage) {
    struct Case {
        const char* name;
        Fault fault;
        web::LoadFailure failure;
        QString message;
        bool built;     // the answer came whole and went to the document builder
        int count = 0;  // the frames of a page of many frames
    };
    const QString tooLarge = fault(QStringLiteral("サーバーの応答が大きすぎます"));
    const QString malformed = fault(QStringLiteral("サーバーの応答が正しくありません"));
    const QString tooComplex = fault(QStringLiteral("サーバーのページが複雑すぎて読めません"));
    const QString tooManyCookies = fault(QStringLiteral("サーバーの応答のクッキーが多すぎます"));
    const Case cases[] = {
        {"negative chunk size", Fault::ChunkNegative, web::LoadFailure::Malformed, malformed, false},
        {"chunk size past 64 bits", Fault::ChunkOverflow, web::LoadFailure::Malformed, malformed, false},
        {"chunk size 7ffffffffffffff0", Fault::ChunkHuge, web::LoadFailure::TooLarge, tooLarge, false},
        {"endless body", Fault::EndlessBody, web::LoadFailure::TooLarge, tooLarge, false},
        {"endless header", Fault::EndlessHeader, web::LoadFailure::TooLarge, tooLarge, false},
        {"page over the limit", Fault::OversizedPage, web::LoadFailure::TooLarge, tooLarge, false},
        {"200,000 nested elements", Fault::DeepNesting, web::LoadFailure::TooComplex, tooComplex, true},
        {"past the parser's time", Fault::SlowToParse, web::LoadFailure::TooComplex, tooComplex, true},
        {"one named frame past the limit", Fault::ManyFrames, web::LoadFailure::TooManyFrames,
         fault(QStringLiteral("サーバーのページのフレームが多すぎます")), true, web::kMaxNamedFrames + 1},
        {"body shorter than its length", Fault::ShortBody, web::LoadFailure::Connection,
         fault(QStringLiteral("接続できないか、応答の途中で接続が切れました")), false},
        {"trickle", Fault::Trickle, web::LoadFailure::TimedOut,
         fault(QStringLiteral("サーバーの応答が時間内に終わりませんでした")), false},
        {"redirect to nowhere, with a body", Fault::Redirect, web::LoadFailure::BadRedirect,
         fault(QStringLiteral("サーバーが移動先のない転送を返しました（HTTP 302）")), false},
        {"3,000 cookies", Fault::CookieFlood, web::LoadFailure::TooManyCookies, tooManyCookies, false},
        {"a redirect adding 3,500 cookies", Fault::CookieRedirects, web::LoadFailure::TooManyCookies, tooManyCookies,
         false},
    };
    test::FixedClock clock{test::Jst(2026, 12, 19, 10, 0, 0)};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HostileLoad l(c.fault, c.count);
        ASSERT_TRUE(l.listening);
        const QDateTime begun = clock.now();
        EXPECT_TRUE(l.load());

        EXPECT_EQ(l.browser.readyState(), web::READYSTATE_COMPLETE);
        EXPECT_EQ(l.browser.failure(), c.failure);
        EXPECT_EQ(IpatPageFault(l.browser), c.message);
        EXPECT_TRUE(l.browser.document().bodyText().contains(QStringLiteral("ページを表示できません")));
        EXPECT_EQ(l.browser.frame(QStringLiteral("0")), nullptr);
        EXPECT_EQ(l.site.requests().size(), 1);
        // The navigation did not hold the window's thread until the answer came,
        // nor did the page's build.
        EXPECT_TRUE(l.turnedWhileLoading);
        const std::vector<HeldBuilder::Build> builds = l.builder.builds();
        ASSERT_EQ(builds.size(), c.built ? 1u : 0u);
        for (const HeldBuilder::Build& b : builds) {
            EXPECT_TRUE(b.offWindowThread);
            EXPECT_TRUE(b.windowTurned);
        }
        EXPECT_LT(l.growth, qint64(512) * 1024 * 1024);
        // Only the trickle goes on until the exchange's own deadline.
        if (c.fault == Fault::Trickle)
            EXPECT_GT(begun.msecsTo(clock.now()), web::kExchangeDeadlineMs);
        else
            EXPECT_LT(begun.msecsTo(clock.now()), web::kExchangeSilenceMs);
    }
}

// Cookies an answer may set are kept, but a host's oldest make way past the
// jar's limit, hop after hop of a redirect loop.
TEST(HostileReplyTest, ARedirectLoopOfNewCookiesKeepsTheHostsNewest) {
    test::FixedClock clock{test::Jst(2026, 12, 19, 10, 0, 0)};
    HostileLoad l(Fault::CookieRedirects, web::kCookiesPerAnswer);
    ASSERT_TRUE(l.listening);
    EXPECT_TRUE(l.load());
    // Five redirects are followed; the sixth ends the navigation.
    EXPECT_EQ(l.browser.failure(), web::LoadFailure::Connection);
    ASSERT_EQ(l.site.requests().size(), 6);
    const QList<QNetworkCookie> kept = l.group.cookies().cookiesForUrl(QUrl(l.site.origin() + QStringLiteral("/")));
    EXPECT_EQ(kept.size(), web::kCookiesPerHost);
    // The last hop's names lead with its request's number.
    const QByteArray lastHop = QByteArray::number(6, 36);
    for (const QNetworkCookie& c : kept)
        EXPECT_TRUE(c.name().startsWith(lastHop)) << c.name().constData();
}

// A site that waits before each of its redirects: the navigation, its
// redirects included, ends at its one deadline.
TEST(HostileReplyTest, ARedirectChainEndsWithinTheNavigationsDeadline) {
    test::FixedClock clock{test::Jst(2026, 12, 19, 10, 0, 0)};
    HostileLoad l(Fault::SlowRedirects, 0);
    ASSERT_TRUE(l.listening);
    const QDateTime begun = clock.now();
    EXPECT_TRUE(l.load());
    EXPECT_EQ(l.browser.failure(), web::LoadFailure::TimedOut);
    // The first redirect came after 35 s and was followed; the second never came.
    EXPECT_EQ(l.site.requests().size(), 2);
    EXPECT_GT(begun.msecsTo(clock.now()), web::kExchangeDeadlineMs);
    EXPECT_LT(begun.msecsTo(clock.now()), web::kExchangeDeadlineMs + 5'000);
}

}  // namespace
}  // namespace koravel
