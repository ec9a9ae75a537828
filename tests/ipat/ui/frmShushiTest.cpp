// The ledger inside the real main window, opened from the analysis screen and the menu.
#include "ipat/ui/frmShushi.h"

#include "betting/KaimeHyo.h"
#include "betting/ui/KaimeScreen.h"
#include "ipat/ui/IpatForms.h"
#include "ipat/ui/ShushiScreen.h"
#include "platform/settings/Settings.h"
#include "shell/FormNames.h"
#include "shell/ui/Forms.h"
#include "shell/Globals.h"
#include "tests/app/MainWindowHarness.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace koravel;
using namespace koravel::test;

namespace {

// Builds a Money amount from a whole number of yen.
Money yen(std::int64_t v) { return Money::FromWhole(v); }

class frmShushiTest : public ::testing::Test, protected MainWindowHarness {
protected:
    void SetUp() override {
        // The harness is prepared with meeting day "06" and the race data, analysis and IPAT forms
        // before the main window is shown. The race list must hold three races for the race
        // numbers the tests use.
        prepare();
        AddMeetingDay(QStringLiteral("06"));
        RegisterRaceDataForms();
        RegisterAnalysisForms();
        RegisterIpatForms();
        show();
        ASSERT_EQ(raceList->raceList().size(), 3);
    }
    void TearDown() override {
        // gKaimeHyo is global, so it is emptied to keep one test's allocation out of the next.
        gKaimeHyo.clear();
        end();
    }

    // The screen's allocation table and its totals, as the allocation leaves them.
    void allocate(const KaimeHyo& table) {
        // ShowKaimeGokei recomputes the screen's total labels from the global table, and the
        // ledger takes its figures from those labels when recording.
        gKaimeHyo = table;
        ASSERT_NE(CurrentKaimeScreen(), nullptr);
        CurrentKaimeScreen()->ShowKaimeGokei();
    }
    frmShushi* ledger() { return qobject_cast<frmShushi*>(FindForm(form::frmShushi)); }
    frmShushi* openLedger(frmBunseki& s, bool lost = false) {
        (lost ? s.cmdLostGet : s.cmdRecordShushi)->click();
        return ledger();
    }
    static QString screenLabel(frmBunseki& s, const char* name) {
        return s.findChild<QLabel*>(QLatin1String(name))->text();
    }
    // The visible lines that show a row, each as its texts joined by "|".
    static QStringList lines(frmShushi& f) {
        QStringList out;
        for (int i = 0; i < frmShushi::kLines; ++i) {
            // Unused lines have an empty number label and are skipped, so the list holds only
            // lines showing a row.
            if (f.lblNo[i]->text().isEmpty())
                continue;
            out << QStringList({f.lblNo[i]->text(), f.lblDate[i]->text(), f.lblKyoteijyoName[i]->text(),
                                f.lblRaceNo[i]->text(), f.lblKonyuTensu[i]->text(), f.lblToshiKin[i]->text(),
                                f.lblHaraimodoshi[i]->text(), f.lblShushiKin[i]->text()})
                       .join(u'|');
        }
        return out;
    }
    static QString totals(frmShushi& f) {
        return f.lblTotalToshikin->text() + u'|' + f.lblTotalHaraimodoshi->text() + u'|' + f.lblShushi->text();
    }
    // Checks by the form's object name that the ledger window was destroyed.
    static bool gone(const QPointer<frmShushi>& f) { return MainWindowHarness::gone(f, QStringLiteral("frmShushi")); }
};

TEST_F(frmShushiTest, RecordsAPaidAndAnUnpaidRaceFromTheScreensTotals) {
    screen = detail(1);
    ASSERT_NE(screen, nullptr);
    const QString course = gKaijyoName;
    ASSERT_FALSE(course.trimmed().isEmpty());
    // Stakes 1000 + 1000 + 500 = 2500, one payout of 12500, so the profit is 12500 − 2500 = 10000,
    // as the screen's label shows.
    allocate({QuinellaRow("0102", "1000", "12500"), QuinellaRow("0103", "1000", ""), QuinellaRow("0203", "500", "")});
    EXPECT_EQ(screenLabel(*screen, "lblShushi"), QStringLiteral("10,000 円"));

    // Two rounds show that a second opening behaves like the first, including the single row after
    // repeated recording.
    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE(round);
        QPointer<frmShushi> f = openLedger(*screen);
        ASSERT_NE(f, nullptr);
        EXPECT_FALSE(screen->isEnabled());
        EXPECT_FALSE(raceList->isEnabled());
        EXPECT_EQ(f->windowTitle(), QStringLiteral("収支表"));
        EXPECT_FALSE(f->cmdOK->isVisible());
        EXPECT_TRUE(f->cmdRecord->isVisible() && f->cmdClear->isVisible() && f->cmdClose->isVisible());
        // Thirty ledgers are offered, the last labelled 30.
        EXPECT_EQ(f->cboShushiNo->count(), 30);
        EXPECT_EQ(f->cboShushiNo->itemText(29), QStringLiteral("収支表３０"));
        // Recording twice leaves one row with the latest figures.
        f->cmdRecord->click();
        f->cmdRecord->click();
        // Each field comes from the screen: row number, day, course, race "01 R", 3 tickets,
        // stake, payout and profit.
        EXPECT_EQ(lines(*f), QStringList({"1|2026/12/16|" + course + "|01 R|3 点|2,500 円|12,500 円|10,000 円"}));
        EXPECT_EQ(totals(*f), QStringLiteral("2,500 円|12,500 円|10,000 円"));
        f->cmdClose->click();
        EXPECT_TRUE(gone(f));
        EXPECT_TRUE(screen->isEnabled());
        EXPECT_TRUE(raceList->isEnabled());
        // The screen it was opened from is in front again, not the race list.
        EXPECT_EQ(main->mdiArea->activeSubWindow(), frameOf(screen));
    }

