// The analysis screen's page "時系列分析データ": the grid of the race, its
// sort dialog and the head pick, driven offscreen.

#include "analysis/ui/JKOddsPart.h"
#include "analysis/ui/frmBunseki.h"
#include "platform/settings/Settings.h"
#include "platform/ui/Modal.h"
#include "shell/ui/Forms.h"
#include "shell/Globals.h"
#include "tests/analysis/ui/BunsekiHarness.h"
#include "tests/timeseries/JKFixture.h"
#include "timeseries/ui/JKOddsGrid.h"
#include "timeseries/ui/frmJKSortSettei.h"

#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace koravel;
using namespace koravel::test;

namespace {

// Colours for the header and cell checks; the B letter is blue in the default order and the AD
// letter turns red after the descending sort.
const QColor kBlue(0, 0, 255), kRed(255, 0, 0), kWhite(255, 255, 255), kYellow(255, 255, 0);

// Finds a column by its letter name with a linear search over JKLetter; an unknown letter gives
// -1.
int Column(const char* letter) {
    for (int c = 0; c < kJKColumns; ++c)
        if (JKLetter(c) == QLatin1String(letter))
            return c;
    return -1;
}

// Three horses over three odds times; horse 2 leads AD, V and W.
void AddRace() {
    // Each horse gets two odds at each of three times. The first of each pair fills the 単勝 columns
    // (D is 10.0 for horse 1) and the second fills the 複勝 columns (G is 1.1 for horse 2 at 12:00).
    AddRunners(3);
    AddRaceRow(QStringLiteral("03"), QStringLiteral("03"));
    const struct {
        int horse;
        double odds[6];
    } horses[] = {{1, {10, 3, 8, 2.5, 6, 2}}, {2, {2.0, 1.2, 2.5, 1.1, 3.0, 1.1}}, {3, {20, 5, 25, 5, 30, 5}}};
    for (const auto& h : horses) {
        // Time keys read month, day, hour, minute: "03220930" is titled [03/22] [09:30].
        AddSnapshot(QStringLiteral("03220930"), h.horse, h.odds[0], h.odds[1]);
        AddSnapshot(QStringLiteral("03221200"), h.horse, h.odds[2], h.odds[3]);
        AddSnapshot(QStringLiteral("03221530"), h.horse, h.odds[4], h.odds[5]);
    }
}

// Only the time-series page is registered, and ChooseJKRace picks the race before any screen
// opens.
class JKOddsPartTest : public ::testing::Test, protected BunsekiHarness {
protected:
    void SetUp() override {
        prepare();
        RegisterBunsekiPart(MakeJKOddsPart);
        ChooseJKRace();
    }
    void TearDown() override {
        end();
    }
    // Builds the screen directly rather than through the form registry and switches to page 2, the
    // page under test.
    frmBunseki& open() {
        screen = new frmBunseki;
        screen->optGamen[2]->click();
        return *screen;
    }
    QAbstractItemModel& grid() { return *screen->flxJKOddsData->model(); }
    QString text(int row, const char* letter) { return grid().index(row, Column(letter)).data().toString(); }
    QVariant colour(int row, const char* letter, int role) { return grid().index(row, Column(letter)).data(role); }
    QVariant letter(const char* letter, int role) { return grid().headerData(Column(letter), Qt::Horizontal, role); }
    // Reads column B on every data row, including empty trailing ones, so it is compared with
    // Rows(), which pads the same way.
    QStringList horses() {
        QStringList out;
        for (int r = 0; r < kJKDataRows; ++r)
            out << text(r, "B");
        return out;
    }
    // Works the sort dialog when it opens.
    void onSortDialog(std::function<void(frmJKSortSettei&)> work) {
        SetModalDriver([work](QDialog& d) {
            auto& dialog = dynamic_cast<frmJKSortSettei&>(d);
            work(dialog);
            return dialog.result();
        });
    }
};

// Pads to kJKDataRows with empty strings, so Rows({"02"}) is "02" followed by empty entries.
QStringList Rows(std::initializer_list<const char*> first) {
    QStringList out;
    for (const char* s : first)
        out << QLatin1String(s);
    while (out.size() < kJKDataRows)
        out << QString();
    return out;
}

}  // namespace

