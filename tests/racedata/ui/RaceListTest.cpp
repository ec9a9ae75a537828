/*
 * Tests the race list window and the helpers behind it, over rows inserted directly into SCHEDULE,
 * RACE and HASSOU_JIKOKU_CHANGE. Covered are the deadlines LoadRaceRows works out, ColourOf and
 * the captions, frmBangumi's choice of year, day and racecourse, its scroll bar and detail button,
 * the yearly schedule command, a full latest-information run over generated folder data, and
 * closing during an import. The fixture's factory makes a ScriptedJVLink each time a window is
 * built and applies `script` to it then, so a test must set `script` before open(). `scripted`
 * then points at the newest control, which the window owns. open() replaces any earlier window, so
 * each call reloads from the rows as they stand.
 */
#include "platform/jvlink/FolderJVLink.h"
#include "racedata/JVDispatch.h"
#include "racedata/JVImporters.h"
#include "racedata/JVLinkFactory.h"
#include "racedata/RaceList.h"
#include "racedata/ui/frmBangumi.h"
#include "shell/FormNames.h"
#include "shell/ui/Forms.h"
#include "shell/Globals.h"
#include "tests/support/ScriptedJVLink.h"
#include "tests/support/WindowFixtures.h"
#include "tests/support/TestSupport.h"
#include "tools/jvgen/JVGen.h"
#include "tools/sim/JVRecordBuilder.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>
#include <gtest/gtest.h>
#include <memory>

using namespace koravel;
using namespace koravel::test;
using koravel::sim::JVRecordBuilder;

namespace {

class RaceListTest : public test::DatabaseWindowTest {
protected:
    void SetUp() override {
        DatabaseWindowTest::SetUp();
        SetJVLinkFactory([this] {
            auto jv = std::make_unique<ScriptedJVLink>();
            scripted = jv.get();
            if (script)
                script(*jv);
            return jv;
        });
    }
    void TearDown() override {
        window.reset();
        SetJVLinkFactory({});
        ClearImporters();
        DatabaseWindowTest::TearDown();
    }

    // The weekday code as the schedule carries it: 1 Saturday, 2 Sunday, 4 Monday ... 8 Friday.
    void schedule(const QString& day, const QString& jyo) {
        // Qt numbers Monday 1 to Sunday 7. 20261213 is a Sunday, so 7 gives YoubiCD 2; a Monday
        // gives 1 + 3 = 4.
        const int dow = QDate::fromString(day, QStringLiteral("yyyyMMdd")).dayOfWeek();
        const QString youbi = QString::number(dow == 6 ? 1 : dow == 7 ? 2 : dow + 3);
        DB().execute(QStringLiteral("INSERT INTO SCHEDULE (Year, MonthDay, JyoCD, YoubiCD) VALUES (?, ?, ?, ?)"),
                     {day.left(4), day.mid(4), jyo, youbi});
    }
    void race(const QString& day, const QString& jyo, int num, const QString& post,
              const QString& name = QStringLiteral("テスト特別")) {
        // The race number is zero-padded to two digits (1 becomes "01"). The post time is stored
        // as given, malformed or not, and SyubetuCD and JyokenCD5 are fixed.
        DB().execute(QStringLiteral("INSERT INTO RACE (Year, MonthDay, JyoCD, RaceNum, HassoTime, Ryakusyo10, "
                                    "SyubetuCD, JyokenCD5) VALUES (?, ?, ?, ?, ?, ?, '13', '005')"),
                     {day.left(4), day.mid(4), jyo, QStringLiteral("%1").arg(num, 2, 10, QLatin1Char('0')), post, name});
    }
    void postTimeChange(const QString& day, const QString& jyo, const QString& num, const QString& at,
                        const QString& hour, const QString& minute) {
        // Several changes may exist for one race. In the deadline test, the one with the later
        // HappyoTime, "12131200", is the one that counts.
        DB().execute(QStringLiteral("INSERT INTO HASSOU_JIKOKU_CHANGE (Year, MonthDay, JyoCD, RaceNum, HappyoTime, "
                                    "AtoJi, AtoFun) VALUES (?, ?, ?, ?, ?, ?, ?)"),
                     {day.left(4), day.mid(4), jyo, num, at, hour, minute});
    }
    frmBangumi& open() {
        window = std::make_unique<frmBangumi>();
        return *window;
    }
    // Finds a grid label by object name, e.g. "lblRaceNo_1" for the first visible row.
    QString caption(const char* name) const { return window->findChild<QLabel*>(QLatin1String(name))->text(); }