    // The next race, unpaid.
    screen->UpDown1_Down->click();
    ASSERT_EQ(screen->race().raceNo, QStringLiteral("02"));
    // The second race stakes 300 + 200 = 500 with no payout, so the profit is −500. The totals
    // become 2500 + 500 = 3000, 12500, and 10000 − 500 = 9500.
    allocate({QuinellaRow("0102", "300", ""), QuinellaRow("0304", "200", "")});
    QPointer<frmShushi> f = openLedger(*screen);
    f->cmdRecord->click();
    EXPECT_EQ(lines(*f), QStringList({"1|2026/12/16|" + course + "|01 R|3 点|2,500 円|12,500 円|10,000 円",
                                      "2|2026/12/16|" + course + "|02 R|2 点|500 円|0 円|-500 円"}));
    EXPECT_EQ(totals(*f), QStringLiteral("3,000 円|12,500 円|9,500 円"));
    // Read straight from the table: the ledger number is two-digit text "01", rows are numbered
    // from 1 within it, and amounts are stored as whole yen.
    EXPECT_EQ(DB().scalar(QStringLiteral("SELECT group_concat(ShushiNo || ':' || RowNo || ':' || RaceNo || ':' || "
                                         "KonyuTensu || ':' || ToshiKin || ':' || Haraimodoshi || ':' || Rieki, ' ') "
                                         "FROM ShushiHyoNew"))
                  .toString(),
              QStringLiteral("01:1:01:3:2500:12500:10000 01:2:02:2:500:0:-500"));

    // Another ledger keeps its own rows; the list remembers the last one across openings.
    f->cboShushiNo->setCurrentIndex(29);
    // Ledger 30 (index 29) starts empty, so one recording gives it exactly one row.
    EXPECT_TRUE(lines(*f).isEmpty());
    f->cmdRecord->click();
    EXPECT_EQ(lines(*f).size(), 1);
    f->cmdClose->click();
    f = openLedger(*screen);
    // The chosen ledger survives reopening through the "ShushiNo" setting, which stores the
    // 1-based number "30" for index 29.
    EXPECT_EQ(f->cboShushiNo->currentIndex(), 29);
    EXPECT_EQ(GetSetting(QStringLiteral("ShushiNo")), QStringLiteral("30"));
    f->cboShushiNo->setCurrentIndex(0);
    EXPECT_EQ(lines(*f).size(), 2);

