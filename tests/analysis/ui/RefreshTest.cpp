/*
 * Exercises the analysis screen's odds-fetch button end to end. A scripted or folder-backed
 * JV-Link control serves JV-Data records built here, and the tests check four things: the order of
 * opens, which database rows exist at each read, the message label, and which page build steps
 * run. WatchingJVLink adds a row-count snapshot to its call log at the first read after each open
 * or status call. This shows deletes and writes interleaved with the opens. SetUp registers the
 * header part and a logging part, seeds an older copy of race 11 plus rows that must survive, and
 * sets the current race globals. Each test then scripts the reads, clicks the button and inspects
 * the results.
 */
#include "analysis/ui/HeaderPart.h"
#include "analysis/ui/ctlShussoHyo.h"
#include "analysis/ui/frmBunseki.h"
#include "platform/Error.h"
#include "platform/jvlink/FolderJVLink.h"
#include "racedata/JVDispatch.h"
#include "racedata/JVImporters.h"
#include "racedata/JVLinkFactory.h"
#include "shell/ui/Forms.h"
#include "shell/Globals.h"
#include "tests/racedata/ImportFixture.h"
#include "tests/support/ScriptedJVLink.h"
#include "tests/support/WindowFixtures.h"
#include "tests/support/TestSupport.h"
#include "tools/sim/JVRecordBuilder.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <utility>
#include <vector>

using namespace koravel;
using namespace koravel::test;
using koravel::sim::JVDataFolder;
using koravel::sim::JVRecordBuilder;

