// The V7 marks on the analysis screen: the V7 table and the reference heads on
// the race card picture, the favourite picture, YosoMark, and "V7環境設定".

#include "analysis/ui/JKOddsPart.h"
#include "analysis/ui/V7Part.h"
#include "analysis/ui/frmBunseki.h"
#include "platform/settings/Settings.h"
#include "platform/ui/Modal.h"
#include "shell/FormNames.h"
#include "shell/ui/Forms.h"
#include "shell/Globals.h"
#include "tests/analysis/ui/BunsekiHarness.h"
#include "tests/timeseries/V7Fixture.h"
#include "timeseries/V7.h"
#include "timeseries/ui/frmV7Env.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace koravel;
using namespace koravel::test;

namespace {

// Colours compared with label palettes: the frame colours and the title colour.
const QColor kWhite(255, 255, 255), kBlack(0, 0, 0), kBlue(0, 0, 255), kRed(255, 0, 0), kYellow(255, 255, 0);

// The literals are decoded as UTF-8, so mark symbols and Japanese titles compare as QStrings.
QStringList List(std::initializer_list<const char*> items) {
    QStringList out;
    for (const char* s : items)
        out << QString::fromUtf8(s);
    return out;
}

class V7PartTest : public ::testing::Test, protected BunsekiHarness {
protected:
    // The odds part is registered before the V7 part; gV7Hyo is a shared global, so it is emptied
    // before and after each test.
    void SetUp() override {
        prepare();
        gV7Hyo.clear();
        RegisterBunsekiPart(MakeJKOddsPart);
        RegisterBunsekiPart(MakeV7Part);
        ChooseJKRace();
    }
    void TearDown() override {
        end();
        gV7Hyo.clear();
    }
    frmBunseki& open() {
        // The screen has no parent; building it loads the race card and writes the marks, so it is
        // opened only after the test has added its rows.
        screen = new frmBunseki;
        return *screen;
    }
    QLabel* label(const QString& name) {
        // Labels are searched under the race card picture only; a missing label records a failure
        // but still returns null.
        auto* l = screen->pctShussoHyo->findChild<QLabel*>(name);
        EXPECT_NE(l, nullptr) << name.toStdString();
        return l;
    }
    QStringList column(const char* stem) {
        QStringList out;
        // Rows run from 1 to kV7Marks, with names such as "lblV7No_3".
        for (int r = 1; r <= kV7Marks; ++r)
            out << label(QStringLiteral("%1_%2").arg(QLatin1String(stem)).arg(r))->text();
        return out;
    }
    QStringList heads() { return {label(QStringLiteral("lblAtamaKoho_1"))->text(), label(QStringLiteral("lblAtamaKoho_2"))->text()}; }
    QColor back(const QString& name) {
        QLabel* l = label(name);
        // A label that does not fill its own background gives an invalid colour, so it never
        // matches kWhite or any other set colour.
        return l->autoFillBackground() ? l->palette().color(QPalette::Window) : QColor();
    }
    QColor fore(const QString& name) { return label(name)->palette().color(QPalette::WindowText); }
    QStringList yosoMark(const QString& raceNo = kJKRace.raceNo) {
        QStringList out;
        // Rows come back in rowid order, the order they were written, as "horse=mark".
        Recordset rs = DB().query(QStringLiteral("SELECT umaBan, mark FROM YosoMark WHERE kaisaibi = ? AND kaijyoNo = ? "
                                                 "AND raceNo = ? ORDER BY rowid"),
                                  {kJKRace.kaisaibi, kJKRace.kaijyoNo, raceNo});
        while (rs.next())
            out << rs.str(0) + QLatin1Char('=') + rs.str(1);
        return out;
    }
    void expectNoMarks() {
        EXPECT_EQ(column("lblV7No"), QStringList(kV7Marks, QString()));
        EXPECT_EQ(column("lblV7Umaban"), QStringList(kV7Marks, QString()));
        EXPECT_EQ(column("lblV7AD"), QStringList(kV7Marks, QString()));
        for (int r = 1; r <= kV7Marks; ++r)
            EXPECT_EQ(back(QStringLiteral("lblBackV7Umaban_%1").arg(r)), kWhite);
        EXPECT_TRUE(gV7Hyo.empty());
    }
    // Works the settings window when it opens.
    void onV7Env(std::function<void(frmV7Env&)> work) {
        // The driver runs `work` in place of a user while the dialog is shown modally and returns
        // the dialog's result; dynamic_cast to a reference throws if a different dialog opens.
        SetModalDriver([work](QDialog& d) {
            auto& w = dynamic_cast<frmV7Env&>(d);
            work(w);
            return w.result();
        });
    }