    // "×" and "クリア" act at once.
    f->cmdDel[0]->click();
    // Deleting the first line removes race 01, and the remaining race 02 row is renumbered to 1.
    EXPECT_EQ(lines(*f), QStringList({"1|2026/12/16|" + course + "|02 R|2 点|500 円|0 円|-500 円"}));
    f->cmdClear->click();
    EXPECT_TRUE(lines(*f).isEmpty());
    EXPECT_EQ(totals(*f), QStringLiteral("0 円|0 円|0 円"));
    // Clearing ledger 01 removed its rows from the table, while ledger 30 keeps its own row.
    EXPECT_EQ(DB().scalar(QStringLiteral("SELECT count(*) FROM ShushiHyoNew WHERE ShushiNo = '01'")).toInt(), 0);
    EXPECT_EQ(DB().scalar(QStringLiteral("SELECT count(*) FROM ShushiHyoNew WHERE ShushiNo = '30'")).toInt(), 1);
    // No message box appeared anywhere in this test.
    EXPECT_TRUE(boxes.shown().empty());
    f->cmdClose->click();
}

TEST_F(frmShushiTest, TheRaceIsTheOneTheScreenShowsEvenAfterTheListMovesOn) {
    screen = detail(1);
    allocate({QuinellaRow("0102", "100", "")});
    // The race list is left on another day while the screen stays open.
    gKaisaibi = QStringLiteral("20261217");
    gRaceNo = QStringLiteral("09");
    QPointer<frmShushi> f = openLedger(*screen);
    f->cmdRecord->click();
    ASSERT_EQ(f->rows().size(), 1u);
    EXPECT_EQ(f->rows()[0].kaisaibi, QStringLiteral("20261216"));
    EXPECT_EQ(f->rows()[0].RaceNo, QStringLiteral("01"));
    f->cmdClose->click();
}

TEST_F(frmShushiTest, LossFetchWritesTheLossOfTheOtherRaces) {
    screen = detail(1);
    const QString course = gKaijyoName;
    // Builds a one-ticket row. A negative profit becomes the stake with no payout, and a positive
    // profit becomes the payout with no stake.
    auto r = [&](const char* day, const char* race, std::int64_t profit) {
        return ShushiHyoRec{QLatin1String(day), course, QLatin1String(race), 1, yen(profit < 0 ? -profit : 0),
                            yen(profit < 0 ? 0 : profit), yen(profit)};
    };
    // Ledger 2's races on 20261215 lose 10000 + 2300 = 12300, and its 20261216 race 01 row is left
    // out of the result. Ledger 3's other races net −1000 + 6000, and 0 is expected. Ledger 4
    // holds only 20261216 race 01, and ledger 5 is empty.
    SaveShushiHyo(2, {r("20261215", "10", -10000), r("20261216", "01", -4000), r("20261215", "11", -2300)});
    SaveShushiHyo(3, {r("20261215", "10", -1000), r("20261215", "11", 6000)});
    SaveShushiHyo(4, {r("20261216", "01", -9000)});
    const struct {
        int ledger;
        const char* lost;
    } cases[] = {{2, "12300"}, {3, "0"}, {4, "0"}, {5, "0"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ledger);
        // Preset to "777" each round, so every case must overwrite the field, even when the result
        // is 0.
        screen->txtLostKin->setText(QStringLiteral("777"));
        QPointer<frmShushi> f = openLedger(*screen, true);
        ASSERT_NE(f, nullptr);
        EXPECT_TRUE(f->cmdOK->isVisible());
        EXPECT_FALSE(f->cmdRecord->isVisible() || f->cmdClear->isVisible() || f->cmdClose->isVisible());
        // In loss-fetch mode the OK button takes the place of the hidden Close button.
        EXPECT_EQ(f->cmdOK->geometry().left(), f->cmdClose->geometry().left());
        // The list index is the ledger number minus one.
        f->cboShushiNo->setCurrentIndex(c.ledger - 1);
        f->cmdOK->click();
        EXPECT_TRUE(gone(f));
        EXPECT_EQ(screen->txtLostKin->text(), QLatin1String(c.lost));
        EXPECT_TRUE(screen->isEnabled());
    }
    // The ledger button opens it as the ledger again.
    QPointer<frmShushi> f = openLedger(*screen);
    EXPECT_FALSE(f->cmdOK->isVisible());
    // The last case chose ledger 5, so its index 4 is remembered for the next opening.
    EXPECT_EQ(f->cboShushiNo->currentIndex(), 4);
    f->cmdClose->click();
}

