// The windows of the program inside the real main window: each one's frame
// comes and goes with it, whichever way it is closed.
#include "analysis/ui/frmBunseki.h"
#include "app/MDIfrmMain.h"
#include "ipat/ui/IpatForms.h"
#include "ipat/LoginInfo.h"
#include "ipat/ui/frmLoginSettei.h"
#include "platform/settings/Settings.h"
#include "platform/ui/Modal.h"
#include "racedata/ui/frmBangumi.h"
#include "shell/FormNames.h"
#include "shell/ui/Forms.h"
#include "shell/Globals.h"
#include "tests/app/MainWindowHarness.h"
#include "tests/support/TestSupport.h"

#include <QAction>
#include <QCoreApplication>
#include <QDialog>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <gtest/gtest.h>

using namespace koravel;
using namespace koravel::test;

namespace {

// Set by SetUp to the fixture's steps list and reset in TearDown; StoringPart objects come from a
// factory with no reference to the fixture, so they reach the list through this pointer.
QStringList* gSteps = nullptr;

// Joins with ", " into a std::string so EXPECT_EQ can compare against plain literals such as
// "LoadKaime 01, SaveKaime 01".
std::string joined(const QStringList& list) { return list.join(QStringLiteral(", ")).toStdString(); }

// Notes the storing and loading of the allocation table, with the race it ran for.
class StoringPart : public BunsekiPart {
public:
    // Each entry carries the race number of the screen it served, so the tests see which race was
    // loaded or stored, and in what order.
    void LoadKaime(frmBunseki& s) override { *gSteps << QStringLiteral("LoadKaime ") + s.race().raceNo; }
    void SaveKaime(frmBunseki& s) override { *gSteps << QStringLiteral("SaveKaime ") + s.race().raceNo; }
};

// Combines the gtest fixture with MainWindowHarness, whose main, raceList, screen, boxes, detail
// and frameOf these tests drive.
class WindowFramesTest : public ::testing::Test, protected MainWindowHarness {
protected:
    // prepare() runs first and show() last, with the meeting day, the form families and the part
    // factory registered between them; the size check stops the test before its body if the race
    // list did not come up with three races.
    void SetUp() override {
        prepare();
        gSteps = &steps;
        AddMeetingDay(QStringLiteral("05"));
        RegisterRaceDataForms();
        RegisterAnalysisForms();
        RegisterIpatForms();
        RegisterBunsekiPart([]() -> std::unique_ptr<BunsekiPart> { return std::make_unique<StoringPart>(); });
        show();
        ASSERT_EQ(raceList->raceList().size(), 3);
    }
    // end() runs while gSteps still points at steps, so a screen that stores its table as the
    // harness shuts down still has a list to write to.
    void TearDown() override {
        end();
        gSteps = nullptr;
    }

    std::string frames() { return joined(MainWindowHarness::frames()); }

    QStringList steps;
};

const std::string kRaceListOnly = "frmBangumi";
const std::string kWithScreen = "frmBangumi, frmBunseki";

}  // namespace

// Five open-and-close rounds: each must load once, store once on the close button, delete the
// screen and drop its frame, so a frame left behind would show as a longer list in a later round.
TEST_F(WindowFramesTest, AnalysisScreenClosedByItsButtonTakesItsFrameWithIt) {
    EXPECT_EQ(frames(), kRaceListOnly);
    for (int round = 1; round <= 5; ++round) {
        SCOPED_TRACE(round);
        steps.clear();
        screen = detail(1);
        ASSERT_NE(screen, nullptr);
        EXPECT_EQ(screen->race().raceNo, QStringLiteral("01"));
        EXPECT_EQ(frames(), kWithScreen);
        EXPECT_EQ(main->mdiArea->activeSubWindow(), frameOf(screen));
        screen->cmdClose->click();
        EXPECT_EQ(joined(steps), "LoadKaime 01, SaveKaime 01");
        EXPECT_EQ(frames(), kRaceListOnly);
        EXPECT_TRUE(screen.isNull());
        EXPECT_EQ(FindForm(form::frmBunseki), nullptr);
    }
    ASSERT_NE(frameOf(raceList), nullptr);
    EXPECT_TRUE(frameOf(raceList)->isVisible());
}

TEST_F(WindowFramesTest, DetailWhileAScreenIsOpenClosesItAndShowsTheNewRace) {
    QPointer<frmBunseki> first = detail(1);
    ASSERT_NE(first, nullptr);
    // A value typed into the first screen; it must reach the setting and then the second screen,
    // which shows the old screen stored its state before it closed.
    first->txtToshiKin->setText(QStringLiteral("3300"));
    steps.clear();

    QPointer<frmBunseki> second = detail(2);
    // The old screen stored what it held under its own race before the new one loaded.
    EXPECT_EQ(joined(steps), "SaveKaime 01, LoadKaime 02");
    EXPECT_EQ(GetSetting(QStringLiteral("txtToshiKin")), QStringLiteral("3300"));
    ASSERT_NE(second, nullptr);
    // The second race gets a new widget, not the first one reused, and the first is deleted.
    EXPECT_NE(second.data(), first.data());
    EXPECT_EQ(frames(), kWithScreen);
    ASSERT_FALSE(second.isNull());
    EXPECT_TRUE(first.isNull());
    EXPECT_EQ(FindForm(form::frmBunseki), second.data());
    EXPECT_EQ(second->race().raceNo, QStringLiteral("02"));
    EXPECT_EQ(second->txtToshiKin->text(), QStringLiteral("3300"));
    EXPECT_TRUE(second->isVisible());
    EXPECT_EQ(main->mdiArea->activeSubWindow(), frameOf(second));

    second->cmdClose->click();
    EXPECT_EQ(frames(), kRaceListOnly);
}

