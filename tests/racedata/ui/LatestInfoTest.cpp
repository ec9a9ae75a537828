// The race list's "最新情報取得" on a scripted JV-Link: which downloads it opens
// with the boxes ticked or not, which rows go between them, and what a failure
// part-way leaves.

#include "platform/Error.h"
#include "racedata/ImportSupport.h"
#include "racedata/JVDispatch.h"
#include "racedata/JVImporters.h"
#include "racedata/JVLinkFactory.h"
#include "racedata/ui/frmBangumi.h"
#include "shell/ui/Forms.h"
#include "tests/racedata/ImportFixture.h"
#include "tests/support/ScriptedJVLink.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QThread>
#include <QTimer>
#include <functional>
#include <memory>

using namespace koravel;
using namespace koravel::test;

namespace {

// The day every scripted download and every seeded row of "the day" uses. SetUp asserts the window
// opens on it, with schedule rows for both racecourses and the clock fixed at 09:00 that day.
const QString kDay = QStringLiteral("20261216");
// Race 11 at racecourse 05. Its seeded rows are the ones the stored read replaces.
const RaceId kTokyo11{.day = kDay, .jyo = QStringLiteral("05"), .race = QStringLiteral("11")};
// Race 01 at racecourse 09. It has no seeded rows, so everything written for it is new.
const RaceId kHanshin01{.day = kDay, .jyo = QStringLiteral("09"), .race = QStringLiteral("01")};

// A race record with the post time written as a four-character string. With "1540" here and "1000"
// for kHanshin01, race 01 at 09 lists first in the window.
QByteArray RA(const RaceId& r, const char* post) { return RaceRecord("RA", 1272, r).str(874, 4, post); }
// A runner record with the runner number at two digits and, in the field before it, (umaban + 1) /
// 2: runners 1 and 2 both give 1, and runner 3 gives 2.
QByteArray SE(const RaceId& r, int umaban) {
    return RaceRecord("SE", 555, r).num(28, 1, (umaban + 1) / 2).num(29, 2, umaban).str(41, 36, "テスト馬");
}
// Win and place odds (tenths) of horses 1, 2, ...
QByteArray O1(const RaceId& r, std::initializer_list<int> tenths) { return WithO1Odds(RaceRecord("O1", 962, r), tenths); }

// Appends the caller's text to "SELECT count(*) FROM ", so it takes a table name with an optional
// WHERE clause, e.g. "RACE WHERE MonthDay = '1215'".
qint64 count(const QString& tableAndWhere) {
    return DB().scalar(QStringLiteral("SELECT count(*) FROM ") + tableAndWhere).toLongLong();
}

// The rows the command replaces, of the day, and those of another day.
QString snapshot() {
    // RACE and UMA_RACE carry the day as Year and MonthDay, while odds and JKOdds use a single
    // kaisaibi column, so each table gets its own filter.
    const QString day = QStringLiteral(" WHERE Year = '2026' AND MonthDay = '1216'");
    // The control records this text at each open's first read, and the tests compare whole
    // strings, so its wording must match kSeeded and the expected lists. The last field adds the
    // 1215 RACE row and the 1215 odds row (1 + 1 = 2); every expectation keeps it at 2, showing
    // the command leaves other days alone.
    return QStringLiteral("rows RACE=%1 UMA_RACE=%2 odds=%3 JKOdds=%4 other=%5")
        .arg(count(QStringLiteral("RACE") + day))
        .arg(count(QStringLiteral("UMA_RACE") + day))
        .arg(count(QStringLiteral("odds WHERE kaisaibi = '20261216'")))
        .arg(count(QStringLiteral("JKOdds WHERE kaisaibi = '20261216'")))
        .arg(count(QStringLiteral("RACE WHERE MonthDay = '1215'")) + count(QStringLiteral("odds WHERE kaisaibi = '20261215'")));
}

// The day's races at two racecourses, their runners and, in a file of its own, odds.
void scriptStored(ScriptedJVLink& jv) {
    // One stored download. The first file holds two races and three runners, so a full read leaves
    // RACE=2 and UMA_RACE=3. After eof, a second file holds only race 11's odds for two horses,
    // the four rows behind odds=4. This is the file the command skips with JVSkip when the odds
    // box is off.
    jv.stored(QStringLiteral("RACE"), kJVOk, 1)
        .status({1})
        .records({RA(kTokyo11, "1540"), SE(kTokyo11, 1), SE(kTokyo11, 2), RA(kHanshin01, "1000"), SE(kHanshin01, 1)})
        .eof()
        .record(O1(kTokyo11, {35, 60}))
        .end();
}

// The four day-wide real-time downloads deliver nothing. The per-race ones are keyed by day,
// racecourse and race number, e.g. kDay + "0511" for race 11 at 05.
void scriptRealTime(ScriptedJVLink& jv) {
    for (const char* spec : {"0B12", "0B13", "0B14", "0B11"})
        jv.realtime(QLatin1String(spec), kDay).end();
    // Three horses give six odds rows, which replace race 11's four stored ones: odds goes from 4
    // to 6, then race 01's two horses add four more for 10.
    jv.realtime(QStringLiteral("0B30"), kDay + QStringLiteral("0511")).record(O1(kTokyo11, {22, 80, 150})).end();
    jv.realtime(QStringLiteral("0B30"), kDay + QStringLiteral("0901")).record(O1(kHanshin01, {40, 50})).end();
    // Race 11's time series for three horses becomes the six JKOdds rows. Race 01's time-series
    // download is empty, so JKOdds stays at 6.
    jv.realtime(QStringLiteral("0B41"), kDay + QStringLiteral("0511")).record(O1(kTokyo11, {25, 70, 140})).end();
    jv.realtime(QStringLiteral("0B41"), kDay + QStringLiteral("0901")).end();
}

// What seed() leaves: races 11 and 12, three runners, five odds rows and the two rows of the other
// day. These are the expected rows whenever the command stops before deleting anything.
const char* const kSeeded = "rows RACE=2 UMA_RACE=3 odds=5 JKOdds=0 other=2";

// Each test gets a window on kDay built over the seeded rows. Its JV-Link is a ScriptedJVLink
// reached through `scripted`, a raw pointer into an object the window owns.
class LatestInfoTest : public ImportTest {
protected:
    void SetUp() override {
        ImportTest::SetUp();
        UnregisterForms();
        ClearImporters();
        RegisterJVImporters();
        // Schedule rows for both racecourses on the day let the window choose kDay and show both
        // racecourses.
        for (const char* jyo : {"05", "09"})
            DB().execute(QStringLiteral("INSERT INTO SCHEDULE (Year, MonthDay, JyoCD, YoubiCD) VALUES ('2026', '1216', ?, '6')"),
                         {QLatin1String(jyo)});
        // Seeded before the window is built, so the window's first race list already holds the old
        // rows.
        seed();
        // The window takes ownership of the control the factory returns. `scripted` stays valid
        // only while the window lives.
        SetJVLinkFactory([this] {
            auto jv = std::make_unique<ScriptedJVLink>();
            scripted = jv.get();
            return jv;
        });
        window = std::make_unique<frmBangumi>();
        // From here on, every open's first read records snapshot(). The call list therefore shows
        // the rows as they stood before that download wrote anything.
        scripted->noteAtFirstRead = snapshot;
        // Drops the JVInit made while the window was built, so call lists start with the command's
        // own calls.
        scripted->calls.clear();
        ASSERT_EQ(gKaisaibi, kDay);
    }
    void TearDown() override {
        // The window goes first because it owns the control `scripted` points at; the factory and
        // the importers are reset after it.
        window.reset();
        SetJVLinkFactory({});
        ClearImporters();
        UnregisterForms();
        ImportTest::TearDown();
    }

