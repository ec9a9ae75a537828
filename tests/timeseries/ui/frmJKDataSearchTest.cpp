// The search window inside the real main window, opened from the analysis screen.
#include "timeseries/ui/frmJKDataSearch.h"

#include "ipat/ui/IpatForms.h"
#include "shell/FormNames.h"
#include "shell/ui/Forms.h"
#include "shell/Globals.h"
#include "tests/app/MainWindowHarness.h"
#include "tests/timeseries/JKFixture.h"
#include "timeseries/ui/JKOddsGrid.h"
#include "timeseries/KohoUmaHyo.h"
#include "timeseries/ui/TimeSeriesForms.h"
#include "platform/ui/Looks.h"

#include <QCoreApplication>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTableView>
#include <gtest/gtest.h>

using namespace koravel;
using namespace koravel::test;

namespace {

// The race that AddListedJKRace writes and the list shows.
const JKRace& kRace = kListedJKRace;

// Each test runs the real main window through the harness. The global candidate list gKohoUmaHyo
// is the only result the search leaves behind.
class frmJKDataSearchTest : public ::testing::Test, protected MainWindowHarness {
protected:
    void SetUp() override {
        prepare();
        // The list is global and outlives windows, so it is cleared to keep rows from an earlier
        // test out of this one.
        gKohoUmaHyo.clear();
        AddListedJKRace();
        RegisterRaceDataForms();
        RegisterTimeSeriesForms();
        RegisterAnalysisForms();
        RegisterIpatForms();
        if (withExtraction)
            RegisterCommand(command::frmKohoUmaJyoken, [this] {
                ++extractions;
                extractedRows = int(gKohoUmaHyo.size());
            });
        show();
        // The analysis screen that holds the search button. If it is missing, the ASSERT ends the
        // test inside SetUp.
        screen = detail(1);
        ASSERT_NE(screen, nullptr);
    }
    void TearDown() override {
        end();
        // Cleared again because closing the window keeps the list.
        gKohoUmaHyo.clear();
    }
    frmJKDataSearch* open() {
        screen->cmdSearch->click();
        // Null if the click opened no search window.
        return qobject_cast<frmJKDataSearch*>(FindForm(form::frmJKDataSearch));
    }
    static QString title(frmJKDataSearch& f, int column) {
        // Column 7's title names the third snapshot time. The tests accept it with or without a
        // colon.
        return f.grid()->model().headerData(column, Qt::Horizontal, JKOddsModel::kTitleRole).toString();
    }

    // The subclass sets this to false in its constructor, which runs before SetUp, so no
    // extraction command is registered.
    bool withExtraction = true;
    int extractions = 0;
    // −1 until the command runs, so a missed call can be told apart from an empty list.
    int extractedRows = -1;
};

TEST_F(frmJKDataSearchTest, OpensClosesAndReopensWithTheDefaultLastTime) {
    // Two rounds show that reopening starts again from empty time boxes, the default 15:30 and a
    // fresh three-row list.
    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE(round);
        QPointer<frmJKDataSearch> f = open();
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->windowTitle(), QStringLiteral("時系列分析データ検索　[ 2026年12月16日 ") + gKaijyoName +
                                        QStringLiteral(" 01Ｒ ]"));
        // While the search window is open, the analysis screen and the race list are disabled, and
        // closing it enables them again.
        EXPECT_FALSE(screen->isEnabled());
        EXPECT_FALSE(raceList->isEnabled());
        EXPECT_TRUE(f->txtHH->text().isEmpty() && f->txtMM->text().isEmpty());
        EXPECT_TRUE(title(*f, 7).contains(QStringLiteral("15:30")) || title(*f, 7).contains(QStringLiteral("1530")))
            << title(*f, 7).toStdString();
        ASSERT_EQ(gKohoUmaHyo.size(), 3u);
        EXPECT_EQ(gKohoUmaHyo[1].Umaban, QStringLiteral("02"));
        EXPECT_EQ(gKohoUmaHyo[1].Value[jk::H], Money::FromWhole(8));
        // Horse-number order, and A and B without the frame colours.
        const JKOddsModel& m = f->grid()->model();
        EXPECT_EQ(m.cell(2, 1).text, QStringLiteral("03"));
        EXPECT_FALSE(m.cell(0, 0).back.isValid());
        EXPECT_EQ(f->flxJKOddsData->rowHeight(0), Twips(350));
        EXPECT_EQ(f->flxJKOddsData->geometry(),
                  QRect(Twips(100), Twips(1000), f->width() - Twips(300), f->height() - Twips(1500)));
        EXPECT_TRUE(f->cmdJyken->isEnabled());
        f->cmdJyken->click();
        // One extraction per round, and it sees the three candidates.
        EXPECT_EQ(extractions, round);
        EXPECT_EQ(extractedRows, 3);
        f->close();
        EXPECT_TRUE(gone(f, QStringLiteral("frmJKDataSearch")));
        EXPECT_TRUE(screen->isEnabled());
        EXPECT_TRUE(raceList->isEnabled());
        // The list outlives the window.
        EXPECT_EQ(gKohoUmaHyo.size(), 3u);
    }
}

