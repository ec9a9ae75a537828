// The graph windows inside the real main window, opened from the analysis screen.
#include "analysis/ui/GraphChart.h"
#include "analysis/ui/frmBunseki.h"
#include "analysis/ui/frmGra.h"
#include "analysis/ui/frmYoso.h"
#include "app/MDIfrmMain.h"
#include "platform/ui/Looks.h"
#include "racedata/ui/frmBangumi.h"
#include "shell/ui/Forms.h"
#include "shell/Globals.h"
#include "tests/app/MainWindowHarness.h"

#include <QChart>
#include <QCoreApplication>
#include <QGroupBox>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <gtest/gtest.h>

using namespace koravel;
using namespace koravel::test;

namespace {

// The one race every odds row below is keyed to; SetUp fails unless the screen it opens is on this
// race.
const RaceKey kRace{QStringLiteral("20261216"), QStringLiteral("05"), QStringLiteral("01")};

// Adds one odds row for kRace with odds2 left at 0; the tests show bet type 1 charted as 単勝 and
// type 8 as ３連単.
void addOdds(int shubetu, const QString& kaime, double odds) {
    DB().execute(QStringLiteral("INSERT INTO odds (kaisaibi, kaijyoNo, raceNo, shubetu, kaime, odds1, odds2) "
                                "VALUES (?, ?, ?, ?, ?, ?, 0)"),
                 {kRace.kaisaibi, kRace.kaijyoNo, kRace.raceNo, QString::number(shubetu), kaime, odds});
}

// Zero-pads to two digits, so two(7) is "07" and two(12) is "12"; three of them make a trifecta
// key such as "010203".
QString two(int n) { return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')); }

// Two labels overlap when their boxes share more than a pixel's edge.
bool anyOverlap(const QVector<GraphChart::ShownLabel>& labels) {
    // Compares each pair once. Only the first box is shrunk by half a pixel on every side, so
    // boxes that merely touch, or overlap by less than half a pixel, do not count.
    for (int i = 0; i < labels.size(); ++i)
        for (int j = i + 1; j < labels.size(); ++j)
            if (labels[i].rect.adjusted(0.5, 0.5, -0.5, -0.5).intersects(labels[j].rect))
                return true;
    return false;
}

// A value label lies over a bar when a bar under its width rises into it.
bool labelOverBar(GraphChart& view) {
    // Checks every value label against every bar, so it costs labels times rows.
    QChart* c = view.chart();
    const ChartData& d = view.chartData();
    for (const auto& label : view.valueLabels())
        for (int r = 0; r < d.rows(); ++r) {
            // A row with no value draws no bar and is skipped.
            if (!d.values[size_t(r)])
                continue;
            // Bars sit at x = row + 1, so row 0 is category 1; the top of the bar is mapped to
            // pixels through the first series.
            const QPointF top = c->mapToPosition(QPointF(r + 1, d.values[size_t(r)]->toDouble()), c->series().first());
            // Screen y grows downward, so a bar top with y below the label's bottom edge reaches
            // into the label within its width.
            if (top.x() >= label.rect.left() && top.x() <= label.rect.right() && top.y() < label.rect.bottom())
                return true;
        }
    return false;
}

// Keeps the labels' order, so the comparisons also check the order in which they are drawn.
QStringList texts(const QVector<GraphChart::ShownLabel>& labels) {
    QStringList out;
    for (const auto& l : labels)
        out << l.text;
    return out;
}

// Runs the event loop five times so the work queued by a click, such as opening or closing a
// window, is delivered before the checks.
void settle() {
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
}

// Runs inside the main window from MainWindowHarness, so raceList, main, frames() and frameOf()
// come from there, and boxes records every message box.
class GraphWindowTest : public ::testing::Test, protected MainWindowHarness {
protected:
    // Sets up three win odds, one row of bet type 6 and all 4896 trifectas of 18 horses, then
    // opens the analysis screen on kRace.
    void SetUp() override {
        prepare();
        AddMeetingDay(QStringLiteral("05"), 1);
        addOdds(1, QStringLiteral("01"), 8.0);
        addOdds(1, QStringLiteral("02"), 2.0);
        addOdds(1, QStringLiteral("03"), 4.0);
        addOdds(6, QStringLiteral("0307"), 15.0);
        // Every trifecta of 18 horses, odds rising with the combination.
        DB().execute(QStringLiteral("BEGIN"));
        int n = 0;
        for (int a = 1; a <= 18; ++a)
            for (int b = 1; b <= 18; ++b)
                for (int c = 1; c <= 18; ++c)
                    if (a != b && a != c && b != c)
                        addOdds(8, two(a) + two(b) + two(c), 5.0 + 3.1 * n++);
        DB().execute(QStringLiteral("COMMIT"));
        RegisterRaceDataForms();
        RegisterAnalysisForms();
        show();
        ASSERT_EQ(raceList->raceList().size(), 1);
        screen = detail(1);
        ASSERT_NE(screen, nullptr);
        ASSERT_EQ(screen->race(), kRace);
    }
    void TearDown() override { end(); }

    // The radio button is found by its object name, such as optKachishiki_8; the ASSERT returns
    // only from this helper, not from the test.
    void chooseBetType(int shubetu) {
        auto* o = screen->findChild<QRadioButton*>(QStringLiteral("optKachishiki_%1").arg(shubetu));
        ASSERT_NE(o, nullptr);
        o->click();
    }
    // Clicks the button and lets events run. It then looks the form up by its class name with the
    // namespace removed, so "koravel::frmGra" gives "frmGra". It yields null when no such form is
    // open or the form is of another type.
    template <typename Form>
    Form* open(QPushButton* button) {
        button->click();
        settle();
        return qobject_cast<Form*>(FindForm(QString::fromLatin1(Form::staticMetaObject.className()).section(u':', -1)));
    }
};

}  // namespace

// Each window is opened three times. While it is open, the list and the screen must be disabled;
// once it closes they must be enabled again and the screen must be in front.
TEST_F(GraphWindowTest, EachWindowLocksTheMainFormsWhileItIsOpen) {
    struct Case {
        const char* form;
        const char* caption;
        // A pointer to member, so one loop can click cmdGraf or cmdOddsValue on the current
        // screen.
        QPushButton* frmBunseki::*button;
    } cases[] = {{"frmGra", "オッズグラフ", &frmBunseki::cmdGraf}, {"frmYoso", "期待値", &frmBunseki::cmdOddsValue}};
    for (const auto& c : cases) {
        // Closed by its own button, then by its frame, then opened once more.
        for (int round = 0; round < 3; ++round) {
            SCOPED_TRACE(std::string(c.form) + " round " + std::to_string(round));
            (screen->*c.button)->click();
            settle();
            // A QPointer turns null when the window is deleted, which the checks after closing
            // rely on.
            QPointer<QWidget> form = FindForm(QLatin1String(c.form));
            ASSERT_NE(form, nullptr);
            EXPECT_EQ(form->windowTitle(), QString::fromUtf8(c.caption));
            EXPECT_EQ(frames(), (QStringList{QStringLiteral("frmBangumi"), QStringLiteral("frmBunseki"), QLatin1String(c.form)}));
            EXPECT_EQ(main->mdiArea->activeSubWindow(), frameOf(form));
            EXPECT_FALSE(raceList->isEnabled());
            EXPECT_FALSE(screen->isEnabled());
            // Both windows open at the same size, given in twips.
            EXPECT_EQ(form->size(), QSize(Twips(13300), Twips(10000)));
            // Round 1 closes the MDI frame; rounds 0 and 2 press the window's own cmdClose.
            if (round == 1)
                frameOf(form)->close();
            else
                form->findChild<QPushButton*>(QStringLiteral("cmdClose"))->click();
            EXPECT_EQ(frames(), (QStringList{QStringLiteral("frmBangumi"), QStringLiteral("frmBunseki")}));
            EXPECT_TRUE(form.isNull());
            EXPECT_EQ(FindForm(QLatin1String(c.form)), nullptr);
            EXPECT_TRUE(raceList->isEnabled());
            EXPECT_TRUE(screen->isEnabled());
            // The screen it was opened from is in front again.
            EXPECT_EQ(main->mdiArea->activeSubWindow(), frameOf(screen));
            // The last window in stacking order is the topmost one.
            EXPECT_EQ(main->mdiArea->subWindowList(QMdiArea::StackingOrder).last(), frameOf(screen));
        }
    }
    // No message box may appear in any of the six rounds.
    EXPECT_TRUE(boxes.shown().empty());
}

// Win odds 8.0, 2.0 and 4.0 are drawn lowest first. The shares in the second view match 75 divided
// by the odds: 75/2.0 = 37.5, 75/4.0 = 18.75 shown as 18.8, and 75/8.0 = 9.375 shown as 9.4.
TEST_F(GraphWindowTest, OddsGraphOfTheChosenBetTypeInBothViews) {
    chooseBetType(1);
    frmGra* gra = open<frmGra>(screen->cmdGraf);
    ASSERT_NE(gra, nullptr);
    EXPECT_TRUE(gra->optY[0]->isChecked());
    EXPECT_EQ(gra->MSChart1->chartData().title, QStringLiteral("オッズグラフ [単勝]"));
    EXPECT_EQ(texts(gra->MSChart1->valueLabels()), (QStringList{"2.0", "4.0", "8.0"}));
    EXPECT_EQ(texts(gra->MSChart1->categoryLabels()), (QStringList{"1", "2", "3"}));
    gra->optY[1]->click();
    settle();
    EXPECT_EQ(gra->MSChart1->chartData().title, QStringLiteral("得票率グラフ [単勝]"));
    EXPECT_EQ(gra->MSChart1->chartData().valueAxisTitle, QStringLiteral("得票率（％）"));
    EXPECT_EQ(texts(gra->MSChart1->valueLabels()), (QStringList{"37.5", "18.8", "9.4"}));
    // The window is closed before the bet type changes, so the next click opens a new window on
    // the new type.
    gra->cmdClose->click();
    settle();

    chooseBetType(8);
    gra = open<frmGra>(screen->cmdGraf);
    ASSERT_NE(gra, nullptr);
    // Both views must thin the labels of all 4896 bars.
    for (int view = 0; view < 2; ++view) {
        SCOPED_TRACE(view);
        gra->optY[size_t(view)]->click();
        settle();
        const ChartData& d = gra->MSChart1->chartData();
        EXPECT_EQ(d.title, view == 0 ? QStringLiteral("オッズグラフ [３連単]") : QStringLiteral("得票率グラフ [３連単]"));
        // 18 × 17 × 16 = 4896 ordered trifectas, one row each.
        EXPECT_EQ(d.rows(), 4896);
        // Thinned to a readable few, none over another.
        const auto values = gra->MSChart1->valueLabels(), rows = gra->MSChart1->categoryLabels();
        // Between 5 and 40 value labels remain after thinning.
        EXPECT_GE(values.size(), 5);
        EXPECT_LE(values.size(), 40);
        EXPECT_FALSE(anyOverlap(values));
        EXPECT_FALSE(labelOverBar(*gra->MSChart1));
        EXPECT_GE(rows.size(), 5);
        EXPECT_FALSE(anyOverlap(rows));
        ASSERT_FALSE(rows.isEmpty());
        EXPECT_EQ(rows.first().text, QStringLiteral("1"));
        // The first bar is "010203" at odds 5.0, and its share, 75/5.0, is 15.0.
        EXPECT_EQ(values.first().text, view == 0 ? QStringLiteral("5.0") : QStringLiteral("15.0"));
    }
    EXPECT_TRUE(boxes.shown().empty());
}

// Opens the expectation window on the default bet type and checks both of its charts.
TEST_F(GraphWindowTest, ExpectationChartsOfTheRace) {
    frmYoso* yoso = open<frmYoso>(screen->cmdOddsValue);
    ASSERT_NE(yoso, nullptr);
    EXPECT_EQ(yoso->Frame2->title(), QStringLiteral("２連単オッズからの１着、２着の期待値"));
    EXPECT_EQ(yoso->MSChart4->chartData().valueAxisTitle, QStringLiteral("１着期待値"));
    EXPECT_EQ(yoso->MSChart5->chartData().valueAxisTitle, QStringLiteral("２着期待値"));
    // Each chart shows a single value label, 5.0.
    EXPECT_EQ(texts(yoso->MSChart4->valueLabels()), QStringList{"5.0"});
    EXPECT_EQ(texts(yoso->MSChart5->valueLabels()), QStringList{"5.0"});
    // 18 category labels, as many as there are horses in the trifecta rows, with none overlapping.
    EXPECT_EQ(yoso->MSChart4->categoryLabels().size(), 18);
    EXPECT_FALSE(anyOverlap(yoso->MSChart4->categoryLabels()));
    EXPECT_TRUE(boxes.shown().empty());
}
