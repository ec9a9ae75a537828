/*
 * Drives the analysis screen's odds page, opened through ShowForm and switched with optGamen[1].
 * It covers the odds table backed by gOddsHyo, the purchase table backed by gKaimeHyo with its six
 * total labels, the amount and odds-adjustment dialogs, and purchase rows kept per race. SetUp
 * fixes gKaisaibi and gKaijyoNo, and open() sets gRaceNo before the form is shown. Both global
 * tables are cleared before and after each test, because they live outside the screen. Clicks
 * reach the tables as real mouse events through press(), and settle() flushes deferred deletions
 * so closed dialogs are gone before FindForm is checked.
 */
#include "analysis/ui/frmBunseki.h"
#include "betting/ui/BettingForms.h"
#include "betting/KaimeHyo.h"
#include "betting/OddsHyo.h"
#include "platform/settings/Settings.h"
#include "shell/FormNames.h"
#include "shell/ui/Forms.h"
#include "shell/Globals.h"
#include "tests/analysis/ui/BunsekiHarness.h"
#include "tests/betting/BettingFixture.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace koravel;
using namespace koravel::test;

namespace {

// Race 11 (kRaceA): five win odds and the 120 trifectas of six horses; race 12: two win odds.
void addRaces() {
    // Race A's win odds include 0.0 for horse 04, which the page lists after all the others. The
    // 120 trifectas take odds 1000 - n in loop order, so 01-02-03 is 1000.0 and the last,
    // 06-05-04, is the lowest at 881.0.
    AddRaceRows();
    const std::pair<const char*, double> win[] = {{"01", 5.5}, {"02", 3.2}, {"03", 12.0}, {"04", 0.0}, {"05", 8.8}};
    for (const auto& [k, o] : win)
        AddOdds(kRaceA, 1, QLatin1String(k), o);
    int n = 0;
    for (int a = 1; a <= 6; ++a)
        for (int b = 1; b <= 6; ++b)
            for (int c = 1; c <= 6; ++c)
                if (a != b && a != c && b != c)
                    AddOdds(kRaceA, 8, QStringLiteral("%1%2%3").arg(a, 2, 10, QLatin1Char('0')).arg(b, 2, 10, QLatin1Char('0')).arg(c, 2, 10, QLatin1Char('0')),
                            1000.0 - n++);
    // Race B has only two win odds and no stored purchase rows.
    AddOdds(kRaceB, 1, QStringLiteral("01"), 2.5);
    AddOdds(kRaceB, 1, QStringLiteral("02"), 4.0);
}

class OddsPageTest : public ::testing::Test, protected BunsekiHarness {
protected:
    // The tables are emptied before the data and forms are set up, so no rows carry over from an
    // earlier test.
    void SetUp() override {
        prepare();
        gKaimeHyo.clear();
        gOddsHyo.clear();
        addRaces();
        RegisterBettingForms();
        RegisterAnalysisForms();
        gKaisaibi = kRaceA.kaisaibi;
        gKaijyoNo = kRaceA.kaijyoNo;
    }
    void TearDown() override {
        end();
        gKaimeHyo.clear();
        gOddsHyo.clear();
    }

    // gRaceNo picks the race before the form is shown; page 1 is the odds page, and events run
    // once before the checks.
    frmBunseki& open(const RaceKey& race) {
        gRaceNo = race.raceNo;
        screen = qobject_cast<frmBunseki*>(ShowForm(form::frmBunseki));
        EXPECT_TRUE(screen);
        screen->optGamen[1]->click();
        QCoreApplication::processEvents();
        return *screen;
    }

    template <typename W = QWidget>
    W* find(const QString& name) const {
        W* w = screen->findChild<W*>(name);
        EXPECT_TRUE(w) << name.toStdString();
        return w;
    }
    QTableView* odds() const { return find<QTableView>(QStringLiteral("OddsHyo")); }
    QTableView* kaime() const { return find<QTableView>(QStringLiteral("KaimeHyo")); }
    QPushButton* button(const char* name) const { return find<QPushButton>(QLatin1String(name)); }

