// The maintenance windows as the main window's menus open them, over the real
// race list and analysis screen.
#include "betting/ui/KaimeScreen.h"
#include "ipat/ui/IpatForms.h"
#include "maintenance/ui/MaintenanceForms.h"
#include "maintenance/ui/frmChat.h"
#include "maintenance/ui/frmEnv.h"
#include "maintenance/ui/frmMDBSaiteki.h"
#include "maintenance/ui/frmTimeAdj.h"
#include "shell/FormNames.h"
#include "tests/app/MainWindowHarness.h"
#include "tests/support/Layout.h"
#include "tools/sim/PublisherServer.h"
#include "tools/sim/TimeServer.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QRadioButton>
#include <QTimeZone>
#include <QWebEngineView>

using namespace koravel;
using namespace koravel::test;

namespace {

// Qt WebEngine's sandbox refuses to run as root, as the tests may.
const bool kNoSandbox = qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");

// Starts local publisher and time servers and writes an ini that points the chat host, room and
// first time server at them. A meeting day of three races at "06" is added before show(), so the
// race list has those races to list.
class MaintenanceMenuTest : public ::testing::Test, protected MainWindowHarness {
protected:
    void SetUp() override {
        ASSERT_TRUE(kNoSandbox);
        prepare();
        ASSERT_TRUE(publisher.listen());
        ASSERT_TRUE(timeServer.listen());
        // Points the program's application path at the test folder that writeIni fills.
        gAppPath = folder.path();
        folder.writeIni(publisher.baseUrl(), {QStringLiteral("ChatHost=127.0.0.1:%1").arg(publisher.port()),
                                              QStringLiteral("ChatRoom=3"),
                                              QStringLiteral("TimeServer1=127.0.0.1:%1").arg(timeServer.port())});
        // The chat page the chat window loads, whose title ChatAndSupportFromTheMenus waits for.
        publisher.putFile(QStringLiteral("/common/chat.mpl"), "<html><head><title>room 3</title></head></html>");
        AddMeetingDay(QStringLiteral("06"));
        RegisterRaceDataForms();
        RegisterAnalysisForms();
        RegisterIpatForms();
        RegisterMaintenanceForms();
        show();
        ASSERT_EQ(raceList->raceList().size(), 3);
    }
    void TearDown() override {
        // gKaimeHyo is a global that one test fills, so it is emptied here to keep it out of later
        // tests.
        gKaimeHyo.clear();
        end();
    }

    QAction* action(const char* name) { return main->findChild<QAction*>(QLatin1String(name)); }
    // The optional clause is appended to the query text as given, for example "WHERE RaceNo =
    // '01'".
    qint64 rows(const QString& table, const QString& where = QString()) {
        return DB().scalar(QStringLiteral("SELECT count(*) FROM %1 %2").arg(table, where)).toLongLong();
    }

