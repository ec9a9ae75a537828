/*
 * Tests the version window, the chat window and the support link against a local publisher server.
 * SetUp writes an ini that points the program at that server's port, with chat room 7. The chat
 * tests check the page request, the throwaway browser profile, that a repeated or overlapping open
 * keeps a single window, and how the browser follows the window's size.
 */
#include "maintenance/ui/MaintenanceForms.h"
#include "maintenance/ui/frmAbout.h"
#include "maintenance/ui/frmChat.h"
#include "platform/Error.h"
#include "shell/FormNames.h"
#include "shell/ui/Forms.h"
#include "shell/Globals.h"
#include "tests/support/WindowFixtures.h"
#include "tests/support/TestSupport.h"
#include "tools/sim/PublisherServer.h"

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineView>
#include <gtest/gtest.h>

namespace koravel {
namespace {

// Qt WebEngine's sandbox refuses to run as root, as the tests may.
const bool kNoSandbox = qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");

// Waits in real time, up to 20 seconds by default, because page loads finish on WebEngine's own
// schedule.
bool waitFor(const std::function<bool()>& done, int ms = 20000) { return test::WaitReal(done, ms); }

// Runs `during` inside the first pause, as a click the user makes meanwhile.
class HookedClock : public test::FixedClock {
public:
    using FixedClock::FixedClock;
    // std::exchange clears the hook before calling it, so a pause reached from inside the hook
    // does not run it again.
    void pause(int ms) override {
        if (during)
            std::exchange(during, {})();
        FixedClock::pause(ms);
    }
    std::function<void()> during;
};

class SmallWindowsTest : public test::WindowTest {
protected:
    // The server must be listening before writeIni reads its port. gAppPath points at the folder
    // that writeIni fills.
    void SetUp() override {
        ASSERT_TRUE(kNoSandbox);
        WindowTest::SetUp();
        RegisterMaintenanceForms();
        // frmBangumi is registered as a bare QWidget so the tests can see whether it gets disabled
        // while another window is up.
        RegisterForm(form::frmBangumi, [] { return new QWidget; });
        ASSERT_TRUE(server.listen());
        gAppPath = folder.path();
        writeIni(QStringLiteral("127.0.0.1:%1").arg(server.port()));
    }
    void writeIni(const QString& chatHost) {
        test::WriteIni(folder.path(), {"PublisherServer=" + server.baseUrl(), "ChatHost=" + chatHost,
                                       QStringLiteral("ChatRoom=7")});
    }

