/*
 * Tests the common error box and the main window. ReportError shows a box only for a nonzero error
 * number, and Guard and the signal helpers turn a throwing handler into one such box while later
 * handlers still run. The main window is checked for its menus and their enabled state, for
 * reading the settings and the chosen login set on load, and for locking tool windows without a
 * count. It is also checked for letting child windows store their data before the database closes,
 * and for bringing back the race list on activation. Forms are registered by name with factories
 * before the window is opened, so the window finds them.
 */
#include "ipat/LoginInfo.h"
#include "maintenance/ui/MaintenanceForms.h"
#include "platform/settings/Settings.h"
#include "app/MDIfrmMain.h"
#include "shell/FormNames.h"
#include "shell/ui/Forms.h"
#include "shell/Globals.h"
#include "shell/ui/Handlers.h"
#include "shell/ReportError.h"
#include "tests/support/WindowFixtures.h"
#include "tests/support/TestSupport.h"

#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QMenu>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <gtest/gtest.h>

using namespace koravel;
using namespace koravel::test;

namespace {

// Each test builds the main window itself through open(), after registering the forms it needs, so
// registrations made first are the ones the window sees.
class MainWindowTest : public test::DatabaseWindowTest {
protected:
    void TearDown() override {
        // The QPointer is null if the window was already deleted, and deleting null does nothing.
        // The window goes before the base fixture's own teardown runs.
        delete main.data();
        DatabaseWindowTest::TearDown();
    }
    MDIfrmMain& open() {
        // The returned reference lets a test chain show() onto the call.
        main = new MDIfrmMain;
        return *main;
    }
    // Actions are found by object name, so a missing or renamed menu item gives null here.
    QAction* action(const char* name) { return main->findChild<QAction*>(QLatin1String(name)); }

    // Tests call expect() before each box they allow and read the shown boxes back from shown(),
    // with their text, title and style.
    ScriptedMsgBox boxes;
    QPointer<MDIfrmMain> main;
};

// A window that writes a row when it closes, as the analysis screen stores its table.
class StoringForm : public QWidget {
protected:
    void closeEvent(QCloseEvent* e) override {
        // Writing through DB() at close proves the database is still open when the main window
        // closes its child windows.
        DB().execute(QStringLiteral("INSERT INTO CODE_TABLE (Code, Val, Name1) VALUES ('9999', '1', 'stored')"));
        e->accept();
    }
};

}  // namespace

// An Error whose number is 0 means nothing failed, so no box appears. A nonzero number gives one
// box whose lines are joined with \r: the source, the number in decimal, the description, then the
// support line.
TEST(ReportErrorTest, ShowsTheCommonBoxOnlyForAFailure) {
    ScriptedMsgBox boxes;
    ReportError(Error(QStringLiteral("anything"), 0, QStringLiteral("nothing pending")));
    EXPECT_TRUE(boxes.shown().empty());

    boxes.expect();
    ReportError(Error(QStringLiteral("frmBunseki.cmdSaishin_Click"), kErrAlreadyRunning, QStringLiteral("失敗")));
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown()[0].text, QStringLiteral("エラーが発生致しました。処理を中断しました。\r\r"
                                                   "エラーソース：frmBunseki.cmdSaishin_Click\r"
                                                   "エラー番号：-2147467259\r"
                                                   "エラー内容：失敗\r\r"
                                                   "ユーザサポートまでご連絡ください。"));
    EXPECT_EQ(boxes.shown()[0].title, QStringLiteral("エラーメッセージ"));
    EXPECT_EQ(boxes.shown()[0].style, unsigned(vbOKOnly | vbCritical));
}

TEST(ReportErrorTest, GuardSkipsTheRestOfTheBodyAndReportsOnce) {
    ScriptedMsgBox boxes;
    boxes.expect();
    bool after = false;
    // Guard returns false when the body throws, which skips the assignment after the throw. The
    // exception's what() becomes the description line.
    EXPECT_FALSE(Guard(QStringLiteral("handler"), [&] {
        throw std::runtime_error("disk gone");
        after = true;
    }));
    EXPECT_FALSE(after);
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_TRUE(boxes.shown()[0].text.contains(QStringLiteral("エラーソース：handler\r")));
    EXPECT_TRUE(boxes.shown()[0].text.contains(QStringLiteral("エラー内容：disk gone\r")));
    // A body that returns normally makes Guard return true and adds no box, so the count stays at
    // one.
    EXPECT_TRUE(Guard(QStringLiteral("handler"), [] {}));
    EXPECT_EQ(boxes.shown().size(), 1u);
}

