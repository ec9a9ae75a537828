/*
 * Tests the forecast expansion window on a CountingScreen set as the kaime screen; its counters
 * calc, gokei and hyo record each call the window makes to it. The window reads the picks from
 * gV7Hyo, lists the combinations of the chosen bet kind, and on expansion appends those with odds
 * to gKaimeHyo before calling on the screen. SetUp seeds seven picks, kind-4 odds for every pair
 * but 02-05, and kind-6 odds for every ordered pair. Each test gets a fresh window from open().
 */
#include "betting/ui/BettingForms.h"
#include "betting/KaimeHyo.h"
#include "betting/ui/KaimeScreen.h"
#include "betting/MarkYoso.h"
#include "betting/OddsHyo.h"
#include "betting/ui/frmMarkYoso.h"
#include "platform/ui/Looks.h"
#include "shell/ui/Forms.h"
#include "tests/betting/BettingFixture.h"
#include "tests/betting/ui/CountingScreen.h"
#include "tests/betting/MarkYosoPicks.h"
#include "tests/support/WindowFixtures.h"
#include "tests/support/TestSupport.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <gtest/gtest.h>

using namespace koravel;
using namespace koravel::test;

namespace {

class frmMarkYosoTest : public test::DatabaseWindowTest {
protected:
    void SetUp() override {
        DatabaseWindowTest::SetUp();
        gKaimeHyo.clear();
        // Seven picks give 21 pairs, 35 trios and 42 ordered pairs, the list sizes checked below.
        gV7Hyo = kSeven;
        RegisterBettingForms();
        screen.race = kRaceA;
        SetKaimeScreen(&screen);
        // The race list has moved on meanwhile: the window keeps to the screen's race.
        gKaisaibi = QStringLiteral("20260323");
        gKaijyoName = QStringLiteral("中山");
        // Quinella odds of every pair of the seven picks but 02-05; exacta of all of them.
        const QStringList horses{"01", "02", "03", "05", "08", "11", "14"};
        for (const QString& a : horses)
            for (const QString& b : horses) {
                // Comparing the strings with a < b takes each unordered pair once, so all 21 pairs
                // but 0205 get kind-4 odds. Kind 6 gets all 42 ordered pairs.
                if (a < b && a + b != QLatin1String("0205"))
                    AddOdds(kRaceA, 4, a + b, 12.5);
                if (a != b)
                    AddOdds(kRaceA, 6, a + b, 30.0);
            }
    }
    void TearDown() override {
        // The window is deleted before the screen pointer is cleared; `form` is a QPointer, so an
        // already deleted window is skipped.
        delete form.data();
        SetKaimeScreen(nullptr);
        gKaimeHyo.clear();
        gV7Hyo.clear();
        DatabaseWindowTest::TearDown();
    }

    // Any earlier window is deleted, so each call starts from a newly built window.
    frmMarkYoso& open() {
        delete form.data();
        form = new frmMarkYoso;
        return *form;
    }
    // The visible list rows, each as its shown labels' texts run together.
    QStringList rows() const {
        QStringList out;
        for (int r = 1; r <= frmMarkYoso::kRows; ++r) {
            QString line;
            for (QLabel* l : {form->lblKaime1Chaku[size_t(r)], form->lblKigo1[size_t(r)], form->lblKaime2Chaku[size_t(r)],
                              form->lblKigo2[size_t(r)], form->lblKaime3Chaku[size_t(r)]})
                if (!l->isHidden())
                    line += l->text();
            if (!line.isEmpty())
                out << line;
        }
        return out;
    }
    static QStringList table() {
        QStringList out;
        for (const auto& r : gKaimeHyo)
            out << QString::number(r.Shubetu) + u' ' + r.Kaime + u' ' + r.KonyuKin;
        return out;
    }
    static QColor caption(QRadioButton* o) { return o->palette().color(QPalette::ButtonText); }

