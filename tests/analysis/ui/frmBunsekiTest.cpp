/*
 * Tests the analysis screen frmBunseki by registering a part that logs each build step with the
 * race it ran for, then driving the screen and comparing the log with the steps expected. SetUp
 * writes race rows 01 to 11 for one meeting, sets the meeting globals and points gLog at the
 * fixture's StepLog. Parts made from the registered factories reach that log only through gLog.
 * open() sets gRaceNo, constructs the screen, which runs a full build at once, and then clears the
 * log, so each test sees only the steps its own actions cause. Some tests register FailingPart to
 * see how the screen reports exceptions thrown inside a part's refresh or vote.
 */
#include "analysis/ui/frmBunseki.h"
#include "platform/Error.h"
#include "platform/settings/Settings.h"
#include "platform/sys/Clock.h"
#include "app/MDIfrmMain.h"
#include "shell/FormNames.h"
#include "shell/ui/Forms.h"
#include "shell/Globals.h"
#include "tests/analysis/ui/BunsekiHarness.h"

#include <QComboBox>
#include <QLabel>
#include <QCoreApplication>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <gtest/gtest.h>
#include <stdexcept>

using namespace koravel;
using namespace koravel::test;

namespace {

// Writes down every build step the screen runs, with the race it ran for.
struct StepLog {
    // Each entry is "<step> <race>", for example "CalcV7 05", so whole runs can be compared with
    // lists built by forRace.
    QStringList steps;
    // Compared against every logged step name; an empty value matches none of them, so no step
    // throws.
    QString failStep;
    // Called after ShowRaceInfo is logged, so a test can act on the screen while a rebuild is
    // still in progress; left empty, it is skipped.
    std::function<void(frmBunseki&)> during;  // runs inside ShowRaceInfo
};
// Set in SetUp and reset in TearDown; the parts dereference it unchecked, so they may only run
// between those two calls.
StepLog* gLog = nullptr;

class LoggingPart : public BunsekiPart {
public:
    // Logs before it throws, so a failing step still shows in the log and the tests can check that
    // the later steps ran after it.
    void note(frmBunseki& s, const char* name) {
        gLog->steps << QLatin1String(name) + QLatin1Char(' ') + s.race().raceNo;
        if (gLog->failStep == QLatin1String(name))
            throw Error(QStringLiteral("test"), 3021, QStringLiteral("step failed"));
    }
    // Runs the test's hook after logging, at the start of the build, while the screen still counts
    // as busy.
    void ShowRaceInfo(frmBunseki& s) override {
        note(s, "ShowRaceInfo");
        if (gLog->during)
            gLog->during(s);
    }
    void ShowJKOddsData(frmBunseki& s) override { note(s, "ShowJKOddsData"); }
    void CalcV7(frmBunseki& s) override { note(s, "CalcV7"); }
    void LoadKaime(frmBunseki& s) override { note(s, "LoadKaime"); }
    void SaveKaime(frmBunseki& s) override { note(s, "SaveKaime"); }
    void CheckDsHonmei(frmBunseki& s) override { note(s, "CheckDsHonmei"); }
};

// A piece whose refresh and vote fail with no guard of their own.
class FailingPart : public BunsekiPart {
public:
    // Both Has... methods return true, which enables the buttons that hand their clicks to a part;
    // those buttons stay disabled in the default build.
    bool HasRefresh() const override { return true; }
    void Refresh(frmBunseki&) override { throw std::runtime_error("refresh failed"); }
    bool HasTohyo() const override { return true; }
    void Tohyo(frmBunseki&) override { throw std::runtime_error("vote failed"); }
};

// BunsekiHarness supplies prepare(), end(), DB(), the message-box recorder boxes and the screen
// pointer that the tests use.
class frmBunsekiTest : public ::testing::Test, protected BunsekiHarness {
protected:
    void SetUp() override {
        prepare();
        gLog = &log;
        // Must be registered before any screen is constructed, because construction runs the build
        // through the registered parts.
        RegisterBunsekiPart([]() -> std::unique_ptr<BunsekiPart> { return std::make_unique<LoggingPart>(); });
        // Only races 01 to 11 get a row, and RaceArrows relies on race 12 having none.
        for (int race = 1; race <= 11; ++race)
            DB().execute(QStringLiteral("INSERT INTO RACE (Year, MonthDay, JyoCD, RaceNum) VALUES ('2026', '1216', '05', ?)"),
                         {QStringLiteral("%1").arg(race, 2, 10, QLatin1Char('0'))});
        gKaisaibi = QStringLiteral("20261216");
        gKaijyoNo = QStringLiteral("05");
    }
    void TearDown() override {
        // Both pointers are QPointer and may already be null; deleting null does nothing. The
        // windows go before end() so the harness shuts down with none of them open.
        delete screen.data();
        delete main.data();
        end();
        gLog = nullptr;
    }
    // gRaceNo has to be set before construction, since the build runs for the race that is current
    // at that moment.
    frmBunseki& open(const char* race) {
        gRaceNo = QLatin1String(race);
        screen = new frmBunseki;
        log.steps.clear();
        return *screen;
    }