TEST(ReportErrorTest, AHandlerRunsUnderTheGuardWithTheSignalsArgumentsItTakes) {
    ScriptedMsgBox boxes;
    QPushButton button;
    QStringList ran;
    // Both handlers are connected to the same click under the same source name. The first one's
    // throw is reported once, and the click still reaches the second one.
    OnClicked(&button, QStringLiteral("frmX.cmdY_Click"), [&] {
        ran << QStringLiteral("first");
        throw std::runtime_error("disk gone");
    });
    // A later handler of the same click runs although the first one failed.
    OnClicked(&button, QStringLiteral("frmX.cmdY_Click"), [&] { ran << QStringLiteral("second"); });
    boxes.expect();
    button.click();
    EXPECT_EQ(ran, QStringList({QStringLiteral("first"), QStringLiteral("second")}));
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_TRUE(boxes.shown()[0].text.contains(QStringLiteral("エラーソース：frmX.cmdY_Click\r")));

    QComboBox list;
    list.addItems({QStringLiteral("a"), QStringLiteral("b")});
    int chosen = -1;
    // On() wraps a signal that has arguments, and the index reaches the handler unchanged. It runs
    // without an error, so the box count stays at one.
    On(&list, qOverload<int>(&QComboBox::activated), QStringLiteral("frmX.cboZ_Click"), [&](int index) { chosen = index; });
    emit list.activated(1);
    EXPECT_EQ(chosen, 1);
    EXPECT_EQ(boxes.shown().size(), 1u);
}

TEST_F(MainWindowTest, MenusCarryTheirCaptionsAndOnlyBuiltWindowsAreEnabled) {
    // With only these registrations, the enabled flags in the table below are the ones expected.
    RegisterForm(form::frmLoginSettei, [] { return new QWidget; });
    RegisterMaintenanceForms();
    open();
    EXPECT_EQ(main->windowTitle(), QStringLiteral("Koravel2 Version 1.20"));

    // Each menu with its items in order, and nothing else.
    QStringList menus;
    // Each menu becomes "caption item item …", and the whole list is compared. An extra, missing
    // or reordered item fails the test.
    for (QAction* a : main->menuBar()->actions()) {
        QStringList entry{a->text()};
        for (QAction* item : a->menu()->actions())
            entry << item->objectName();
        menus << entry.join(u' ');
    }
    EXPECT_EQ(menus, (QStringList{"基本設定 mnuEnv", "IPAT機能 mnuLogin mnuNyukin mnuSeisan mnuZandaka mnuIPATLogin",
                                  "ツール mnuTimeAdj mnuDBSaitekika", "チャットルーム mnuBrisel", "ヘルプ mnuSupport mnuVersion"}));

    // The caption of mnuBrisel ends in a space, and that space is part of the expected text.
    struct Item {
        const char* name;
        const char* caption;
        bool enabled;
    } items[] = {
        {"mnuEnv", "環境設定", true},        {"mnuLogin", "IPAT情報設定", true},
        {"mnuNyukin", "入金指示", false},    {"mnuSeisan", "精算指示", false},
        {"mnuZandaka", "残高照会", false},   {"mnuIPATLogin", "IPATログイン", false},
        {"mnuTimeAdj", "時間調整", true},    {"mnuDBSaitekika", "DB最適化", true},
        {"mnuBrisel", "ブリセルチャット ", true}, {"mnuSupport", "サポート", true},
        {"mnuVersion", "バージョン情報", true},
    };
    for (const auto& item : items) {
        // Names the item in any failure inside the loop.
        SCOPED_TRACE(item.name);
        QAction* a = action(item.name);
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(a->text(), QString::fromUtf8(item.caption));
        EXPECT_EQ(a->isEnabled(), item.enabled);
    }
}

TEST_F(MainWindowTest, MenuShowsItsWindowOnceAndRaisesIt) {
    int made = 0;
    RegisterForm(form::frmLoginSettei, [&] {
        ++made;
        return new QWidget;
    });
    open().show();
    action("mnuLogin")->trigger();
    // The second trigger must find the open window and raise it. The factory count stays at 1.
    action("mnuLogin")->trigger();
    EXPECT_EQ(made, 1);
    QWidget* form = FindForm(form::frmLoginSettei);
    ASSERT_NE(form, nullptr);
    EXPECT_TRUE(form->isVisible());
}