    // `boxes` scripts the message boxes, `screen` records the window's calls, and `form` is the
    // window under test.
    ScriptedMsgBox boxes;
    CountingScreen screen;
    QPointer<frmMarkYoso> form;
};

const QColor kRed(255, 0, 0);
const QColor kBlack(0, 0, 0);

TEST_F(frmMarkYosoTest, LoadListsTheQuinellasOfThePicksInFrameColours) {
    frmMarkYoso& f = open();
    EXPECT_EQ(f.windowTitle(), QStringLiteral("予想買目展開 \u3000中山 \u300011R"));
    EXPECT_EQ(f.pos(), QPoint(0, 0));
    EXPECT_EQ(f.cmdKaimeClear->text(), QStringLiteral("配分表クリア"));
    EXPECT_EQ(f.cmdTenkai->text(), QStringLiteral("配分表に展開"));
    EXPECT_EQ(f.cmdClose->text(), QStringLiteral("閉じる"));
    EXPECT_TRUE(f.optYosoKachishiki[0]->isChecked());
    EXPECT_EQ(caption(f.optYosoKachishiki[0]), kRed);
    EXPECT_EQ(caption(f.optYosoKachishiki[2]), kBlack);
    EXPECT_EQ(f.mYosoKaime.size(), 21u);
    const QStringList shown = rows();
    ASSERT_EQ(shown.size(), 21);
    EXPECT_EQ(shown.first(), QStringLiteral("02=05"));
    EXPECT_EQ(shown.last(), QStringLiteral("03=14"));
    EXPECT_TRUE(f.lblKaime3Chaku[1]->isHidden());
    EXPECT_TRUE(f.lblKigo2[1]->isHidden());
    // Row 1: 02 of frame 1 (white on black text), 05 of frame 3 (white on red).
    EXPECT_EQ(f.lblKaime1Chaku[1]->palette().color(QPalette::Window), QColor(255, 255, 255));
    EXPECT_EQ(f.lblKaime2Chaku[1]->palette().color(QPalette::Window), QColor(255, 0, 0));
    EXPECT_EQ(f.lblKaime2Chaku[1]->palette().color(QPalette::WindowText), QColor(255, 255, 255));
    // Row 15 starts the second column.
    EXPECT_EQ(f.lblKaime1Chaku[15]->geometry(), TwipsRect(1860, 510, 345, 300));
    EXPECT_EQ(f.lblKigo2[56]->geometry(), TwipsRect(210 + 1650 * 3 + 930, 510 + 360 * 13 + 30, 225, 255));
    EXPECT_GT(f.lblKaime1Chaku[15]->x(), f.lblKaime3Chaku[1]->geometry().right());

    // Options: the chosen caption red, the list of its kind.
    f.optYosoKachishiki[2]->click();
    EXPECT_EQ(caption(f.optYosoKachishiki[0]), kBlack);
    EXPECT_EQ(caption(f.optYosoKachishiki[2]), kRed);
    EXPECT_EQ(rows().size(), 35);
    EXPECT_EQ(rows().first(), QStringLiteral("02=05=11"));
    f.optYosoKachishiki[1]->click();
    EXPECT_EQ(rows().size(), 42);
    EXPECT_EQ(rows().first(), QStringLiteral("05-02"));
    EXPECT_EQ(rows().last(), QStringLiteral("03-14"));
    EXPECT_TRUE(f.lblKaime3Chaku[1]->isHidden());
    // Fewer picks, read at the change of option: the rows left over are hidden and empty.
    gV7Hyo = kFour;
    f.optYosoKachishiki[0]->click();
    EXPECT_EQ(rows(), QStringList({"02=05", "05=11", "05=08", "02=11", "02=08", "08=11"}));
    EXPECT_TRUE(f.lblKaime1Chaku[7]->isHidden());
    EXPECT_TRUE(f.lblKaime1Chaku[7]->text().isEmpty());
    EXPECT_TRUE(boxes.shown().empty());
}

TEST_F(frmMarkYosoTest, ExpandAppendsTheListedCombinationsThenWarnsOfTheMissing) {
    frmMarkYoso& f = open();
    int drawnAtBox = -1;
    // Records the redraw count at the moment the warning shows. A value of 1 means the table was
    // redrawn before the warning.
    boxes.whileOpen = [&] { drawnAtBox = screen.hyo; };
    boxes.expect();
    f.cmdTenkai->click();
    // 02-05 has no odds row: left out, the warning after the redraw.
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("欠場馬の組み合わせは除外しました。")});
    EXPECT_EQ(boxes.shown().at(0).title, QStringLiteral("メッセージ"));
    EXPECT_EQ(boxes.shown().at(0).icon(), unsigned(vbExclamation));
    EXPECT_EQ(drawnAtBox, 1);
    EXPECT_EQ(screen.calc, 1);
    EXPECT_EQ(screen.gokei, 1);
    // Of the 21 pairs, 02-05 has no odds and is skipped, leaving 20 rows; the first of them is
    // 0511.
    ASSERT_EQ(gKaimeHyo.size(), 20u);
    EXPECT_EQ(gKaimeHyo[0].Kaime, QStringLiteral("0511"));
    EXPECT_EQ(gKaimeHyo[0].Shubetu, 4);
    EXPECT_EQ(gKaimeHyo[0].Kachishiki, QStringLiteral("馬連"));
    EXPECT_EQ(gKaimeHyo[0].KonyuOdds, QStringLiteral("12.5"));
    EXPECT_EQ(gKaimeHyo[0].KonyuKin, QStringLiteral("100"));

    // The exactas behind them; a second expansion appends them all again.
    boxes.clear();
    // Every ordered pair has odds, so neither exacta expansion warns. Each adds 42 rows: 20 + 42 +
    // 42 = 104, with the second and third blocks starting at 20 and 62.
    f.optYosoKachishiki[1]->click();
    f.cmdTenkai->click();
    f.cmdTenkai->click();
    EXPECT_TRUE(boxes.shown().empty());
    ASSERT_EQ(gKaimeHyo.size(), 104u);
    for (size_t second : {size_t(20), size_t(62)}) {
        EXPECT_EQ(gKaimeHyo[second].Kaime, QStringLiteral("0502"));
        EXPECT_EQ(gKaimeHyo[second].Kachishiki, QStringLiteral("馬単"));
        EXPECT_EQ(gKaimeHyo[second + 41].Kaime, QStringLiteral("0314"));
    }
    EXPECT_EQ(screen.calc, 3);
    EXPECT_EQ(screen.hyo, 3);

    // 配分表クリア empties the table without a question and redraws it.
    f.cmdKaimeClear->click();
    EXPECT_TRUE(gKaimeHyo.empty());
    EXPECT_TRUE(boxes.shown().empty());
    EXPECT_EQ(screen.calc, 3);
    EXPECT_EQ(screen.gokei, 4);
    EXPECT_EQ(screen.hyo, 4);
}