    // Horse 08 holds the seventh mark while horses 07 and 09 get X, matching the seventh row of
    // the V7 table.
    const QStringList kMarked = List({"01=1", "02=2", "03=3", "04=4", "05=5", "06=6", "07=X", "08=7", "09=X"});
};

}  // namespace

TEST_F(V7PartTest, TheRaceCardShowsTheMarks) {
    AddNineHorses();
    frmBunseki& s = open();
    ASSERT_TRUE(s.pctShussoHyo->isVisibleTo(&s));
    EXPECT_TRUE(label(QStringLiteral("lblV7No_1"))->isVisibleTo(&s));

    EXPECT_EQ(column("lblV7No"), List({"◎", "○", "▲", "△", "注", "⑥", "⑦"}));
    EXPECT_EQ(column("lblV7Umaban"), List({"01", "02", "03", "04", "05", "06", "08"}));
    // The numbers in this table are shown as whole values; the comment at the end of the line
    // gives the rounding used.
    EXPECT_EQ(column("lblV7AD"), List({"144", "102", "88", "84", "60", "65", "280"}));  // 87.5 away from zero
    EXPECT_EQ(column("lblV7AE"), List({"20", "27", "24", "18", "20", "14", "-20"}));
    // Horse numbers in their frame's colours: frame 1 black on white, 2 white on
    // black, 3 white on red, 4 white on blue.
    const struct {
        int row;
        QColor back, fore;
    } frames[] = {{1, kWhite, kBlack}, {3, kBlack, kWhite}, {5, kRed, kWhite}, {7, kBlue, kWhite}};
    for (const auto& f : frames) {
        SCOPED_TRACE(f.row);
        EXPECT_EQ(back(QStringLiteral("lblBackV7Umaban_%1").arg(f.row)), f.back);
        EXPECT_EQ(fore(QStringLiteral("lblV7Umaban_%1").arg(f.row)), f.fore);
    }
    EXPECT_EQ(label(QStringLiteral("lblV7Title_0"))->text(), QStringLiteral("V 7"));
    EXPECT_EQ(label(QStringLiteral("lblV7Title_5"))->text(), QStringLiteral("朝一"));
    EXPECT_EQ(back(QStringLiteral("lblBackV7Title")), QColor(0, 0, 64));
    EXPECT_EQ(fore(QStringLiteral("lblV7Title_2")), kWhite);

    // Heads 1, 7 and 8 qualify: the first two are shown, each on its frame's colour.
    EXPECT_EQ(heads(), List({"01", "07"}));
    EXPECT_EQ(label(QStringLiteral("lblAtamaKohoTitle"))->text(), QStringLiteral("参考頭"));
    EXPECT_EQ(back(QStringLiteral("shpAtamaKohoTitle")), kRed);
    EXPECT_EQ(back(QStringLiteral("shpAtamaKoho_1")), kWhite);
    // The second head, horse 07, is in frame 4, so its cell is blue with white text, while head 01
    // is on frame 1's white.
    EXPECT_EQ(back(QStringLiteral("shpAtamaKoho_2")), kBlue);
    EXPECT_EQ(fore(QStringLiteral("lblAtamaKoho_2")), kWhite);

    // The runners carry no popularity or odds yet: the favourite flag is "1"
    // and the sheet keeps it.
    EXPECT_EQ(s.mHonmeiFlag, QStringLiteral("1"));
    EXPECT_TRUE(s.pctHonmei->isVisibleTo(&s));
    EXPECT_FALSE(s.pctHonmei->pixmap().isNull());

    EXPECT_EQ(yosoMark(), kMarked);
    ASSERT_EQ(gV7Hyo.size(), 7u);
    // Row index 6 is the seventh mark: horse 08 in frame 4, with mark rank 7.
    EXPECT_EQ(gV7Hyo[6].Umaban, QStringLiteral("08"));
    EXPECT_EQ(gV7Hyo[6].Wakuban, QStringLiteral("4"));
    EXPECT_EQ(gV7Hyo[6].MarkJyuni, 7);
    EXPECT_TRUE(boxes.shown().empty());
}