namespace {

// The race under test. The seed rows and the kRaceRows and kOddsRows filters spell out the same
// day, racecourse and race number literally, so all of them must change together.
const QString kDay = QStringLiteral("20261216");
const QString kJyo = QStringLiteral("05");
const QString kRaceNo = QStringLiteral("11");

// Lets expectations compare against plain string literals.
std::string s(const QString& text) { return text.toStdString(); }

// ---- JV-Data records of race 11 at Tokyo on 16 December 2026 ----

JVRecordBuilder raceRecord(const char* type, int length, const QString& raceNo = kRaceNo) {
    // Writes the header fields every race record here shares, so RA, SE, O1, O2, HR and TC records
    // all key to kDay and kJyo; only the race number can be overridden.
    JVRecordBuilder b(type, length);
    b.str(3, 1, QStringLiteral("2")).str(12, 8, kDay).str(20, 2, kJyo).str(22, 2, QStringLiteral("05"));
    b.str(24, 2, QStringLiteral("08")).str(26, 2, raceNo);
    return b;
}

// The post time given here is not what the header ends up showing when a TC record is also read;
// the first test expects 15:40 from its TC record, not 1525.
QByteArray RA(const QString& hondai, const QString& post, const QString& raceNo = kRaceNo) {
    return raceRecord("RA", 1272, raceNo)
        .str(33, 60, hondai)
        .str(615, 1, QStringLiteral("A"))
        .num(698, 4, 2500)
        .str(706, 2, QStringLiteral("17"))
        .num(714, 8, 5000000)
        .str(874, 4, post)
        .num(882, 2, 16)
        .str(888, 1, QStringLiteral("1"))
        .str(889, 1, QStringLiteral("1"))
        .str(890, 1, QStringLiteral("0"));
}

// The single-digit field gets (umaban + 1) / 2: umaban 1 and 2 both write 1, umaban 3 writes 2.
QByteArray SE(int umaban, const QString& name, const QString& raceNo = kRaceNo) {
    return raceRecord("SE", 555, raceNo)
        .num(28, 1, (umaban + 1) / 2)
        .num(29, 2, umaban)
        .str(41, 36, name)
        .str(307, 8, QStringLiteral("騎手"))
        .num(360, 4, 0)
        .num(364, 2, 0);
}

// Win and place odds (tenths) of horses 1, 2, ...
QByteArray O1(std::initializer_list<int> tenths) { return WithO1Odds(raceRecord("O1", 962), tenths); }

// Quinella odds (tenths) of pairs of horses.
QByteArray O2(std::initializer_list<std::pair<std::pair<int, int>, int>> entries) {
    // Entries are written in the order given, with no check on their count against the record
    // length.
    JVRecordBuilder b = raceRecord("O2", 2042);
    b.str(28, 8, QStringLiteral("12161500"));
    int i = 0;
    for (const auto& [pair, tenths] : entries) {
        // Each entry takes a 13-byte slot: the first starts at 41, the second at 54, the third at
        // 67. Within a slot, the two horse numbers take two digits each and the odds six.
        const int at = 41 + 13 * i++;
        b.num(at, 2, pair.first).num(at + 2, 2, pair.second).num(at + 4, 6, tenths);
    }
    return b;
}

// Fixed payouts. The folder test expects the 220 written at 105 as the first payout label and pair
// 1-2 in the result labels.
QByteArray HR() {
    return raceRecord("HR", 719)
        .num(103, 2, 1)
        .num(105, 9, 220)
        .num(207, 2, 12)
        .num(209, 9, 560)
        .num(246, 4, 102)
        .num(250, 9, 840);
}

// Keyed only by day and racecourse, without raceRecord's race fields, so one WE record applies to
// every race at kJyo that day.
QByteArray WE(const QString& happyo, const QString& tenko) {
    return JVRecordBuilder("WE", 42)
        .str(3, 1, QStringLiteral("1"))
        .str(12, 8, kDay)
        .str(20, 2, kJyo)
        .str(26, 8, happyo)
        .str(34, 1, QStringLiteral("2"))
        .str(35, 1, tenko)
        .str(36, 1, QStringLiteral("0"))
        .str(37, 1, QStringLiteral("0"));
}

// In the first test, hour "15" and minute "40" become the post time shown in the header.
QByteArray TC(const QString& happyo, const QString& ji, const QString& fun) {
    return raceRecord("TC", 45).str(28, 8, happyo).str(36, 2, ji).str(38, 2, fun);
}

// ---- The screen ----

// Writes down the build steps of the pages other pieces provide.
class LoggingPart : public BunsekiPart {
public:
    // Each override only logs its own name, so the tests can compare the exact order of build
    // steps against kRebuild.
    explicit LoggingPart(QStringList* log) : log_(log) {}
    void ShowRaceInfo(frmBunseki&) override { *log_ << QStringLiteral("ShowRaceInfo"); }
    void ShowJKOddsData(frmBunseki&) override { *log_ << QStringLiteral("ShowJKOddsData"); }
    void CheckHonmei(frmBunseki&) override { *log_ << QStringLiteral("CheckHonmei"); }
    void CalcV7(frmBunseki&) override { *log_ << QStringLiteral("CalcV7"); }
    void ShowAtamaKoho(frmBunseki&) override { *log_ << QStringLiteral("ShowAtamaKoho"); }
    void LoadKaime(frmBunseki&) override { *log_ << QStringLiteral("LoadKaime"); }
    void SaveKaime(frmBunseki&) override { *log_ << QStringLiteral("SaveKaime"); }
    void CheckDsHonmei(frmBunseki&) override { *log_ << QStringLiteral("CheckDsHonmei"); }
    // Logs both arguments, so an expectation also catches a change in the bet type or the sort
    // order passed.
    void LoadOddsHyo(frmBunseki&, int shubetu, const QString& order) override {
        *log_ << QStringLiteral("LoadOddsHyo %1 %2").arg(shubetu).arg(order);
    }
    int SelectedBetType(const frmBunseki&) const override { return 3; }

private:
    // Not owned; it points at the fixture's steps list for the life of a test.
    QStringList* log_;
};

// The registered part factory captures nothing, so it reaches the fixture's log through this
// global. SetUp sets it before registering, and TearDown resets it after the parts are cleared.
QStringList* gSteps = nullptr;

// Prepends the count query to a table name plus WHERE clause; params bind to its ? placeholders in
// order.
qint64 count(const QString& tableAndWhere, const QVariantList& params = {}) {
    return DB().scalar(QStringLiteral("SELECT count(*) FROM ") + tableAndWhere, params).toLongLong();
}
// kRaceRows and kOddsRows select one race. kDayRows matches the whole day at every racecourse,
// which is why the seeded note at racecourse 06 is counted too.
const QString kRaceRows = QStringLiteral(" WHERE Year = '2026' AND MonthDay = '1216' AND JyoCD = '05' AND RaceNum = '11'");
const QString kOddsRows = QStringLiteral("odds WHERE kaisaibi = '20261216' AND kaijyoNo = '05' AND raceNo = '11'");
const QString kDayRows = QStringLiteral(" WHERE Year = '2026' AND MonthDay = '1216'");

// The rows the refresh replaces: of the race, and the day's notes.
QString snapshot() {
    // Tests compare this string exactly. Right after seed() it reads RACE=1 UMA_RACE=3 odds=5
    // TENKO_BABA=2 HASSOU_JIKOKU_CHANGE=1: one race row, runners 01, 02 and 04, five odds rows of
    // race 11, notes at racecourses 05 and 06, and one change note.
    return QStringLiteral("rows RACE=%1 UMA_RACE=%2 odds=%3 TENKO_BABA=%4 HASSOU_JIKOKU_CHANGE=%5")
        .arg(count(QStringLiteral("RACE") + kRaceRows))
        .arg(count(QStringLiteral("UMA_RACE") + kRaceRows))
        .arg(count(kOddsRows))
        .arg(count(QStringLiteral("TENKO_BABA") + kDayRows))
        .arg(count(QStringLiteral("HASSOU_JIKOKU_CHANGE") + kDayRows));
}

// A scripted control that notes the rows at the first read of every open.
class WatchingJVLink : public ScriptedJVLink {
public:
    // Snapshots only when the previous logged call is neither a read nor a snapshot, so a run of
    // reads after one open adds a single snapshot, taken before the first record is handed out.
    int JVRead(QByteArray& buffer, int size, QString& fileName) override {
        if (!calls.isEmpty() && calls.last() != QLatin1String("JVRead") && !calls.last().startsWith(QLatin1String("rows")))
            calls << snapshot();
        return ScriptedJVLink::JVRead(buffer, size, fileName);
    }
};

// The stored read of the refresh: the race, two runners and their odds.
void scriptStored(ScriptedJVLink& jv) {
    // Three status calls cover the download, then two runners and win/place odds for horses 1 and
    // 2 are read. In the first test, the following snapshot shows these as UMA_RACE=2 and odds=4.
    jv.stored(QStringLiteral("RACE"), kJVOk, 2)
        .status({0, 1, 2})
        .records({RA(QStringLiteral("有馬記念"), QStringLiteral("1525")), SE(1, QStringLiteral("アルファ")),
                  SE(2, QStringLiteral("ブラボー")), O1({35, 60})})
        .eof()
        .end();
}

class RefreshTest : public test::DatabaseWindowTest {
protected:
    // Parts and importers are cleared before registering, so each test sees only the real JV
    // importers, the header part and the logging part. The header part is registered first.
    // gOddsGet starts at "0" so the first test can see it turn to "1".
    void SetUp() override {
        DatabaseWindowTest::SetUp();
        ClearBunsekiParts();
        ClearImporters();
        RegisterJVImporters();
        gSteps = &steps;
        RegisterBunsekiPart(MakeHeaderPart);
        RegisterBunsekiPart([]() -> std::unique_ptr<BunsekiPart> { return std::make_unique<LoggingPart>(gSteps); });
        gKaisaibi = kDay;
        gKaijyoNo = kJyo;
        gRaceNo = kRaceNo;
        gKaijyoName = QStringLiteral("東京");
        gOddsGet = QStringLiteral("0");
        seed();
    }
    // The screen is deleted first, while the parts and factory it was built from are still
    // registered. A QPointer whose widget is already gone yields null, and deleting null does
    // nothing.
    void TearDown() override {
        delete screen.data();
        ClearBunsekiParts();
        ClearImporters();
        SetJVLinkFactory({});
        DatabaseWindowTest::TearDown();
        gSteps = nullptr;
    }

