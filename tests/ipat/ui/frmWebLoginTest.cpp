/*
 * Tests the IPAT login window against a simulated IpatSite that listens on a local origin, which
 * start() writes into the ini. The fixture builds the site in SetUp with the test account's
 * credentials, so a test changes the site's scenario, calls start(), then calls login(). login()
 * installs a modal driver that shows the frmWebLogin and waits for it to activate and for its
 * login to end. It then records what the window shows into a Seen and closes the window by
 * clicking cmdClose. Assertions compare the site's recorded paths, request fields, problems and
 * message boxes with the expected flow. PageLoadsTest exercises web::PageLoads alone, with no
 * window.
 */
#include "ipat/ui/IpatForms.h"
#include "ipat/ui/frmWebLogin.h"

#include "platform/ui/Modal.h"
#include "shell/FormNames.h"
#include "shell/ui/Forms.h"
#include "shell/Globals.h"
#include "tests/support/WindowFixtures.h"
#include "tests/support/TestSupport.h"
#include "tools/sim/IpatSite.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QFile>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

namespace koravel {
namespace {

// Qt WebEngine's sandbox refuses to run as root, as the tests may.
const bool kNoSandbox = qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");

using sim::IpatSite;

// Waits in real time through test::WaitReal, for 30 seconds unless told otherwise; the wait for
// the login's end passes 60000.
bool waitFor(const std::function<bool()>& done, int ms = 30000) { return test::WaitReal(done, ms); }

// What the window showed when its login was over.
struct Seen {
    // Set only inside the modal driver, so it stays false when the command never shows the window.
    bool opened = false;
    // Read after `after` has run and before the close click, so a window that closed itself during
    // the login shows here as false.
    bool stillOpen = false;
    bool firstVisible = false;
    bool secondVisible = false;
    QString visibleText;  // the text of the page the visible browser shows
    QString title;
};

class WebLoginTest : public test::DatabaseWindowTest {
public:
    void SetUp() override {
        // The variable is set during static initialization, before any engine starts; this fails
        // the test if qputenv could not set it.
        ASSERT_TRUE(kNoSandbox);
        DatabaseWindowTest::SetUp();
        RegisterIpatForms();
        test::SetTestAccount();
        // Each test gets a new site, and it accepts the credentials in the globals that
        // SetTestAccount has just filled.
        site = std::make_unique<IpatSite>(test::SiteTls());
        site->setCredentials({gNetId, gKanyuNo, gAnsyoNo, gP_ArsNo});
    }
    void TearDown() override {
        // Clears the driver, because its lambda holds a reference to a `seen` local of a login()
        // call that has already returned.
        SetModalDriver({});
        DatabaseWindowTest::TearDown();
    }
    void start() {
        // Call after the scenario is set and before login(); the ini then points the window at
        // this site's origins.
        ASSERT_TRUE(site->listen());
        test::WriteIpatIni(folder, site->origin(), site->accountOrigin());
    }

    // Chooses the menu item's command; the window is shown until its login is
    // over, looked at and closed by "閉じる". `prepare` gets the window before it
    // is shown, `after` once its login is over.
    Seen login(const std::function<void(frmWebLogin&)>& after = {},
               const std::function<void(frmWebLogin&)>& prepare = {}) {
        Seen seen;
        // Runs inside RunCommand when the command opens its dialog, so `seen` is still alive while
        // the driver writes to it.
        SetModalDriver([&](QDialog& d) {
            auto& w = dynamic_cast<frmWebLogin&>(d);
            seen.opened = true;
            seen.title = w.windowTitle();
            if (prepare)
                prepare(w);
            // The driver shows the window itself; the first wait checks that activation reached
            // it, which clears mFirstActivate.
            w.setModal(true);
            w.show();
            w.activateWindow();
            EXPECT_TRUE(waitFor([&] { return !w.mFirstActivate; })) << "never activated";
            // A whole login takes several page loads, so it gets twice the default wait.
            EXPECT_TRUE(waitFor([&] { return !w.loginRunning(); }, 60000)) << "the login did not end";
            if (after)
                after(w);
            seen.stillOpen = w.isVisible();
            seen.firstVisible = w.WebBrowser1->isVisible();
            seen.secondVisible = w.WebBrowser2->isVisible();
            // The page text comes from the second browser when it is visible, and from the first
            // otherwise.
            web::EngineBrowser* shown = seen.secondVisible ? w.WebBrowser2 : w.WebBrowser1;
            if (seen.stillOpen)
                seen.visibleText = shown->document().bodyText();
            // Closes the window as a user would, and hands the dialog's result back to RunCommand.
            w.cmdClose->click();
            return w.result();
        });
        RunCommand(command::IPATLogin);
        return seen;
    }