TEST_F(frmShushiTest, TwentyRowsScrollAndAnEmptyLedgerDrawsEmptyLines) {
    ShushiRows twenty;
    for (int i = 1; i <= 20; ++i)
        twenty.push_back({QStringLiteral("20261201"), QStringLiteral("中山"), QStringLiteral("%1").arg(i % 12 + 1, 2, 10, QLatin1Char('0')),
                          short(i), yen(100 * i), yen(0), yen(-100 * i)});
    SaveShushiHyo(6, twenty);
    SaveSetting(QStringLiteral("ShushiNo"), QStringLiteral("6"));
    screen = detail(1);
    QPointer<frmShushi> f = openLedger(*screen);
    EXPECT_EQ(f->VScroll->minimum(), 0);
    // Twenty rows in fifteen visible lines leave a scroll range of 20 − 15 = 5, with a page step
    // of 10.
    EXPECT_EQ(f->VScroll->maximum(), 5);
    EXPECT_EQ(f->VScroll->pageStep(), 10);
    EXPECT_EQ(lines(*f).size(), 15);
    f->VScroll->setValue(5);
    // At scroll value 5 the first line shows row 6 and the last line, index 14, shows row 20.
    EXPECT_EQ(f->lblNo[0]->text(), QStringLiteral("6"));
    EXPECT_EQ(f->lblNo[14]->text(), QStringLiteral("20"));
    // The totals cover every row, not just the visible lines: 100 × (1 + … + 20) = 21000 staked.
    EXPECT_EQ(totals(*f), QStringLiteral("21,000 円|0 円|-21,000 円"));
    // "×" on the first line at scroll 5 removes row 6.
    f->cmdDel[0]->click();
    ASSERT_EQ(f->rows().size(), 19u);
    // After the deletion, index 5 holds the former row 7 with 7 tickets, and 19 rows leave a range
    // of 19 − 15 = 4.
    EXPECT_EQ(f->rows()[5].KonyuTensu, 7);
    EXPECT_EQ(f->VScroll->maximum(), 4);

    f->cboShushiNo->setCurrentIndex(7);
    // Ledger 8 is empty: no scroll range, every line blank, every "×" disabled and the totals
    // zero.
    EXPECT_EQ(f->VScroll->maximum(), 0);
    for (int i = 0; i < frmShushi::kLines; ++i) {
        EXPECT_TRUE(f->lblNo[i]->text().isEmpty());
        EXPECT_FALSE(f->cmdDel[i]->isEnabled());
    }
    EXPECT_EQ(totals(*f), QStringLiteral("0 円|0 円|0 円"));
    f->cmdClose->click();
}

TEST_F(frmShushiTest, FailuresLeaveTheLedgerAsItWas) {
    screen = detail(1);
    allocate({QuinellaRow("0102", "100", "")});
    SaveShushiHyo(1, {{QStringLiteral("20261215"), QStringLiteral("中山"), QStringLiteral("05"), 2, yen(200), yen(0), yen(-200)}});
    QPointer<frmShushi> f = openLedger(*screen);
    ASSERT_EQ(f->rows().size(), 1u);
    const QStringList before = lines(*f);

    // An interrupted rewrite keeps the old rows, in the table and on the window.
    DB().execute(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON ShushiHyoNew WHEN NEW.RowNo = 2 "
                                "BEGIN SELECT RAISE(ABORT, 'x'); END"));
    boxes.expect();
    f->cmdRecord->click();
    EXPECT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(lines(*f), before);
    EXPECT_EQ(LoadShushiHyo(1).size(), 1u);
    DB().execute(QStringLiteral("DROP TRIGGER refuse"));

    // A total of the screen that is not a number records nothing.
    screen->findChild<QLabel*>(QStringLiteral("lblTotalToshikin"))->setText(QStringLiteral("- 円"));
    boxes.expect();
    f->cmdRecord->click();
    ASSERT_EQ(boxes.shown().size(), 2u);
    // The message names the screen's stake total as the value that is not a number.
    EXPECT_TRUE(boxes.shown()[1].text.contains(QStringLiteral("投資金額合計が数値ではありません")));
    EXPECT_EQ(LoadShushiHyo(1).size(), 1u);
    f->cmdClose->click();
}