    // What the database held before: an older version of the race, another race's odds,
    // the day's notes at two racecourses, and notes of another day.
    static void seed() {
        // The old race name is what the folder test's header shows before the refresh.
        DB().execute(QStringLiteral("INSERT INTO RACE (Year, MonthDay, JyoCD, RaceNum, Hondai, HassoTime) "
                                    "VALUES ('2026', '1216', '05', '11', '旧レース名', '1500')"));
        // Three old runners against two in the stored read: UMA_RACE dropping to 2 shows that the
        // old rows were deleted, not overwritten.
        for (const char* uma : {"01", "02", "04"})
            DB().execute(QStringLiteral("INSERT INTO UMA_RACE (Year, MonthDay, JyoCD, RaceNum, Umaban, Bamei) "
                                        "VALUES ('2026', '1216', '05', '11', ?, '旧馬')"),
                         {QLatin1String(uma)});
        // Five odds rows of race 11 and one of race 10; only the race 10 row must survive every
        // refresh.
        const std::pair<const char*, const char*> odds[] = {{"11", "01"}, {"11", "02"}, {"11", "03"},
                                                            {"11", "04"}, {"11", "05"}, {"10", "01"}};
        for (const auto& [race, kaime] : odds)
            DB().execute(QStringLiteral("INSERT INTO odds VALUES ('20261216', '05', ?, '1', ?, 9.9, 0)"),
                         {QLatin1String(race), QLatin1String(kaime)});
        // Two notes of the refreshed day at different racecourses and one of the day before.
        // TENKO_BABA reaching 0 shows the day's notes are deleted across racecourses, while the
        // 1215 row must stay.
        for (const auto& [day, jyo] : {std::pair{"1216", "05"}, {"1216", "06"}, {"1215", "05"}})
            DB().execute(QStringLiteral("INSERT INTO TENKO_BABA (Year, MonthDay, JyoCD, HappyoTime, HenkoID, AtoTenkoCD) "
                                        "VALUES ('2026', ?, ?, '12150900', '1', '2')"),
                         {QLatin1String(day), QLatin1String(jyo)});
        // Change notes on the refreshed day and the day before; only the first may be deleted.
        for (const char* day : {"1216", "1215"})
            DB().execute(QStringLiteral("INSERT INTO HASSOU_JIKOKU_CHANGE (Year, MonthDay, JyoCD, RaceNum, HappyoTime, "
                                        "AtoJi, AtoFun) VALUES ('2026', ?, '05', '11', '12150800', '15', '10')"),
                         {QLatin1String(day)});
    }