// A refused time shows one critical box, empties the list and the grid, and disables extraction.
// An accepted time refills all three. Blanks are trimmed, "045" reads as 45, and empty boxes
// return to the default. 12:05 is shown as 12:00.
TEST_F(frmJKDataSearchTest, ARefusedTimeEmptiesTheCandidateList) {
    QPointer<frmJKDataSearch> f = open();
    ASSERT_EQ(gKohoUmaHyo.size(), 3u);
    const struct {
        const char* hour;
        const char* minute;
        const char* message;  // nullptr: accepted
        const char* t3;
    } cases[] = {
        {"9", "30", "１回目の時刻以降を設定してください", nullptr},
        {"12", "05", nullptr, "12:00"},
        {"12", "", "時間を指定した場合は、分を指定してください", nullptr},
        {" 15 ", "45", nullptr, "15:30"},
        {"   15   ", "  045  ", nullptr, "15:30"},
        {"1２a", "45", "数字を入力してください", nullptr},
        {"", "", nullptr, "15:30"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.hour) + ":" + c.minute);
        // Cleared for each case, so the count covers only this click. expect() allows the one box
        // a refusal shows.
        boxes.clear();
        if (c.message)
            boxes.expect();
        f->txtHH->setText(QString::fromUtf8(c.hour));
        f->txtMM->setText(QString::fromUtf8(c.minute));
        f->cmdHyoji->click();
        if (c.message) {
            ASSERT_EQ(boxes.shown().size(), 1u);
            EXPECT_EQ(boxes.shown()[0].text, QString::fromUtf8(c.message));
            EXPECT_EQ(boxes.shown()[0].title, QStringLiteral("メッセージ"));
            EXPECT_EQ(boxes.shown()[0].icon(), unsigned(vbCritical));
            EXPECT_TRUE(gKohoUmaHyo.empty());
            EXPECT_FALSE(f->cmdJyken->isEnabled());
            EXPECT_TRUE(f->grid()->model().cell(0, 1).text.isEmpty());
        } else {
            EXPECT_TRUE(boxes.shown().empty());
            EXPECT_EQ(gKohoUmaHyo.size(), 3u);
            EXPECT_TRUE(f->cmdJyken->isEnabled());
            EXPECT_TRUE(title(*f, 7).contains(QLatin1String(c.t3)) ||
                        title(*f, 7).contains(QString(QLatin1String(c.t3)).remove(u':')))
                << title(*f, 7).toStdString();
        }
    }
    f->close();
}

TEST_F(frmJKDataSearchTest, ASearchThatFailsLeavesNoCandidates) {
    QPointer<frmJKDataSearch> f = open();
    ASSERT_EQ(gKohoUmaHyo.size(), 3u);
    // More horses than the sheet has rows.
    for (int horse = 4; horse <= 19; ++horse)
        AddRunner(Two(horse), QStringLiteral("8"), QStringLiteral("ウマ") + Two(horse), kRace);
    boxes.expect();
    f->cmdHyoji->click();
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown()[0].title, QStringLiteral("エラーメッセージ"));
    EXPECT_TRUE(gKohoUmaHyo.empty());
    EXPECT_FALSE(f->cmdJyken->isEnabled());
    f->close();
}

TEST_F(frmJKDataSearchTest, NoExtractionWithoutHorses) {
    // With no odds rows the window still opens, with no candidates, no box and extraction off.
    DB().execute(QStringLiteral("DELETE FROM JKOdds"));
    QPointer<frmJKDataSearch> f = open();
    ASSERT_NE(f, nullptr);
    EXPECT_TRUE(gKohoUmaHyo.empty());
    EXPECT_FALSE(f->cmdJyken->isEnabled());
    EXPECT_TRUE(boxes.shown().empty());
    f->close();
}

class frmJKDataSearchAloneTest : public frmJKDataSearchTest {
protected:
    frmJKDataSearchAloneTest() { withExtraction = false; }
};

TEST_F(frmJKDataSearchAloneTest, NoExtractionWithoutTheExtractionWindow) {
    QPointer<frmJKDataSearch> f = open();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(gKohoUmaHyo.size(), 3u);
    // The list is filled, but the button stays disabled because no extraction command was
    // registered.
    EXPECT_FALSE(f->cmdJyken->isEnabled());
    f->close();
}

}  // namespace
