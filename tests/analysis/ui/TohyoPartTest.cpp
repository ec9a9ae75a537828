// The vote of the analysis screen inside the real main window, against the betting-site fake.
#include "analysis/ui/frmBunseki.h"
#include "app/MDIfrmMain.h"
#include "betting/ui/BettingForms.h"
#include "betting/KaimeHyo.h"
#include "betting/ui/KaimeScreen.h"
#include "betting/OddsHyo.h"
#include "betting/ui/ctlKaimeHyo.h"
#include "ipat/ui/IpatForms.h"
#include "shell/FormNames.h"
#include "shell/ui/Forms.h"
#include "shell/Globals.h"
#include "tests/betting/BettingFixture.h"
#include "tests/app/MainWindowHarness.h"
#include "tools/sim/IpatSite.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QFile>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <gtest/gtest.h>
#include <memory>

using namespace koravel;
using namespace koravel::test;

namespace {

// The bet-entry page request: tests hook the site's recorded signal and act only when this path
// was the last request, that is, while the vote is under way.
const QString kEntry = QStringLiteral("/pw_060_i.cgi");
// The confirmation box that every started vote shows first; vote() drops it from the texts it
// returns.
const QString kQuestion = QStringLiteral("馬券を購入しますか？");
const QString kDone = QStringLiteral("馬券購入が完了しました。");

class TohyoPartTest : public ::testing::Test, protected MainWindowHarness {
protected:
    void SetUp() override {
        // The clock is pinned so the weekday that the fake records for each bet is fixed; one test
        // checks it is 1.
        clock.set(Jst(2026, 3, 22, 10, 0, 0));
        prepare();
        gKaimeHyo.clear();
        gOddsHyo.clear();
        AddRaceRows();
        // Win odds (type 1) for three horses of race A and one horse of race B, so the screen's
        // odds table has rows 0 to 2 to select.
        const std::pair<const char*, double> win[] = {{"01", 5.5}, {"02", 3.2}, {"03", 12.0}};
        for (const auto& [k, o] : win)
            AddOdds(kRaceA, 1, QLatin1String(k), o);
        AddOdds(kRaceB, 1, QStringLiteral("01"), 2.5);

        // The fake gets the test account's own credentials, so the login it checks accepts what
        // the application sends; listen() must succeed before the ini file points the application
        // at the fake's origin.
        SetTestAccount();
        site = std::make_unique<sim::IpatSite>(SiteTls());
        site->setCredentials({gNetId, gKanyuNo, gAnsyoNo, gP_ArsNo});
        ASSERT_TRUE(site->listen());
        WriteIpatIni(folder, site->origin(), QStringLiteral("https://localhost:1"));

        RegisterBettingForms();
        RegisterAnalysisForms();
        RegisterIpatForms();
        show();

        // The shared race globals name race A when the form opens, so the screen takes race A as
        // its own race; a later test moves these globals to show that the vote keeps using the
        // screen's race.
        gKaisaibi = kRaceA.kaisaibi;
        gKaijyoNo = kRaceA.kaijyoNo;
        gRaceNo = kRaceA.raceNo;
        screen = qobject_cast<frmBunseki*>(ShowForm(form::frmBunseki));
        ASSERT_TRUE(screen);
        ASSERT_NE(screen->parentWidget(), nullptr);  // inside a frame of the main window
        // Page 1 is the odds page, where the vote button, cancel button and progress bar sit;
        // processing events lets the page switch take effect before any test looks at the page.
        screen->optGamen[1]->click();
        QCoreApplication::processEvents();
    }
    // The shared tables are cleared again so no rows carry into the next test; the fake site is
    // destroyed only after end() has run.
    void TearDown() override {
        end();
        gKaimeHyo.clear();
        gOddsHyo.clear();
        site.reset();
    }

