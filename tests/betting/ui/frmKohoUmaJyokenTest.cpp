// The candidate-horse extraction inside the real main window, opened from the
// time-series search window of the analysis screen.
#include "betting/ui/frmKohoUmaJyoken.h"

#include "betting/ui/BettingForms.h"
#include "betting/KaimeHyo.h"
#include "platform/settings/Settings.h"
#include "platform/ui/Looks.h"
#include "platform/ui/Modal.h"
#include "shell/FormNames.h"
#include "tests/app/MainWindowHarness.h"
#include "tests/betting/BettingFixture.h"
#include "tests/timeseries/JKFixture.h"
#include "timeseries/KohoUmaHyo.h"
#include "timeseries/ui/TimeSeriesForms.h"
#include "timeseries/ui/frmJKDataSearch.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <gtest/gtest.h>

#include <functional>

using namespace koravel;
using namespace koravel::test;

namespace {

const JKRace& kRace = kListedJKRace;
const RaceKey kKey{kRace.kaisaibi, kRace.kaijyoNo, kRace.raceNo};

QColor base(const QLineEdit* box) { return box->palette().color(QPalette::Base); }
QColor cell(const QLabel* l) { return l->palette().color(QPalette::Window); }
QColor textColour(const QWidget* w) { return w->palette().color(QPalette::WindowText); }

// Collects a list widget's row texts in display order, so a whole list can be compared in one
// expectation.
QStringList items(const QListWidget* list) {
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        out << list->item(i)->text();
    return out;
}

// Renders the allocation table as "kind:combination" in table order. A row with an empty
// Kachishiki comes out as ":0102", which the refusal test relies on.
QStringList kaime() {
    QStringList out;
    for (const KaimeHyoRec& r : gKaimeHyo)
        out << r.Kachishiki + u':' + r.Kaime;
    return out;
}

// Ticks a row and sets its threshold, comparison and kind.
void condition(frmKohoUmaJyoken& f, int side, int i, const QString& value, int ijyuIka, int jyoken) {
    // Side 1 picks the head-row arrays and side 2 the partner-row arrays. The box is clicked
    // rather than set, so the tick handler runs and enables the row. It is only clicked while
    // unticked, so a second call on the same row never unticks it.
    QCheckBox* c = (side == 1 ? f.chk1 : f.chk2)[size_t(i)];
    if (!c->isChecked())
        c->click();
    (side == 1 ? f.txtValue1 : f.txtValue2)[size_t(i)]->setText(value);
    (side == 1 ? f.cboIjyuIka1 : f.cboIjyuIka2)[size_t(i)]->setCurrentIndex(ijyuIka);
    (side == 1 ? f.cboJyoken1 : f.cboJyoken2)[size_t(i)]->setCurrentIndex(jyoken);
}

// Drives the real main window. SetUp opens analysis screen 1 and the time-series search window
// from it. It also installs a modal driver, so each modal dialog is worked synchronously by the
// test's `drive` callback instead of running its own event loop.
class frmKohoUmaJyokenTest : public ::testing::Test, protected MainWindowHarness {
protected:
    void SetUp() override {
        prepare();
        // Settings go to a file in the fixture's folder. Conditions saved when one opening closes
        // are read back by the next opening in the same test.
        SetSettingsFile(folder.file(QStringLiteral("settings.ini")));
        // Both global tables start empty. The search window fills gKohoUmaHyo, and the end of
        // SetUp asserts it holds the race's three horses.
        gKohoUmaHyo.clear();
        gKaimeHyo.clear();
        // Horses 1 to 3 in frames 1, 1, 2; column D (the first win odds) 4, 8, 12.
        AddListedJKRace();
        // Quinella odds of every pair; wide odds without 0103; no trio odds.
        AddOdds(kKey, 4, QStringLiteral("0102"), 5.0);
        AddOdds(kKey, 4, QStringLiteral("0103"), 10.0);
        AddOdds(kKey, 4, QStringLiteral("0203"), 20.0);
        // Kind 5 gets only 0102 and 0203, so the wide expansion later leaves out 0103.
        AddOdds(kKey, 5, QStringLiteral("0102"), 2.0);
        AddOdds(kKey, 5, QStringLiteral("0203"), 4.0);
        // All four form sets are registered before show(), so the screens and windows below can be
        // created by their registered names.
        RegisterRaceDataForms();
        RegisterTimeSeriesForms();
        RegisterBettingForms();
        RegisterAnalysisForms();
        // Stands in for a modal run. It counts the opening and records the parent and modality. It
        // then shows the dialog, hands it to `drive`, and clicks its close button if `drive` left
        // it visible. It returns the dialog's result as a modal run would. A dialog of another
        // class fails the expectation and yields 0.
        SetModalDriver([this](QDialog& d) {
            ++openings;
            auto* f = qobject_cast<frmKohoUmaJyoken*>(&d);
            EXPECT_NE(f, nullptr);
            if (!f)
                return 0;
            owner = d.parentWidget();
            modal = d.isModal();
            d.show();
            if (drive)
                drive(*f);
            if (d.isVisible())
                f->cmdClose->click();
            EXPECT_FALSE(d.isVisible());
            return d.result();
        });
        // The main window is shown first. Then analysis screen 1 is taken, and its search window
        // is opened; that search is what fills gKohoUmaHyo.
        show();
        screen = detail(1);
        ASSERT_NE(screen, nullptr);
        search = open();
        ASSERT_NE(search, nullptr);
        ASSERT_EQ(gKohoUmaHyo.size(), 3u);
    }
    // The driver is removed before anything closes, so no test callback runs during end().
    // `search` is a QPointer, so a search window that is already destroyed is skipped.
    void TearDown() override {
        SetModalDriver({});
        if (search)
            search->close();
        end();
        gKohoUmaHyo.clear();
        gKaimeHyo.clear();
    }
    // Clicks the screen's search button and looks the window up by form name; the result is null
    // if it did not open.
    frmJKDataSearch* open() {
        screen->cmdSearch->click();
        return qobject_cast<frmJKDataSearch*>(FindForm(form::frmJKDataSearch));
    }
    // Opens the window from the search window and works it with `d`.
    void run(std::function<void(frmKohoUmaJyoken&)> d) {
        drive = std::move(d);
        ASSERT_TRUE(search->cmdJyken->isEnabled());
        search->cmdJyken->click();
        drive = {};
    }
    // Finds a label of the analysis screen by object name, such as "lblKaimeSuu" (the bet count),
    // and returns its text.
    QString total(const char* name) const { return screen->findChild<QLabel*>(QLatin1String(name))->text(); }