TEST_F(frmShushiTest, ABrokenLedgerShowsNoRowsButCanBeChosenAndCleared) {
    const struct {
        const char* name;
        bool remembered;  // the ledger the window opens on, or one chosen from the list
        const char* row;
        const char* message;
    } cases[] = {
        {"NULL profit, chosen", false, "('03', 2, '20261215', '中山', '02', 1, 100, 0, NULL)", "2行目のRiekiが空です"},
        {"NULL profit, remembered", true, "('03', 2, '20261215', '中山', '02', 1, 100, 0, NULL)", "2行目のRiekiが空です"},
        {"text stake, remembered", true, "('03', 2, '20261215', '中山', '02', 1, 'abc', 0, -100)",
         "2行目のToshiKinが数値ではありません"},
    };
    screen = detail(1);
    allocate({QuinellaRow("0102", "100", "")});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SaveShushiHyo(1, {{QStringLiteral("20261215"), QStringLiteral("中山"), QStringLiteral("05"), 2, yen(200), yen(0), yen(-200)}});
        SaveShushiHyo(3, {{QStringLiteral("20261215"), QStringLiteral("中山"), QStringLiteral("01"), 1, yen(300), yen(0), yen(-300)},
                          {QStringLiteral("20261215"), QStringLiteral("中山"), QStringLiteral("02"), 1, yen(100), yen(0), yen(-100)},
                          {QStringLiteral("20261215"), QStringLiteral("中山"), QStringLiteral("03"), 1, yen(500), yen(0), yen(-500)}});
        // Raw SQL replaces the stored row so the broken value goes straight into the table.
        DB().execute(QStringLiteral("DELETE FROM ShushiHyoNew WHERE ShushiNo = '03' AND RowNo = 2"));
        DB().execute(QStringLiteral("INSERT INTO ShushiHyoNew VALUES ") + QString::fromUtf8(c.row));
        SaveSetting(QStringLiteral("ShushiNo"), QLatin1String(c.remembered ? "3" : "1"));
        const std::size_t seen = boxes.shown().size();

        // A remembered broken ledger reports while the window opens, so the box must be expected
        // before the click. A chosen one reports when the list switches to it.
        if (c.remembered)
            boxes.expect();
        QPointer<frmShushi> f = openLedger(*screen);
        ASSERT_NE(f, nullptr);
        if (!c.remembered) {
            EXPECT_EQ(lines(*f).size(), 1);
            boxes.expect();
            f->cboShushiNo->setCurrentIndex(2);
        }
        // The error box names the row; the list stays on the ledger and none of its rows is shown.
        ASSERT_EQ(boxes.shown().size(), seen + 1);
        EXPECT_EQ(boxes.shown().back().title, QStringLiteral("エラーメッセージ"));
        EXPECT_TRUE(boxes.shown().back().text.contains(QString::fromUtf8(c.message))) << boxes.shown().back().text.toStdString();
        EXPECT_EQ(f->cboShushiNo->currentIndex(), 2);
        EXPECT_TRUE(lines(*f).isEmpty());
        EXPECT_FALSE(f->cmdDel[0]->isEnabled());
        // When the ledger cannot be read, the totals are empty rather than zero.
        EXPECT_EQ(totals(*f), QStringLiteral("||"));

        // "記録する" would drop the rows it could not read: it reports the row again and writes nothing.
        boxes.expect();
        f->cmdRecord->click();
        ASSERT_EQ(boxes.shown().size(), seen + 2);
        EXPECT_TRUE(boxes.shown().back().text.contains(QString::fromUtf8(c.message)));
        // All three stored rows, the broken one included, are still in the table.
        EXPECT_EQ(DB().scalar(QStringLiteral("SELECT count(*) FROM ShushiHyoNew WHERE ShushiNo = '03'")).toInt(), 3);

        // "クリア" empties it, and then it records as any ledger.
        f->cmdClear->click();
        EXPECT_EQ(DB().scalar(QStringLiteral("SELECT count(*) FROM ShushiHyoNew WHERE ShushiNo = '03'")).toInt(), 0);
        EXPECT_EQ(totals(*f), QStringLiteral("0 円|0 円|0 円"));
        // After the clear, recording writes the screen's one row to ledger 3 alone, ledger 1 keeps
        // its row, and no further message box appears.
        f->cmdRecord->click();
        EXPECT_EQ(lines(*f).size(), 1);
        EXPECT_EQ(LoadShushiHyo(3).size(), 1u);
        EXPECT_EQ(LoadShushiHyo(1).size(), 1u);
        EXPECT_EQ(boxes.shown().size(), seen + 2);
        f->cmdClose->click();
        // Ledger 3 is remembered in every case, including when it was chosen from the list rather
        // than opened on.
        EXPECT_EQ(GetSetting(QStringLiteral("ShushiNo")), QStringLiteral("3"));
    }
}

}  // namespace