    ScriptedMsgBox boxes;
    FixedClock clock{Jst(2026, 12, 16, 9, 0)};
    std::function<void(ScriptedJVLink&)> script;
    ScriptedJVLink* scripted = nullptr;
    std::unique_ptr<frmBangumi> window;
};

}  // namespace

// The deadline is the post time less two minutes: 1500 gives 1458, 1510 gives 1508. Race 4's
// newest change moves 1530 to 1600, giving 1558. Post 0000 less two minutes falls on the previous
// day, 202612122358. Posts that are too short, out of range or written in full-width digits give
// no deadline.
TEST_F(RaceListTest, DeadlineIsThePostTimeOrItsNewestChangeLessTwoMinutes) {
    const QString day = QStringLiteral("20261213");
    struct Case {
        int num;
        const char* post;
        const char* deadline;
        const char* moment;
        const char* postShown;
    } cases[] = {
        {1, "1500", "1458", "202612131458", "1500"},
        {2, "1501", "1459", "202612131459", "1501"},
        {3, "1510", "1508", "202612131508", "1510"},
        {4, "1530", "1558", "202612131558", "1600"},  // changed to 16:00
        {5, "0000", "2358", "202612122358", "0000"},  // just after midnight: the day before
        {6, "0001", "2359", "202612122359", "0001"},
        {7, "15", "", "", ""},                          // no usable post time
        {8, "2460", "", "", ""},
        {9, "１５００", "", "", ""},                    // full-width digits are no time
    };
    for (const auto& c : cases)
        race(day, QStringLiteral("05"), c.num, QLatin1String(c.post));
    // Race 4 has two changes. The later announcement, to 16:00, is used rather than the 15:45.
    postTimeChange(day, QStringLiteral("05"), QStringLiteral("04"), QStringLiteral("12131000"), QStringLiteral("15"),
                   QStringLiteral("45"));
    postTimeChange(day, QStringLiteral("05"), QStringLiteral("04"), QStringLiteral("12131200"), QStringLiteral("16"),
                   QStringLiteral("00"));

    const QVector<RaceListRec> rows = LoadRaceRows(day, QStringLiteral("05"));
    ASSERT_EQ(rows.size(), 9);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.num);
        auto it = std::find_if(rows.begin(), rows.end(), [&](const RaceListRec& r) { return r.RaceNum.toInt() == c.num; });
        ASSERT_NE(it, rows.end());
        EXPECT_EQ(it->ShimekiriTime, QLatin1String(c.deadline));
        EXPECT_EQ(it->ShimekiriAt, QLatin1String(c.moment));
        EXPECT_EQ(it->HassoTime, QLatin1String(c.postShown));
        // Rows without a deadline stay black and have an empty caption.
        if (!*c.deadline) {
            EXPECT_EQ(ColourOf(*it, clock.now()), DeadlineColour::Black);
            EXPECT_EQ(DeadlineCaption(it->ShimekiriTime), QString());
        }
    }
}

// With a deadline of 15:58, rows are blue until 15:52:59, red from 15:53:00 (five minutes before)
// until 15:57:59, and black from the deadline on. Any earlier moment, the day before included, is
// blue.
TEST_F(RaceListTest, ColoursByTheTimeLeft) {
    RaceListRec r;
    r.ShimekiriTime = QStringLiteral("1558");
    r.ShimekiriAt = QStringLiteral("202612161558");
    struct Case {
        int hour, minute, second;
        DeadlineColour colour;
    } cases[] = {
        {15, 52, 0, DeadlineColour::Blue}, {15, 52, 59, DeadlineColour::Blue}, {15, 53, 0, DeadlineColour::Red},
        {15, 57, 59, DeadlineColour::Red}, {15, 58, 0, DeadlineColour::Black}, {16, 10, 0, DeadlineColour::Black},
        {9, 0, 0, DeadlineColour::Blue},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1:%2:%3").arg(c.hour).arg(c.minute).arg(c.second).toStdString());
        EXPECT_EQ(ColourOf(r, Jst(2026, 12, 16, c.hour, c.minute, c.second)), c.colour);
    }
    EXPECT_EQ(ColourOf(r, Jst(2026, 12, 15, 23, 59)), DeadlineColour::Blue);  // the day before
    EXPECT_EQ(DeadlineCaption(r.ShimekiriTime), QStringLiteral("15時58分"));
}