    sim::PublisherServer publisher;
    sim::TimeServer timeServer;
};

// Each tool window is opened twice in a row. It must open at the top-left of the main window as
// the active frame, disable the race list, have no controls overlapping, and only come to the
// front when triggered again. Its close button must remove it and enable the race list again.
TEST_F(MaintenanceMenuTest, ToolWindowsOpenInsideTheMainWindowCloseAndOpenAgain) {
    struct Item {
        const char* menu;
        const char* form;
        const char* caption;
        const char* closeButton;
    } items[] = {
        {"mnuEnv", "frmEnv", "環境設定", "cmdClose"},
        {"mnuTimeAdj", "frmTimeAdj", "日付＆時間調整", "cmdClose"},
        {"mnuDBSaitekika", "frmMDBSaiteki", "データベースの最適化", "cmdClose"},
        {"mnuVersion", "frmAbout", "Koravel2のﾊﾞｰｼﾞｮﾝ情報", "cmdOK"},
    };
    for (const Item& item : items) {
        SCOPED_TRACE(item.menu);
        ASSERT_TRUE(action(item.menu)->isEnabled());
        for (int opening = 1; opening <= 2; ++opening) {
            SCOPED_TRACE(opening);
            action(item.menu)->trigger();
            QPointer<QWidget> form = FindForm(QLatin1String(item.form));
            ASSERT_NE(form, nullptr);
            EXPECT_EQ(form->windowTitle(), QString::fromUtf8(item.caption));
            ASSERT_NE(frameOf(form), nullptr);
            EXPECT_EQ(frameOf(form)->pos(), QPoint(0, 0));
            EXPECT_EQ(main->mdiArea->activeSubWindow(), frameOf(form));
            EXPECT_FALSE(raceList->isEnabled());
            // Lists each pair of overlapping controls; an empty join means there are none.
            EXPECT_EQ(ControlsOverEachOther(form).join(QStringLiteral("; ")), QString());
            action(item.menu)->trigger();  // an open window only comes to the front
            EXPECT_EQ(frames(), (QStringList{"frmBangumi", QLatin1String(item.form)}));

            form->findChild<QPushButton*>(QLatin1String(item.closeButton))->click();
            EXPECT_TRUE(gone(form, QLatin1String(item.form)));
            EXPECT_EQ(frames(), QStringList{"frmBangumi"});
            EXPECT_TRUE(raceList->isEnabled());
        }
    }
    EXPECT_TRUE(boxes.shown().empty());
}

// Pressing cmdSetei closes the window and sets the global settings. Opening it again shows the
// stored values.
TEST_F(MaintenanceMenuTest, SettingsStoredInTheWindowReachTheProgram) {
    action("mnuEnv")->trigger();
    auto* env = qobject_cast<frmEnv*>(FindForm(form::frmEnv));
    ASSERT_NE(env, nullptr);
    env->cboSaveKikan->setCurrentIndex(998);  // 1000 days
    env->opt3Get[1]->setChecked(true);
    env->cmdSetei->click();
    EXPECT_EQ(FindForm(form::frmEnv), nullptr);
    EXPECT_EQ(gSaveKikan, 1000);
    EXPECT_EQ(gOpt3Get, QStringLiteral("1"));
    action("mnuEnv")->trigger();
    env = qobject_cast<frmEnv*>(FindForm(form::frmEnv));
    ASSERT_NE(env, nullptr);
    EXPECT_EQ(env->cboSaveKikan->currentText(), QStringLiteral("1000"));
    EXPECT_TRUE(env->opt3Get[1]->isChecked());
}

TEST_F(MaintenanceMenuTest, TheClockWindowSynchronisesWithTheServerItLists) {
    // Records the moments the window tries to set instead of changing the system clock.
    RecordingClockSetter setter;
    action("mnuTimeAdj")->trigger();
    auto* adj = qobject_cast<frmTimeAdj*>(FindForm(form::frmTimeAdj));
    ASSERT_NE(adj, nullptr);
    ASSERT_EQ(adj->lstServer->count(), 6);
    boxes.expect();
    adj->cmdGetTime->click();
    // The query runs without blocking, so the test waits up to 3 s of real time for the result
    // box.
    ASSERT_TRUE(WaitReal([&] { return !boxes.shown().empty(); }, 3000));
    ASSERT_EQ(setter.moments.size(), 1);
    EXPECT_EQ(setter.moments[0], QDateTime(QDate(2011, 12, 25), QTime(7, 17, 20), QTimeZone::utc()));
    // The message shows the time nine hours later than the UTC moment recorded, 07:17:20 against
    // 16:17:20.
    EXPECT_TRUE(boxes.shown()[0].text.startsWith(QStringLiteral("日付＆時間を2011/12/25 16:17:20に")));
}

// The database starts with a stored row for race 01, the screen's race, and one for race 02. The
// screen opens from row 1 holding two quinella rows. Optimising with chkIni set closes the screen
// and the race list. The table is left with only the screen's two rows, while RACE and SCHEDULE
// are emptied.
TEST_F(MaintenanceMenuTest, InitialisingWithAnAnalysisScreenOpenKeepsOnlyThatRacesAllocation) {
    // Rows of another race, and of the screen's race as stored before.
    for (const char* race : {"02", "01"})
        DB().execute(QStringLiteral("INSERT INTO Kaime (kaisaibi, kaijyoNo, RaceNo, no_id, shubetu, kaime, odds, toshikin) "
                                    "VALUES ('20261216', '06', ?, '1', '4', '0506', 3.5, 200)"),
                     {QLatin1String(race)});
    screen = detail(1);
    ASSERT_NE(screen, nullptr);
    gKaimeHyo = {QuinellaRow("0102", "1000"), QuinellaRow("0103", "500")};
    ASSERT_NE(CurrentKaimeScreen(), nullptr);
    CurrentKaimeScreen()->ShowKaimeGokei();

    action("mnuDBSaitekika")->trigger();
    QPointer<frmMDBSaiteki> saiteki = qobject_cast<frmMDBSaiteki*>(FindForm(form::frmMDBSaiteki));
    ASSERT_NE(saiteki, nullptr);
    // The analysis screen is disabled while the tool window is open.
    EXPECT_FALSE(screen->isEnabled());
    saiteki->chkIni->setChecked(true);
    // The first box, the confirmation, is answered Yes; the second is the completion message.
    boxes.expect(vbYes);
    boxes.expect();
    saiteki->cmdSaiteki->click();

    ASSERT_EQ(boxes.texts().size(), 2);
    EXPECT_EQ(boxes.texts()[1], QStringLiteral("データベースの最適化を完了しました"));
    // The screen is closed by the initialisation and has left the registry.
    EXPECT_TRUE(gone(screen, QStringLiteral("frmBunseki")));
    EXPECT_TRUE(raceList.isNull());
    // The compacted kd.mdb holds the screen's table and nothing else of the data.
    ASSERT_TRUE(gDB && gDB->isOpen());
    EXPECT_EQ(rows(QStringLiteral("Kaime")), 2);
    EXPECT_EQ(rows(QStringLiteral("Kaime"), QStringLiteral("WHERE kaijyoNo = '06' AND RaceNo = '01' AND kaime IN ('0102', '0103')")),
              2);
    EXPECT_EQ(rows(QStringLiteral("RACE")), 0);
    EXPECT_EQ(rows(QStringLiteral("SCHEDULE")), 0);

    // The race list is shown again from the emptied tables, behind the window. Made after
    // the window locked the old one, it is not locked.
    auto* again = qobject_cast<frmBangumi*>(FindForm(form::frmBangumi));
    ASSERT_NE(again, nullptr);
    EXPECT_TRUE(again->raceList().isEmpty());
    EXPECT_TRUE(again->isEnabled());
    // The new race list is listed after the tool's frame because it was created later, yet the
    // tool's frame stays active.
    EXPECT_EQ(frames(), (QStringList{"frmMDBSaiteki", "frmBangumi"}));
    EXPECT_EQ(main->mdiArea->activeSubWindow(), frameOf(saiteki));
    saiteki->cmdClose->click();
    EXPECT_TRUE(gone(saiteki, QStringLiteral("frmMDBSaiteki")));
    EXPECT_TRUE(again->isEnabled());
    EXPECT_EQ(frames(), QStringList{"frmBangumi"});
}

// Chat opens as a separate top-level window owned by the main window, and the race list stays
// enabled. The test waits up to 20 s for the page title. A second trigger reuses the open window,
// and after it closes a trigger opens a new one. Each support trigger opens the outside browser
// once, and RecordingBrowser records it.
TEST_F(MaintenanceMenuTest, ChatAndSupportFromTheMenus) {
    test::RecordingBrowser browser;
    ASSERT_TRUE(action("mnuBrisel")->isEnabled());
    action("mnuBrisel")->trigger();
    QPointer<frmChat> chat = qobject_cast<frmChat*>(FindForm(form::frmChat));
    ASSERT_NE(chat, nullptr);
    EXPECT_TRUE(chat->isWindow());
    EXPECT_EQ(chat->parentWidget(), main.data());
    EXPECT_EQ(frameOf(chat), nullptr);  // its own window, not a frame of the main window
    EXPECT_TRUE(raceList->isEnabled());  // and it locks nothing
    ASSERT_TRUE(WaitReal([&] { return chat->WebBrowser1->title() == QLatin1String("room 3"); }, 20000));
    action("mnuBrisel")->trigger();
    EXPECT_EQ(FindForm(form::frmChat), chat.data());
    chat->close();
    EXPECT_TRUE(gone(chat, QStringLiteral("frmChat")));
    action("mnuBrisel")->trigger();
    EXPECT_NE(FindForm(form::frmChat), nullptr);

    action("mnuSupport")->trigger();
    action("mnuSupport")->trigger();
    EXPECT_EQ(browser.opened.size(), 2);
    EXPECT_TRUE(boxes.shown().empty());
}

}  // namespace