    // `search` turns null if the window is destroyed. `openings`, `owner` and `modal` are written
    // by the modal driver for each dialog it works.
    QPointer<frmJKDataSearch> search;
    std::function<void(frmKohoUmaJyoken&)> drive;
    int openings = 0;
    QWidget* owner = nullptr;
    bool modal = false;
};

TEST_F(frmKohoUmaJyokenTest, OpensFromTheSearchWindowAndKeepsItsConditionsBetweenOpenings) {
    run([&](frmKohoUmaJyoken& f) {
        EXPECT_EQ(f.windowTitle(), QStringLiteral("候補馬抽出　[ 2026年12月16日 ") + gKaijyoName + QStringLiteral(" 01Ｒ ]"));
        // The size is given in twips and converted by Twips, so it compares as pixels.
        EXPECT_EQ(f.size(), QSize(Twips(15300), Twips(11000)));
        EXPECT_EQ(f.chk1[0]->text(), QStringLiteral("D列の絶対値が"));
        EXPECT_EQ(f.chk2[23]->text(), QStringLiteral("AA列の絶対値が"));
        EXPECT_EQ(f.chk1[33]->text(), QStringLiteral("AS列の絶対値が"));
        EXPECT_EQ(f.cboIjyuIka1[0]->itemText(1), QStringLiteral("以下"));
        EXPECT_EQ(f.cboJyoken2[0]->itemText(1), QStringLiteral("AND条件"));
        EXPECT_EQ(f.lblKaime[3]->text(), QStringLiteral("３連複BOX(頭)"));
        // With a fresh settings file, each row starts unticked, with its threshold box and lists
        // disabled.
        for (int i = 0; i < kKohoRows; ++i) {
            EXPECT_FALSE(f.chk1[size_t(i)]->isChecked() || f.txtValue1[size_t(i)]->isEnabled() ||
                         f.cboIjyuIka2[size_t(i)]->isEnabled() || f.cboJyoken2[size_t(i)]->isEnabled())
                << i;
        }
        for (QPushButton* b : f.cmdTenkai)
            EXPECT_FALSE(b->isEnabled());
        EXPECT_TRUE(f.lblUmaban1[1]->text().isEmpty());
        // Ticking enables the row and reddens its caption; unticking undoes both.
        f.chk1[4]->click();
        EXPECT_TRUE(f.txtValue1[4]->isEnabled() && f.cboIjyuIka1[4]->isEnabled() && f.cboJyoken1[4]->isEnabled());
        EXPECT_EQ(textColour(f.chk1[4]), QColor(255, 0, 0));
        f.chk1[4]->click();
        EXPECT_FALSE(f.txtValue1[4]->isEnabled() || f.cboIjyuIka1[4]->isEnabled() || f.cboJyoken1[4]->isEnabled());
        EXPECT_EQ(textColour(f.chk1[4]), QColor(0, 0, 0));
        // The threshold box is light green while it has the focus.
        QFocusEvent in(QEvent::FocusIn), out(QEvent::FocusOut);
        QApplication::sendEvent(f.txtValue2[7], &in);
        EXPECT_EQ(base(f.txtValue2[7]), QColor(0xC0, 0xFF, 0xC0));
        QApplication::sendEvent(f.txtValue2[7], &out);
        EXPECT_EQ(base(f.txtValue2[7]), QColor(255, 255, 255));
        // The threshold holds at most five characters. The settings test relies on this: a stored
        // "123456" is dropped while "1234" is kept.
        EXPECT_EQ(f.txtValue1[0]->maxLength(), 5);

        // Head row 0 gets "8.5" with both lists at index 1, and partner row 33 gets "3" with both
        // at index 0. Row 12 stays unticked but has a list changed, to show that unticked rows are
        // stored too.
        condition(f, 1, 0, QStringLiteral("8.5"), 1, 1);
        condition(f, 2, 33, QStringLiteral("3"), 0, 0);
        f.cboJyoken2[12]->setCurrentIndex(1);  // an unticked row keeps its lists too
    });
    // The first run ended through the driver's close-button click. The window opened once, modal
    // and owned by the main window.
    EXPECT_EQ(openings, 1);
    EXPECT_EQ(owner, main.data());
    EXPECT_TRUE(modal);
    // Check boxes are stored as "1" or "0", thresholds as their text, and lists as their index,
    // under keys like "chk1(0)". The unticked row 4 is saved as well.
    EXPECT_EQ(GetSetting(QStringLiteral("chk1(0)")), QStringLiteral("1"));
    EXPECT_EQ(GetSetting(QStringLiteral("txtValue1(0)")), QStringLiteral("8.5"));
    EXPECT_EQ(GetSetting(QStringLiteral("cboIjyuIka1(0)")), QStringLiteral("1"));
    EXPECT_EQ(GetSetting(QStringLiteral("cboJyoken2(33)")), QStringLiteral("0"));
    EXPECT_EQ(GetSetting(QStringLiteral("chk2(33)")), QStringLiteral("1"));
    EXPECT_EQ(GetSetting(QStringLiteral("cboJyoken2(12)")), QStringLiteral("1"));
    EXPECT_EQ(GetSetting(QStringLiteral("chk1(4)")), QStringLiteral("0"));
    // The search window is still there and opens it again; closed by its close box this time.
    run([&](frmKohoUmaJyoken& f) {
        EXPECT_TRUE(f.chk1[0]->isChecked());
        EXPECT_EQ(textColour(f.chk1[0]), QColor(255, 0, 0));
        EXPECT_TRUE(f.txtValue1[0]->isEnabled());
        EXPECT_EQ(f.txtValue1[0]->text(), QStringLiteral("8.5"));
        EXPECT_EQ(f.cboIjyuIka1[0]->currentIndex(), 1);
        EXPECT_EQ(f.cboJyoken1[0]->currentIndex(), 1);
        EXPECT_TRUE(f.chk2[33]->isChecked() && f.txtValue2[33]->isEnabled());
        EXPECT_FALSE(f.chk2[12]->isChecked() || f.cboJyoken2[12]->isEnabled());
        EXPECT_EQ(f.cboJyoken2[12]->currentIndex(), 1);
        f.txtValue2[33]->setText(QStringLiteral("4"));
        f.close();
    });
    EXPECT_EQ(openings, 2);
    EXPECT_EQ(GetSetting(QStringLiteral("txtValue2(33)")), QStringLiteral("4"));
    // Neither opening showed any message box.
    EXPECT_TRUE(boxes.shown().empty());
}

// Each stored value a control cannot take leaves that control at its default. Only "1" ticks a
// box, " 1 " with spaces included, but "2" and "True" do not. A threshold longer than five
// characters comes back empty. A list index outside 0 to 1, or one that is not an integer ("x",
// "1.0"), gives 0.
TEST_F(frmKohoUmaJyokenTest, StoredSettingsTheControlsCannotTakeFallBackToTheirDefaults) {
    const struct {
        const char* key;
        const char* value;
    } stored[] = {{"chk1(0)", "2"},        {"chk1(1)", "True"},        {"chk2(2)", " 1 "},        {"txtValue1(3)", "123456"},
                  {"txtValue1(4)", "1234"}, {"cboIjyuIka1(5)", "2"},    {"cboIjyuIka2(6)", "-1"},  {"cboJyoken1(7)", "x"},
                  {"cboJyoken2(8)", "1"},   {"cboIjyuIka1(9)", "1.0"}};
    for (const auto& s : stored)
        SaveSetting(QLatin1String(s.key), QLatin1String(s.value));
    run([&](frmKohoUmaJyoken& f) {
        EXPECT_FALSE(f.chk1[0]->isChecked());
        EXPECT_FALSE(f.chk1[1]->isChecked());
        EXPECT_TRUE(f.chk2[2]->isChecked());
        EXPECT_EQ(f.txtValue1[3]->text(), QString());
        EXPECT_EQ(f.txtValue1[4]->text(), QStringLiteral("1234"));
        EXPECT_EQ(f.cboIjyuIka1[5]->currentIndex(), 0);
        EXPECT_EQ(f.cboIjyuIka2[6]->currentIndex(), 0);
        EXPECT_EQ(f.cboJyoken1[7]->currentIndex(), 0);
        EXPECT_EQ(f.cboJyoken2[8]->currentIndex(), 1);
        EXPECT_EQ(f.cboIjyuIka1[9]->currentIndex(), 0);
    });
}

TEST_F(frmKohoUmaJyokenTest, RefusedConditionsMarkTheirBoxAndLeaveTheTable) {
    // The table holds one kind-4 row with an empty Kachishiki. Each refused extraction must leave
    // it exactly as it is.
    gKaimeHyo.resize(1);
    gKaimeHyo[0].Shubetu = 4;
    gKaimeHyo[0].Kaime = QStringLiteral("0102");
    const struct {
        const char* name;
        std::function<void(frmKohoUmaJyoken&)> set;
        const char* message;
        int side, row;  // the box turned red; row -1 none
    } cases[] = {
        {"nothing ticked", [](frmKohoUmaJyoken&) {}, "頭候補の抽出条件を１つ以上設定してください。", 0, -1},
        {"blank head threshold",
         [](frmKohoUmaJyoken& f) {
             // Row 0 is valid and row 3 has only spaces, so the blank row alone is marked red.
             condition(f, 1, 0, QStringLiteral("1"), 0, 1);
             condition(f, 1, 3, QStringLiteral("  "), 0, 1);
         },
         "条件値を設定してください。", 1, 3},
        {"one head OR row", [](frmKohoUmaJyoken& f) { condition(f, 1, 0, QStringLiteral("1"), 0, 0); },
         "頭候補の抽出条件「OR条件」は０個又は２個以上で設定してください。", 0, -1},
        {"letters in a partner threshold",
         [](frmKohoUmaJyoken& f) {
             condition(f, 1, 0, QStringLiteral("1"), 0, 1);
             condition(f, 2, 10, QStringLiteral("1a"), 0, 1);
         },
         "条件値には数値を設定してください。", 2, 10},
        {"negative partner threshold",
         [](frmKohoUmaJyoken& f) {
             condition(f, 1, 0, QStringLiteral("1"), 0, 1);
             condition(f, 2, 0, QStringLiteral("-3"), 0, 1);
         },
         "条件値には正の数値を設定してください。", 2, 0},
        {"no partner row", [](frmKohoUmaJyoken& f) { condition(f, 1, 0, QStringLiteral("0"), 0, 1); },
         "ヒモ候補の抽出条件を１つ以上設定してください。", 0, -1},
        {"one partner OR row",
         [](frmKohoUmaJyoken& f) {
             // The partner side has one OR row and one AND row. The AND row does not make up for
             // the lone OR row, so this is still refused.
             condition(f, 1, 0, QStringLiteral("0"), 0, 1);
             condition(f, 2, 0, QStringLiteral("0"), 0, 0);
             condition(f, 2, 1, QStringLiteral("0"), 0, 1);
         },
         "ヒモ候補の抽出条件「OR条件」は０個又は２個以上で設定してください。", 0, -1},
    };
    // Each case first stores every row as unticked. Closing the previous run saved that case's
    // ticks, which would otherwise carry over into the next opening.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from unticked rows.
        for (int side = 1; side <= 2; ++side)
            for (int i = 0; i < kKohoRows; ++i)
                SaveSetting(QStringLiteral("chk%1(%2)").arg(side).arg(i), QStringLiteral("0"));
        // Clears the shown boxes and queues one default answer for the single warning expected.
        boxes.clear();
        boxes.expect();
        run([&](frmKohoUmaJyoken& f) {
            c.set(f);
            f.cmdOK->click();
            ASSERT_EQ(boxes.shown().size(), 1u);
            EXPECT_EQ(boxes.shown()[0].text, QString::fromUtf8(c.message));
            EXPECT_EQ(boxes.shown()[0].title, QStringLiteral("メッセージ"));
            EXPECT_EQ(boxes.shown()[0].icon(), unsigned(vbExclamation));
            for (int side = 1; side <= 2; ++side)
                for (int i = 0; i < kKohoRows; ++i) {
                    // Only the box named by the case turns red; a case with side 0 and row -1
                    // expects every threshold box to stay white.
                    const QColor want = side == c.side && i == c.row ? QColor(255, 0, 0) : QColor(255, 255, 255);
                    EXPECT_EQ(base((side == 1 ? f.txtValue1 : f.txtValue2)[size_t(i)]), want) << side << " " << i;
                }
            for (QPushButton* b : f.cmdTenkai)
                EXPECT_FALSE(b->isEnabled());
            for (QListWidget* l : f.lstKaime)
                EXPECT_EQ(l->count(), 0);
        });
        EXPECT_EQ(kaime(), QStringList({QStringLiteral(":0102")}));
    }
}