    // A screen whose control plays `jv`'s script.
    frmBunseki& openScripted() {
        // The factory keeps a non-owning pointer to each control it hands out; the screen owns the
        // control.
        SetJVLinkFactory([this] {
            auto jv = std::make_unique<WatchingJVLink>();
            scripted = jv.get();
            return jv;
        });
        screen = new frmBunseki;
        // Dereferences scripted, so this relies on the frmBunseki constructor having called the
        // factory. The clears drop anything logged while the screen was built, leaving only the
        // command's calls and steps.
        scripted->calls.clear();
        steps.clear();
        return *screen;
    }
    // Takes the calls by value, so the control's own log is untouched.
    static QStringList without(QStringList calls, const QStringList& dropped) {
        calls.removeIf([&](const QString& c) { return dropped.contains(c); });
        return calls;
    }

    ScriptedMsgBox boxes;
    QStringList steps;
    WatchingJVLink* scripted = nullptr;
    // Becomes null once the widget is destroyed, so TearDown and the case loop can delete it
    // unconditionally.
    QPointer<frmBunseki> screen;
};

// The exact order of build steps after a successful command; SaveKaime comes before LoadKaime.
const QStringList kRebuild = {"ShowRaceInfo", "ShowJKOddsData", "CheckHonmei", "CalcV7",     "ShowAtamaKoho",
                              "SaveKaime",    "LoadKaime",      "CheckDsHonmei", "LoadOddsHyo 3 2"};

}  // namespace