    test::ScriptedMsgBox boxes;
    std::unique_ptr<IpatSite> site;
};

TEST_F(WebLoginTest, LogsInToTheIpatMenuAndAgainOnEveryOpening) {
    site->scenario().notice = true;
    start();
    int activations = 0;
    // After the login, a second WindowActivate is sent and 1.5 seconds pass; the request count
    // must still be the four of `once`.
    const Seen seen = login([&](frmWebLogin& w) {
        // Coming back to the window starts no second login.
        QEvent activate(QEvent::WindowActivate);
        QCoreApplication::sendEvent(&w, &activate);
        test::PauseReal(1500);
        activations = int(site->requests().size());
    });
    EXPECT_TRUE(seen.opened);
    EXPECT_EQ(seen.title, QStringLiteral("JRA IPAT"));
    EXPECT_TRUE(seen.stillOpen);
    EXPECT_FALSE(seen.firstVisible);
    EXPECT_TRUE(seen.secondVisible);
    EXPECT_TRUE(seen.visibleText.contains(QStringLiteral("IPATメニュー"))) << seen.visibleText.toStdString();
    EXPECT_TRUE(boxes.shown().empty());
    // In this scenario the site sees the top page, the INET-ID post, and then /pw_020_i.cgi twice.
    const QStringList once{"/", "/pw_080_i.cgi", "/pw_020_i.cgi", "/pw_020_i.cgi"};
    EXPECT_EQ(site->paths(), once);
    EXPECT_EQ(activations, 4);
    EXPECT_TRUE(site->problems().isEmpty()) << site->problems().join(QLatin1Char('\n')).toStdString();
    // The subscriber post went with the credentials and without the page's own "u".
    const QList<sim::IpatRequest> kanyu = site->requestsTo(QStringLiteral("/pw_020_i.cgi"));
    ASSERT_FALSE(kanyu.isEmpty());
    // Field names of the first post to /pw_020_i.cgi, compared in order.
    EXPECT_EQ(kanyu[0].names(), (QStringList{"i", "p", "r", "u", "uh", "inetid", "kn"}));

    // Closed and chosen again: the login starts again from the top page.
    const Seen again = login();
    EXPECT_TRUE(again.secondVisible);
    EXPECT_TRUE(again.visibleText.contains(QStringLiteral("IPATメニュー")));
    // A second opening repeats the same four requests, so the recorded paths are `once` twice
    // over.
    EXPECT_EQ(site->paths(), once + once);
    EXPECT_TRUE(site->problems().isEmpty()) << site->problems().join(QLatin1Char('\n')).toStdString();
}

// Which reported end of a load is the end of the page asked for, as the engine
// reports them on a fast machine and on a slow one.
TEST(PageLoadsTest, AnEndOfALoadCutShortIsNotTheEndOfThePageAskedFor) {
    struct Step {
        char what;  // 'n' navigated, 's' started, 'e' ended
        const char* url;
        bool current;  // for 'e': the end is the present load's
    };
    struct Case {
        const char* name;
        std::vector<Step> steps;
    };
    const QString site = QStringLiteral("https://127.0.0.1:4443");
    const Case cases[] = {
        {"one load", {{'n', "/", false}, {'s', "", false}, {'e', "/", true}}},
        {"the blank page ends late, after the next post began",
         {{'n', "about:blank", false}, {'s', "", false}, {'n', "/pw_080_i.cgi", false}, {'e', "about:blank", false},
          {'e', "/pw_080_i.cgi", true}}},
        {"the load cut short never ends", {{'n', "about:blank", false}, {'n', "/", false}, {'e', "/", true}}},
        {"cut short, then redirected elsewhere",
         {{'n', "about:blank", false}, {'n', "/", false}, {'e', "about:blank", false}, {'e', "/moved", true}}},
        {"the earlier load had ended",
         {{'n', "about:blank", false}, {'e', "about:blank", true}, {'n', "/", false}, {'e', "/", true}}},
        {"the same address asked for again", {{'n', "/pw_020_i.cgi", false}, {'n', "/pw_020_i.cgi", false},
                                              {'e', "/pw_020_i.cgi", true}}},
        {"the engine writes the address its own way", {{'n', "https://127.0.0.1:443", false}, {'n', "/", false},
                                                       {'e', "https://127.0.0.1/#top", false}, {'e', "/", true}}},
        {"a load of the page's own", {{'s', "", false}, {'e', "/pw_010_i.cgi", true}}},
    };
    // Each case uses a fresh PageLoads, and only 'e' steps are checked. In "the blank page ends
    // late", the end of about:blank arrives after the navigation to /pw_080_i.cgi and is false,
    // and only the later end of /pw_080_i.cgi is true.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        web::PageLoads loads;
        for (const Step& step : c.steps) {
            const QString text = QString::fromUtf8(step.url);
            const QUrl url = text.startsWith(QLatin1Char('/')) ? QUrl(site + text) : QUrl(text);
            if (step.what == 'n')
                loads.navigated(url);
            else if (step.what == 's')
                loads.started();
            else
                EXPECT_EQ(loads.ended(url), step.current) << step.url;
        }
    }
}

TEST_F(WebLoginTest, RefusalsShowTheirMessageAndLeaveTheWindowOnThePage) {
    struct Case {
        const char* name;
        std::function<void(IpatSite&)> setup;
        QString message;
        bool secondVisible;
        QString pageText;
    };
    const Case cases[] = {
        {"INET-ID refused", [](IpatSite& s) { s.setCredentials({"OTHER", "12345678", "1234", "5678"}); },
         QStringLiteral("INET-IDに誤りがあります"), true, QStringLiteral("INET-IDに誤りがあります")},
        {"out of hours", [](IpatSite& s) { s.scenario().outOfHours = true; },
         QStringLiteral("ただいまの時間帯はIPATはサービス時間外です"), false, QStringLiteral("お申込みを受け付けておりません。")},
        {"a certificate of nobody trusted", [](IpatSite& s) { s.scenario().strangerCertificate = true; },
         QStringLiteral("サーバー接続に失敗しました。"), false, QStringLiteral("ページを表示できません")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Replaces the site SetUp made, so one case's credentials or scenario never carry over
        // into the next.
        site = std::make_unique<IpatSite>(test::SiteTls());
        site->setCredentials({gNetId, gKanyuNo, gAnsyoNo, gP_ArsNo});
        c.setup(*site);
        start();
        // Drops the boxes of the earlier case and scripts exactly one answer for this one.
        boxes.clear();
        boxes.expect();
        const Seen seen = login();
        ASSERT_EQ(boxes.shown().size(), 1u);
        EXPECT_EQ(boxes.shown()[0].text, c.message);
        EXPECT_EQ(boxes.shown()[0].title, QStringLiteral("メッセージ"));
        EXPECT_TRUE(seen.stillOpen);
        EXPECT_EQ(seen.secondVisible, c.secondVisible);
        // Exactly one of the two browsers is visible: the second when the refusal page is shown,
        // the first otherwise.
        EXPECT_NE(seen.firstVisible, c.secondVisible);
        EXPECT_TRUE(seen.visibleText.contains(c.pageText)) << seen.visibleText.toStdString();
        // With a certificate nobody trusts, no request is ever recorded by the site.
        if (c.name == std::string("a certificate of nobody trusted")) {
            EXPECT_TRUE(site->requests().isEmpty());
        }
    }
}

TEST_F(WebLoginTest, AMissingCredentialOpensTheLoginSettingsInstead) {
    start();
    // The ini is already written, so only the global P-ARS number is missing when the command
    // runs.
    gP_ArsNo.clear();
    boxes.expect();
    const Seen seen = login();
    // The command opens the login settings form, so the modal driver never runs.
    EXPECT_FALSE(seen.opened);
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown()[0].text, QStringLiteral("P-ARS番号が未設定です。"));
    EXPECT_EQ(boxes.shown()[0].title, QStringLiteral("警告メッセージ"));
    EXPECT_NE(FindForm(form::frmLoginSettei), nullptr);
    EXPECT_TRUE(site->requests().isEmpty());
}

TEST_F(WebLoginTest, ClosingDuringTheLoginStopsIt) {
    // The site never answers the INET-ID post, which holds the login in its page wait.
    site->scenario().faultPath = QStringLiteral("/pw_080_i.cgi");
    site->scenario().fault = IpatSite::Fault::NeverComplete;
    start();
    QElapsedTimer t;
    const Seen seen = login({}, [&](frmWebLogin& w) {
        // The click comes while the login waits for the INET-ID post's answer.
        QObject::connect(site.get(), &IpatSite::recorded, &w, [&] {
            if (site->paths().endsWith(QStringLiteral("/pw_080_i.cgi")))
                QTimer::singleShot(200, &w, [&w] { w.cmdClose->click(); });
        });
        t.start();
    });
    EXPECT_LT(t.elapsed(), 20000);  // long before the 30 seconds of the page wait
    EXPECT_FALSE(seen.stillOpen);
    EXPECT_TRUE(boxes.shown().empty());
    // Nothing is asked for after the unanswered post.
    EXPECT_EQ(site->paths(), (QStringList{"/", "/pw_080_i.cgi"}));
}

}  // namespace
}  // namespace koravel
