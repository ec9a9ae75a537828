/*
 * Tests the runner card control, which shows up to 18 runner rows of labels, colour cells and a
 * bar, and offers sort options. The fixture lays out the card, then sets the race; runner rows are
 * added to the fixture's store, and LoadShussoHyo(sort) or a sort option click fills the rows from
 * them. rowShowsAnything counts a row as filled if it has any text, any cell with its own
 * background or a visible bar. The tests check that reloading a smaller race, a race without
 * runners, or a load that fails partway leaves no stale row.
 */
#include "analysis/ShussoHyo.h"
#include "analysis/ui/ctlShussoHyo.h"
#include "platform/Error.h"
#include "platform/ui/Looks.h"
#include "shell/Globals.h"
#include "tests/analysis/ShussoHyoFixture.h"
#include "tests/support/TestSupport.h"

#include <QLabel>
#include <QRadioButton>
#include <gtest/gtest.h>

using namespace koravel;
using namespace koravel::test;

namespace {

// --- the card ------------------------------------------------------------------

class ctlShussoHyoTest : public ShussoHyoTest {
protected:
    void SetUp() override {
        ShussoHyoTest::SetUp();
        card.LayoutShussoHyo();
        card.setRace(kRace);
    }
    static void addRunners(int count, const RaceKey& race = kRace) {
        // Worked row for n = 5: frame (5+1)/2 = 3, age 19-5 = 14, odds "0050", popularity and
        // finish "05"; from horse 17 on, (n+1)/2 reaches 9 and is capped at frame 8.
        for (int n = 1; n <= count; ++n)
            addRunner(QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')),
                      {{"Wakuban", QString::number((n + 1) / 2 > 8 ? 8 : (n + 1) / 2)},
                       {"Bamei", QStringLiteral("テスト%1").arg(n)},
                       {"Barei", QStringLiteral("%1").arg(19 - n, 2, 10, QLatin1Char('0'))},
                       {"Odds", QStringLiteral("%1").arg(10 * n, 4, 10, QLatin1Char('0'))},
                       {"Ninki", QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'))},
                       {"KakuteiJyuni", QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'))}},
                      race);
    }
    // Whether any label, colour cell or bar of the row shows something.
    bool rowShowsAnything(int row) const {
        // Rows are numbered from 1, matching the card's label arrays and names such as
        // "lblWakuban_1".
        for (int c = 0; c < kShussoColumns; ++c)
            if (!card.cellLabel(c, row)->text().isEmpty())
                return true;
        for (QLabel* cell : {card.lblWakubanBack[row], card.lblUmabanBack[row], card.lblNinkiBack[row],
                             card.lblDMJyuniBack[row], card.lblKakuteiJyuniBack[row]})
            if (cell->autoFillBackground())
                return true;
        return !card.lblTokuhyoRituGra[row]->isHidden();
    }

    ctlShussoHyo card;
};

TEST_F(ctlShussoHyoTest, RowsAndSortOptionsExistByName) {
    const char* const names[] = {"lblWakuban",  "lblUmaban",         "lbBamei",       "lbBaTaijyu",
                                 "lbBarei",     "lblSex",            "lblKisyuRyakusyo", "lblFutan",
                                 "lblChokyoshiRyakusyo", "lblOdds",  "lblNinki",      "lblTokuhyoRitu",
                                 "lblTokuhyoRituGra", "lblDMJyuni",  "lblDMTime",     "lblBiko",
                                 "lblKakuteiJyuni", "lblTime"};
    for (const char* name : names)
        for (int i = 1; i <= kShussoRows; ++i)
            EXPECT_NE(nullptr, card.findChild<QLabel*>(QStringLiteral("%1_%2").arg(QLatin1String(name)).arg(i)))
                << name << "_" << i;
    // There is no row 19: the rows stop at 18.
    EXPECT_EQ(nullptr, card.findChild<QLabel*>(QStringLiteral("lblWakuban_19")));
    for (int i = 0; i < kShussoSortOrders; ++i)
        ASSERT_NE(nullptr, card.findChild<QRadioButton*>(QStringLiteral("optSort_%1").arg(i)));
    EXPECT_TRUE(card.optSort[0]->isChecked());
    EXPECT_EQ(0, card.selectedSort());

    // Everything stays inside the card's area.
    EXPECT_TRUE(QRect(0, 0, Twips(11860) + 1, Twips(6250)).contains(card.childrenRect()));
}

TEST_F(ctlShussoHyoTest, SortOptionReloadsInItsOrder) {
    addRunners(5);  // ages run backwards to the horse numbers
    card.LoadShussoHyo(0);
    EXPECT_EQ("01", card.lblUmaban[1]->text().toStdString());

    // Option 3 orders by age: ages fall as horse numbers rise, so horse 05 (age 14) comes first
    // and horse 01 ends in row 5.
    card.optSort[3]->click();
    EXPECT_EQ(3, card.selectedSort());
    EXPECT_EQ("05", card.lblUmaban[1]->text().toStdString());
    EXPECT_EQ("14", card.lbBarei[1]->text().toStdString());
    EXPECT_EQ("01", card.lblUmaban[5]->text().toStdString());
}

TEST_F(ctlShussoHyoTest, FillsLabelsCellsAndBars) {
    addRunner(QStringLiteral("04"), {{"Wakuban", "3"}, {"Bamei", "アーモンドアイ"}, {"Odds", "0015"},
                                     {"Ninki", "02"}, {"DMJyuni", "09"}, {"KakuteiJyuni", "01"}});
    card.LoadShussoHyo(0);

    EXPECT_EQ("アーモンドアイ", card.lbBamei[1]->text().toStdString());
    EXPECT_TRUE(card.lblWakubanBack[1]->autoFillBackground());
    // Frame 3 gives a red frame cell and a red horse number cell with white text; popularity 02
    // gives a blue cell, finish 01 a red one, and rank 09 leaves its cell without a fill.
    EXPECT_EQ(kRed, card.lblWakubanBack[1]->palette().color(QPalette::Window));
    EXPECT_EQ(kRed, card.lblUmabanBack[1]->palette().color(QPalette::Window));
    EXPECT_EQ(kWhite, card.lblUmaban[1]->palette().color(QPalette::WindowText));
    EXPECT_EQ(kBlue, card.lblNinkiBack[1]->palette().color(QPalette::Window));
    EXPECT_EQ(kWhite, card.lblNinki[1]->palette().color(QPalette::WindowText));
    EXPECT_FALSE(card.lblDMJyuniBack[1]->autoFillBackground());
    EXPECT_EQ(kRed, card.lblKakuteiJyuniBack[1]->palette().color(QPalette::Window));
    EXPECT_FALSE(card.lblTokuhyoRituGra[1]->isHidden());
    EXPECT_EQ(Twips(500), card.lblTokuhyoRituGra[1]->width());
    EXPECT_EQ(card.lblTokuhyoRitu[1]->x(), card.lblTokuhyoRituGra[1]->x());
    EXPECT_FALSE(rowShowsAnything(2));
}

TEST_F(ctlShussoHyoTest, RaceWithoutRunnersLeavesAll18RowsEmpty) {
    // The runners belong to race 10 while the card shows kRace, so the load finds none.
    addRunners(3, {kRace.kaisaibi, kRace.kaijyoNo, QStringLiteral("10")});
    card.LoadShussoHyo(0);
    for (int i = 1; i <= kShussoRows; ++i)
        EXPECT_FALSE(rowShowsAnything(i)) << "row " << i;
}

TEST_F(ctlShussoHyoTest, SmallerRaceEmptiesTheRowsBelowIt) {
    const RaceKey small{kRace.kaisaibi, kRace.kaijyoNo, QStringLiteral("12")};
    addRunners(18);
    addRunners(10, small);
    card.LoadShussoHyo(0);
    for (int i = 1; i <= kShussoRows; ++i)
        ASSERT_TRUE(rowShowsAnything(i)) << "row " << i;

    // The second load must clear rows 11 to 18 left over from the 18-runner race.
    card.setRace(small);
    card.LoadShussoHyo(0);
    for (int i = 1; i <= 10; ++i)
        EXPECT_EQ(QStringLiteral("テスト%1").arg(i), card.lbBamei[i]->text());
    for (int i = 11; i <= kShussoRows; ++i)
        EXPECT_FALSE(rowShowsAnything(i)) << "row " << i;
}

TEST_F(ctlShussoHyoTest, FailureIsReportedAndKeepsTheRowsFilledSoFar) {
    addRunner(QStringLiteral("01"), {{"Bamei", "イチ"}, {"Barei", "03"}});
    // The age "?" of the second runner makes the load fail there: one error box reports error
    // number 13, row 1 stays filled, and rows 2 and 3 stay empty.
    addRunner(QStringLiteral("02"), {{"Bamei", "ニ"}, {"Barei", "?"}});
    addRunner(QStringLiteral("03"), {{"Bamei", "サン"}, {"Barei", "04"}});
    ScriptedMsgBox boxes;
    boxes.expect();
    card.LoadShussoHyo(0);

    ASSERT_EQ(1u, boxes.shown().size());
    EXPECT_EQ("エラーメッセージ", boxes.shown()[0].title.toStdString());
    EXPECT_TRUE(boxes.shown()[0].text.contains(QStringLiteral("エラー番号：13")));
    EXPECT_EQ("イチ", card.lbBamei[1]->text().toStdString());
    EXPECT_FALSE(rowShowsAnything(2));
    EXPECT_FALSE(rowShowsAnything(3));
}

}  // namespace