    // An older version of the day (a race no longer delivered among them) and another day.
    static void seed() {
        for (const char* race : {"11", "12"})
            DB().execute(QStringLiteral("INSERT INTO RACE (Year, MonthDay, JyoCD, RaceNum, HassoTime) "
                                        "VALUES ('2026', '1216', '05', ?, '1500')"),
                         {QLatin1String(race)});
        for (const char* uma : {"01", "02", "03"})
            DB().execute(QStringLiteral("INSERT INTO UMA_RACE (Year, MonthDay, JyoCD, RaceNum, Umaban) "
                                        "VALUES ('2026', '1216', '05', '11', ?)"),
                         {QLatin1String(uma)});
        // Three odds rows for race 11 and two for race 12, five in all. With the odds box ticked,
        // race 12's rows are deleted too, even though race 12 is no longer delivered.
        for (const auto& [race, kaime] : {std::pair{"11", "01"}, {"11", "02"}, {"11", "03"}, {"12", "01"}, {"12", "02"}})
            DB().execute(QStringLiteral("INSERT INTO odds VALUES ('20261216', '05', ?, '1', ?, 9.9, 0)"),
                         {QLatin1String(race), QLatin1String(kaime)});
        // One race row and one odds row of 15 December: the other=2 that no outcome may change.
        DB().execute(QStringLiteral("INSERT INTO RACE (Year, MonthDay, JyoCD, RaceNum) VALUES ('2026', '1215', '05', '11')"));
        DB().execute(QStringLiteral("INSERT INTO odds VALUES ('20261215', '05', '11', '1', '01', 3.3, 0)"));
    }