    template <typename W = QWidget>
    W* find(const char* name) const {
        // A missing child records a non-fatal failure that names it, but the null pointer is still
        // returned to the caller.
        W* w = screen->findChild<W*>(QLatin1String(name));
        EXPECT_TRUE(w) << name;
        return w;
    }
    // Selects win odds rows and adds them with "選択買目追加", 1,000 yen a unit.
    void addWins(std::initializer_list<int> rows) {
        screen->cboToshiKin->setCurrentIndex(9);
        auto* v = find<QTableView>("OddsHyo");
        for (int r : rows) {
            // Each click lands on column 1 at the centre of the row's cell, sent as a press and a
            // release to the viewport, the way a user click arrives.
            const QModelIndex at = v->model()->index(r, 1);
            const QPointF p = v->visualRect(at).center();
            QMouseEvent down(QEvent::MouseButtonPress, p, v->viewport()->mapToGlobal(p), Qt::LeftButton, Qt::LeftButton,
                             Qt::NoModifier);
            QCoreApplication::sendEvent(v->viewport(), &down);
            QMouseEvent up(QEvent::MouseButtonRelease, p, v->viewport()->mapToGlobal(p), Qt::LeftButton, Qt::NoButton,
                           Qt::NoModifier);
            QCoreApplication::sendEvent(v->viewport(), &up);
        }
        find<QPushButton>("cmdAddShitei")->click();
    }
    // Clicks "IPAT馬券購入", answering the question Yes and `after` boxes OK; gives the texts after the question.
    QStringList vote(int after) {
        // The box script holds a Yes for the question, then `after` OKs; the question is removed
        // only when it really came first, so a vote refused before asking returns all its box
        // texts.
        boxes.clear();
        boxes.expect(vbYes);
        for (int i = 0; i < after; ++i)
            boxes.expect();
        find<QPushButton>("cmdTohyo")->click();
        QStringList t = boxes.texts();
        if (!t.isEmpty() && t.front() == kQuestion)
            t.removeFirst();
        return t;
    }
    void expectIdle() {
        // After a vote has ended, every control that the vote disables must be enabled again, the
        // bar hidden, the message empty, neither the screen nor the table busy, and the fake must
        // report no protocol problems.
        for (const char* name : {"cmdTohyo", "cmdCalc", "cmdKaimeClear", "cmdAddShitei", "cmdClose", "UpDown1"})
            EXPECT_TRUE(find(name)->isEnabled()) << name;
        EXPECT_FALSE(find("ProgressBar1")->isVisible());
        EXPECT_EQ(screen->lblMsg->text(), QString());
        EXPECT_FALSE(screen->isBusy());
        EXPECT_FALSE(KaimeHyoBusy(gKaimeHyo));
        EXPECT_TRUE(site->problems().isEmpty()) << site->problems().join(QLatin1Char('\n')).toStdString();
    }
    // The bets the fake holds, as "race:type:horse:yen".
    QStringList bets() const {
        QStringList out;
        // value(0).value(0) takes the first horse of the first leg and gives an empty value if
        // there are no legs; only single-horse bets such as win bets fit this form.
        for (const sim::IpatBet& b : site->bets())
            out << QStringLiteral("%1-%2 %3:%4:%5").arg(b.kaijyo).arg(b.race).arg(b.shubetu).arg(b.legs.value(0).value(0)).arg(b.yen);
        return out;
    }
    // The allocation table in the same form, on race 6-11 (kRaceA).
    static QStringList table() {
        QStringList out;
        // The race is written as a fixed "6-11" so that the lines match bets() for race A; Kaime
        // goes through toInt(), so a horse number "01" is written as 1.
        for (const KaimeHyoRec& r : gKaimeHyo)
            out << QStringLiteral("6-11 %1:%2:%3").arg(r.Shubetu).arg(r.Kaime.toInt()).arg(r.KonyuKin);
        return out;
    }

    std::unique_ptr<sim::IpatSite> site;
};

}  // namespace

TEST_F(TohyoPartTest, TheVoteControlsSitOnTheOddsPage) {
    auto* tohyo = find<QPushButton>("cmdTohyo");
    auto* cancel = find<QPushButton>("cmdCancel");
    auto* bar = find<QProgressBar>("ProgressBar1");
    EXPECT_EQ(tohyo->text(), QStringLiteral("IPAT馬券購入"));
    EXPECT_EQ(cancel->text(), QStringLiteral("中止"));
    EXPECT_EQ(tohyo->parentWidget(), screen->fraOdds);
    EXPECT_EQ(cancel->parentWidget(), screen->fraOdds);
    EXPECT_EQ(bar->parentWidget(), screen->fraOdds);
    EXPECT_TRUE(tohyo->isEnabled());
    EXPECT_TRUE(cancel->isEnabled());
    EXPECT_FALSE(bar->isVisible());
    EXPECT_LT(tohyo->geometry().right(), cancel->geometry().left());
}