// Follows one full refresh: the stored read, then six real-time opens in the order the command
// issues them, with the table counts seen at each first read.
TEST_F(RefreshTest, OpensDeletesAndRebuildsInOrder) {
    frmBunseki& sc = openScripted();
    scriptStored(*scripted);
    scripted->realtime(QStringLiteral("0B12"), kDay).end();
    // Three horses' odds; the next snapshot shows odds rising from 4 to 6, so this read's write
    // replaced the stored read's four rows.
    scripted->realtime(QStringLiteral("0B30"), kDay + kJyo + kRaceNo).record(O1({22, 80, 150})).end();
    scripted->realtime(QStringLiteral("0B11"), kDay).end();
    // After this open, the notes already read 0 and 0; the next snapshot shows the WE and TC rows
    // written as 1 and 1.
    scripted->realtime(QStringLiteral("0B14"), kDay)
        .records({WE(QStringLiteral("12161000"), QStringLiteral("3")), TC(QStringLiteral("12161100"), QStringLiteral("15"),
                                                                          QStringLiteral("40"))})
        .end();
    scripted->realtime(QStringLiteral("0B13"), kDay).end();
    scripted->realtime(QStringLiteral("0B41"), kDay + kJyo + kRaceNo).end();

    // The click runs the whole command before returning, so everything below checks its final
    // state.
    sc.cmdOddsShutoku->click();

    EXPECT_EQ(without(scripted->calls, {"JVRead", "JVClose"}),
              (QStringList{
                  "JVOpen RACE 20261202000000 1", "JVStatus", "JVStatus", "JVStatus",
                  // the race's rows go once the download is complete, before the read
                  "rows RACE=0 UMA_RACE=0 odds=0 TENKO_BABA=2 HASSOU_JIKOKU_CHANGE=1",
                  "JVRTOpen 0B12 20261216", "rows RACE=1 UMA_RACE=2 odds=4 TENKO_BABA=2 HASSOU_JIKOKU_CHANGE=1",
                  // the odds read replaces the odds of the stored read, which stay until it writes
                  "JVRTOpen 0B30 202612160511", "rows RACE=1 UMA_RACE=2 odds=4 TENKO_BABA=2 HASSOU_JIKOKU_CHANGE=1",
                  "JVRTOpen 0B11 20261216", "rows RACE=1 UMA_RACE=2 odds=6 TENKO_BABA=2 HASSOU_JIKOKU_CHANGE=1",
                  // the day's notes of every racecourse go after their open
                  "JVRTOpen 0B14 20261216", "rows RACE=1 UMA_RACE=2 odds=6 TENKO_BABA=0 HASSOU_JIKOKU_CHANGE=0",
                  "JVRTOpen 0B13 20261216", "rows RACE=1 UMA_RACE=2 odds=6 TENKO_BABA=1 HASSOU_JIKOKU_CHANGE=1",
                  "JVRTOpen 0B41 202612160511", "rows RACE=1 UMA_RACE=2 odds=6 TENKO_BABA=1 HASSOU_JIKOKU_CHANGE=1",
              }));
    // Every open was closed by the end of the command.
    EXPECT_FALSE(scripted->isOpen());
    EXPECT_EQ(steps, kRebuild);
    // Other races and days keep their rows.
    EXPECT_EQ(count(QStringLiteral("odds WHERE raceNo = '10'")), 1);
    EXPECT_EQ(count(QStringLiteral("TENKO_BABA WHERE MonthDay = '1215'")), 1);
    EXPECT_EQ(count(QStringLiteral("HASSOU_JIKOKU_CHANGE WHERE MonthDay = '1215'")), 1);
    EXPECT_EQ(s(gOddsGet), "1");
    EXPECT_EQ(s(sc.lblMsg->text()), "");
    EXPECT_TRUE(sc.cmdOddsShutoku->isEnabled());
    EXPECT_TRUE(sc.cmdClose->isEnabled());
    // The header shows the race as it was read: its name and the changed post time.
    auto* info = sc.findChild<QLabel*>(QStringLiteral("lblRaceInfo_1"));
    EXPECT_EQ(s(info->text()), "電投締切 [１５：３８] 発走時刻 [１５：４０]");
    EXPECT_EQ(s(gShimekiriTime), "20261216153800");
}