// Opens on a race of three horses and checks the headers, single cells with their colours, the
// frozen columns and the head pick.
TEST_F(JKOddsPartTest, ShowsTheSheetOfTheRace) {
    AddRace();
    frmBunseki& s = open();
    EXPECT_TRUE(s.flxJKOddsData->isVisibleTo(&s));
    EXPECT_TRUE(s.cmdSortSet->isVisibleTo(&s));
    EXPECT_TRUE(s.cmdSortSet->isEnabled());

    // Default order: horse numbers ascending, the B letter white on blue.
    EXPECT_EQ(horses(), Rows({"01", "02", "03"}));
    EXPECT_EQ(letter("B", Qt::BackgroundRole).value<QColor>(), kBlue);
    EXPECT_EQ(letter("B", Qt::ForegroundRole).value<QColor>(), kWhite);
    // Only the sort column's letter is coloured; every other letter has no background at all.
    EXPECT_FALSE(letter("D", Qt::BackgroundRole).isValid());
    EXPECT_EQ(letter("AS", Qt::DisplayRole).toString(), QStringLiteral("AS"));
    EXPECT_EQ(letter("H", JKOddsModel::kTitleRole).toString(), QStringLiteral("単勝\r3回\r[03/22]\r[15:30]"));
    EXPECT_EQ(letter("E", JKOddsModel::kTitleRole).toString(), QStringLiteral("複勝\r1回\r[03/22]\r[09:30]"));

    // An invalid QVariant means the cell sets no colour for that role.
    const struct {
        int row;
        const char* column;
        const char* text;
        QVariant fore, back;
    } cells[] = {
        {0, "A", "1", QColor(0, 0, 0), QColor(255, 255, 255)},
        {1, "B", "02", QColor(0, 0, 0), QColor(255, 255, 255)},
        {2, "A", "2", kWhite, QColor(0, 0, 0)},
        {0, "C", "ウマ01", QVariant(), QVariant()},
        {0, "D", "10.0", QVariant(), QVariant()},
        {1, "G", "1.1", QVariant(), QVariant()},
        {0, "J", "2", QColor(0, 0, 0), QColor(255, 255, 192)},
        {0, "M", "(4)", kRed, QColor(255, 255, 192)},
        {0, "AD", "36", QColor(0, 0, 0), kYellow},
        {1, "AE", "67", QColor(0, 0, 0), kYellow},
        {0, "AF", "(11)", kRed, kYellow},  // S = 3: 0.8 * 3 / 3 - 0.8 * 3 / 2 * 10
        {0, "AO", "62", QColor(0, 0, 0), QVariant()},
        {0, "AM", "×", kRed, QVariant()},
        {1, "AM", "◎", kRed, QVariant()},
        {2, "AH", "16", kRed, QVariant()},
        {0, "AR", "○", kRed, QVariant()},
        {3, "B", "", QVariant(), QVariant()},
    };
    for (const auto& c : cells) {
        SCOPED_TRACE(std::string(c.column) + " " + std::to_string(c.row));
        EXPECT_EQ(text(c.row, c.column), QString::fromUtf8(c.text));
        EXPECT_EQ(colour(c.row, c.column, Qt::ForegroundRole), c.fore);
        EXPECT_EQ(colour(c.row, c.column, Qt::BackgroundRole), c.back);
    }

    // A to I stay at the left; AH to AL are hidden.
    auto* fixed = s.flxJKOddsData->findChild<QTableView*>(QStringLiteral("flxJKOddsData_fixed"));
    ASSERT_NE(fixed, nullptr);
    EXPECT_EQ(fixed->model(), s.flxJKOddsData->model());
    EXPECT_FALSE(fixed->isColumnHidden(Column("I")));
    EXPECT_TRUE(fixed->isColumnHidden(Column("J")));
    EXPECT_TRUE(s.flxJKOddsData->isColumnHidden(Column("AJ")));
    EXPECT_FALSE(s.flxJKOddsData->isColumnHidden(Column("AM")));
    EXPECT_EQ(fixed->width(), s.flxJKOddsData->columnViewportPosition(Column("J")));

    // Horse 2, in frame 1, is the first head candidate. Flag is "1" here and "0" in the later
    // cases that have no head pick.
    EXPECT_EQ(s.mJKAtamaKoho.Flag, QStringLiteral("1"));
    EXPECT_EQ(s.mJKAtamaKoho.Uma[0].Umaban, QStringLiteral("02"));
    EXPECT_EQ(s.mJKAtamaKoho.Uma[0].Wakuban, QStringLiteral("1"));
    EXPECT_TRUE(s.lblMsg->text().isEmpty());
}