TEST_F(RaceListTest, RaceNumberCaptions) {
    // The leading zero is dropped and a full-width space follows the R.
    EXPECT_EQ(RaceNoCaption(QStringLiteral("01")), QStringLiteral("1R　"));
    EXPECT_EQ(RaceNoCaption(QStringLiteral("12")), QStringLiteral("12R　"));
}

TEST_F(RaceListTest, WindowShowsTheLatestMeetingDayNotAfterToday) {
    // Today is the Monday after a weekend meeting.
    clock.set(Jst(2026, 12, 14, 12, 0));
    // The year list holds 2025 and 2026. Of 2026's five meeting days, each scheduled at two
    // racecourses but listed once, the window takes 13 December: the latest on or before the 14th,
    // which skips the 19th.
    for (const char* day : {"20261205", "20261206", "20261212", "20261213", "20261219"}) {
        schedule(QLatin1String(day), QStringLiteral("05"));
        schedule(QLatin1String(day), QStringLiteral("09"));
    }
    schedule(QStringLiteral("20251228"), QStringLiteral("06"));
    race(QStringLiteral("20261213"), QStringLiteral("09"), 1, QStringLiteral("1005"));
    race(QStringLiteral("20261213"), QStringLiteral("05"), 1, QStringLiteral("1000"));

    frmBangumi& w = open();
    EXPECT_EQ(w.cboYear->count(), 2);
    EXPECT_EQ(w.cboYear->currentText(), QStringLiteral("2026年"));
    EXPECT_EQ(w.cboMMDD->count(), 5);  // each meeting day once
    EXPECT_EQ(w.cboMMDD->currentText(), QStringLiteral("12月13日 (日)"));
    EXPECT_EQ(gKaisaibi, QStringLiteral("20261213"));
    EXPECT_EQ(w.optJyoCD[0]->text(), QStringLiteral("全開催場"));
    EXPECT_EQ(w.optJyoCD[1]->text(), QStringLiteral("東京"));
    EXPECT_EQ(w.optJyoCD[2]->text(), QStringLiteral("阪神"));
    EXPECT_FALSE(w.optJyoCD[3]->isVisibleTo(&w));
    ASSERT_EQ(w.raceList().size(), 2);
    EXPECT_EQ(w.raceList()[0].JyoName, QStringLiteral("東京"));  // by post time
    EXPECT_EQ(caption("lblRaceNo_1"), QStringLiteral("1R　"));
    // Race 1 at 09 posts at 1005; less two minutes gives 10:03.
    EXPECT_EQ(caption("lblDewaShimekiri_2"), QStringLiteral("10時03分"));
    EXPECT_TRUE(w.Timer1->isActive());
    // Opening the window only initialises the JV-Link; nothing is downloaded.
    EXPECT_EQ(scripted->calls, QStringList{QStringLiteral("JVInit UNKNOWN")});

    // Button 2 is racecourse 09, so the list narrows to its single race.
    w.optJyoCD[2]->click();
    ASSERT_EQ(w.raceList().size(), 1);
    EXPECT_EQ(w.raceList()[0].JyoCD, QStringLiteral("09"));
}

TEST_F(RaceListTest, WithoutThisYearsScheduleNothingIsChosen) {
    // The clock's year, 2026, has no schedule, so the year list holds only 2025 with nothing
    // selected, and no day, racecourse or race is shown.
    schedule(QStringLiteral("20251228"), QStringLiteral("06"));
    frmBangumi& w = open();
    EXPECT_EQ(w.cboYear->count(), 1);
    EXPECT_EQ(w.cboYear->currentIndex(), -1);
    EXPECT_EQ(w.cboMMDD->count(), 0);
    EXPECT_TRUE(gKaisaibi.isEmpty());
    EXPECT_EQ(w.optJyoCD[0]->text(), QStringLiteral("全開催場"));
    for (int i = 1; i < w.optJyoCD.size(); ++i)
        EXPECT_FALSE(w.optJyoCD[i]->isVisibleTo(&w));
    EXPECT_TRUE(w.raceList().isEmpty());

    // The command stops at an information box before any open.
    boxes.expect();
    w.cmdSaishin->click();
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown()[0].text, QStringLiteral("年間スケジュールを先に取得してください。"));
    EXPECT_EQ(boxes.shown()[0].icon(), unsigned(vbInformation));
    EXPECT_EQ(scripted->calls, QStringList{QStringLiteral("JVInit UNKNOWN")});
}