// Each case ends the command at a different point and checks how many rows were deleted, the
// label, and whether the pages were rebuilt.
TEST_F(RefreshTest, AnEndedCommandDeletesNothingOfTheFailedStepAndLeavesThePagesAlone) {
    const QString oddsKey = kDay + kJyo + kRaceNo;
    const struct {
        const char* name;
        std::function<void(ScriptedJVLink&)> script;
        const char* label;
        const char* rows;  // after the command
        bool rebuilt;
    } cases[] = {
        {"the stored open fails",
         [](ScriptedJVLink& jv) { jv.stored(QStringLiteral("RACE"), kJVMaintenance); },
         "JVOpen Error:サーバーメンテナンス中です",
         "rows RACE=1 UMA_RACE=3 odds=5 TENKO_BABA=2 HASSOU_JIKOKU_CHANGE=1", false},
        {"nothing stored to read",
         [](ScriptedJVLink& jv) { jv.stored(QStringLiteral("RACE"), kJVNoData); },
         "JVOpen Error:該当データなし",
         "rows RACE=1 UMA_RACE=3 odds=5 TENKO_BABA=2 HASSOU_JIKOKU_CHANGE=1", false},
        {"the download fails",
         [](ScriptedJVLink& jv) { jv.stored(QStringLiteral("RACE"), kJVOk, 2).status({1, kJVDownloadFailed}); },
         "JVStatus Error:ダウンロード失敗",
         "rows RACE=1 UMA_RACE=3 odds=5 TENKO_BABA=2 HASSOU_JIKOKU_CHANGE=1", false},
        {"the odds open fails: the stored read's odds stay",
         [oddsKey](ScriptedJVLink& jv) {
             // The stored read succeeded, so its rows are in place (UMA_RACE=2, odds=4), yet the
             // failed odds open leaves the pages unbuilt.
             scriptStored(jv);
             jv.realtime(QStringLiteral("0B30"), oddsKey, kJVBadKey);
         },
         "JVOpen Error:keyが不正です",
         "rows RACE=1 UMA_RACE=2 odds=4 TENKO_BABA=2 HASSOU_JIKOKU_CHANGE=1", false},
        {"the notes open fails: the day's notes stay",
         [](ScriptedJVLink& jv) {
             scriptStored(jv);
             jv.realtime(QStringLiteral("0B14"), kDay, kJVServerAnswer);
         },
         "JVOpen Error:サーバーエラー（サーバーの応答が不正です）",
         "rows RACE=1 UMA_RACE=2 odds=4 TENKO_BABA=2 HASSOU_JIKOKU_CHANGE=1", false},
        {"no odds and no notes to read: both stay, the command goes on",
         [](ScriptedJVLink& jv) { scriptStored(jv); },
         "",
         "rows RACE=1 UMA_RACE=2 odds=4 TENKO_BABA=2 HASSOU_JIKOKU_CHANGE=1", true},
        {"nothing new to download: no wait, the deletes and the read still run",
         [](ScriptedJVLink& jv) {
             // A download count of 0 skips the status calls. Only an RA record is read, so the
             // runner and odds rows of race 11 end at 0.
             jv.stored(QStringLiteral("RACE"), kJVOk, 0).record(RA(QStringLiteral("有馬記念"), QStringLiteral("1525"))).end();
         },
         "",
         "rows RACE=1 UMA_RACE=0 odds=0 TENKO_BABA=2 HASSOU_JIKOKU_CHANGE=1", true},
        {"a failed read stays in the label at the end",
         [](ScriptedJVLink& jv) {
             // The read ends with an error code after one record. The pages are still rebuilt, and
             // the label keeps the read's error.
             jv.stored(QStringLiteral("RACE"), kJVOk, 0)
                 .record(RA(QStringLiteral("有馬記念"), QStringLiteral("1525")))
                 .code(kJVFileEmpty);
         },
         "JVRead Error：ダウンロードしたファイルが異常です(ファイルサイズ=0)",
         "rows RACE=1 UMA_RACE=0 odds=0 TENKO_BABA=2 HASSOU_JIKOKU_CHANGE=1", true},
    };
    // Each case deletes the previous screen and empties all five tables before seeding, so every
    // case starts from the same rows.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        delete screen.data();
        DB().execute(QStringLiteral("DELETE FROM RACE"));
        DB().execute(QStringLiteral("DELETE FROM UMA_RACE"));
        DB().execute(QStringLiteral("DELETE FROM odds"));
        DB().execute(QStringLiteral("DELETE FROM TENKO_BABA"));
        DB().execute(QStringLiteral("DELETE FROM HASSOU_JIKOKU_CHANGE"));
        seed();
        frmBunseki& sc = openScripted();
        c.script(*scripted);
        sc.cmdOddsShutoku->click();
        EXPECT_EQ(s(sc.lblMsg->text()), c.label);
        EXPECT_EQ(s(snapshot()), c.rows);
        // Whatever the outcome, the control is closed and the buttons and spinner are enabled
        // again.
        EXPECT_EQ(steps, c.rebuilt ? kRebuild : QStringList());
        EXPECT_FALSE(scripted->isOpen());
        EXPECT_TRUE(sc.cmdOddsShutoku->isEnabled());
        EXPECT_TRUE(sc.UpDown1->isEnabled());
        EXPECT_FALSE(sc.isBusy());
    }
}