TEST_F(TohyoPartTest, TwoRowsArePlacedOnTheScreensRaceWhateverTheSharedRaceBecame) {
    addWins({0, 1});
    ASSERT_EQ(gKaimeHyo.size(), 2u);
    const QStringList expected = table();
    // Every row must have a positive amount, otherwise this test would also be checking the
    // zero-yen rules that RowsWithoutAnAmountOrOfNoYen covers.
    for (const KaimeHyoRec& r : gKaimeHyo)
        ASSERT_GT(r.KonyuKin.toInt(), 0);
    // The race list moved on to another day and racecourse meanwhile.
    gKaisaibi = QStringLiteral("20260329");
    gKaijyoNo = QStringLiteral("05");
    gRaceNo = QStringLiteral("01");

    // What the screen looks like while the vote waits for the bet-entry page.
    QStringList during;
    QObject::connect(site.get(), &sim::IpatSite::recorded, site.get(), [&] {
        // The fake records every request; the snapshot is taken only at the bet-entry page, when
        // the vote is certain to be running.
        if (site->requests().back().path != kEntry)
            return;
        for (const char* name : {"cmdTohyo", "cmdCalc", "cmdKaimeClear", "cmdKaimeSort1_0", "cmdAddShitei", "cmdClose",
                                 "UpDown1", "cmdCancel"})
            during << QStringLiteral("%1 %2").arg(QLatin1String(name), find(name)->isEnabled() ? "on" : "off");
        during << QStringLiteral("ProgressBar1 %1").arg(find("ProgressBar1")->isVisible() ? "shown" : "hidden");
        // Nothing else may change the table under the vote, from whichever window it comes.
        during << QStringLiteral("allocation %1").arg(CurrentKaimeScreen()->CalcHaibun() ? "ran" : "refused");
        during << QStringLiteral("sort %1").arg(SortKaimeByKaime(gKaimeHyo) ? "ran" : "refused");
        during << QStringLiteral("clear %1").arg(ClearKaimeHyo(gKaimeHyo) ? "ran" : "refused");
    });

    // One OK after the question: the completion box.
    EXPECT_EQ(vote(1), QStringList{kDone});
    EXPECT_EQ(during, (QStringList{"cmdTohyo off", "cmdCalc off", "cmdKaimeClear off", "cmdKaimeSort1_0 off",
                                   "cmdAddShitei off", "cmdClose off", "UpDown1 off", "cmdCancel on",
                                   "ProgressBar1 shown", "allocation refused", "sort refused", "clear refused"}));
    // The bets carry race A even though the globals now name another race, and they carry the same
    // amounts as the table held before the vote.
    EXPECT_EQ(bets(), expected);
    for (const sim::IpatBet& b : site->bets())
        EXPECT_EQ(b.weekday, 1);  // 2026-03-22 is a Sunday
    EXPECT_EQ(table(), expected);  // the vote changes nothing of the table
    expectIdle();
}

TEST_F(TohyoPartTest, ACloseRequestedDuringTheVoteWaitsForItsEnd) {
    addWins({0, 1});
    bool refused = false;
    // A close request at the bet-entry page is refused, and the screen stays open until the vote
    // has finished.
    QObject::connect(site.get(), &sim::IpatSite::recorded, site.get(), [&] {
        if (site->requests().back().path == kEntry)
            refused = !screen->close();
    });
    EXPECT_EQ(vote(1), QStringList{kDone});
    EXPECT_TRUE(refused);
    EXPECT_EQ(site->bets().size(), 2u);
    // Once the vote is over, the close goes through, its closing steps storing the table under the screen's race.
    PauseReal(100);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(screen.isNull());
    // The closing steps store both rows in Kaime under race A's keys, not under the keys of the
    // race named by the globals.
    EXPECT_EQ(DB().scalar(QStringLiteral("SELECT count(*) FROM Kaime WHERE kaisaibi = ? AND kaijyoNo = ? AND raceNo = ?"),
                          {kRaceA.kaisaibi, kRaceA.kaijyoNo, kRaceA.raceNo})
                  .toInt(),
              2);
}

TEST_F(TohyoPartTest, ASecondVoteFromTheSameScreenLogsInAgainAndPlacesItsRows) {
    addWins({0, 1});
    const QStringList expected = table();
    EXPECT_EQ(vote(1), QStringList{kDone});
    EXPECT_EQ(vote(1), QStringList{kDone});
    EXPECT_EQ(bets(), expected + expected);
    // Two requests to "/" show that the second vote logs in again instead of reusing the first
    // session.
    EXPECT_EQ(site->requestsTo(QStringLiteral("/")).size(), 2);
    expectIdle();
}