// Index 27 of the 35 items is column AD; with the second list on 降順, rows sort descending on AD.
TEST_F(JKOddsPartTest, SortDialogStoresAndAppliesTheOrder) {
    AddRace();
    frmBunseki& s = open();

    // "設定" stores the three lists; the grid follows at once.
    onSortDialog([](frmJKSortSettei& d) {
        EXPECT_EQ(d.windowTitle(), QStringLiteral("表示順設定"));
        EXPECT_EQ(d.cboSortItem->count(), 35);
        EXPECT_EQ(d.cboSortItem->currentIndex(), 0);
        EXPECT_EQ(d.cboSortKbn1->itemText(1), QStringLiteral("絶対値"));
        EXPECT_EQ(d.cboSortKbn2->itemText(1), QStringLiteral("降順"));
        d.cboSortItem->setCurrentIndex(27);  // ＡＤ列
        d.cboSortKbn2->setCurrentIndex(1);
        d.cmdSetei->click();
    });
    s.cmdSortSet->click();
    // All three choices are stored as index strings, the untouched first list as "0".
    EXPECT_EQ(GetSetting(QStringLiteral("cboSortItem")), QStringLiteral("27"));
    EXPECT_EQ(GetSetting(QStringLiteral("cboSortKbn1")), QStringLiteral("0"));
    EXPECT_EQ(GetSetting(QStringLiteral("cboSortKbn2")), QStringLiteral("1"));
    // Horse 2 has the highest AD value, so it moves to the top.
    EXPECT_EQ(horses(), Rows({"02", "01", "03"}));
    // The mark moves with the sort column: AD turns red and B loses its blue.
    EXPECT_EQ(letter("AD", Qt::BackgroundRole).value<QColor>(), kRed);
    EXPECT_FALSE(letter("B", Qt::BackgroundRole).isValid());
    // Whole rows move, names included.
    EXPECT_EQ(text(0, "C"), QStringLiteral("ウマ02"));
    // The head pick does not depend on the display order.
    EXPECT_EQ(s.mJKAtamaKoho.Uma[0].Umaban, QStringLiteral("02"));

    // "閉じる" stores nothing; the lists open on what is stored.
    onSortDialog([](frmJKSortSettei& d) {
        // The dialog reopens on the stored indices, and closing it drops the change to index 0.
        EXPECT_EQ(d.cboSortItem->currentIndex(), 27);
        EXPECT_EQ(d.cboSortKbn2->currentIndex(), 1);
        d.cboSortItem->setCurrentIndex(0);
        d.cmdClose->click();
    });
    s.cmdSortSet->click();
    EXPECT_EQ(GetSetting(QStringLiteral("cboSortItem")), QStringLiteral("27"));
    EXPECT_EQ(horses(), Rows({"02", "01", "03"}));

    // A new screen reads the stored order.
    delete screen.data();
    open();
    EXPECT_EQ(horses(), Rows({"02", "01", "03"}));
}