    // The seeded rows again and a control with a new script.
    void fresh(const std::function<void(ScriptedJVLink&)>& script) {
        // Emptying all four tables before seeding makes each case start from kSeeded, whatever the
        // previous case left behind.
        for (const char* table : {"RACE", "UMA_RACE", "odds", "JKOdds"})
            DB().execute(QStringLiteral("DELETE FROM ") + QLatin1String(table));
        seed();
        *scripted = ScriptedJVLink();
        // The control is replaced in place, so the window keeps the same pointer. JVInit is called
        // again because the new object never went through the window's start, and the call list is
        // cleared after it.
        scripted->JVInit(QStringLiteral("UNKNOWN"));
        scripted->noteAtFirstRead = snapshot;
        scripted->calls.clear();
        // Drops the previous case's box expectations and records, so run() sets each case's
        // answers afresh.
        boxes.clear();
        script(*scripted);
    }
    // Stored first, then real time, the order in which the command opens them.
    static void scriptAll(ScriptedJVLink& jv) {
        scriptStored(jv);
        scriptRealTime(jv);
    }

    // Answers the question with Yes; `errorBoxes` more boxes are expected.
    void run(bool odds, bool timeSeries, int errorBoxes = 0) {
        window->chkOddsGet->setChecked(odds);
        window->chkJKOddsGet->setChecked(timeSeries);
        // Expectations go in before the click, because click() returns only once the whole command
        // has ended, with its boxes answered along the way.
        boxes.expect(vbYes);
        for (int i = 0; i < errorBoxes; ++i)
            boxes.expect();
        window->cmdSaishin->click();
    }
    // By default keeps opens, JVStatus, JVSkip and the snapshots noted at first reads.
    QStringList calls(const QStringList& dropped = {"JVRead", "JVClose"}) const {
        QStringList out = scripted->calls;
        out.removeIf([&](const QString& c) { return dropped.contains(c); });
        return out;
    }
    // Keeps only JVOpen and JVRTOpen calls, in the order they were made.
    QStringList opens() const {
        QStringList out = scripted->calls;
        out.removeIf([](const QString& c) { return !c.startsWith(QLatin1String("JVOpen")) && !c.startsWith(QLatin1String("JVRTOpen")); });
        return out;
    }
    // What every ending of the command, success or failure, must restore: all its controls
    // enabled, Timer1 running, the JV-Link closed and no transaction left open.
    void expectControlsBack() const {
        for (QWidget* w : std::initializer_list<QWidget*>{window->cboYear, window->cboMMDD, window->cmdYSCH,
                                                          window->chkOddsGet, window->chkJKOddsGet, window->cmdSaishin,
                                                          window->cmdClose})
            EXPECT_TRUE(w->isEnabled()) << w->objectName().toStdString();
        EXPECT_TRUE(window->Timer1->isActive());
        EXPECT_FALSE(scripted->isOpen());
        EXPECT_FALSE(DB().inTransaction());
    }

    ScriptedMsgBox boxes;
    // The stored open's from-time, 20261202000000, in the expectations is fourteen days before
    // this day.
    FixedClock clock{Jst(2026, 12, 16, 9, 0)};
    std::unique_ptr<frmBangumi> window;
    ScriptedJVLink* scripted = nullptr;
};

}  // namespace