// Set 2 is chosen, so set 1's values must not leak in. The credential fields are trimmed: " net2 "
// becomes "net2" and " 9876" becomes "9876". The memo keeps its trailing spaces.
TEST_F(MainWindowTest, LoadReadsTheSettingsAndTheChosenLoginSet) {
    SaveSetting(QStringLiteral("opt3Get"), QStringLiteral("1"));
    SaveSetting(QStringLiteral("optLoginSetNo"), QStringLiteral("2"));
    SaveLoginInfo(QStringLiteral("1"), {QStringLiteral("one"), QStringLiteral("1"), QStringLiteral("1"),
                                        QStringLiteral("1"), QStringLiteral("set one")});
    SaveLoginInfo(QStringLiteral("2"), {QStringLiteral(" net2 "), QStringLiteral("12345678 "), QStringLiteral(" 9876"),
                                        QStringLiteral("5555"), QStringLiteral("みずほ  ")});
    open();
    EXPECT_EQ(gOpt3Get, QStringLiteral("1"));
    EXPECT_EQ(gLoginSetNo, QStringLiteral("2"));
    EXPECT_EQ(gNetId, QStringLiteral("net2"));
    EXPECT_EQ(gKanyuNo, QStringLiteral("12345678"));
    EXPECT_EQ(gAnsyoNo, QStringLiteral("9876"));
    EXPECT_EQ(gP_ArsNo, QStringLiteral("5555"));
    EXPECT_EQ(gLoginMemo, QStringLiteral("みずほ  "));
}

TEST_F(MainWindowTest, LoadWithoutAStoredSetLeavesTheCredentialsEmpty) {
    // With nothing stored, the window falls back to set "1" and opt3Get "0" and leaves every
    // credential empty.
    open();
    EXPECT_EQ(gLoginSetNo, QStringLiteral("1"));
    EXPECT_EQ(gOpt3Get, QStringLiteral("0"));
    for (const QString* s : {&gNetId, &gKanyuNo, &gAnsyoNo, &gP_ArsNo, &gLoginMemo})
        EXPECT_TRUE(s->isEmpty());
}

// DisableMainForms(except) disables the main forms and spares the window passed to it.
// EnableMainForms undoes it without counting calls: two disables are undone by one enable.
TEST_F(MainWindowTest, ToolWindowsLockTheMainFormsWithoutCounting) {
    open();
    auto track = [](const char* name) {
        auto* w = new QWidget;
        TrackForm(w, QLatin1String(name));
        return w;
    };
    QWidget* raceList = track("frmBangumi");
    // The analysis screen is not tracked yet, so only the race list can be disabled here.
    DisableMainForms(nullptr);
    EXPECT_FALSE(raceList->isEnabled());  // no analysis screen open: the race list alone
    EnableMainForms();

    QWidget* analysis = track("frmBunseki");
    QWidget* settings = track("frmEnv");
    QWidget* ledger = track("frmShushi");
    // The second call spares the ledger but does not re-disable the settings window, which the
    // first call spared.
    DisableMainForms(settings);
    DisableMainForms(ledger);
    EXPECT_FALSE(raceList->isEnabled());
    EXPECT_FALSE(analysis->isEnabled());
    EXPECT_TRUE(settings->isEnabled());
    EnableMainForms();  // the ledger closes while the settings window stays open
    EXPECT_TRUE(raceList->isEnabled());
    EXPECT_TRUE(analysis->isEnabled());
}

TEST_F(MainWindowTest, ClosingLetsTheWindowsStoreBeforeTheDatabaseCloses) {
    RegisterForm(form::frmBunseki, [] { return new StoringForm; });
    open();
    main->show();
    // Only a shown StoringForm can write its row when the main window closes.
    ASSERT_NE(ShowForm(form::frmBunseki), nullptr);
    main->close();
    // The database is closed after the close, and no error box appeared, so the child's write came
    // first. Reopening the file below proves the row reached it.
    EXPECT_EQ(gDB, nullptr);
    EXPECT_TRUE(boxes.shown().empty());

    auto db = Database::open(folder.file(QStringLiteral("kd.mdb")), ProgramFolder::password());
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT Name1 FROM CODE_TABLE WHERE Code = '9999'")).toString(),
              QStringLiteral("stored"));
}

TEST_F(MainWindowTest, ActivationShowsTheRaceListWithoutBuryingTheAnalysisScreen) {
    RegisterForm(form::frmBangumi, [] { return new QWidget; });
    RegisterForm(form::frmBunseki, [] { return new QWidget; });
    open().show();
    // The first activation creates the race list.
    main->Form_Activate();
    QWidget* raceList = FindForm(form::frmBangumi);
    ASSERT_NE(raceList, nullptr);
    // The analysis screen shown afterwards becomes the active subwindow.
    QWidget* analysis = ShowForm(form::frmBunseki);
    ASSERT_NE(main->mdiArea->activeSubWindow(), nullptr);
    EXPECT_EQ(main->mdiArea->activeSubWindow()->widget(), analysis);
    // A second activation must reuse the race list and leave the analysis screen active rather
    // than raise the race list over it.
    main->Form_Activate();
    EXPECT_EQ(FindForm(form::frmBangumi), raceList);
    EXPECT_EQ(main->mdiArea->activeSubWindow()->widget(), analysis);
    raceList->close();
    // Once the race list has been closed, activation creates it again.
    main->Form_Activate();  // a closed race list comes back
    EXPECT_NE(FindForm(form::frmBangumi), nullptr);
}