TEST_F(V7PartTest, TheMarksSurviveACloseAndReopen) {
    AddNineHorses();
    open();
    const QStringList numbers = column("lblV7Umaban");
    screen->close();
    // The screen is deleted by hand, so the table that the reopened screen shows cannot come from
    // the first screen.
    delete screen.data();
    EXPECT_EQ(yosoMark(), kMarked);

    gV7Hyo.clear();
    // gV7Hyo is empty again, yet the reopened screen shows the same numbers and heads, and the
    // stored marks stay as they were.
    open();
    EXPECT_EQ(column("lblV7Umaban"), numbers);
    EXPECT_EQ(column("lblV7No").first(), QStringLiteral("◎"));
    EXPECT_EQ(heads(), List({"01", "07"}));
    EXPECT_EQ(yosoMark(), kMarked);
    EXPECT_EQ(gV7Hyo.size(), 7u);
}

TEST_F(V7PartTest, ARaceChangeLeavesNoMarkOfTheRaceBefore) {
    AddNineHorses();
    frmBunseki& s = open();
    ASSERT_EQ(heads(), List({"01", "07"}));
    ASSERT_TRUE(s.pctHonmei->isVisibleTo(&s));

    // Race 10 has nothing: no marks, no heads, no favourite picture.
    s.UpDown1_Up->click();
    // The up arrow moves to race 10 and the down arrow back to race 11.
    ASSERT_EQ(s.race().raceNo, QStringLiteral("10"));
    expectNoMarks();
    EXPECT_EQ(heads(), List({"", ""}));
    EXPECT_EQ(back(QStringLiteral("shpAtamaKoho_2")), kWhite);
    EXPECT_EQ(fore(QStringLiteral("lblAtamaKoho_2")), kBlack);
    EXPECT_FALSE(s.pctHonmei->isVisibleTo(&s));
    EXPECT_TRUE(yosoMark(QStringLiteral("10")).isEmpty());
    EXPECT_EQ(yosoMark(), kMarked);  // race 11 keeps its marks

    // Back to race 11: its marks again.
    s.UpDown1_Down->click();
    ASSERT_EQ(s.race().raceNo, QStringLiteral("11"));
    EXPECT_EQ(column("lblV7Umaban").last(), QStringLiteral("08"));
    EXPECT_EQ(heads(), List({"01", "07"}));
}