// Each snapshot in the list is taken at that open's first read, so it shows what earlier downloads
// wrote. Odds are 4 after the stored read, 6 once race 11's real-time odds replace its four, and
// 10 with race 01's four. JKOdds reaches 6 from race 11's time series.
TEST_F(LatestInfoTest, OpensDeletesAndReadsInOrderWithBothBoxesTicked) {
    gKaijyoNo = QStringLiteral("05");  // left by "詳細": the command takes the whole day
    gRaceNo = QStringLiteral("11");
    scriptAll(*scripted);
    run(true, true);

    EXPECT_EQ(calls(), (QStringList{
                           "JVOpen RACE 20261202000000 1", "JVStatus",
                           // the day's races, runners and odds go once the download is complete
                           "rows RACE=0 UMA_RACE=0 odds=0 JKOdds=0 other=2",
                           "JVRTOpen 0B12 20261216", "rows RACE=2 UMA_RACE=3 odds=4 JKOdds=0 other=2",
                           "JVRTOpen 0B13 20261216", "rows RACE=2 UMA_RACE=3 odds=4 JKOdds=0 other=2",
                           "JVRTOpen 0B14 20261216", "rows RACE=2 UMA_RACE=3 odds=4 JKOdds=0 other=2",
                           "JVRTOpen 0B11 20261216", "rows RACE=2 UMA_RACE=3 odds=4 JKOdds=0 other=2",
                           // race by race in the order of the racecourses: each race's read replaces its
                           // stored odds, which stay until it writes
                           "JVRTOpen 0B30 202612160511", "rows RACE=2 UMA_RACE=3 odds=4 JKOdds=0 other=2",
                           "JVRTOpen 0B30 202612160901", "rows RACE=2 UMA_RACE=3 odds=6 JKOdds=0 other=2",
                           "JVRTOpen 0B41 202612160511", "rows RACE=2 UMA_RACE=3 odds=10 JKOdds=0 other=2",
                           "JVRTOpen 0B41 202612160901", "rows RACE=2 UMA_RACE=3 odds=10 JKOdds=6 other=2",
                       }));
    // The last download adds nothing, because race 01's time series is empty.
    EXPECT_EQ(snapshot().toStdString(), "rows RACE=2 UMA_RACE=3 odds=10 JKOdds=6 other=2");
    // gOddsGet follows the odds box: "1" when ticked, "0" when not, as the table-driven test
    // checks.
    EXPECT_EQ(gOddsGet, QStringLiteral("1"));
    EXPECT_TRUE(gKaijyoNo.isEmpty());
    EXPECT_TRUE(gRaceNo.isEmpty());
    EXPECT_EQ(window->lblMsg->text(), QString());
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("最新情報を取得しますか")});
    ASSERT_EQ(window->raceList().size(), 2);  // listed again from the rows just read
    // Race 01 at 09 posts at 1000, before race 11's 1540, so it is listed first.
    EXPECT_EQ(window->raceList()[0].JyoCD, QStringLiteral("09"));
    expectControlsBack();
}

