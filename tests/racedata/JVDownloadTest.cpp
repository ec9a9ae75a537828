/*
 * Exercises JVCommand, which opens a stored or real-time download on the link, polls JVStatus with
 * progress while files download, runs the delete callback it is given, reads records into the
 * registered importers and closes the link. It also exercises ImportBatch and RecordWrites, which
 * gather importer writes into shared transactions. Each test scripts the link's answers, runs a
 * command against a RecordingWindow, and compares the link's call log, the window text, the
 * progress calls and the enable count with what the open, status and read codes should lead to.
 * The later tests open a real test database to check that commits, failures and yields leave no
 * open transaction and no half-written rows.
 */
#include "platform/Error.h"
#include "racedata/ImportSupport.h"
#include "racedata/JVDispatch.h"
#include "racedata/JVDownload.h"
#include "racedata/JVMessage.h"
#include "shell/Globals.h"
#include "tests/support/ScriptedJVLink.h"
#include "tests/support/TestSupport.h"
#include "tools/sim/JVRecordBuilder.h"

#include <QCoreApplication>
#include <QThread>
#include <QTimer>
#include <gtest/gtest.h>

using namespace koravel;
using namespace koravel::test;
using koravel::sim::JVRecordBuilder;

namespace {

// A window that writes down what a download did to it.
class RecordingWindow : public JVWindow {
public:
    // Keeps both the current text and every text that was set, because a message such as the
    // download notice can be overwritten before the test checks it.
    void setText(const QString& t) override {
        text_ = t;
        texts << t;
    }
    QString text() const override { return text_; }
    // Progress calls are logged as strings so a test can compare the exact show, set and hide
    // order.
    void showProgress(int maximum) override { progress << QStringLiteral("show %1").arg(maximum); }
    void setProgress(int value) override { progress << QStringLiteral("set %1").arg(value); }
    void hideProgress() override { progress << QStringLiteral("hide"); }
    // This is a count rather than a flag. Commands that stop are expected to enable the controls
    // exactly once, and commands that go on are expected to leave them alone.
    void enableControls() override { ++enabled; }

    QString text_;
    QStringList texts;
    QStringList progress;
    int enabled = 0;
};

// A 1272-byte RA record with day 20261216 at offset 12, course code 05 at 20 and race 11 at 26.
// Its day is the same as the gKaisaibi set in SetUp.
QByteArray raRecord() {
    return JVRecordBuilder("RA", 1272).num(12, 8, 20261216).str(20, 2, QStringLiteral("05")).str(26, 2, QStringLiteral("11"));
}

class JVDownloadTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetGlobals();
        gKaisaibi = QStringLiteral("20261216");
        init();
        // The importer logs into the link's own call list, so imports appear in one sequence with
        // the link calls. It also writes the progress text that the real-time cases expect, and
        // throws once failImport is set.
        SetImporter(QStringLiteral("RA"), 1272, [this](const QByteArray&, JVMessage* label) {
            jv.calls << QStringLiteral("import RA");
            if (label)
                label->setText(QStringLiteral("レース詳細取得処理中(RA)"));
            if (failImport)
                throw Error(QStringLiteral("ImportRA"), 3022, QStringLiteral("disk full"));
        });
    }
    void TearDown() override {
        ClearImporters();
        ResetGlobals();
    }
    // JVInit is called before the call log is cleared, so every expected call list starts at the
    // open.
    void init() {
        jv.JVInit(QStringLiteral("UNKNOWN"));
        jv.calls.clear();
    }
    bool stored() {
        // A new command is built for each call on the shared link and window. The delete callback
        // only logs DELETE, so the test checks where it falls: after the open and status calls and
        // before the first JVRead.
        JVCommand command(jv, window);
        return command.stored(QStringLiteral("RACE"), QStringLiteral("20261202000000"),
                              [this] { jv.calls << QStringLiteral("DELETE"); });
    }

    ScriptedJVLink jv;
    RecordingWindow window;
    // Clock the status wait reads; the polling test checks that it advanced by at least 40 ms for
    // each rest.
    FixedClock clock{Jst(2026, 12, 16, 9, 0)};
    bool failImport = false;
};

struct StoredCase {
    const char* name;
    int openResult;
    // The download count passed with the open; 0 means no JVStatus polling at all.
    int downloads;
    // Each value is one JVStatus answer, given in order.
    std::vector<int> status;
    std::vector<int> readEnd;  // what follows the one record; empty: the record is not read
    // Expected return value of stored(): true when the command goes on, false when it stops.
    bool goesOn;
    const char* label;
    // Expected link call log, with imports and DELETE included, joined by commas.
    const char* calls;
    int enabled;
};