TEST_F(frmMarkYosoTest, NoOddsOfTheBetTypeStopsBeforeTheReallocation) {
    frmMarkYoso& f = open();
    // A kind-4 row with empty odds is placed beforehand. The trio expansion that has no odds must
    // leave it in place and call nothing on the screen.
    gKaimeHyo.push_back(NewKaimeRow(4, QStringLiteral("馬連"), OddsHyoRec{}));
    f.optYosoKachishiki[2]->click();
    boxes.expect();
    f.cmdTenkai->click();
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("３連複のオッズが取得されていません。")});
    EXPECT_EQ(boxes.shown().at(0).title, QStringLiteral("メッセージ"));
    EXPECT_EQ(gKaimeHyo.size(), 1u);
    EXPECT_EQ(screen.calc + screen.gokei + screen.hyo, 0);

    // Without picks the list is empty; with odds the unchanged table is reallocated and redrawn.
    boxes.clear();
    // With no picks the list is empty. Expanding still reallocates and redraws the existing table,
    // without a warning.
    gV7Hyo.clear();
    f.optYosoKachishiki[0]->click();
    EXPECT_TRUE(rows().isEmpty());
    EXPECT_TRUE(f.mYosoKaime.empty());
    f.cmdTenkai->click();
    EXPECT_TRUE(boxes.shown().empty());
    EXPECT_EQ(gKaimeHyo.size(), 1u);
    EXPECT_EQ(screen.calc, 1);
    EXPECT_EQ(screen.hyo, 1);
}

TEST_F(frmMarkYosoTest, AFailingReadIsReportedWithoutReallocation) {
    frmMarkYoso& f = open();
    // Dropping the odds table makes the read fail. The window shows a critical box, adds nothing
    // and calls nothing on the screen.
    DB().execute(QStringLiteral("DROP TABLE odds"));
    boxes.expect();
    f.cmdTenkai->click();
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown().at(0).icon(), unsigned(vbCritical));
    EXPECT_TRUE(gKaimeHyo.empty());
    EXPECT_EQ(screen.calc + screen.gokei + screen.hyo, 0);
}

}  // namespace