    static QString cell(QTableView* v, int row, int column) { return v->model()->index(row, column).data().toString(); }
    static QStringList columnOf(QTableView* v, int column) {
        QStringList out;
        for (int r = 0; r < v->model()->rowCount(); ++r)
            out << cell(v, r, column);
        return out;
    }
    // Scrolls the row into view first, so that the centre of its visual rect lies inside the
    // viewport. Press and release go straight to the viewport as a click; the release carries no
    // held buttons.
    static void press(QTableView* v, int row, int column, Qt::MouseButton b = Qt::LeftButton) {
        const QModelIndex at = v->model()->index(row, column);
        v->scrollTo(at);
        const QPointF p = v->visualRect(at).center();
        const QPointF global = v->viewport()->mapToGlobal(p);
        QMouseEvent down(QEvent::MouseButtonPress, p, global, b, b, Qt::NoModifier);
        QCoreApplication::sendEvent(v->viewport(), &down);
        QMouseEvent up(QEvent::MouseButtonRelease, p, global, b, Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(v->viewport(), &up);
    }
    // Six labels in a fixed order: a count in 点, two percentages and three yen amounts. The tests
    // compare the list whole or by index.
    QStringList totals() const {
        QStringList out;
        for (const char* name : {"lblKaimeSuu", "lblKaisyuRitu", "lblChoseiKaisyuRitu", "lblTotalToshikin", "lblTotalHaraimodoshi",
                                 "lblShushi"})
            out << find<QLabel>(QLatin1String(name))->text();
        return out;
    }
    // The purchase amount of each row in gKaimeHyo, as the stored strings.
    QStringList amounts() const {
        QStringList out;
        for (const auto& r : gKaimeHyo)
            out << r.KonyuKin;
        return out;
    }
    // Selects odds rows and adds them.
    void add(std::initializer_list<int> rows) {
        for (int r : rows)
            press(odds(), r, 1);
        button("cmdAddShitei")->click();
    }
    // processEvents alone may leave deferred deletions queued. Sending them makes closed dialogs
    // that were scheduled for deletion disappear before FindForm runs.
    static void settle() {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
};

}  // namespace

// By default, win odds are listed lowest first with 0.0 last and none selected, and the five rows
// need no scrolling.
TEST_F(OddsPageTest, OpensOnTheWinOddsByOddsWithAnEmptyTable) {
    open(kRaceA);
    EXPECT_TRUE(find<QRadioButton>(QStringLiteral("optKachishiki_1"))->isChecked());
    // Only bet types with odds in the data are enabled: race A has trifectas but nothing of type
    // 3.
    EXPECT_TRUE(find<QRadioButton>(QStringLiteral("optKachishiki_8"))->isEnabled());
    EXPECT_FALSE(find<QRadioButton>(QStringLiteral("optKachishiki_3"))->isEnabled());
    EXPECT_EQ(columnOf(odds(), 2), QStringList({"02", "01", "05", "03", "04"}));
    EXPECT_EQ(columnOf(odds(), 3), QStringList({"3.2", "5.5", "8.8", "12.0", "0.0"}));
    EXPECT_EQ(columnOf(odds(), 1), QStringList(5, kSentakuOff));
    EXPECT_EQ(find<QScrollBar>(QStringLiteral("VScrollOdds"))->maximum(), 0);
    EXPECT_EQ(kaime()->model()->rowCount(), 0);
    // An empty purchase table gives zero totals.
    EXPECT_EQ(totals(), QStringList({"0 点", "0.00 %", "0.00 %", "0 円", "0 円", "0 円"}));
    EXPECT_TRUE(button("cmdAddShitei")->isEnabled());
    EXPECT_EQ(button("cmdAddShitei")->text(), QStringLiteral("選択買目追加"));
    EXPECT_TRUE(button("cmdTohyo")->isEnabled());
    EXPECT_FALSE(button("cmdLostGet")->isEnabled());    // neither is the ledger
    EXPECT_TRUE(button("cmdChoseiSettei")->isEnabled());
    EXPECT_FALSE(screen->oddsTableEmpty());
}

// 120 rows with 18 visible leave 102 scroll steps.
TEST_F(OddsPageTest, BetTypesSortsAndScrolling) {
    open(kRaceA);
    find<QRadioButton>(QStringLiteral("optKachishiki_8"))->click();
    EXPECT_EQ(odds()->model()->rowCount(), 120);
    EXPECT_EQ(find<QScrollBar>(QStringLiteral("VScrollOdds"))->maximum(), 120 - 18);
    EXPECT_EQ(cell(odds(), 0, 2), QStringLiteral("06-05-04"));  // the lowest odds
    // cmdSort1_0 orders by combination, so 01-02-03 comes first and is numbered 1; cmdSort1_1
    // returns to odds order.
    button("cmdSort1_0")->click();
    EXPECT_EQ(cell(odds(), 0, 2), QStringLiteral("01-02-03"));
    EXPECT_EQ(cell(odds(), 0, 0), QStringLiteral("1"));
    button("cmdSort1_1")->click();
    EXPECT_EQ(cell(odds(), 0, 2), QStringLiteral("06-05-04"));
    EXPECT_TRUE(button("cmdSort1_1")->isEnabled());
}

// A left press toggles one line. A right press on an unselected line fills in a run of lines up to
// it, and on a selected line it does nothing.
TEST_F(OddsPageTest, SelectionWithBothButtons) {
    open(kRaceA);
    press(odds(), 0, 1);
    press(odds(), 1, 1);
    press(odds(), 4, 1, Qt::RightButton);  // lines 3 to 5 join the selection
    EXPECT_EQ(columnOf(odds(), 1), QStringList(5, kSentakuOn));
    press(odds(), 2, 1);
    press(odds(), 3, 1, Qt::RightButton);  // on a selected line: nothing
    EXPECT_EQ(columnOf(odds(), 1), QStringList({kSentakuOn, kSentakuOn, kSentakuOff, kSentakuOn, kSentakuOn}));
    press(odds(), 2, 1, Qt::RightButton);
    EXPECT_EQ(columnOf(odds(), 1), QStringList(5, kSentakuOn));
    press(odds(), 3, 2);  // another column does nothing
    // A press in column 2 leaves the selection untouched, as seen in gOddsHyo.
    EXPECT_EQ(gOddsHyo[3].Sentaku, kSentakuOn);
    button("cmdClear")->click();
    EXPECT_EQ(columnOf(odds(), 1), QStringList(5, kSentakuOff));
    button("cmdAllselect")->click();
    EXPECT_EQ(columnOf(odds(), 1), QStringList(5, kSentakuOn));
}

// Adding with nothing selected only shows a warning; nothing enters gKaimeHyo.
TEST_F(OddsPageTest, AddingTheSelectionAllocatesItAndClearsIt) {
    open(kRaceA);
    boxes.expect();
    button("cmdAddShitei")->click();
    ASSERT_EQ(boxes.texts(), QStringList{QStringLiteral("オッズ表の買目を選択してください。")});
    EXPECT_EQ(boxes.shown()[0].icon(), unsigned(vbExclamation));
    EXPECT_TRUE(gKaimeHyo.empty());

    // Rows 0 and 1 are horse 02 at 3.2 and horse 01 at 5.5, each bought for 100.
    add({0, 1});
    ASSERT_EQ(gKaimeHyo.size(), 2u);
    EXPECT_EQ(amounts(), QStringList({"100", "100"}));
    EXPECT_EQ(columnOf(kaime(), 2), QStringList({"02", "01"}));
    // Column 4 keeps the purchase odds; column 5, checked next, holds them times 0.9.
    EXPECT_EQ(columnOf(kaime(), 4), QStringList({"3.2", "5.5"}));
    EXPECT_EQ(columnOf(kaime(), 5), QStringList({"2.9", "5.0"}));  // 2.88 and 4.95, halves to even
    EXPECT_EQ(columnOf(kaime(), 8), QStringList({"100", "100"}));
    // Nothing has won yet, so the payout is 0 and the balance is minus the 200 staked.
    EXPECT_EQ(totals(), QStringList({"2 点", "202.31 %", "182.08 %", "200 円", "0 円", "-200 円"}));
    // Adding clears the selection.
    EXPECT_EQ(columnOf(odds(), 1), QStringList(5, kSentakuOff));

    // The same selection again is appended again, beside a new one.
    add({0, 1, 2});
    // Three more rows make five; duplicates are not merged.
    ASSERT_EQ(gKaimeHyo.size(), 5u);
    EXPECT_EQ(columnOf(kaime(), 2), QStringList({"02", "01", "02", "01", "05"}));
    EXPECT_EQ(totals()[0], QStringLiteral("5 点"));
}

// The purchase table shows 11 lines; a 12th gives its scroll bar one step.
TEST_F(OddsPageTest, ElevenLinesThenTheScrollBar) {
    open(kRaceA);
    find<QRadioButton>(QStringLiteral("optKachishiki_8"))->click();
    auto* bar = find<QScrollBar>(QStringLiteral("VScrollKaime"));
    for (int r = 0; r < 11; ++r)
        press(odds(), r, 1);
    button("cmdAddShitei")->click();
    EXPECT_EQ(bar->maximum(), 0);
    add({11});
    EXPECT_EQ(bar->maximum(), 1);
}

TEST_F(OddsPageTest, DeleteKeepsTheOtherAmountsUntilRecalculated) {
    open(kRaceA);
    screen->optChk2[1]->click();
    screen->txtToshiKin->setText(QStringLiteral("3000"));
    add({0, 1, 2});
    const QStringList before = amounts();
    press(kaime(), 1, 3);  // "×" of line 2
    ASSERT_EQ(gKaimeHyo.size(), 2u);
    EXPECT_EQ(amounts(), QStringList({before[0], before[2]}));
    EXPECT_EQ(columnOf(kaime(), 0), QStringList({"1", "2"}));
    button("cmdCalc")->click();
    EXPECT_NE(amounts(), QStringList({before[0], before[2]}));
}

// Pressing the amount column opens frmKin for that row and disables the screen until the dialog
// closes.
TEST_F(OddsPageTest, TheAmountDialogChangesOneRow) {
    open(kRaceA);
    add({0, 1});
    press(kaime(), 1, 8);
    auto* kin = FindForm(form::frmKin);
    ASSERT_NE(kin, nullptr);
    EXPECT_FALSE(screen->isEnabled());
    auto* list = kin->findChild<QComboBox*>(QStringLiteral("cboKingaku"));
    // 300 amounts to choose from, opened on the row's current 100.
    EXPECT_EQ(list->count(), 300);
    EXPECT_EQ(list->currentText(), QStringLiteral("100"));
    list->setCurrentIndex(list->findText(QStringLiteral("2500")));
    kin->findChild<QPushButton*>(QStringLiteral("cmdOK"))->click();
    settle();
    EXPECT_EQ(amounts(), QStringList({"100", "2500"}));
    EXPECT_EQ(cell(kaime(), 1, 8), QStringLiteral("2,500"));
    // The total stake is 100 + 2,500 = 2,600, shown with a thousands separator.
    EXPECT_EQ(totals()[3], QStringLiteral("2,600 円"));
    EXPECT_TRUE(screen->isEnabled());
    EXPECT_EQ(FindForm(form::frmKin), nullptr);

    // An amount the list does not have shows no choice; OK then refuses.
    gKaimeHyo[0].KonyuKin = QStringLiteral("0");
    press(kaime(), 0, 8);
    kin = FindForm(form::frmKin);
    ASSERT_NE(kin, nullptr);
    EXPECT_EQ(kin->findChild<QComboBox*>(QStringLiteral("cboKingaku"))->currentIndex(), -1);
    boxes.expect();
    kin->findChild<QPushButton*>(QStringLiteral("cmdOK"))->click();
    ASSERT_EQ(boxes.texts(), QStringList{QStringLiteral("金額を選択してください")});
    EXPECT_EQ(boxes.shown()[0].icon(), unsigned(vbCritical));
    // After the refusal the dialog stays open; closing it keeps the row at 0 and enables the
    // screen again.
    EXPECT_NE(FindForm(form::frmKin), nullptr);
    kin->findChild<QPushButton*>(QStringLiteral("cmdClose"))->click();
    settle();
    EXPECT_EQ(amounts(), QStringList({"0", "2500"}));
    EXPECT_TRUE(screen->isEnabled());
}

// While the top-up lets events run, the screen's buttons are off and a deleted row is
// gone from the next pass; a table emptied this way ends it.
TEST_F(OddsPageTest, TopUpRunsWithTheButtonsOffAndEndsOnAnEmptiedTable) {
    open(kRaceA);
    // This mode takes a loss to recover, set to 0, and a profit target, set to 2000.
    screen->optChk2[2]->click();
    screen->txtLostKin->setText(QStringLiteral("0"));
    screen->txtRieki->setText(QStringLiteral("2000"));
    bool ran = false;
    QTimer::singleShot(0, screen, [&] {
        ran = true;
        EXPECT_FALSE(button("cmdKaimeClear")->isEnabled());
        EXPECT_FALSE(button("cmdKaimeSort1_0")->isEnabled());
        EXPECT_FALSE(button("cmdCalc")->isEnabled());
        EXPECT_FALSE(screen->UpDown1->isEnabled());
        EXPECT_FALSE(screen->cmdClose->isEnabled());
        EXPECT_EQ(gKaimeHyo.size(), 2u);
        press(kaime(), 0, 3);
        press(kaime(), 0, 3);
    });
    add({0, 1});
    // The top-up then ends on the empty table without a message and turns the controls back on.
    EXPECT_TRUE(ran);
    EXPECT_TRUE(gKaimeHyo.empty());
    EXPECT_TRUE(boxes.shown().empty());
    EXPECT_TRUE(button("cmdKaimeClear")->isEnabled());
    EXPECT_TRUE(screen->UpDown1->isEnabled());
    EXPECT_EQ(totals()[0], QStringLiteral("0 点"));

    // Left alone, it ends with every row recovering loss and profit.
    add({0, 1});
    EXPECT_EQ(amounts(), QStringList({"1600", "1000"}));
}

TEST_F(OddsPageTest, SortAndClear) {
    open(kRaceA);
    add({3, 0, 2});  // 12.0, 3.2 and 8.8, added in odds-table order
    // Lines are added in odds-table order, lowest odds first: 02 at 3.2, 05 at 8.8, then 03 at
    // 12.0.
    EXPECT_EQ(columnOf(kaime(), 2), QStringList({"02", "05", "03"}));
    // cmdKaimeSort1_1 orders by horse number, and cmdKaimeSort1_0 returns to odds order.
    button("cmdKaimeSort1_1")->click();
    EXPECT_EQ(columnOf(kaime(), 2), QStringList({"02", "03", "05"}));
    button("cmdKaimeSort1_0")->click();
    EXPECT_EQ(columnOf(kaime(), 2), QStringList({"02", "05", "03"}));
    // Clearing empties gKaimeHyo, the view, the scroll range and every total.
    button("cmdKaimeClear")->click();
    EXPECT_TRUE(gKaimeHyo.empty());
    EXPECT_EQ(kaime()->model()->rowCount(), 0);
    EXPECT_EQ(find<QScrollBar>(QStringLiteral("VScrollKaime"))->maximum(), 0);
    EXPECT_EQ(totals(), QStringList({"0 点", "0.00 %", "0.00 %", "0 円", "0 円", "0 円"}));
}

// Purchase rows survive a race change and a close of the screen, and each race reads back only its
// own rows.
TEST_F(OddsPageTest, TheTableIsStoredPerRace) {
    open(kRaceA);
    add({0, 1});
    // The next race: race 11's table is stored, race 12's (none) is read.
    screen->UpDown1_Down->click();
    // Race B shows its own win odds, and the bet type is back on win.
    EXPECT_EQ(screen->race(), kRaceB);
    EXPECT_TRUE(gKaimeHyo.empty());
    EXPECT_TRUE(find<QRadioButton>(QStringLiteral("optKachishiki_1"))->isChecked());
    EXPECT_EQ(columnOf(odds(), 2), QStringList({"01", "02"}));
    add({1});
    screen->UpDown1_Up->click();
    EXPECT_EQ(columnOf(kaime(), 2), QStringList({"02", "01"}));  // by purchase odds
    // － in column 7 means the latest odds still equal the purchase odds.
    EXPECT_EQ(columnOf(kaime(), 7), QStringList({"－", "－"}));

    // Closed and opened again, after the latest odds have moved.
    screen->close();
    settle();
    // Raises horse 02's latest win odds in race A from 3.2 to 10.5 while the screen is closed.
    DB().execute(QStringLiteral("UPDATE odds SET odds1 = 10.5 WHERE kaisaibi = ? AND kaijyoNo = ? AND raceNo = ? AND kaime = '02' "
                                "AND shubetu = '1'"),
                 {kRaceA.kaisaibi, kRaceA.kaijyoNo, kRaceA.raceNo});
    open(kRaceA);
    ASSERT_EQ(gKaimeHyo.size(), 2u);
    EXPECT_EQ(columnOf(kaime(), 2), QStringList({"02", "01"}));
    // The stored purchase odds of 3.2 stay; column 6 shows the latest 10.5, and column 7 marks the
    // rise with ▲.
    EXPECT_EQ(cell(kaime(), 0, 4), QStringLiteral("3.2"));
    EXPECT_EQ(cell(kaime(), 0, 6), QStringLiteral("10.5"));
    EXPECT_EQ(cell(kaime(), 0, 7), QStringLiteral("▲"));
    // cmdCalc takes the latest odds as the purchase odds, so the mark goes back to －.
    button("cmdCalc")->click();
    EXPECT_EQ(cell(kaime(), 0, 4), QStringLiteral("10.5"));
    EXPECT_EQ(cell(kaime(), 0, 7), QStringLiteral("－"));
}

// Of the two stored rows for race A, only the first can be read; the other is dropped and counted
// in lblMsg.
TEST_F(OddsPageTest, StoredRowsThatCannotBeReadAreCountedInTheMessage) {
    DB().execute(QStringLiteral("INSERT INTO Kaime VALUES (?, ?, ?, '1', '1', '02', 3.2, 100)"),
                 {kRaceA.kaisaibi, kRaceA.kaijyoNo, kRaceA.raceNo});
    DB().execute(QStringLiteral("INSERT INTO Kaime VALUES (?, ?, ?, '2', '9', '02', 3.2, 100)"),
                 {kRaceA.kaisaibi, kRaceA.kaijyoNo, kRaceA.raceNo});
    open(kRaceA);
    EXPECT_EQ(gKaimeHyo.size(), 1u);
    EXPECT_EQ(screen->lblMsg->text(), QStringLiteral("保存されていた買目のうち 1 件は読み込めないため除きました"));
    // The message belongs to the race and is gone after moving to race B.
    screen->UpDown1_Down->click();
    EXPECT_TRUE(screen->lblMsg->text().isEmpty());
}

// frmChosei sets the percentage that the adjusted column takes off the purchase odds, from 0 to 30
// in steps of one. It opens on index 10, which matches the 0.9 factor seen earlier.
TEST_F(OddsPageTest, AdjustedOddsDialog) {
    open(kRaceA);
    screen->optChk2[1]->click();
    add({0, 1});
    gKaimeHyo[0].SaishinOdds = QStringLiteral("4.0");  // the latest odds have moved
    button("cmdChoseiSettei")->click();
    QWidget* dialog = FindForm(form::frmChosei);
    ASSERT_NE(dialog, nullptr);
    EXPECT_FALSE(screen->isEnabled());
    auto* list = dialog->findChild<QComboBox*>(QStringLiteral("cboChoseiPer"));
    ASSERT_EQ(list->count(), 31);
    EXPECT_EQ(list->currentIndex(), 10);
    EXPECT_EQ(list->itemText(0), QStringLiteral("調整しない"));
    EXPECT_EQ(list->itemText(30), QStringLiteral("30% 調整する"));

    // No: stored, the amounts stay, the adjusted column follows the new factor.
    list->setCurrentIndex(0);
    boxes.expect(vbNo);
    dialog->findChild<QPushButton*>(QStringLiteral("cmdSetei"))->click();
    settle();
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("資金配分表の購入金額を再計算しますか？")});
    EXPECT_EQ(boxes.shown()[0].icon(), unsigned(vbQuestion));
    EXPECT_EQ(GetSetting(QStringLiteral("cboChoseiPer")), QStringLiteral("0"));
    EXPECT_EQ(cell(kaime(), 0, 5), QStringLiteral("3.2"));
    EXPECT_EQ(cell(kaime(), 0, 4), QStringLiteral("3.2"));
    EXPECT_EQ(FindForm(form::frmChosei), nullptr);
    EXPECT_TRUE(screen->isEnabled());

