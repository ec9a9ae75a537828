#include "ipat/IpatRun.h"

#include "platform/web/HttpExchange.h"
#include "tests/support/TestSupport.h"
#include "tools/sim/IpatSite.h"

#include <QFile>
#include <QTimer>
#include <gtest/gtest.h>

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

// Hostile answers to a page request, through the real exchange and browser:
// each ends as a failure the runs report in words, while the event loop keeps
// turning and memory stays bounded.
TEST(HostileReplyTest, EachEndsAsAFailureWithItsMessage) {
    struct Case {
        const char* name;
        Fault fault;
        web::LoadFailure failure;
        QString message;
    };
    const QString tooLarge = fault(QStringLiteral("サーバーの応答が大きすぎます"));
    const QString malformed = fault(QStringLiteral("サーバーの応答が正しくありません"));
    const Case cases[] = {
        {"negative chunk size", Fault::ChunkNegative, web::LoadFailure::Malformed, malformed},
        {"chunk size past 64 bits", Fault::ChunkOverflow, web::LoadFailure::Malformed, malformed},
        {"chunk size 7ffffffffffffff0", Fault::ChunkHuge, web::LoadFailure::TooLarge, tooLarge},
        {"endless body", Fault::EndlessBody, web::LoadFailure::TooLarge, tooLarge},
        {"endless header", Fault::EndlessHeader, web::LoadFailure::TooLarge, tooLarge},
        {"page over the limit", Fault::OversizedPage, web::LoadFailure::TooLarge, tooLarge},
        {"200,000 nested elements", Fault::DeepNesting, web::LoadFailure::TooComplex,
         fault(QStringLiteral("サーバーのページが複雑すぎて読めません"))},
        {"body shorter than its length", Fault::ShortBody, web::LoadFailure::Connection,
         fault(QStringLiteral("接続できないか、応答の途中で接続が切れました"))},
        {"trickle", Fault::Trickle, web::LoadFailure::TimedOut,
         fault(QStringLiteral("サーバーの応答が時間内に終わりませんでした"))},
    };
    test::FixedClock clock{test::Jst(2026, 12, 19, 10, 0, 0)};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sim::IpatSite site(test::SiteTls());
        site.scenario().faultPath = QStringLiteral("/");
        site.scenario().fault = c.fault;
        ASSERT_TRUE(site.listen());
        web::BrowserGroup group;
        ConfigureIpatGroup(group, {QUrl(site.origin()), QUrl(), test::SiteTls().caCert});
        web::HeadlessBrowser browser(group);

        const qint64 before = residentBytes();
        qint64 peak = before;
        QTimer sampler;
        QObject::connect(&sampler, &QTimer::timeout, [&] { peak = std::max(peak, residentBytes()); });
        sampler.start(5);
        const QDateTime begun = clock.now();
        browser.navigate(site.origin() + QStringLiteral("/"), 14, QString(), QByteArray(), QString());
        // Posted once the navigation has begun: the loop handles it on its next
        // turn, and the answer cannot have come by then (it takes many turns).
        bool turnedWhileLoading = false;
        QMetaObject::invokeMethod(
            &browser, [&] { turnedWhileLoading = browser.busy(); }, Qt::QueuedConnection);
        EXPECT_TRUE(WaitUntil([&] { return !browser.busy(); }, 10 * 60'000, 50));
        sampler.stop();
        peak = std::max(peak, residentBytes());

        EXPECT_EQ(browser.readyState(), web::READYSTATE_COMPLETE);
        EXPECT_EQ(browser.failure(), c.failure);
        EXPECT_EQ(IpatPageFault(browser), c.message);
        EXPECT_TRUE(browser.document().bodyText().contains(QStringLiteral("ページを表示できません")));
        EXPECT_EQ(site.requests().size(), 1);
        // The navigation did not hold the window's thread until the answer came.
        EXPECT_TRUE(turnedWhileLoading);
        EXPECT_LT(peak - before, qint64(512) * 1024 * 1024);
        // Only the trickle goes on until the exchange's own deadline.
        if (c.fault == Fault::Trickle)
            EXPECT_GT(begun.msecsTo(clock.now()), web::kExchangeDeadlineMs);
        else
            EXPECT_LT(begun.msecsTo(clock.now()), web::kExchangeSilenceMs);
    }
}

}  // namespace
}  // namespace koravel