// Runs the command once for each combination of the two boxes on freshly seeded rows. It checks
// which opens happen, what is deleted before the stored read and what remains at the end.
TEST_F(LatestInfoTest, TheBoxesDecideTheOddsDeletesAndTheRaceByRaceDownloads) {
    const QStringList dayOpens = {"JVOpen RACE 20261202000000 1", "JVRTOpen 0B12 20261216", "JVRTOpen 0B13 20261216",
                                  "JVRTOpen 0B14 20261216", "JVRTOpen 0B11 20261216"};
    const QStringList oddsOpens = {"JVRTOpen 0B30 202612160511", "JVRTOpen 0B30 202612160901"};
    const QStringList seriesOpens = {"JVRTOpen 0B41 202612160511", "JVRTOpen 0B41 202612160901"};
    const struct {
        const char* what;
        bool odds, timeSeries;
        QStringList opens;
        const char* beforeRead;  // the rows when the stored read starts
        const char* after;
        const char* oddsGet;
    } cases[] = {
        {"neither: the day's odds stay, the stored odds are skipped", false, false, dayOpens,
         "rows RACE=0 UMA_RACE=0 odds=5 JKOdds=0 other=2", "rows RACE=2 UMA_RACE=3 odds=5 JKOdds=0 other=2", "0"},
        {"odds", true, false, dayOpens + oddsOpens, "rows RACE=0 UMA_RACE=0 odds=0 JKOdds=0 other=2",
         "rows RACE=2 UMA_RACE=3 odds=10 JKOdds=0 other=2", "1"},
        {"time-series odds only", false, true, dayOpens + seriesOpens, "rows RACE=0 UMA_RACE=0 odds=5 JKOdds=0 other=2",
         "rows RACE=2 UMA_RACE=3 odds=5 JKOdds=6 other=2", "0"},
        {"both", true, true, dayOpens + oddsOpens + seriesOpens, "rows RACE=0 UMA_RACE=0 odds=0 JKOdds=0 other=2",
         "rows RACE=2 UMA_RACE=3 odds=10 JKOdds=6 other=2", "1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from kSeeded with the full script.
        fresh(scriptAll);
        run(c.odds, c.timeSeries);
        EXPECT_EQ(opens(), c.opens);
        ASSERT_GE(scripted->calls.size(), 3);
        // Index 2 is the snapshot noted at the first stored read, after JVOpen and JVStatus. An
        // unticked odds box leaves odds=5 there, so the day's odds are deleted only when that box
        // is ticked.
        EXPECT_EQ(scripted->calls[2].toStdString(), c.beforeRead);
        EXPECT_EQ(snapshot().toStdString(), c.after);
        EXPECT_EQ(gOddsGet, QLatin1String(c.oddsGet));
        EXPECT_EQ(window->lblMsg->text(), QString());
        // The stored odds file is skipped whole without the odds box.
        EXPECT_EQ(scripted->calls.contains(QStringLiteral("JVSkip")), !c.odds);
        expectControlsBack();
    }
}

// Each case fails at a different step with both boxes ticked. Rows written before the failure
// stay, no open follows an open failure, and the error goes to the label rather than to a box.
TEST_F(LatestInfoTest, AFailurePartWayEndsTheCommandLeavingWhatWasDoneBefore) {
    // Builds a script with a complete stored download, then a real-time answer of `result` for
    // spec and key, placed ahead of the ordinary real-time answers.
    const auto failingRealTime = [](const char* spec, const QString& key, int result) {
        return [=](ScriptedJVLink& jv) {
            scriptStored(jv);
            jv.realtime(QLatin1String(spec), key, result);
            scriptRealTime(jv);
        };
    };
    const struct {
        const char* what;
        std::function<void(ScriptedJVLink&)> script;
        const char* label;
        const char* rows;
        const char* lastOpen;
    } cases[] = {
        {"the stored open fails: nothing is deleted", [](ScriptedJVLink& jv) { jv.stored(QStringLiteral("RACE"), kJVMaintenance); },
         "JVOpen Error:サーバーメンテナンス中です", kSeeded, "JVOpen RACE 20261202000000 1"},
        {"nothing stored to read", [](ScriptedJVLink& jv) { jv.stored(QStringLiteral("RACE"), kJVNoData); },
         "JVOpen Error:該当データなし", kSeeded, "JVOpen RACE 20261202000000 1"},
        {"the download fails: nothing is deleted",
         [](ScriptedJVLink& jv) { jv.stored(QStringLiteral("RACE"), kJVOk, 2).status({1, kJVDownloadFailed}); },
         "JVStatus Error:ダウンロード失敗", kSeeded, "JVOpen RACE 20261202000000 1"},
        {"the first real-time open fails: the stored read stays", failingRealTime("0B12", kDay, kJVBadKey),
         "JVOpen Error:keyが不正です", "rows RACE=2 UMA_RACE=3 odds=4 JKOdds=0 other=2", "JVRTOpen 0B12 20261216"},
        {"the second race's odds open fails: the first race's odds are new, the second's stay",
         failingRealTime("0B30", kDay + QStringLiteral("0901"), kJVServerAnswer),
         "JVOpen Error:サーバーエラー（サーバーの応答が不正です）", "rows RACE=2 UMA_RACE=3 odds=6 JKOdds=0 other=2",
         "JVRTOpen 0B30 202612160901"},
        {"a failed read stays in the label while the command goes on",
         [](ScriptedJVLink& jv) {
             scriptStored(jv);
             // The second day-wide download fails while reading. The command carries on to the
             // last open, and the final rows match a complete run.
             jv.realtime(QStringLiteral("0B13"), kDay).code(kJVDownloadFailed);
             scriptRealTime(jv);
         },
         "JVRead Error：ダウンロード失敗", "rows RACE=2 UMA_RACE=3 odds=10 JKOdds=6 other=2", "JVRTOpen 0B41 202612160901"},
        {"a read failure the table does not name stays in the label too",
         [](ScriptedJVLink& jv) {
             scriptStored(jv);
             // -999 is a code the message table does not name, so the label shows it as unknown,
             // with the number.
             jv.realtime(QStringLiteral("0B11"), kDay).code(-999);
             scriptRealTime(jv);
         },
         "JVRead Error：不明(-999)", "rows RACE=2 UMA_RACE=3 odds=10 JKOdds=6 other=2", "JVRTOpen 0B41 202612160901"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fresh(c.script);
        run(true, true);
        // Open failures are written with an ASCII colon and read failures with a full-width one,
        // so the expected labels must keep each form.
        EXPECT_EQ(window->lblMsg->text().toStdString(), c.label);
        EXPECT_EQ(snapshot().toStdString(), c.rows);
        ASSERT_FALSE(opens().isEmpty());
        // The last open tried shows where the command stopped; after a read failure every open
        // still happens.
        EXPECT_EQ(opens().last().toStdString(), c.lastOpen);
        EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("最新情報を取得しますか")});  // no error box
        expectControlsBack();
    }
}