TEST_F(RefreshTest, AFailureInsideAReadEndsTheCommandWithTheButtonsOn) {
    // Replaces the WE importer with one that throws, so the failure happens in the middle of the
    // notes read.
    SetImporter(QStringLiteral("WE"), 42, [](const QByteArray&, JVMessage*) {
        throw Error(QStringLiteral("ImportWE"), 3022, QStringLiteral("disk full"));
    });
    frmBunseki& sc = openScripted();
    scriptStored(*scripted);
    scripted->realtime(QStringLiteral("0B14"), kDay).record(WE(QStringLiteral("12161000"), QStringLiteral("3"))).end();
    scripted->realtime(QStringLiteral("0B13"), kDay).end();
    boxes.expect();
    sc.cmdOddsShutoku->click();
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_TRUE(boxes.shown()[0].text.contains(QStringLiteral("disk full")));
    // The throw ended the command before the next real-time open.
    EXPECT_FALSE(scripted->calls.contains(QStringLiteral("JVRTOpen 0B13 20261216")));
    EXPECT_EQ(steps, QStringList());
    EXPECT_FALSE(scripted->isOpen());
    EXPECT_TRUE(sc.cmdOddsShutoku->isEnabled());
    EXPECT_TRUE(sc.cmdClose->isEnabled());
}