// Checks that the red error mark wins over the focus colouring, both while the warning is up and
// after it closes.
TEST_F(frmKohoUmaJyokenTest, ARefusedThresholdStaysRedThroughTheWarningAndAfterIt) {
    const QColor red(255, 0, 0), white(255, 255, 255), green(0xC0, 0xFF, 0xC0);
    run([&](frmKohoUmaJyoken& f) {
        condition(f, 1, 0, QStringLiteral("1"), 0, 1);
        condition(f, 2, 10, QStringLiteral("1a"), 0, 1);
        QLineEdit* box = f.txtValue2[10];
        // The box the warning sends the user to gets the focus for real.
        QApplication::setActiveWindow(&f);
        ASSERT_EQ(QApplication::activeWindow(), &f);
        QColor underTheWarning;
        boxes.expect();
        // Runs while the warning is shown. The refused box already holds the focus, and a FocusOut
        // with ActiveWindowFocusReason must not make it white.
        boxes.whileOpen = [&] {
            // The warning takes the focus while it is up.
            EXPECT_EQ(QApplication::focusWidget(), box);
            QFocusEvent out(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
            QApplication::sendEvent(box, &out);
            underTheWarning = base(box);
        };
        f.cmdOK->click();
        boxes.whileOpen = {};
        EXPECT_EQ(boxes.texts(), QStringList({"条件値には数値を設定してください。"}));
        EXPECT_EQ(underTheWarning, red);
        // It gives the focus back; the user leaves the box and comes back to it.
        for (QEvent::Type t : {QEvent::FocusIn, QEvent::FocusOut, QEvent::FocusIn}) {
            QFocusEvent e(t, Qt::TabFocusReason);
            QApplication::sendEvent(box, &e);
            EXPECT_EQ(base(box), red) << int(t);
        }
        // Put right, it turns white at the next extraction and light green with the focus again.
        box->setText(QStringLiteral("1"));
        boxes.clear();
        boxes.expect();
        f.cmdOK->click();
        EXPECT_EQ(base(box), white);
        QFocusEvent in(QEvent::FocusIn, Qt::TabFocusReason);
        QApplication::sendEvent(box, &in);
        EXPECT_EQ(base(box), green);
    });
}

// Works one extraction through to the allocation table, with the screen's bet count checked after
// each expansion.
TEST_F(frmKohoUmaJyokenTest, CandidatesExpandIntoTheAllocationTable) {
    run([&](frmKohoUmaJyoken& f) {
        // Heads: D at most 8 (horses 1, 2); partners: D at least 8 (horses 2, 3).
        condition(f, 1, 0, QStringLiteral("8"), 1, 1);
        condition(f, 2, 0, QStringLiteral("8"), 0, 1);
        f.cmdOK->click();
        EXPECT_TRUE(boxes.shown().empty());
        // Candidate labels fill by position from 1, not by horse number. The heads take positions
        // 1 and 2, leaving 3 empty, and the second partner, horse 3, sits at position 2.
        EXPECT_EQ(f.lblUmaban1[1]->text(), QStringLiteral("０１：ウマ01"));
        EXPECT_EQ(f.lblUmaban1[2]->text(), QStringLiteral("０２：ウマ02"));
        EXPECT_EQ(f.lblUmaban1[3]->text(), QString());
        EXPECT_EQ(f.lblUmaban2[2]->text(), QStringLiteral("０３：ウマ03"));
        // Frame 1 white, frame 2 black with white text, unused cells the button face.
        EXPECT_EQ(cell(f.lblBackUmaban1[1]), QColor(255, 255, 255));
        EXPECT_EQ(cell(f.lblBackUmaban2[2]), QColor(0, 0, 0));
        EXPECT_EQ(textColour(f.lblUmaban2[2]), QColor(255, 255, 255));
        EXPECT_EQ(cell(f.lblBackUmaban1[3]), QApplication::palette().color(QPalette::Button));
        // gKohoUmaHyo[2] is horse 3: its head flag is "0" and both of its partner flags are "1".
        EXPECT_EQ(gKohoUmaHyo[2].AtamaAnd, QStringLiteral("0"));
        EXPECT_EQ(gKohoUmaHyo[2].HimoAnd + gKohoUmaHyo[2].HimoOr, QStringLiteral("11"));
        // Heads {1,2} crossed with partners {2,3} give the three pairs in the first two lists. The
        // head box pairs only the heads, giving 01=02. Two heads cannot make a trio, so the trio
        // list is empty and its button disabled.
        EXPECT_EQ(items(f.lstKaime[0]), QStringList({"01=02", "01=03", "02=03"}));
        EXPECT_EQ(items(f.lstKaime[1]), QStringList({"01=02", "01=03", "02=03"}));
        EXPECT_EQ(items(f.lstKaime[2]), QStringList({"01=02"}));
        EXPECT_TRUE(items(f.lstKaime[3]).isEmpty());
        EXPECT_TRUE(f.cmdTenkai[0]->isEnabled() && f.cmdTenkai[1]->isEnabled() && f.cmdTenkai[2]->isEnabled());
        EXPECT_FALSE(f.cmdTenkai[3]->isEnabled());

        // Quinella into the empty table: no question, every pair, allocated and shown.
        f.cmdTenkai[0]->click();
        EXPECT_TRUE(boxes.shown().empty());
        EXPECT_EQ(kaime(), QStringList({"馬連:0102", "馬連:0103", "馬連:0203"}));
        for (const KaimeHyoRec& r : gKaimeHyo)
            EXPECT_FALSE(r.KonyuKin.isEmpty()) << r.Kaime.toStdString();
        EXPECT_EQ(total("lblKaimeSuu"), QStringLiteral("3 点"));

        // Wide, keeping the rows: 0103 has no odds and is left out.
        boxes.expect(vbNo);
        boxes.expect();
        f.cmdTenkai[1]->click();
        EXPECT_EQ(boxes.texts(), QStringList({"資金配分表には、すでに買目がありますが、一旦クリアしますか？",
                                              "欠場馬の組み合わせは除外しました。"}));
        EXPECT_EQ(boxes.shown()[0].icon(), unsigned(vbQuestion));
        EXPECT_EQ(boxes.shown()[1].icon(), unsigned(vbExclamation));
        EXPECT_EQ(kaime(), QStringList({"馬連:0102", "馬連:0103", "馬連:0203", "ワイド:0102", "ワイド:0203"}));
        EXPECT_EQ(total("lblKaimeSuu"), QStringLiteral("5 点"));
        for (const KaimeHyoRec& r : gKaimeHyo)
            EXPECT_FALSE(r.KonyuKin.isEmpty()) << r.Kaime.toStdString();

        // The head box holds a pair the table has: it is appended again.
        boxes.clear();
        boxes.expect(vbNo);
        f.cmdTenkai[2]->click();
        EXPECT_EQ(boxes.shown().size(), 1u);
        EXPECT_EQ(kaime(), QStringList({"馬連:0102", "馬連:0103", "馬連:0203", "ワイド:0102", "ワイド:0203", "馬連:0102"}));
        EXPECT_EQ(total("lblKaimeSuu"), QStringLiteral("6 点"));

        // Clearing first leaves only the new rows.
        boxes.clear();
        // Answering Yes clears the table first, so only the new row is left.
        boxes.expect(vbYes);
        f.cmdTenkai[2]->click();
        EXPECT_EQ(kaime(), QStringList({"馬連:0102"}));
        EXPECT_EQ(total("lblKaimeSuu"), QStringLiteral("1 点"));
        EXPECT_TRUE(f.isVisible());
    });
    // The table built in the window stays after it closes.
    EXPECT_EQ(kaime(), QStringList({"馬連:0102"}));
}

TEST_F(frmKohoUmaJyokenTest, OutcomeMessagesAndATrioListWithoutOdds) {
    run([&](frmKohoUmaJyoken& f) {
        // Every horse a head, nobody a partner.
        condition(f, 1, 0, QStringLiteral("0"), 0, 1);
        condition(f, 2, 0, QStringLiteral("100"), 0, 1);
        boxes.expect();
        f.cmdOK->click();
        EXPECT_EQ(boxes.texts(), QStringList({"頭候補は抽出できましたが、ヒモ候補は抽出できませんでした。"}));
        EXPECT_EQ(boxes.shown()[0].icon(), unsigned(vbInformation));
        EXPECT_EQ(items(f.lstKaime[3]), QStringList({"01=02=03"}));
        EXPECT_EQ(items(f.lstKaime[2]), QStringList({"01=02", "01=03", "02=03"}));
        // The first two expansions need partners and stay disabled. The head box and the trio box
        // only need heads.
        EXPECT_FALSE(f.cmdTenkai[0]->isEnabled() || f.cmdTenkai[1]->isEnabled());
        EXPECT_TRUE(f.cmdTenkai[2]->isEnabled() && f.cmdTenkai[3]->isEnabled());

        // The race has no trio odds.
        boxes.clear();
        boxes.expect();
        // The trio expansion stops at the missing-odds message and adds nothing, so the count
        // reads "0 点".
        f.cmdTenkai[3]->click();
        EXPECT_EQ(boxes.texts(), QStringList({"オッズが取得されていません。"}));
        EXPECT_TRUE(gKaimeHyo.empty());
        EXPECT_EQ(total("lblKaimeSuu"), QStringLiteral("0 点"));

        // Partners only, then nobody: the lists of the last run go.
        const struct {
            const char* partner;
            const char* message;
        } outcomes[] = {{"0", "ヒモ候補は抽出できましたが、頭候補は抽出できませんでした。"},
                        {"100", "頭候補、ヒモ候補は抽出できませんでした。"}};
        // With heads now set to at least 100, no horse is a head. Partner "0" takes every horse
        // and "100" none. Either way the lists and buttons of the previous extraction are cleared.
        for (const auto& o : outcomes) {
            SCOPED_TRACE(o.partner);
            boxes.clear();
            boxes.expect();
            condition(f, 1, 0, QStringLiteral("100"), 0, 1);
            condition(f, 2, 0, QLatin1String(o.partner), 0, 1);
            f.cmdOK->click();
            EXPECT_EQ(boxes.texts(), QStringList({QString::fromUtf8(o.message)}));
            for (QListWidget* l : f.lstKaime)
                EXPECT_EQ(l->count(), 0);
            for (QPushButton* b : f.cmdTenkai)
                EXPECT_FALSE(b->isEnabled());
            EXPECT_TRUE(f.lblUmaban1[1]->text().isEmpty());
            // The first partner label is empty only when no partner was found, that is, for the
            // "100" case.
            EXPECT_EQ(f.lblUmaban2[1]->text().isEmpty(), o.partner[0] == '1');
        }
    });
}

}  // namespace