TEST_F(V7PartTest, TheSettingsWindowRebuildsTheMarks) {
    AddNineHorses();
    frmBunseki& s = open();
    // The screen is tracked under its form name before the settings window opens.
    TrackForm(&s, form::frmBunseki);
    EXPECT_TRUE(s.cmdV7Env->isEnabled());
    EXPECT_EQ(s.cmdV7Env->text(), QStringLiteral("V7環境設定"));

    // "閉じる": nothing stored, the same marks.
    onV7Env([&](frmV7Env& w) {
        EXPECT_FALSE(s.isEnabled());  // the screen waits while the window is open
        // An option is changed but "閉じる" is clicked, so neither the setting nor the marks may
        // change.
        w.cboV7_3_Kbn[1]->click();
        w.cmdClose->click();
    });
    s.cmdV7Env->click();
    EXPECT_TRUE(s.isEnabled());
    EXPECT_TRUE(GetSetting(QStringLiteral("cboV7_3_KBN")).isEmpty());
    EXPECT_EQ(yosoMark(), kMarked);

    // Seven hours before the 15:40 post: the last odds time falls on the first,
    // nothing moves, every horse qualifies and the marks follow the ranks.
    onV7Env([](frmV7Env& w) {
        EXPECT_EQ(w.parent(), nullptr);  // no main window here to own it
        w.cboV7_3_Kbn[1]->click();
        // "設定" stores option 1 and rebuilds the marks: horses 01 to 07 now take ranks 1 to 7, and
        // 08 and 09 get X.
        w.cmdSetei->click();
    });
    s.cmdV7Env->click();
    EXPECT_TRUE(s.isEnabled());
    EXPECT_EQ(GetSetting(QStringLiteral("cboV7_3_KBN")), QStringLiteral("1"));
    EXPECT_EQ(column("lblV7Umaban"), List({"01", "02", "03", "04", "05", "06", "07"}));
    EXPECT_EQ(yosoMark(), List({"01=1", "02=2", "03=3", "04=4", "05=5", "06=6", "07=7", "08=X", "09=X"}));
    EXPECT_EQ(gV7Hyo.size(), 7u);
}

TEST_F(V7PartTest, BeforePostWithoutAPostTimeStopsQuietly) {
    AddNineHorses();
    // A stored mark that the screen must leave untouched, since no rebuild takes place.
    DB().execute(QStringLiteral("INSERT INTO YosoMark VALUES (?, ?, ?, '03', '1')"),
                 {kJKRace.kaisaibi, kJKRace.kaijyoNo, kJKRace.raceNo});
    SaveSetting(QStringLiteral("cboV7_3_KBN"), QStringLiteral("1"));
    // With option 1 stored and this post-time value, building the screen shows no box and writes
    // no marks.
    gHassoTime = QStringLiteral("20260322000000");
    frmBunseki& s = open();
    EXPECT_TRUE(boxes.shown().empty());
    expectNoMarks();
    EXPECT_EQ(heads(), List({"", ""}));
    EXPECT_EQ(yosoMark(), List({"03=1"}));
    EXPECT_EQ(s.mHonmeiFlag, QStringLiteral("1"));  // as CheckHonmei left it
    EXPECT_FALSE(s.pctHonmei->isVisibleTo(&s));
}

TEST_F(V7PartTest, AFailedRewriteShowsNoMarksAndKeepsTheOld) {
    AddNineHorses();
    DB().execute(QStringLiteral("INSERT INTO YosoMark VALUES (?, ?, ?, '03', '1')"),
                 {kJKRace.kaisaibi, kJKRace.kaijyoNo, kJKRace.raceNo});
    // The trigger aborts the insert of horse 09, so the rewrite fails partway; none of the horses
    // written before 09 are kept, and the old row 03=1 stays.
    DB().execute(QStringLiteral("CREATE TRIGGER fail_mark BEFORE INSERT ON YosoMark WHEN NEW.umaBan = '09' "
                                "BEGIN SELECT RAISE(ABORT, 'disk full'); END"));
    boxes.expect();
    open();
    ASSERT_EQ(boxes.shown().size(), 1u);
    // One critical box with the error title reports the failure, and the card shows no marks.
    EXPECT_EQ(boxes.shown()[0].icon(), unsigned(vbCritical));
    EXPECT_EQ(boxes.shown()[0].title, QStringLiteral("エラーメッセージ"));
    expectNoMarks();
    EXPECT_EQ(yosoMark(), List({"03=1"}));
}