    test::ProgramFolder folder;
    sim::PublisherServer server;
    test::ScriptedMsgBox boxes;
    test::FixedClock clock{test::Jst(2026, 12, 16, 10, 0)};
};

TEST_F(SmallWindowsTest, TheVersionWindowShowsTitleAndVersion) {
    QPointer<QWidget> raceList = ShowForm(form::frmBangumi);
    // While the version window is up, the race list is disabled. Asking for the window again
    // returns the same object, and OK hides it and turns the list back on.
    QPointer<frmAbout> about = qobject_cast<frmAbout*>(ShowForm(form::frmAbout));
    ASSERT_TRUE(about);
    EXPECT_EQ(about->windowTitle(), QStringLiteral("Koravel2のﾊﾞｰｼﾞｮﾝ情報"));
    EXPECT_EQ(about->lblTitle->text(), QStringLiteral("Koravel2"));
    EXPECT_EQ(about->lblVersion->text(), QStringLiteral("Version 1.20"));
    EXPECT_TRUE(about->cmdOK->text().isEmpty());
    EXPECT_FALSE(raceList->isEnabled());
    EXPECT_EQ(ShowForm(form::frmAbout), about.data());
    about->cmdOK->click();
    EXPECT_FALSE(about->isVisible());
    EXPECT_TRUE(raceList->isEnabled());
}

TEST_F(SmallWindowsTest, ThePageAddresses) {
    EXPECT_EQ(ChatPageUrl(QStringLiteral("chat.example.jp"), QStringLiteral("12")).toString(),
              QStringLiteral("http://chat.example.jp/common/chat.mpl?roomnum=12"));
    EXPECT_EQ(SupportPageUrl(QStringLiteral("http://127.0.0.1:8080")).toString(),
              QStringLiteral("http://127.0.0.1:8080/koravel2/support/"));
    // An empty host or base address throws instead of producing a partial address.
    EXPECT_THROW(ChatPageUrl(QString(), QStringLiteral("1")), Error);
    EXPECT_THROW(SupportPageUrl(QString()), Error);
}

TEST_F(SmallWindowsTest, EachSupportClickOpensTheUsersBrowser) {
    test::RecordingBrowser browser;
    ASSERT_TRUE(RunCommand(command::OpenSupport));
    ASSERT_TRUE(RunCommand(command::OpenSupport));
    const QString page = server.baseUrl() + QStringLiteral("/koravel2/support/");
    // Each click opens the page again; repeats are not merged.
    EXPECT_EQ(browser.opened, (QStringList{page, page}));
    browser.succeed = false;
    // When the browser fails to open, RunCommand throws an Error.
    EXPECT_THROW(RunCommand(command::OpenSupport), Error);
}

TEST_F(SmallWindowsTest, TheChatWindowShowsTheRoomInABrowserThatKeepsNothing) {
    server.putFile(QStringLiteral("/common/chat.mpl"),
                   "<html><head><title>chat room 7</title></head><body>chat room</body></html>");
    ASSERT_TRUE(RunCommand(command::ShowChat));
    QPointer<frmChat> chat = qobject_cast<frmChat*>(FindForm(form::frmChat));
    ASSERT_TRUE(chat);
    EXPECT_EQ(chat->windowTitle(), QStringLiteral("チャットルーム"));
    EXPECT_TRUE(chat->isWindow());
    ASSERT_TRUE(waitFor([&] { return chat->WebBrowser1->title() == QLatin1String("chat room 7"); }));
    ASSERT_FALSE(server.requests().isEmpty());  // the page may ask for its icon after it
    // The room number 7 comes from the ChatRoom line that SetUp writes.
    EXPECT_EQ(server.requests()[0], QStringLiteral("/common/chat.mpl?roomnum=7"));

    QWebEngineProfile* profile = chat->WebBrowser1->page()->profile();
    // The profile is off the record and separate from the default one, with no cache and no
    // lasting cookies, so the chat leaves nothing behind.
    EXPECT_TRUE(profile->isOffTheRecord());
    EXPECT_NE(profile, QWebEngineProfile::defaultProfile());
    EXPECT_EQ(profile->httpCacheType(), QWebEngineProfile::NoCache);
    EXPECT_EQ(profile->persistentCookiesPolicy(), QWebEngineProfile::NoPersistentCookies);

    // Opening it again brings the same window forward.
    ASSERT_TRUE(RunCommand(command::ShowChat));
    EXPECT_EQ(FindForm(form::frmChat), chat.data());
    EXPECT_TRUE(boxes.shown().empty());
    delete chat.data();
}

TEST_F(SmallWindowsTest, ASecondClickWhileThePageComesUpBringsTheSameWindow) {
    HookedClock hooked(test::Jst(2026, 12, 16, 10, 0));
    // The hook makes the second ShowChat while the first is still pausing. The count of frmChat
    // windows then has to be exactly one.
    hooked.during = [] { EXPECT_TRUE(RunCommand(command::ShowChat)); };
    ASSERT_TRUE(RunCommand(command::ShowChat));
    // An emptied hook shows that the first ShowChat really paused on this clock.
    EXPECT_FALSE(hooked.during);
    int windows = 0;
    for (QWidget* w : QApplication::topLevelWidgets())
        windows += qobject_cast<frmChat*>(w) != nullptr;
    EXPECT_EQ(windows, 1);
    delete FindForm(form::frmChat);
}

TEST_F(SmallWindowsTest, TheChatBrowserFollowsTheWindowAndSkipsASizeItCannotTake) {
    // With an empty ChatHost, the window still opens and shows one message box.
    writeIni(QString());  // no chat host: the window opens and says why it shows nothing
    boxes.expect();
    ASSERT_TRUE(RunCommand(command::ShowChat));
    EXPECT_EQ(boxes.shown().size(), 1u);
    QPointer<frmChat> chat = qobject_cast<frmChat*>(FindForm(form::frmChat));
    ASSERT_TRUE(chat);
    chat->resize(900, 600);
    EXPECT_EQ(chat->WebBrowser1->size(), QSize(900, 600));
    const int oldHeight = chat->WebBrowser1->height();
    // The width still follows the window. The height is kept because it cannot shrink below the
    // margin the window reserves.
    chat->resize(700, 20);  // less than the 500 twips the browser leaves
    EXPECT_GT(oldHeight, 500);
    EXPECT_EQ(chat->WebBrowser1->height(), oldHeight);
    EXPECT_EQ(chat->WebBrowser1->width(), 700);
    EXPECT_EQ(chat->WebBrowser1->pos(), QPoint(0, 0));
    delete chat.data();
}

}  // namespace
}  // namespace koravel