// Makes gtest print a failing case by its name instead of dumping its bytes.
void PrintTo(const StoredCase& c, std::ostream* os) { *os << c.name; }

class StoredDownloadTest : public JVDownloadTest, public ::testing::WithParamInterface<StoredCase> {};

}  // namespace

// Whatever the open, status or read codes are, every case must end with the link closed.
TEST_P(StoredDownloadTest, OpenStatusAndReadResultsLeadToTheirTextsAndNextStep) {
    const StoredCase& c = GetParam();
    auto& open = jv.stored(QStringLiteral("RACE"), c.openResult, c.downloads);
    for (int s : c.status)
        open.status({s});
    if (!c.readEnd.empty()) {
        open.record(raRecord());
        for (int code : c.readEnd)
            open.code(code);
    }
    EXPECT_EQ(stored(), c.goesOn);
    EXPECT_EQ(window.text(), QString::fromUtf8(c.label));
    EXPECT_EQ(jv.calls.join(QLatin1Char(',')), QString::fromLatin1(c.calls));
    EXPECT_EQ(window.enabled, c.enabled);
    EXPECT_FALSE(jv.isOpen());
}

// Failures at open or status stop the command, return false and enable the controls once. Read
// codes after the record still return true and leave the read's error in the window. Open and
// status errors use an ASCII colon while read errors use a full-width one. An unknown open result
// shows no number, but unknown status and read codes append it, as -999 shows.
INSTANTIATE_TEST_SUITE_P(
    Results, StoredDownloadTest,
    ::testing::Values(
        StoredCase{"NoDownloadGoesStraightToTheRead", 0, 0, {}, {-1, 0}, true, "",
                   "JVOpen RACE 20261202000000 1,DELETE,JVRead,import RA,JVRead,JVRead,JVClose,JVClose", 0},
        StoredCase{"DownloadShowsProgressThenReads", 0, 2, {1, 2}, {0}, true, "",
                   "JVOpen RACE 20261202000000 1,JVStatus,JVStatus,DELETE,JVRead,import RA,JVRead,JVClose,JVClose", 0},
        StoredCase{"NoDataEndsTheCommand", -1, 0, {}, {}, false, "JVOpen Error:該当データなし",
                   "JVOpen RACE 20261202000000 1,JVClose", 1},
        StoredCase{"UnknownOpenResult", -999, 0, {}, {}, false, "JVOpen Error:不明",
                   "JVOpen RACE 20261202000000 1,JVClose", 1},
        StoredCase{"StatusDownloadFailed", 0, 3, {1, -502}, {}, false, "JVStatus Error:ダウンロード失敗",
                   "JVOpen RACE 20261202000000 1,JVStatus,JVStatus,JVClose", 1},
        StoredCase{"StatusNotOpen", 0, 3, {-203}, {}, false, "JVStatus Error:JVOpenが行なわれていない",
                   "JVOpen RACE 20261202000000 1,JVStatus,JVClose", 1},
        StoredCase{"StatusNotInitialised", 0, 3, {-201}, {}, false, "JVStatus Error:JVinitが行なわれていない",
                   "JVOpen RACE 20261202000000 1,JVStatus,JVClose", 1},
        StoredCase{"StatusTheComponentDoesNotNameEndsToo", 0, 3, {-999}, {}, false, "JVStatus Error:不明(-999)",
                   "JVOpen RACE 20261202000000 1,JVStatus,JVClose", 1},
        StoredCase{"ReadStillDownloading", 0, 0, {}, {-3}, true, "JVRead Error：ファイルダウンロード中です",
                   "JVOpen RACE 20261202000000 1,DELETE,JVRead,import RA,JVRead,JVClose,JVClose", 0},
        StoredCase{"ReadFileMissing", 0, 0, {}, {-503}, true, "JVRead Error：ファイルが見つかりません",
                   "JVOpen RACE 20261202000000 1,DELETE,JVRead,import RA,JVRead,JVClose,JVClose", 0},
        StoredCase{"ReadBrokenFile", 0, 0, {}, {-403}, true, "JVRead Error：ダウンロードしたファイルが異常です(データ内容)",
                   "JVOpen RACE 20261202000000 1,DELETE,JVRead,import RA,JVRead,JVClose,JVClose", 0},
        StoredCase{"ReadEmptyFile", 0, 0, {}, {-402}, true, "JVRead Error：ダウンロードしたファイルが異常です(ファイルサイズ=0)",
                   "JVOpen RACE 20261202000000 1,DELETE,JVRead,import RA,JVRead,JVClose,JVClose", 0},
        StoredCase{"ReadFailureTheTableDoesNotNameStaysVisible", 0, 0, {}, {-999}, true, "JVRead Error：不明(-999)",
                   "JVOpen RACE 20261202000000 1,DELETE,JVRead,import RA,JVRead,JVClose,JVClose", 0},
        StoredCase{"ReadFailureWithAComponentText", 0, 0, {}, {-401}, true, "JVRead Error：JV-Link内部エラー(-401)",
                   "JVOpen RACE 20261202000000 1,DELETE,JVRead,import RA,JVRead,JVClose,JVClose", 0}),
    [](const ::testing::TestParamInfo<StoredCase>& info) { return std::string(info.param.name); });