// Fifteen rows show at once. The scroll bar appears from fifteen races on, and its maximum is the
// number of races less fifteen: sixteen races give 1, and scrolling by one shows races 2 to 16.
TEST_F(RaceListTest, ScrollBarFromFifteenRacesOn) {
    const QString day = QStringLiteral("20261216");
    schedule(day, QStringLiteral("05"));
    struct Case {
        int races;
        bool shown;
        int maximum;
    } cases[] = {{14, false, 0}, {15, true, 0}, {16, true, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.races);
        DB().execute(QStringLiteral("DELETE FROM RACE"));
        for (int i = 1; i <= c.races; ++i)
            race(day, QStringLiteral("05"), i, QStringLiteral("%1").arg(900 + 20 * i, 4, 10, QLatin1Char('0')));
        // A new window for each case, so each count is loaded from the start.
        frmBangumi& w = open();
        EXPECT_EQ(w.VScroll1->isVisibleTo(&w), c.shown);
        EXPECT_EQ(w.VScroll1->maximum(), c.maximum);
        EXPECT_EQ(w.cmdYomikomi[15]->isVisibleTo(&w), c.races >= 15);
        if (c.maximum > 0) {
            w.VScroll1->setValue(1);
            EXPECT_EQ(caption("lblRaceNo_1"), QStringLiteral("2R　"));
            EXPECT_EQ(caption("lblRaceNo_15"), QStringLiteral("16R　"));
        }
    }
}

// Five racecourses need a sixth button after button 0. Button 5 is the fifth racecourse, 10, and
// it must be shown and usable.
TEST_F(RaceListTest, DaysWithMoreRacecoursesThanButtonsStayReachable) {
    const QString day = QStringLiteral("20261216");
    for (const char* jyo : {"05", "06", "08", "09", "10"}) {
        schedule(day, QLatin1String(jyo));
        race(day, QLatin1String(jyo), 1, QStringLiteral("1000"));
    }
    frmBangumi& w = open();
    ASSERT_GE(w.optJyoCD.size(), 6);
    EXPECT_EQ(w.optJyoCD[5]->text(), QStringLiteral("小倉"));
    EXPECT_TRUE(w.optJyoCD[5]->isVisibleTo(&w));
    w.optJyoCD[5]->click();
    ASSERT_EQ(w.raceList().size(), 1);
    EXPECT_EQ(w.raceList()[0].JyoCD, QStringLiteral("10"));
}

TEST_F(RaceListTest, RacecourseButtonsFollowTheChosenDay) {
    for (const char* jyo : {"05", "06", "08", "09", "10"})
        schedule(QStringLiteral("20261212"), QLatin1String(jyo));
    for (const char* jyo : {"05", "09"})
        schedule(QStringLiteral("20261213"), QLatin1String(jyo));
    schedule(QStringLiteral("20270105"), QStringLiteral("06"));  // a year whose days all lie ahead
    frmBangumi& w = open();
    ASSERT_EQ(gKaisaibi, QStringLiteral("20261213"));
    // The frame's height on 13 December, with three buttons shown. Later days with few racecourses
    // must return to this height.
    const int fourButtons = w.fraJyo->height();
    const auto chooseDay = [&](int index) {
        // cboMMDD_Click is called directly after the index is set.
        w.cboMMDD->setCurrentIndex(index);
        w.cboMMDD_Click();
    };
    const auto visibleButtons = [&] {
        int n = 0;
        for (QPushButton* b : w.optJyoCD)
            n += b->isVisibleTo(&w) ? 1 : 0;
        return n;
    };

    chooseDay(0);  // 12 December: five racecourses
    EXPECT_EQ(visibleButtons(), 6);
    EXPECT_GT(w.fraJyo->height(), fourButtons);
    w.optJyoCD[5]->click();
    EXPECT_EQ(w.selectedJyoCD(), QStringLiteral("10"));

    chooseDay(1);  // 13 December: two racecourses, the frame as small as before
    EXPECT_EQ(visibleButtons(), 3);
    EXPECT_EQ(w.fraJyo->height(), fourButtons);
    // Changing the day drops the racecourse chosen before and returns to "00", button 0.
    EXPECT_EQ(w.selectedJyoCD(), QStringLiteral("00"));
    EXPECT_TRUE(w.optJyoCD[0]->isChecked());

    // A year without a day to show: no racecourse stays chosen from the day before.
    w.optJyoCD[2]->click();
    ASSERT_EQ(w.selectedJyoCD(), QStringLiteral("09"));
    // 2027's only day, 5 January, lies after the clock's 16 December 2026, so nothing is shown for
    // that year.
    w.cboYear->setCurrentIndex(1);
    w.cboYear_Click();
    EXPECT_TRUE(gKaisaibi.isEmpty());
    EXPECT_EQ(w.selectedJyoCD(), QStringLiteral("00"));
    EXPECT_TRUE(w.optJyoCD[0]->isChecked());
    EXPECT_FALSE(w.optJyoCD[2]->isChecked());
    // The chosen button is drawn in red and the others in black.
    EXPECT_EQ(w.optJyoCD[2]->palette().color(QPalette::ButtonText), QColor(0, 0, 0));
    EXPECT_EQ(w.optJyoCD[0]->palette().color(QPalette::ButtonText), QColor(255, 0, 0));
    EXPECT_EQ(visibleButtons(), 1);
    EXPECT_EQ(w.fraJyo->height(), fourButtons);
    EXPECT_TRUE(w.raceList().isEmpty());
}