    // Yes: the latest odds become the purchase odds and the table is allocated again.
    const QStringList before = amounts();
    button("cmdChoseiSettei")->click();
    dialog = FindForm(form::frmChosei);
    ASSERT_NE(dialog, nullptr);
    dialog->findChild<QComboBox*>(QStringLiteral("cboChoseiPer"))->setCurrentIndex(20);
    boxes.expect(vbYes);
    dialog->findChild<QPushButton*>(QStringLiteral("cmdSetei"))->click();
    settle();
    EXPECT_EQ(cell(kaime(), 0, 4), QStringLiteral("4.0"));
    EXPECT_EQ(cell(kaime(), 0, 5), QStringLiteral("3.2"));
    EXPECT_NE(amounts(), before);

    // Closed without setting: nothing stored.
    button("cmdChoseiSettei")->click();
    dialog = FindForm(form::frmChosei);
    ASSERT_NE(dialog, nullptr);
    dialog->findChild<QComboBox*>(QStringLiteral("cboChoseiPer"))->setCurrentIndex(5);
    dialog->findChild<QPushButton*>(QStringLiteral("cmdClose"))->click();
    settle();
    EXPECT_EQ(GetSetting(QStringLiteral("cboChoseiPer")), QStringLiteral("20"));
    EXPECT_TRUE(screen->isEnabled());
}