// Four status answers 0, 0, 1 and 3 against 3 downloads produce show 3 and then five set calls.
// The last value, which reaches the maximum, is set once more before hide.
TEST_F(JVDownloadTest, StatusWaitShowsProgressAndPollsOnTheClock) {
    jv.stored(QStringLiteral("RACE"), 0, 3).status({0, 0, 1, 3}).end();
    const QDateTime before = clock.now();
    EXPECT_TRUE(stored());
    EXPECT_EQ(window.progress, (QStringList{"show 3", "set 0", "set 0", "set 1", "set 3", "set 3", "hide"}));
    EXPECT_TRUE(window.texts.contains(QStringLiteral("ファイルダウンロード中です")));
    // Three rests between four polls: the wait does not spin.
    EXPECT_GE(before.msecsTo(clock.now()), 3 * 40);
}

// The importer's exception escapes stored(), but the link is still closed first, with JVClose as
// the last call logged.
TEST_F(JVDownloadTest, ImportFailureLeavesTheCommandWithTheDownloadClosed) {
    failImport = true;
    jv.stored(QStringLiteral("RACE")).record(raRecord()).end();
    EXPECT_THROW(stored(), Error);
    EXPECT_EQ(jv.calls.last(), QStringLiteral("JVClose"));
    EXPECT_FALSE(jv.isOpen());
}

// An exception from the delete callback likewise leaves the link closed.
TEST_F(JVDownloadTest, DeleteFailureClosesTheDownload) {
    jv.stored(QStringLiteral("RACE")).end();
    JVCommand command(jv, window);
    EXPECT_THROW(command.stored(QStringLiteral("RACE"), QStringLiteral("20261202000000"),
                                [] { throw Error(QStringLiteral("delete"), 3000, QStringLiteral("locked")); }),
                 Error);
    EXPECT_FALSE(jv.isOpen());
}