    StepLog log;
    QPointer<MDIfrmMain> main;
};

// The order a full build runs in. SaveKaime is not part of it; it runs when the screen leaves a
// race or closes.
const QStringList kRebuild = {"ShowRaceInfo", "ShowJKOddsData", "CalcV7", "LoadKaime", "CheckDsHonmei"};

// Tags each step with the race, for example forRace({"CalcV7"}, "06") gives {"CalcV7 06"}.
QStringList forRace(const QStringList& steps, const QString& race) {
    QStringList out;
    for (const QString& s : steps)
        out << s + QLatin1Char(' ') + race;
    return out;
}

}  // namespace

TEST_F(frmBunsekiTest, LoadBuildsEveryPageInOrder) {
    // Builds the screen directly, not through open(), so the construction steps stay in the log.
    log.steps.clear();
    gRaceNo = QStringLiteral("03");
    screen = new frmBunseki;
    EXPECT_EQ(log.steps, forRace(kRebuild, QStringLiteral("03")));
    EXPECT_TRUE(screen->optGamen[0]->isChecked());
    EXPECT_TRUE(screen->pctShussoHyo->isVisibleTo(screen));
    EXPECT_FALSE(screen->fraOdds->isVisibleTo(screen));
    EXPECT_FALSE(screen->cmdSortSet->isVisibleTo(screen));
    // Index 99 reads "10000" here and index 4 reads "500" in SettingsSurviveCloseAndReopen, which
    // fits items 100 apart starting at 100.
    EXPECT_EQ(screen->cboToshiKin->count(), 100);
    EXPECT_EQ(screen->cboToshiKin->itemText(99), QStringLiteral("10000"));
    // Buttons whose windows are not part of this build stay off.
    EXPECT_FALSE(screen->cmdJyoken->isEnabled());
    EXPECT_FALSE(screen->cmdOddsShutoku->isEnabled());
    EXPECT_FALSE(screen->cmdTohyo->isEnabled());
    EXPECT_TRUE(screen->cmdClose->isEnabled());
}