// Detail on race 11 sets the day, racecourse and race-number globals before the analysis form is
// made. It also sets the deadline as a full moment with seconds: 1540 less two minutes gives
// 20261216153800.
TEST_F(RaceListTest, DetailSetsTheCurrentRaceAndOpensTheAnalysisScreen) {
    const QString day = QStringLiteral("20261216");
    schedule(day, QStringLiteral("05"));
    race(day, QStringLiteral("05"), 11, QStringLiteral("1540"));
    QString opened;
    RegisterForm(form::frmBunseki, [&] {
        opened = gKaisaibi + gKaijyoNo + gRaceNo + gShimekiriTime;
        return new QWidget;
    });
    frmBangumi& w = open();
    // Button 1 belongs to the first row, the day's only race.
    w.cmdYomikomi[1]->click();
    EXPECT_EQ(opened, QStringLiteral("202612160511") + QStringLiteral("20261216153800"));
    EXPECT_EQ(gKaijyoName, QStringLiteral("東京"));
    EXPECT_NE(FindForm(form::frmBunseki), nullptr);
    EXPECT_TRUE(w.cmdYomikomi[1]->isEnabled());
    // Deletes the widget the registered factory made, so it does not outlive the test.
    delete FindForm(form::frmBunseki);
}

TEST_F(RaceListTest, YearlyScheduleCommandLeavesEachDayOnce) {
    RegisterJVImporters();
    auto ys = [](const char* day, const char* jyo) {
        // Each YS record carries an eight-digit day and a racecourse code at the builder's
        // offsets.
        return QByteArray(JVRecordBuilder("YS", 382).str(3, 1, QStringLiteral("1")).num(12, 8, QString::fromLatin1(day).toLongLong())
                              .str(20, 2, QLatin1String(jyo)).str(26, 1, QStringLiteral("1")));
    };
    // The two stored files both contain (12, 05) and (13, 05). SCHEDULE ends with four rows, one
    // per day and racecourse, and the day list with two days.
    script = [&](ScriptedJVLink& jv) {
        jv.stored(QStringLiteral("YSCH")).records({ys("20261212", "05"), ys("20261212", "09"), ys("20261213", "05")}).eof()
            .records({ys("20261212", "05"), ys("20261213", "05"), ys("20261213", "09")}).end();
    };
    frmBangumi& w = open();
    boxes.expect(vbYes);
    w.cmdYSCH->click();
    EXPECT_EQ(w.cboMMDD->count(), 2);
    EXPECT_EQ(DB().scalar(QStringLiteral("SELECT count(*) FROM SCHEDULE")).toInt(), 4);
    EXPECT_TRUE(w.cmdSaishin->isEnabled());
    EXPECT_TRUE(w.Timer1->isActive());
    EXPECT_EQ(w.lblMsg->text(), QString());
}