TEST_F(WindowFramesTest, LoginSettingsLeaveNoFrameHoweverTheyClose) {
    QAction* menu = main->findChild<QAction*>(QStringLiteral("mnuLogin"));
    ASSERT_NE(menu, nullptr);
    struct Case {
        const char* name;
        std::function<void(frmLoginSettei&, QMdiSubWindow&)> close;
    } cases[] = {
        {"設定", [](frmLoginSettei& f, QMdiSubWindow&) { f.cmdSetei->click(); }},
        {"閉じる", [](frmLoginSettei& f, QMdiSubWindow&) { f.cmdClose->click(); }},
        {"the frame's close box", [](frmLoginSettei&, QMdiSubWindow& frame) { frame.close(); }},
    };
    // Numbers the ids id1, id2, id3 per case; only the first case stores, so the stored row and
    // gNetId must still read id1 after the second and third closings.
    int round = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        menu->trigger();
        QPointer<frmLoginSettei> form = qobject_cast<frmLoginSettei*>(FindForm(form::frmLoginSettei));
        ASSERT_NE(form, nullptr);
        QMdiSubWindow* frame = frameOf(form);
        ASSERT_NE(frame, nullptr);
        EXPECT_EQ(frames(), "frmBangumi, frmLoginSettei");
        // The race list stays disabled while the login settings form is open and is enabled again
        // after each way of closing.
        EXPECT_FALSE(raceList->isEnabled());
        const QString id = QStringLiteral("id%1").arg(++round);
        form->txtNetId->setText(id);
        c.close(*form, *frame);
        EXPECT_EQ(frames(), kRaceListOnly);
        EXPECT_TRUE(form.isNull());
        EXPECT_EQ(FindForm(form::frmLoginSettei), nullptr);
        EXPECT_TRUE(raceList->isEnabled());
        LoginInfoRow row;
        ASSERT_TRUE(LoadLoginInfo(QStringLiteral("1"), row));
        EXPECT_EQ(row.netId, QStringLiteral("id1"));  // only "設定" stored
        EXPECT_EQ(gNetId, QStringLiteral("id1"));
    }
}

// Runs once closing the screen and once closing the main window while a warning box is up: the
// close must neither take effect nor run SaveKaime until the box is gone.
TEST_F(WindowFramesTest, CloseRequestedWhileABoxIsOpenWaitsUntilTheBoxIsGone) {
    struct Case {
        const char* name;
        bool wholeProgram;
    } cases[] = {{"the screen is closed", false}, {"the main window is closed", true}};
    RegisterForm(form::frmGra, [] { return new QWidget; });
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        screen = detail(1);
        ASSERT_NE(screen, nullptr);
        steps.clear();
        boxes.clear();
        boxes.expect();
        // The graph button without odds warns; behind the box, a close comes in,
        // as the end of the program retries it every 100 ms.
        boxes.whileOpen = [&] {
            if (c.wholeProgram)
                main->close();
            else
                EXPECT_FALSE(screen->close());
            EXPECT_EQ(joined(steps), "");
            if (HasFailure())
                return;  // the screen is gone under its own box: stop before it is deleted
            // Real time passes with the box still up, so a retried close that got through would
            // show in the checks below.
            PauseReal(250);
            ASSERT_FALSE(screen.isNull());
            EXPECT_TRUE(screen->isVisible());
            EXPECT_EQ(joined(steps), "");
            EXPECT_NE(gDB, nullptr);
            EXPECT_FALSE(main.isNull());
        };
        screen->cmdGraf->click();
        boxes.whileOpen = {};
        ASSERT_EQ(boxes.shown().size(), 1u);
        // Stops the round if whileOpen returned early, since the screen may already be deleted.
        ASSERT_FALSE(HasFailure());
        // The box is gone: the close goes through, closing steps and all.
        PauseReal(250);
        // After the pause the close requested under the box has completed: the screen is deleted
        // and its table stored exactly once.
        EXPECT_TRUE(screen.isNull());
        EXPECT_EQ(joined(steps), "SaveKaime 01");
        if (c.wholeProgram) {
            EXPECT_EQ(gDB, nullptr);
            EXPECT_TRUE(main.isNull());
        } else {
            EXPECT_EQ(frames(), kRaceListOnly);
        }
    }
}

// The dialog is tracked as frmMarkYoso and shown through ShowModal with a driver that runs inside
// it: a close tried under its own message box must fail and leave it tracked, while a close
// afterwards succeeds and untracks it.
TEST_F(WindowFramesTest, AModalWindowClosesItselfButNotUnderItsOwnBox) {
    QPointer<QDialog> dialog = new QDialog(main);
    TrackForm(dialog, form::frmMarkYoso);
    SetModalDriver([&](QDialog& d) {
        boxes.expect();
        boxes.whileOpen = [&] { EXPECT_FALSE(d.close()); };
        MsgBox(QStringLiteral("確認"), vbOKOnly | vbInformation, QStringLiteral("メッセージ"));
        boxes.whileOpen = {};
        EXPECT_EQ(FindForm(form::frmMarkYoso), &d);
        EXPECT_TRUE(d.close());
        EXPECT_EQ(FindForm(form::frmMarkYoso), nullptr);
        return d.result();
    });
    ShowModal(*dialog);
    // The dialog is deleted only once posted DeferredDelete events are sent, which is why they are
    // flushed before the QPointer is checked.
    SetModalDriver(nullptr);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(dialog.isNull());
}