// UpDown1_Down moves to the next race and UpDown1_Up to the previous one. The current race's
// allocation is always saved first, and the screen rebuilds only when the target race exists: race
// 01 has no previous race, 11 has no row for 12, and 12 does not move.
TEST_F(frmBunsekiTest, RaceArrows) {
    struct Case {
        const char* name;
        const char* from;
        bool next;
        const char* to;
        bool rebuilt;
    } cases[] = {
        {"previous from race 1 only stores", "01", false, "01", false},
        {"previous", "05", false, "04", true},
        {"next", "05", true, "06", true},
        {"next race without a race row", "11", true, "11", false},
        {"next from race 12 only stores", "12", true, "12", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Removes the previous case's screen so each case starts from a fresh build.
        delete screen.data();
        frmBunseki& s = open(c.from);
        // Page 2 is selected first to show that the page choice survives the move.
        s.optGamen[2]->click();
        (c.next ? s.UpDown1_Down : s.UpDown1_Up)->click();
        EXPECT_EQ(s.race().raceNo, QLatin1String(c.to));
        EXPECT_EQ(gRaceNo, QLatin1String(c.to));
        // The save of the starting race is expected even when the move is refused.
        QStringList expected{QStringLiteral("SaveKaime ") + QLatin1String(c.from)};
        if (c.rebuilt)
            expected += forRace(kRebuild, QLatin1String(c.to));
        EXPECT_EQ(log.steps, expected);
        // Checks that the arrows and Close are enabled again after the move, whether or not it
        // rebuilt.
        EXPECT_TRUE(s.UpDown1->isEnabled());
        EXPECT_TRUE(s.cmdClose->isEnabled());
        EXPECT_TRUE(s.optGamen[2]->isChecked());  // the page stays
    }
}

// ShowJKOddsData throws error 3021 after it is logged. Exactly one box must appear, and CalcV7,
// LoadKaime and CheckDsHonmei must still run for race 02, so a failure in one step does not end
// the build.
TEST_F(frmBunsekiTest, FailingStepIsReportedOnceAndTheLaterStepsStillRun) {
    log.failStep = QStringLiteral("ShowJKOddsData");
    boxes.expect();
    gRaceNo = QStringLiteral("02");
    screen = new frmBunseki;
    ASSERT_EQ(boxes.shown().size(), 1u);
    // The box shows the Error's description after "エラー内容：".
    EXPECT_TRUE(boxes.shown()[0].text.contains(QStringLiteral("エラー内容：step failed")));
    EXPECT_EQ(log.steps, forRace(kRebuild, QStringLiteral("02")));
    EXPECT_TRUE(screen->cmdClose->isEnabled());
}

// With FailingPart registered, both buttons are enabled. Each click must raise exactly one error
// box that names the click handler as the source and gives the exception's text as the content.
TEST_F(frmBunsekiTest, AButtonThatHandsItsClickToAPieceReportsThePiecesFailureOnce) {
    RegisterBunsekiPart([]() -> std::unique_ptr<BunsekiPart> { return std::make_unique<FailingPart>(); });
    frmBunseki& s = open("05");
    const struct {
        QPushButton* button;
        QString source;
        QString description;
    } cases[] = {
        {s.cmdOddsShutoku, QStringLiteral("frmBunseki.cmdOddsShutoku_Click"), QStringLiteral("refresh failed")},
        {s.cmdTohyo, QStringLiteral("frmBunseki.cmdTohyo_Click"), QStringLiteral("vote failed")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.source.toStdString());
        ASSERT_TRUE(c.button->isEnabled());
        // The recorder is cleared and re-armed for each button, so the count covers only that
        // click.
        boxes.clear();
        boxes.expect();
        c.button->click();
        ASSERT_EQ(boxes.shown().size(), 1u);
        EXPECT_EQ(boxes.shown()[0].title, QStringLiteral("エラーメッセージ"));
        // The source is followed by "\r" in the box, so matching the terminator too checks the
        // whole handler name rather than a prefix.
        EXPECT_TRUE(boxes.shown()[0].text.contains(QStringLiteral("エラーソース：") + c.source + QStringLiteral("\r")));
        EXPECT_TRUE(boxes.shown()[0].text.contains(QStringLiteral("エラー内容：") + c.description));
    }
}

// The hook runs during the build for race 06. The nested arrow clicks must be ignored: there is
// only one save of race 05, the race ends at 06, and the busy flag is clear once the move ends.
TEST_F(frmBunsekiTest, NothingStartsWhileALongOperationRuns) {
    frmBunseki& s = open("05");
    log.during = [](frmBunseki& screen) {
        EXPECT_TRUE(screen.isBusy());
        screen.UpDown1_DownClick();  // a second click while the first move is still building
        screen.UpDown1_UpClick();
    };
    s.UpDown1_Down->click();
    EXPECT_EQ(s.race().raceNo, QStringLiteral("06"));
    EXPECT_EQ(log.steps.count(QStringLiteral("SaveKaime 05")), 1);
    EXPECT_FALSE(s.isBusy());
}

// SetButtonsEnabled(false) and SetButtonsEnabled(true) act as the start and end of an operation
// and nest. The inner pair inside the move leaves the screen busy with its controls disabled, and
// close() is refused until the outer move ends.
TEST_F(frmBunsekiTest, ANestedOperationLeavesTheScreenBusyUntilTheOuterOneEnds) {
    frmBunseki& s = open("05");
    bool closed = true;
    log.during = [&](frmBunseki& screen) {
        // An operation inside the race move, as the bet-type change runs inside a rebuild.
        screen.SetButtonsEnabled(false);
        screen.SetButtonsEnabled(true);
        EXPECT_TRUE(screen.isBusy());
        EXPECT_FALSE(screen.cmdClose->isEnabled());
        EXPECT_FALSE(screen.UpDown1->isEnabled());
        // close() returns false while an operation runs.
        closed = screen.close();
    };
    s.UpDown1_Down->click();
    EXPECT_FALSE(closed);
    EXPECT_FALSE(s.isBusy());
    EXPECT_TRUE(s.cmdClose->isEnabled());
    // Cleared so the build of the next screen does not run this hook again.
    log.during = {};

    // An end without a start does not leave a later operation unguarded.
    delete screen.data();
    frmBunseki& again = open("05");
    // An end with no start comes first. The start after it must still mark the screen busy, and
    // the end after that must clear it.
    again.SetButtonsEnabled(true);
    again.SetButtonsEnabled(false);
    EXPECT_TRUE(again.isBusy());
    EXPECT_FALSE(again.cmdClose->isEnabled());
    again.SetButtonsEnabled(true);
    EXPECT_FALSE(again.isBusy());
    EXPECT_TRUE(again.cmdClose->isEnabled());
}

// close() is refused during the move, but the move still completes its rebuild of race 06. Once
// posted events are processed, the screen closes, and its last step saves race 06, the race it had
// reached.
TEST_F(frmBunsekiTest, ClosingDuringALongOperationWaitsForItsEnd) {
    frmBunseki& s = open("05");
    bool closed = true;
    log.during = [&](frmBunseki& screen) { closed = screen.close(); };
    s.UpDown1_Down->click();
    EXPECT_FALSE(closed);
    EXPECT_EQ(log.steps, QStringList{"SaveKaime 05"} + forRace(kRebuild, QStringLiteral("06")));
    ASSERT_FALSE(screen.isNull());
    log.during = {};
    // The pending close is carried out only after posted events are delivered and the event loop
    // runs.
    QCoreApplication::sendPostedEvents();
    DoEvents();
    // The screen may be deleted or only hidden; either one counts as closed.
    EXPECT_TRUE(screen.isNull() || !screen->isVisible());
    EXPECT_EQ(log.steps.last(), QStringLiteral("SaveKaime 06"));
}

// The screen keeps the race key it was built with. Clearing or changing the global meeting and
// race afterwards does not change which race close() saves or what race() returns.
TEST_F(frmBunsekiTest, KeepsItsOwnRaceWhenTheRaceListChangesTheCurrentRace) {
    frmBunseki& s = open("07");
    gKaisaibi = QStringLiteral("20261213");
    gKaijyoNo.clear();
    gRaceNo.clear();
    s.close();
    EXPECT_EQ(log.steps.first(), QStringLiteral("SaveKaime 07"));
    EXPECT_EQ(s.race(), (RaceKey{QStringLiteral("20261216"), QStringLiteral("05"), QStringLiteral("07")}));
}

// The defaults are allocation method 0 and a total of "2000". close() stores the options as "True"
// or "False" under one key per option button and the combo as its index, and a new screen reads
// all of them back.
TEST_F(frmBunsekiTest, SettingsSurviveCloseAndReopen) {
    frmBunseki& s = open("01");
    EXPECT_TRUE(s.optChk2[0]->isChecked());
    EXPECT_EQ(s.txtToshiKin->text(), QStringLiteral("2000"));
    s.optChk2[2]->setChecked(true);
    s.cboToshiKin->setCurrentIndex(4);
    s.txtToshiKin->setText(QStringLiteral("5000"));
    s.txtLostKin->setText(QStringLiteral("1200"));
    s.txtRieki->setText(QStringLiteral("3000"));
    s.close();
    EXPECT_EQ(GetSetting(QStringLiteral("optChk2_2")), QStringLiteral("True"));
    EXPECT_EQ(GetSetting(QStringLiteral("optChk2_0")), QStringLiteral("False"));
    EXPECT_EQ(GetSetting(QStringLiteral("cboToshiKin")), QStringLiteral("4"));

    delete screen.data();
    frmBunseki& again = open("01");
    EXPECT_TRUE(again.optChk2[2]->isChecked());
    EXPECT_EQ(again.cboToshiKin->currentText(), QStringLiteral("500"));
    EXPECT_EQ(again.txtToshiKin->text(), QStringLiteral("5000"));
    EXPECT_EQ(again.txtLostKin->text(), QStringLiteral("1200"));
    EXPECT_EQ(again.txtRieki->text(), QStringLiteral("3000"));
}

// Stored values the controls cannot take are replaced by the defaults. Index "250" is past the 100
// items, so the combo falls back to index 0. No option reads "True", so option 0 is checked again.
// The build finishes without a message box.
TEST_F(frmBunsekiTest, StoredSettingsTheControlsCannotTakeFallBack) {
    SaveSetting(QStringLiteral("cboToshiKin"), QStringLiteral("250"));
    SaveSetting(QStringLiteral("optChk2_0"), QStringLiteral("False"));
    SaveSetting(QStringLiteral("optChk2_1"), QStringLiteral("maybe"));
    frmBunseki& s = open("01");
    EXPECT_EQ(s.cboToshiKin->currentIndex(), 0);
    EXPECT_TRUE(s.optChk2[0]->isChecked());
    EXPECT_EQ(log.steps, QStringList());  // open() cleared the log after a complete build
    EXPECT_TRUE(boxes.shown().empty());
}

// The screen is opened inside the real main window through the form registry. Closing the main
// window must run the screen's closing steps, saving race 09's allocation and the typed total, and
// must leave gDB null.
TEST_F(frmBunsekiTest, ClosingTheMainWindowRunsTheClosingSteps) {
    RegisterForm(form::frmBunseki, [] { return new frmBunseki; });
    main = new MDIfrmMain;
    main->show();
    gRaceNo = QStringLiteral("09");
    auto* s = qobject_cast<frmBunseki*>(ShowForm(form::frmBunseki));
    ASSERT_NE(s, nullptr);
    s->txtToshiKin->setText(QStringLiteral("7700"));
    log.steps.clear();
    main->close();
    EXPECT_EQ(log.steps, QStringList{QStringLiteral("SaveKaime 09")});
    EXPECT_EQ(GetSetting(QStringLiteral("txtToshiKin")), QStringLiteral("7700"));
    EXPECT_EQ(gDB, nullptr);
}

// While oddsTableEmpty reports true, both buttons show the same OK-only exclamation box and open
// nothing. Replacing it with a function that returns false lets cmdGraf open frmGra.
TEST_F(frmBunsekiTest, GraphButtonsRefuseWithoutOdds) {
    RegisterForm(form::frmGra, [] { return new QWidget; });
    RegisterForm(form::frmYoso, [] { return new QWidget; });
    frmBunseki& s = open("01");
    for (QPushButton* b : {s.cmdGraf, s.cmdOddsValue}) {
        boxes.clear();
        boxes.expect();
        b->click();
        ASSERT_EQ(boxes.shown().size(), 1u);
        EXPECT_EQ(boxes.shown()[0].text, QStringLiteral("オッズが取得されていません。"));
        EXPECT_EQ(boxes.shown()[0].style, unsigned(vbOKOnly | vbExclamation));
    }
    EXPECT_EQ(FindForm(form::frmGra), nullptr);
    s.oddsTableEmpty = [] { return false; };
    s.cmdGraf->click();
    EXPECT_NE(FindForm(form::frmGra), nullptr);
    // Removes the window that was opened, so TearDown does not find it still open.
    delete FindForm(form::frmGra);
}

// The ledger is registered as a command that records gLostGetMode each time it runs. cmdLostGet
// opens it with "1" and cmdRecordShushi with an empty value, one run per click.
TEST_F(frmBunsekiTest, TheLedgerButtonsOpenTheLedgerOnceAClick) {
    QStringList modes;  // gLostGetMode at each opening
    RegisterCommand(form::frmShushi, [&] { modes << gLostGetMode; });
    frmBunseki& s = open("01");
    // Method 2 is the one that shows cmdLostGet, and registering frmShushi is what enables it.
    s.optChk2[2]->click();
    ASSERT_TRUE(s.cmdLostGet->isEnabled());
    s.cmdLostGet->click();
    EXPECT_EQ(modes, QStringList{QStringLiteral("1")});
    s.cmdRecordShushi->click();
    EXPECT_EQ(modes, QStringList({QStringLiteral("1"), QString()}));
}

// Each allocation method sets its own caption for lblKin and shows only its own inputs; lblY2 is
// shown for every method. isVisibleTo(fraOdds) checks visibility inside the frame even though the
// frame's page is not shown.
TEST_F(frmBunsekiTest, EachAllocationMethodShowsItsOwnInputs) {
    frmBunseki& s = open("01");
    struct Case {
        int method;
        const char* caption;
        bool unit, total, profit, loss;
    } cases[] = {
        {0, "馬券１単位の金額", true, false, false, false},
        {1, "投資総額", false, true, false, false},
        {2, "利益予定金額", false, false, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.method);
        s.optChk2[c.method]->click();
        EXPECT_EQ(s.lblKin->text(), QString::fromUtf8(c.caption));
        EXPECT_EQ(s.cboToshiKin->isVisibleTo(s.fraOdds), c.unit);
        EXPECT_EQ(s.txtToshiKin->isVisibleTo(s.fraOdds), c.total);
        EXPECT_EQ(s.txtRieki->isVisibleTo(s.fraOdds), c.profit);
        EXPECT_EQ(s.txtLostKin->isVisibleTo(s.fraOdds), c.loss);
        EXPECT_EQ(s.cmdLostGet->isVisibleTo(s.fraOdds), c.loss);
        EXPECT_TRUE(s.lblY2->isVisibleTo(s.fraOdds));
    }
    // Here no ledger command is registered, so the button stays disabled even though it is
    // visible.
    EXPECT_FALSE(s.cmdLostGet->isEnabled());  // the ledger is not part of this build
}