// A full run against FolderJVLink over files GenerateJVData writes for one racecourse with three
// races on 16 December at 12:00. Runner and day counts are checked against the generator's summary
// rather than fixed numbers.
TEST_F(RaceListTest, LatestInformationWithOddsAndTimeSeriesFillsTheDayFromTheDataFolder) {
    RegisterJVImporters();
    const QString data = folder.file(QStringLiteral("JVData"));
    jvgen::JVGenOptions options;
    options.day = QDate(2026, 12, 16);
    options.now = QTime(12, 0);
    options.courses = 1;
    options.races = 3;
    const jvgen::JVGenSummary made = jvgen::GenerateJVData(data, options);
    // Replaces the fixture's factory, so the window reads the generated folder instead of a
    // script.
    SetJVLinkFactory([data] { return std::make_unique<FolderJVLink>(data); });

    // The schedule first, as a user would on a fresh installation.
    frmBangumi& w = open();
    boxes.expect(vbYes);
    w.cmdYSCH->click();
    ASSERT_EQ(gKaisaibi, QStringLiteral("20261216"));
    EXPECT_EQ(w.cboMMDD->count(), made.scheduleDays);

    w.chkOddsGet->setChecked(true);
    w.chkJKOddsGet->setChecked(true);
    boxes.expect(vbYes);
    w.cmdSaishin->click();
    // Two boxes in all: the yearly schedule question, then this one.
    ASSERT_EQ(boxes.shown().size(), 2u);
    EXPECT_EQ(boxes.shown()[1].text, QStringLiteral("最新情報を取得しますか"));
    EXPECT_EQ(w.lblMsg->text(), QString());

    const auto count = [](const char* sql) { return DB().scalar(QString::fromLatin1(sql)).toInt(); };
    EXPECT_EQ(count("SELECT count(*) FROM RACE WHERE Year = '2026' AND MonthDay = '1216'"), 3);
    // Rows numbered 00 are left out of the runner counts.
    EXPECT_EQ(count("SELECT count(*) FROM UMA_RACE WHERE Year = '2026' AND MonthDay = '1216' AND Umaban <> '00'"),
              made.runners);
    // Runners carry their win odds; each race has its quinella in full (trio and trifecta
    // come with the real-time odds only when the settings ask for them).
    EXPECT_GT(count("SELECT count(*) FROM UMA_RACE WHERE Year = '2026' AND MonthDay = '1216' AND Odds <> '0000'"), 0);
    auto races = DB().query(QStringLiteral("SELECT r.RaceNum, (SELECT count(*) FROM UMA_RACE u WHERE u.Year = r.Year "
                                           "AND u.MonthDay = r.MonthDay AND u.JyoCD = r.JyoCD AND u.RaceNum = r.RaceNum "
                                           "AND u.Umaban <> '00') FROM RACE r WHERE r.Year = '2026' AND r.MonthDay = '1216'"));
    // Each race with n runners must hold every pair of them once under shubetu '4', n(n − 1) / 2
    // rows: 8 runners give 28.
    while (races.next()) {
        const int n = races.value(1).toInt();
        SCOPED_TRACE(races.str(0).toStdString());
        EXPECT_EQ(DB().scalar(QStringLiteral("SELECT count(*) FROM odds WHERE kaisaibi = '20261216' AND raceNo = ? "
                                             "AND shubetu = '4'"),
                              {races.str(0)})
                      .toInt(),
                  n * (n - 1) / 2);
    }
    EXPECT_GT(count("SELECT count(*) FROM JKOdds WHERE kaisaibi = '20261216'"), 0);

    // The grid lists the day's races with their deadlines.
    ASSERT_EQ(w.raceList().size(), 3);
    EXPECT_EQ(caption("lblRaceNo_1"), QStringLiteral("1R　"));
    EXPECT_FALSE(caption("lblRaceName_1").trimmed().isEmpty());
    // The third row's deadline caption ends in 分, so a time was worked out for it.
    EXPECT_TRUE(caption("lblDewaShimekiri_3").endsWith(QStringLiteral("分")));
    EXPECT_TRUE(w.cmdSaishin->isEnabled());
}

TEST_F(RaceListTest, ClosingDuringAnImportWaitsForItsEnd) {
    schedule(QStringLiteral("20261216"), QStringLiteral("05"));
    bool closedDuring = true;
    // The importer tries to close the window in the middle of an import. close() returns false and
    // the window stays open.
    SetImporter(QStringLiteral("YS"), 40, [&](const QByteArray&, JVMessage*) { closedDuring = window->close(); });
    script = [](ScriptedJVLink& jv) { jv.stored(QStringLiteral("YSCH")).record(JVRecordBuilder("YS", 40)).end(); };
    frmBangumi& w = open();
    w.show();
    boxes.expect(vbYes);
    w.cmdYSCH->click();
    EXPECT_FALSE(closedDuring);
    EXPECT_TRUE(w.isVisible());
    // Processing posted events and DoEvents after the command lets the refused close take effect.
    QCoreApplication::sendPostedEvents();
    DoEvents();
    EXPECT_FALSE(w.isVisible());
}