TEST_F(LatestInfoTest, AnImportErrorShowsTheErrorBoxAndKeepsTheRowsWrittenBeforeIt) {
    // Any failure but a key: the second racecourse's runner cannot be written.
    DB().execute(QStringLiteral("CREATE TRIGGER refuse_runner BEFORE INSERT ON UMA_RACE WHEN NEW.JyoCD = '09' "
                                "BEGIN SELECT RAISE(ABORT, 'runner refused'); END"));
    // The stored file has race 01's runner last, so the trigger fires on the final record of that
    // file. Both races and race 11's two runners are already written. The day's odds were deleted
    // beforehand, and the odds file is never reached.
    scriptAll(*scripted);
    // One more box is expected, the error box after the question.
    run(true, true, 1);
    ASSERT_EQ(boxes.shown().size(), 2u);
    EXPECT_EQ(boxes.shown()[1].title, QStringLiteral("エラーメッセージ"));
    EXPECT_TRUE(boxes.shown()[1].text.contains(QStringLiteral("runner refused")));
    // The day's old rows are gone, the records before the failure are in, nothing after it.
    EXPECT_EQ(snapshot().toStdString(), "rows RACE=2 UMA_RACE=2 odds=0 JKOdds=0 other=2");
    // No real-time open follows an import error.
    EXPECT_EQ(opens(), QStringList{QStringLiteral("JVOpen RACE 20261202000000 1")});
    expectControlsBack();
}

TEST_F(LatestInfoTest, AFailedCommitAtTheEndOfAReadShowsTheErrorBoxAndTheProgramGoesOn) {
    // A deferred check that only a commit runs: the last record's rows cannot be committed.
    DB().executeScript(QStringLiteral("CREATE TABLE commit_parent (id INTEGER PRIMARY KEY);"
                                      "CREATE TABLE commit_child (p INTEGER REFERENCES commit_parent (id) "
                                      "DEFERRABLE INITIALLY DEFERRED);"
                                      "CREATE TRIGGER commit_fails AFTER INSERT ON odds WHEN NEW.kaisaibi = '20261216' "
                                      "BEGIN INSERT INTO commit_child VALUES (1); END;"));
    // The races and runners before the odds record are committed at its start.
    SetImporter(QStringLiteral("O1"), 962, [](const QByteArray& rec, JVMessage* label) {
        // The replacement is registered for records of length 962, the length O1() builds. It
        // still ends in ImportO1, so the rows it writes are the usual ones.
        QThread::msleep(25);
        ImportYield();
        ImportO1(rec, label);
    });
    scriptAll(*scripted);
    run(true, true, 1);

    ASSERT_EQ(boxes.shown().size(), 2u);
    EXPECT_EQ(boxes.shown()[1].title, QStringLiteral("エラーメッセージ"));
    EXPECT_EQ(boxes.shown()[1].icon(), unsigned(vbCritical));
    EXPECT_TRUE(boxes.shown()[1].text.contains(QStringLiteral("データベースの制約に反するため書き込めません。")));
    // What was committed before stays; the odds record's rows are not half there.
    EXPECT_EQ(snapshot().toStdString(), "rows RACE=2 UMA_RACE=3 odds=0 JKOdds=0 other=2");
    // commit_child is empty as well, so the failed commit took back the trigger's row along with
    // the odds rows.
    EXPECT_EQ(count(QStringLiteral("commit_child")), 0);
    EXPECT_EQ(opens(), QStringList{QStringLiteral("JVOpen RACE 20261202000000 1")});
    expectControlsBack();

    // The program goes on: once the database takes the rows, the same command completes.
    DB().execute(QStringLiteral("DROP TRIGGER commit_fails"));
    // fresh() reseeds and rescripts but leaves commit_parent and commit_child in place; they no
    // longer matter once the trigger is dropped.
    fresh(scriptAll);
    run(true, true);
    // Only the question box shows this time, so the failure left nothing behind that changes the
    // next run.
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("最新情報を取得しますか")});
    EXPECT_EQ(snapshot().toStdString(), "rows RACE=2 UMA_RACE=3 odds=10 JKOdds=6 other=2");
    EXPECT_EQ(window->lblMsg->text(), QString());
    expectControlsBack();
}