TEST_F(frmKohoUmaJyokenTest, CandidatesOfTheSearchedRaceGoIntoNoOtherRacesTable) {
    // Adds race 2 on the same day and course, with its own quinella odds for 0102.
    DB().execute(QStringLiteral("INSERT INTO RACE (Year, MonthDay, JyoCD, RaceNum, HassoTime) VALUES ('2026', '1216', '05', '02', '1630')"));
    AddOdds(RaceKey{kKey.kaisaibi, kKey.kaijyoNo, QStringLiteral("02")}, 4, QStringLiteral("0102"), 7.0);
    // Another tool window closing lets the screen move on to race 2 under the search window.
    EnableMainForms();
    screen->UpDown1_DownClick();
    ASSERT_EQ(screen->race().raceNo, QStringLiteral("02"));
    run([&](frmKohoUmaJyoken& f) {
        condition(f, 1, 0, QStringLiteral("8"), 1, 1);
        condition(f, 2, 0, QStringLiteral("8"), 0, 1);
        f.cmdOK->click();
        // The extraction itself showed no box, so only the mismatch message is queued.
        boxes.expect();
        f.cmdTenkai[0]->click();
        EXPECT_EQ(boxes.texts(), QStringList{"時系列分析データ検索のレースと分析画面のレースが異なるため、買目を展開しませんでした。"});
    });
    EXPECT_TRUE(gKaimeHyo.empty());
}