// An odds row for horse 07, which is not a runner, is dropped and counted in lblMsg, while the
// three runners still show.
TEST_F(JKOddsPartTest, ARaceChangeShowsNothingOfTheRaceBefore) {
    AddRace();
    AddOdds(QStringLiteral("1"), QStringLiteral("07"), QStringLiteral("03220930"), 5.0);  // no such horse
    frmBunseki& s = open();
    EXPECT_EQ(horses(), Rows({"01", "02", "03"}));
    EXPECT_EQ(s.lblMsg->text(), QStringLiteral("時系列オッズ：使えない行を1件除きました（馬番07）"));

    // Race 10 has no runners and no odds: titles only, no sort mark, no head pick, no message.
    s.UpDown1_Up->click();
    ASSERT_EQ(s.race().raceNo, QStringLiteral("10"));
    for (int r = 0; r < kJKDataRows; ++r)
        for (int c = 0; c < kJKColumns; ++c) {
            EXPECT_TRUE(grid().index(r, c).data().toString().isEmpty());
            EXPECT_FALSE(grid().index(r, c).data(Qt::BackgroundRole).isValid());
        }
    EXPECT_FALSE(letter("B", Qt::BackgroundRole).isValid());
    // Headers fall back to generic titles such as 1回T and 3回F, without times.
    EXPECT_EQ(letter("D", JKOddsModel::kTitleRole).toString(), QStringLiteral("1回T"));
    EXPECT_EQ(letter("I", JKOddsModel::kTitleRole).toString(), QStringLiteral("3回F"));
    EXPECT_EQ(letter("A", JKOddsModel::kTitleRole).toString(), QStringLiteral("枠\r番"));
    EXPECT_EQ(s.mJKAtamaKoho.Flag, QStringLiteral("0"));
    EXPECT_TRUE(s.mJKAtamaKoho.Uma[0].Umaban.isEmpty());
    EXPECT_TRUE(s.lblMsg->text().isEmpty());

    // A message of someone else's stays.
    s.lblMsg->setText(QStringLiteral("他の表示"));
    s.UpDown1_Up->click();
    EXPECT_EQ(s.lblMsg->text(), QStringLiteral("他の表示"));
}

// The only snapshot comes too late to count as the first time, so no row is drawn and only the
// generic titles remain.
TEST_F(JKOddsPartTest, TimesNotFoundLeaveTheTitlesOnly) {
    AddRunners(3);
    AddSnapshot(QStringLiteral("03221000"), 1, 5, 2);  // after 09:40: no first odds time
    frmBunseki& s = open();
    EXPECT_EQ(horses(), Rows({}));
    EXPECT_EQ(letter("D", JKOddsModel::kTitleRole).toString(), QStringLiteral("1回T"));
    EXPECT_FALSE(letter("B", Qt::BackgroundRole).isValid());
    EXPECT_EQ(s.mJKAtamaKoho.Flag, QStringLiteral("0"));
}

// 19 runners exceed the 18 rows. One message box reports the count, the first 18 horses are still
// drawn, and neither a sort mark nor a head pick is set.
TEST_F(JKOddsPartTest, MoreHorsesThanRowsDrawsTheRowsAndReports) {
    AddRunners(19);
    for (int h = 1; h <= 19; ++h)
        AddSnapshot(QStringLiteral("03220930"), h, 5 + h, 2);
    // Allows one message box; the test then checks that exactly one appeared.
    boxes.expect();
    frmBunseki& s = open();
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_TRUE(boxes.shown()[0].text.contains(QStringLiteral("時系列分析データの行が18頭分を超えています（19頭）。")));
    EXPECT_EQ(text(17, "B"), QStringLiteral("18"));
    EXPECT_FALSE(letter("B", Qt::BackgroundRole).isValid());
    EXPECT_EQ(s.mJKAtamaKoho.Flag, QStringLiteral("0"));
}