TEST_F(TohyoPartTest, StopDuringTheWaitPlacesNothingAndTheNextVoteStillRuns) {
    addWins({0});
    // Cancel is clicked at /pw_050_i.cgi while the fake holds no bets, so the stop comes before
    // anything is placed.
    QObject::connect(site.get(), &sim::IpatSite::recorded, site.get(), [&] {
        if (site->requests().back().path == QStringLiteral("/pw_050_i.cgi") && site->bets().isEmpty())
            find<QPushButton>("cmdCancel")->click();
    });
    EXPECT_EQ(vote(1), QStringList{QStringLiteral("馬券購入を中止しました")});
    EXPECT_TRUE(site->bets().isEmpty());
    expectIdle();
    // Removing the fake's signal connections stops the cancel hook, so the second vote runs
    // through to the end.
    site->disconnect();
    EXPECT_EQ(vote(1), QStringList{kDone});
    EXPECT_EQ(bets(), table());
}

TEST_F(TohyoPartTest, RowsWithoutAnAmountOrOfNoYen) {
    // \r separates the lines of each message, as in the texts that the boxes show.
    const QString zero = QStringLiteral("購入金額が０円です。\r再度資金配分を行ってください。");
    const QString missing = QStringLiteral("購入金額が指定されていません。\r（買目表の1行目）\r\r馬券は購入していません。");
    struct Case {
        const char* name;
        QStringList amounts;
        QString message;  // the box after the question, or instead of it
        bool asked;       // the question came
        QStringList placedYen;
    } cases[] = {
        {"no row has an amount", {"", ""}, zero, false, {}},
        {"every amount is 0", {"0", "0"}, zero, false, {}},
        {"a row of 0 yen beside others is placed at 0", {"0", "500"}, kDone, true, {"0", "500"}},
        {"a row without an amount beside others", {"", "500"}, missing, false, {}},
        {"an amount that is not a number", {"5OO", "500"}, missing, false, {}},
    };
    // The same two rows serve every case; each case only overwrites their amounts.
    addWins({0, 1});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (size_t i = 0; i < gKaimeHyo.size(); ++i)
            gKaimeHyo[i].KonyuKin = c.amounts[qsizetype(i)];
        // The cases share one fake, so the counts taken before the click limit the checks to the
        // bets and requests of this case.
        const auto before = site->bets().size();
        const auto requestsBefore = site->requests().size();
        boxes.clear();
        // An OK box is always scripted: it answers the message box, which comes either after the
        // question or in place of it.
        if (c.asked)
            boxes.expect(vbYes);
        boxes.expect();
        find<QPushButton>("cmdTohyo")->click();
        const QStringList shown = c.asked ? QStringList{kQuestion, c.message} : QStringList{c.message};
        EXPECT_EQ(boxes.texts(), shown);
        QStringList yen;
        for (auto i = before; i < site->bets().size(); ++i)
            yen << QString::number(site->bets()[i].yen);
        EXPECT_EQ(yen, c.placedYen);
        if (!c.asked) {
            EXPECT_EQ(site->requests().size(), requestsBefore);  // nothing was sent
        }
        expectIdle();
    }
}

TEST_F(TohyoPartTest, NoVoteStartsWhileAnAllocationOfTheTableRuns) {
    addWins({0});
    {
        // Holding the lock on the table stands for an allocation that is running; the vote click
        // must show no box at all, and after the lock is released no request has reached the fake.
        const KaimeHyoLock allocation(gKaimeHyo);
        boxes.clear();
        find<QPushButton>("cmdTohyo")->click();
        EXPECT_TRUE(boxes.shown().empty());
    }
    EXPECT_TRUE(site->requests().isEmpty());
}

TEST_F(TohyoPartTest, RowsCannotBeDeletedWhileTheVoteReadsThem) {
    addWins({0, 1});
    const QStringList expected = table();
    QObject::connect(site.get(), &sim::IpatSite::recorded, site.get(), [&] {
        if (site->requests().back().path != kEntry)
            return;
        // The delete mark of the first row, already placed in the slots.
        emit find<ctlKaimeHyo>("KaimeHyo")->cmdDelClicked(0);
    });
    EXPECT_EQ(vote(1), QStringList{kDone});
    EXPECT_EQ(bets(), expected);
    // The deletion is refused: the bets and the table both still hold the two rows.
    EXPECT_EQ(table(), expected);
}