// -1 from JVRTOpen is not an error here: nothing is read, the command goes on and the window stays
// empty. -114 and -202 stop the command and report under the JVOpen prefix even though the call
// was JVRTOpen.
TEST_F(JVDownloadTest, RealTimeOpenResults) {
    struct Case {
        const char* name;
        int result;
        bool goesOn;
        const char* label;
        const char* calls;
    } cases[] = {
        {"nothing for this key passes silently", -1, true, "", "JVRTOpen 0B12 20261216,JVClose"},
        {"opened: deletes, then reads", 0, true, "レース詳細取得処理中(RA)",
         "JVRTOpen 0B12 20261216,DELETE,JVRead,import RA,JVRead,JVClose,JVClose"},
        {"bad key ends the command", -114, false, "JVOpen Error:keyが不正です", "JVRTOpen 0B12 20261216,JVClose"},
        {"already open ends the command", -202, false, "JVOpen Error:すでにJVOpenされています",
         "JVRTOpen 0B12 20261216,JVClose"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The link and window are replaced and init runs again for each case, so call logs, open
        // state and enable counts start fresh.
        jv = ScriptedJVLink();
        window = RecordingWindow();
        init();
        // Nothing is scripted for -1; the expected calls still show the open followed by one
        // close.
        if (c.result != -1)
            jv.realtime(QStringLiteral("0B12"), QStringLiteral("20261216"), c.result).record(raRecord()).end();
        JVCommand command(jv, window);
        EXPECT_EQ(command.realtime(QStringLiteral("0B12"), QStringLiteral("20261216"),
                                   [this] { jv.calls << QStringLiteral("DELETE"); }),
                  c.goesOn);
        EXPECT_EQ(window.text(), QString::fromUtf8(c.label));
        EXPECT_EQ(jv.calls.join(QLatin1Char(',')), QString::fromLatin1(c.calls));
        EXPECT_EQ(window.enabled, c.goesOn ? 0 : 1);
    }
}

// The command remembers the stored read's failure. The real-time read that follows overwrites the
// window text, and finish puts the stored read's error back.
TEST_F(JVDownloadTest, FailedReadStaysVisibleAtTheEndOfTheCommand) {
    jv.stored(QStringLiteral("RACE")).record(raRecord()).code(-502);
    jv.realtime(QStringLiteral("0B12"), QStringLiteral("20261216")).record(raRecord()).end();
    JVCommand command(jv, window);
    ASSERT_TRUE(command.stored(QStringLiteral("RACE"), QStringLiteral("20261202000000")));
    ASSERT_TRUE(command.realtime(QStringLiteral("0B12"), QStringLiteral("20261216")));
    EXPECT_EQ(window.text(), QStringLiteral("レース詳細取得処理中(RA)"));
    command.finish();
    EXPECT_EQ(window.text(), QStringLiteral("JVRead Error：ダウンロード失敗"));
}

// An unknown read code is still reported by finish, with the code in parentheses.
TEST_F(JVDownloadTest, UnnamedReadFailureIsListedAtTheEndOfTheCommand) {
    jv.stored(QStringLiteral("RACE")).record(raRecord()).code(-999);
    jv.realtime(QStringLiteral("0B12"), QStringLiteral("20261216")).record(raRecord()).end();
    JVCommand command(jv, window);
    ASSERT_TRUE(command.stored(QStringLiteral("RACE"), QStringLiteral("20261202000000")));
    ASSERT_TRUE(command.realtime(QStringLiteral("0B12"), QStringLiteral("20261216")));
    command.finish();
    EXPECT_EQ(window.text(), QStringLiteral("JVRead Error：不明(-999)"));
}

// Three of the four records are malformed, and only the good one reaches the importer. finish
// reports the count of 3 rather than any read error.
TEST_F(JVDownloadTest, MalformedRecordsAreCountedAndTheReadGoesOn) {
    const QByteArray good = raRecord();
    // Cutting the record to 600 bytes and adding a line end keeps the record's shape but makes it
    // shorter than the RA length.
    const QByteArray shortRecord = good.left(600) + "\r\n";
    const QByteArray noLineEnd = good.left(good.size() - 2) + "  ";
    jv.stored(QStringLiteral("RACE")).records({shortRecord, good, noLineEnd, QByteArray("\x01\x02 garbage\r\n")}).end();
    JVCommand command(jv, window);
    ASSERT_TRUE(command.stored(QStringLiteral("RACE"), QStringLiteral("20261202000000")));
    EXPECT_EQ(jv.calls.count(QStringLiteral("import RA")), 1);
    command.finish();
    EXPECT_EQ(window.text(), QStringLiteral("不正なレコード3件を読み飛ばしました"));
}

// Each import writes one row, yields, writes a second row and commits. The third import throws
// between the yield and the commit, so the fourth record is never read. The expected rows show
// that the failure keeps all six rows written so far, including 31, which was written after the
// last yield. After the throw no transaction is left open.
TEST_F(JVDownloadTest, RecordsShareCommitsButAFailureKeepsWhatWasWrittenAndEventsSeeNoOpenTransaction) {
    ProgramFolder folder;
    OpenTestDatabase(folder);
    DB().execute(QStringLiteral("CREATE TABLE t (n INTEGER)"));
    int record = 0;
    bool eventSawTransaction = false;
    SetImporter(QStringLiteral("RA"), 1272, [&](const QByteArray&, JVMessage*) {
        ++record;
        RecordWrites w;
        w.exec(QStringLiteral("INSERT INTO t (n) VALUES (?)"), {record * 10});
        // The callback is posted to the event loop, so it runs either inside ImportYield or at the
        // flush below. In both cases it must find no open transaction.
        QTimer::singleShot(0, [&] { eventSawTransaction = eventSawTransaction || DB().inTransaction(); });
        QThread::msleep(25);  // the yield comes due
        ImportYield();
        w.exec(QStringLiteral("INSERT INTO t (n) VALUES (?)"), {record * 10 + 1});
        if (record == 3)
            throw Error(QStringLiteral("ImportRA"), 3022, QStringLiteral("disk full"));
        w.commit();
    });
    jv.stored(QStringLiteral("RACE")).records({raRecord(), raRecord(), raRecord(), raRecord()}).end();
    EXPECT_THROW(stored(), Error);
    EXPECT_FALSE(DB().inTransaction());
    QStringList rows;
    auto rs = DB().query(QStringLiteral("SELECT n FROM t ORDER BY n"));
    while (rs.next())
        rows << rs.str(0);
    EXPECT_EQ(rows, (QStringList{"10", "11", "20", "21", "30", "31"}));
    // Runs any callback that ImportYield did not, so the check covers all three.
    QCoreApplication::sendPostedEvents();
    DoEvents();
    EXPECT_FALSE(eventSawTransaction);
}

namespace {

// A commit that the engine turns down: a deferred check that only the commit runs.
void FailCommitsAfter(const QString& table, const QString& when) {
    // The table and condition are pasted into the trigger unquoted, so when must be an SQL
    // expression over NEW, such as NEW.n = 2. The trigger adds a child row with no parent. Because
    // the reference is deferred, the insert succeeds and only COMMIT fails. Rows that do not meet
    // the condition commit normally.
    DB().executeScript(QStringLiteral("CREATE TABLE commit_parent (id INTEGER PRIMARY KEY);"
                                      "CREATE TABLE commit_child (p INTEGER REFERENCES commit_parent (id) "
                                      "DEFERRABLE INITIALLY DEFERRED);"
                                      "CREATE TRIGGER commit_fails AFTER INSERT ON %1 WHEN %2 "
                                      "BEGIN INSERT INTO commit_child VALUES (1); END;")
                           .arg(table, when));
}

}  // namespace

// The row is left in the batch's open transaction when RecordWrites goes out of scope without
// commit. The failed commit surfaces as Error from batch.finish(), not from a destructor. The row
// is rolled back, so the count is 0, and leaving the batch's scope throws nothing more.
TEST_F(JVDownloadTest, FailedCommitAtTheEndOfTheBatchThrowsFromFinishNotFromADestructor) {
    ProgramFolder folder;
    OpenTestDatabase(folder);
    DB().execute(QStringLiteral("CREATE TABLE t (n INTEGER)"));
    FailCommitsAfter(QStringLiteral("t"), QStringLiteral("NEW.n = 2"));
    {
        ImportBatch batch;
        {
            RecordWrites w;
            w.exec(QStringLiteral("INSERT INTO t (n) VALUES (?)"), {2});
        }
        EXPECT_TRUE(DB().inTransaction());
        EXPECT_THROW(batch.finish(), Error);
    }
    EXPECT_FALSE(DB().inTransaction());
    EXPECT_EQ(DB().scalar(QStringLiteral("SELECT count(*) FROM t")).toInt(), 0);

    // The next batch writes as usual.
    ImportBatch batch;
    RecordWrites w;
    w.exec(QStringLiteral("INSERT INTO t (n) VALUES (?)"), {3});
    batch.finish();
    EXPECT_FALSE(DB().inTransaction());
    EXPECT_EQ(DB().scalar(QStringLiteral("SELECT count(*) FROM t")).toInt(), 1);
}

// Record 1 inserts n = 1 and yields. Record 2 inserts n = 2, which fires the trigger, so the
// commit at the end of the read fails. w.commit() by itself therefore does not reach the engine's
// COMMIT. stored() throws with the link closed and no transaction open, and only row 1 remains.
TEST_F(JVDownloadTest, FailedCommitAtTheEndOfAReadLeavesTheCommandThroughItsGuard) {
    ProgramFolder folder;
    OpenTestDatabase(folder);
    DB().execute(QStringLiteral("CREATE TABLE t (n INTEGER)"));
    FailCommitsAfter(QStringLiteral("t"), QStringLiteral("NEW.n = 2"));
    int record = 0;
    SetImporter(QStringLiteral("RA"), 1272, [&](const QByteArray&, JVMessage*) {
        RecordWrites w;
        w.exec(QStringLiteral("INSERT INTO t (n) VALUES (?)"), {++record});
        w.commit();
        if (record == 1) {
            QThread::msleep(25);  // the first record's rows are committed at this yield
            ImportYield();
        }
    });
    jv.stored(QStringLiteral("RACE")).records({raRecord(), raRecord()}).end();
    EXPECT_THROW(stored(), Error);
    EXPECT_FALSE(DB().inTransaction());
    EXPECT_FALSE(jv.isOpen());
    // What was committed before stays; the rows of the failed commit are not half there.
    QStringList rows;
    auto rs = DB().query(QStringLiteral("SELECT n FROM t ORDER BY n"));
    while (rs.next())
        rows << rs.str(0);
    EXPECT_EQ(rows, QStringList{QStringLiteral("1")});
}