// Uses a real folder-backed control: stored data comes from the remote folder, and the command
// waits for it to be fetched.
TEST_F(RefreshTest, ReadsTheRaceFromADataFolderIntoEveryPage) {
    QTemporaryDir data, remote;
    JVDataFolder local(data.path()), server(remote.path());
    // The stored data is fetched from the provider first: the command waits for it.
    server.stored(QStringLiteral("RACE"), QStringLiteral("20261215180000"),
                  {RA(QStringLiteral("有馬記念"), QStringLiteral("1525")), SE(1, QStringLiteral("アルファ")),
                   SE(2, QStringLiteral("ブラボー")), SE(3, QStringLiteral("チャーリー")),
                   RA(QStringLiteral("別のレース"), QStringLiteral("1450"), QStringLiteral("10")),
                   SE(1, QStringLiteral("別の馬"), QStringLiteral("10")), O1({35, 60, 120}),
                   O2({{{1, 2}, 56}, {{1, 3}, 90}, {{2, 3}, 150}}), HR()});
    // An older stored file already in the local folder.
    local.stored(QStringLiteral("RACE"), QStringLiteral("20261130120000"), {RA(QStringLiteral("古い"), QStringLiteral("1000"))});
    local.realtime(QStringLiteral("0B30"), kDay + kJyo + kRaceNo,
                   {O1({22, 80, 150}), O2({{{1, 2}, 48}, {{1, 3}, 95}, {{2, 3}, 160}})});
    local.realtime(QStringLiteral("0B14"), kDay,
                   {WE(QStringLiteral("12161000"), QStringLiteral("3")),
                    TC(QStringLiteral("12161100"), QStringLiteral("15"), QStringLiteral("40"))});
    SetJVLinkFactory([&] { return std::make_unique<FolderJVLink>(data.path(), remote.path()); });
    screen = new frmBunseki;
    frmBunseki& sc = *screen;
    auto label = [&](const char* name) { return s(sc.findChild<QLabel*>(QLatin1String(name))->text()); };
    // Before the click, the header shows the seeded race name.
    EXPECT_EQ(label("lblRaceInfo_0"), "2026年12月16日 東京　１１Ｒ 旧レース名");

    // Meanwhile the race list has moved to another day, and its import has emptied the current race.
    gKaisaibi = QStringLiteral("20261213");
    gKaijyoNo.clear();
    gRaceNo.clear();
    sc.cmdOddsShutoku->click();

    EXPECT_EQ(s(sc.lblMsg->text()), "");
    EXPECT_TRUE(boxes.shown().empty());
    EXPECT_EQ(label("lblRaceInfo_0"), "2026年12月16日 東京　１１Ｒ 有馬記念（Ｇ１）");
    EXPECT_EQ(label("lblRaceInfo_1"), "電投締切 [１５：３８] 発走時刻 [１５：４０]");
    EXPECT_EQ(label("lblRaceInfo_2"), "芝・右　2500m 16頭");
    EXPECT_EQ(label("lblRaceInfo_5"), "天候：晴　馬場状態(芝)：良　");
    // The card: the runners read, with the odds of the real-time read.
    QStringList card;
    // Row 4 has no runner, so its three empty cells joined by spaces give "  ".
    for (int row = 1; row <= 4; ++row)
        card << sc.ShussoHyo->cellLabel(kColUmaban, row)->text() + QLatin1Char(' ') +
                    sc.ShussoHyo->cellLabel(kColBamei, row)->text() + QLatin1Char(' ') +
                    sc.ShussoHyo->cellLabel(kColOdds, row)->text();
    // Odds come from the real-time O1 (22, 80, 150 tenths), not from the stored read's 35 and 60.
    EXPECT_EQ(card, (QStringList{"01 アルファ 2.2", "02 ブラボー 8.0", "03 チャーリー 15.0", "  "}));
    // The quinella pair 1-2 holds 4.8 from the real-time O2's 48 tenths, not the stored 56.
    EXPECT_EQ(DB().scalar(QStringLiteral("SELECT odds1 FROM ") + kOddsRows + QStringLiteral(" AND shubetu = '4' AND kaime = '0102'"))
                  .toDouble(),
              4.8);
    EXPECT_EQ(count(QStringLiteral("odds WHERE raceNo = '10'")), 1);  // another race's rows are left alone
    // The payouts and the result badge.
    EXPECT_EQ(label("lblKekka1_1"), "01");
    EXPECT_EQ(label("lblKekka1Kin_1"), "220 ");
    EXPECT_EQ(label("lblKekka3_1"), "1-2");
    EXPECT_EQ(label("lblKekka4_1"), "01-02");
    EXPECT_TRUE(sc.findChild<QLabel*>(QStringLiteral("pctKakutei"))->isVisibleTo(&sc));
    // steps was not cleared after construction here, so only its last entries are compared with
    // kRebuild.
    EXPECT_EQ(steps.mid(steps.size() - kRebuild.size()), kRebuild);
    // The current race is the race list's again.
    EXPECT_EQ(s(gKaisaibi), "20261213");
    EXPECT_EQ(s(gKaijyoNo), "");
    EXPECT_EQ(s(gRaceNo), "");
}
