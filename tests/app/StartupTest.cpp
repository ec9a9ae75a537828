/*
 * Runs RunStartup end to end on a temporary program folder, with a simulated publisher server and
 * a fixed clock. Each test arranges one situation and checks what the start returns (Ended,
 * UpdaterStarted or MainShown), which boxes it showed, which requests reached the server, which
 * processes it started, and whether gDB and the main window exist afterwards. The situations are
 * the version check's answers, missing or foreign databases, unreachable, silent or hostile
 * servers, a missing or failing updater, the folder's instance lock, the leftovers of an
 * interrupted compaction, bad settings, and the retention cleanup that runs off the window's
 * thread while the splash paints.
 */
#include "platform/Error.h"
#include "platform/db/Database.h"
#include "platform/settings/Settings.h"
#include "platform/sys/Process.h"
#include "app/MDIfrmMain.h"
#include "app/Startup.h"
#include "maintenance/Retention.h"
#include "shell/FormNames.h"
#include "shell/ui/Forms.h"
#include "shell/Globals.h"
#include "tests/support/WindowFixtures.h"
#include "tests/support/TestSupport.h"
#include "tools/sim/PublisherServer.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QTcpServer>
#include <QThread>
#include <atomic>
#include <chrono>
#include <thread>
#include <csignal>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace koravel;
using namespace koravel::test;

namespace {

// The fixed clock's time written as year, month, day, hour, minute and second digits. The version
// request carries it as its query string.
const QString kStamp = QStringLiteral("20261216093000");
const QString kBusy = QStringLiteral("一定時間を過ぎてもサーバーからの\r応答がビジー状態のため処理を中断します。");
const QString kNoUpdater = QStringLiteral("アップデータの呼び出しに失敗しました。\r手動でプログラムを更新してください。");

// Gives every test a listening server, an ini that points at it and a fresh database in its own
// folder.
class StartupTest : public test::WindowTest {
public:
    void SetUp() override {
        WindowTest::SetUp();
        // The server must listen before writeIni, because the ini stores its base URL.
        ASSERT_TRUE(server.listen());
        folder.writeIni(server.baseUrl());
        folder.makeDatabase();
    }
    void TearDown() override {
        // A start that reached the main window leaves it open, so it is closed before the base
        // teardown.
        if (MDIfrmMain* main = MDIfrmMain::instance())
            main->close();
        WindowTest::TearDown();
        // Clears any cleanup hook a test installed, so a later test gets the default.
        SetRetentionCleanup({});
    }
    StartupEnd start() { return RunStartup(folder.path()); }
    void addUpdater() {
        // An empty file is enough: starts go to the recording process fixture, which only lists
        // the path.
        QFile f(folder.file(kUpdaterFile));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    QString updaterPath() const { return QFileInfo(folder.file(kUpdaterFile)).absoluteFilePath(); }

    ProgramFolder folder;
    sim::PublisherServer server;
    ScriptedMsgBox boxes;
    // The version-request tests below match the time this clock gives against kStamp, and the
    // timeout tests measure their waits on it.
    FixedClock clock{Jst(2026, 12, 16, 9, 30, 0)};
    RecordingProcesses processes;
};

struct VersionCase {
    const char* name;
    const char* answer;
    int status;
    // Also tells the test whether to expect the update box.
    const char* updateBox;  // nullptr: no newer version
};

// Lets gtest print a case by its name in failure messages.
void PrintTo(const VersionCase& c, std::ostream* os) { *os << c.name; }

class VersionAnswerTest : public StartupTest, public ::testing::WithParamInterface<VersionCase> {};

}  // namespace

TEST_P(VersionAnswerTest, LeadsWhereTheAnswerSays) {
    const VersionCase& c = GetParam();
    server.setVersionAnswer(c.answer, c.status);
    addUpdater();
    // The update notice is the only box a case may show.
    if (c.updateBox)
        boxes.expect();

    const StartupEnd end = start();

    // Exactly one request is made, and it carries the clock's stamp, whatever the answer turns out
    // to be.
    ASSERT_EQ(server.requests(), QStringList{QStringLiteral("/koravel2/version/version.dat?") + kStamp});
    if (c.updateBox) {
        EXPECT_EQ(end, StartupEnd::UpdaterStarted);
        ASSERT_EQ(boxes.shown().size(), 1u);
        EXPECT_EQ(boxes.shown()[0].text, QString::fromUtf8(c.updateBox) + QStringLiteral("\rプログラムを更新します。"));
        EXPECT_EQ(boxes.shown()[0].title, QStringLiteral("メッセージ"));
        EXPECT_EQ(boxes.shown()[0].icon(), unsigned(vbInformation));
        EXPECT_EQ(processes.started, QStringList{updaterPath()});
        // Before the updater runs, the start has closed the database and shown no main window.
        EXPECT_EQ(gDB, nullptr);
        EXPECT_EQ(MDIfrmMain::instance(), nullptr);
    } else {
        EXPECT_EQ(end, StartupEnd::MainShown);
        EXPECT_TRUE(boxes.shown().empty());
        EXPECT_TRUE(processes.started.isEmpty());
        ASSERT_NE(MDIfrmMain::instance(), nullptr);
        EXPECT_TRUE(gDB && gDB->isOpen());
    }
}

// The answer is compared with the program's "120" as text, not as a number. "1100" sorts below
// "120", so it is older, while "13" sorts above it and is newer. A trailing line end is dropped.
// The box puts a dot after the first digit: "121" reads 1.21, "13" reads 1.3 and "200\n" reads
// 2.00. Empty, non-digit and error-page answers lead to no update. The last argument names each
// test after its case.
INSTANTIATE_TEST_SUITE_P(
    Answers, VersionAnswerTest,
    ::testing::Values(VersionCase{"Same", "120", 200, nullptr}, VersionCase{"Older", "119", 200, nullptr},
                      VersionCase{"LongerButOlderAsText", "1100", 200, nullptr},
                      VersionCase{"Empty", "", 200, nullptr},
                      VersionCase{"ErrorPage", "<html><body>500 Internal Server Error</body></html>", 500, nullptr},
                      VersionCase{"NotDigits", "12a", 200, nullptr},
                      VersionCase{"SameWithLineEnd", "120\r\n", 200, nullptr},
                      VersionCase{"Newer", "121", 200, "バージョンが1.21に更新されています。"},
                      VersionCase{"ShorterButNewerAsText", "13", 200, "バージョンが1.3に更新されています。"},
                      VersionCase{"NewerWithLineEnd", "200\n", 200, "バージョンが2.00に更新されています。"}),
    [](const ::testing::TestParamInfo<VersionCase>& info) { return std::string(info.param.name); });

TEST_F(StartupTest, WithoutDatabaseOnlyTheMissingBoxIsShown) {
    // Without the database file the start must stop before it sends any request or takes the lock.
    QFile::remove(folder.file(kDatabaseFile));
    boxes.expect();
    EXPECT_EQ(start(), StartupEnd::Ended);
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown()[0].text, QStringLiteral("データベースがありません"));
    EXPECT_EQ(boxes.shown()[0].title, QStringLiteral("エラーメッセージ"));
    EXPECT_EQ(boxes.shown()[0].icon(), unsigned(vbExclamation));
    EXPECT_TRUE(server.requests().isEmpty());
    // Nothing is written: the folder holds what it held, no lock file either.
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("Koravel2.ini")});
}

// A kd.mdb that is not the program's database ends the start as one that cannot be
// opened does, and stays as it was: no byte changed, nothing made beside it.
TEST_F(StartupTest, AFileThatIsNotTheProgramsDatabaseEndsTheStartUntouched) {
    const QString mdb = folder.file(kDatabaseFile);
    // A database file that opens with the right password but holds only a table of its own.
    const auto foreign = [&] {
        QFile::remove(mdb);
        Database::create(mdb, ProgramFolder::password())->execute(QStringLiteral("CREATE TABLE notes (t TEXT)"));
    };
    const auto empty = [&] {
        // Truncating leaves a zero-byte kd.mdb.
        QFile f(mdb);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    };
    const struct {
        const char* what;
        std::function<void()> arrange;
        const char* says;
    } cases[] = {
        {"empty", empty, "データベースファイル kd.mdb が空です。"},
        {"another program's tables", foreign, "kd.mdb はこのプログラムのデータベースではありません。"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.arrange();
        QFile f(mdb);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        // The file's bytes are taken before the start, to prove that the start changed none of
        // them.
        const QByteArray before = f.readAll();
        f.close();
        boxes.clear();
        boxes.expect();

        EXPECT_EQ(start(), StartupEnd::Ended);

        ASSERT_EQ(boxes.shown().size(), 1u);
        EXPECT_EQ(boxes.shown()[0].title, QStringLiteral("エラーメッセージ"));
        EXPECT_EQ(boxes.shown()[0].icon(), unsigned(vbCritical));
        EXPECT_TRUE(boxes.shown()[0].text.contains(QString::fromUtf8(c.says))) << boxes.shown()[0].text.toStdString();
        EXPECT_TRUE(server.requests().isEmpty());
        EXPECT_EQ(MDIfrmMain::instance(), nullptr);
        EXPECT_EQ(gDB, nullptr);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_TRUE(f.readAll() == before);
        f.close();
        // No journal, WAL or other file named after kd.mdb appears beside it.
        EXPECT_EQ(QDir(folder.path()).entryList({QStringLiteral("kd.mdb*")}, QDir::Files | QDir::Hidden),
                  QStringList{kDatabaseFile});
    }
}

TEST_F(StartupTest, RefusedConnectionShowsTheCommonErrorBoxAndEnds) {
    // Binds a free port and closes it again, so a connection to that port is refused.
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
    const quint16 port = closed.serverPort();
    closed.close();
    folder.writeIni(QStringLiteral("http://127.0.0.1:%1").arg(port));
    boxes.expect();
    EXPECT_EQ(start(), StartupEnd::Ended);
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown()[0].title, QStringLiteral("エラーメッセージ"));
    EXPECT_EQ(boxes.shown()[0].icon(), unsigned(vbCritical));
    // A refused connection goes through the common error box, named after the version check.
    EXPECT_TRUE(boxes.shown()[0].text.contains(QStringLiteral("エラーソース：CheckVersion")));
    EXPECT_EQ(MDIfrmMain::instance(), nullptr);
    EXPECT_EQ(gDB, nullptr);
}

TEST_F(StartupTest, SilentServerStopsAfterThirtySecondsOnTheClock) {
    // The server accepts the request and never answers.
    server.setMode(sim::PublisherServer::Mode::Silent);
    boxes.expect();
    const QDateTime before = clock.now();
    EXPECT_EQ(start(), StartupEnd::Ended);
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown()[0].text, kBusy);
    EXPECT_EQ(boxes.shown()[0].title, QStringLiteral("メッセージ"));
    EXPECT_EQ(boxes.shown()[0].icon(), unsigned(vbExclamation));
    // The wait is read from the test clock, so the expected limit of just over thirty seconds
    // holds without real waiting.
    const qint64 waited = before.msecsTo(clock.now());
    EXPECT_GT(waited, 30'000);
    EXPECT_LT(waited, 31'000);
    EXPECT_EQ(MDIfrmMain::instance(), nullptr);
    EXPECT_EQ(gDB, nullptr);
}

// A version file without end, or trickling in: the start ends, in words, without
// waiting past the version request's own limit.
TEST_F(StartupTest, AHostileVersionAnswerEndsTheStart) {
    struct Case {
        const char* name;
        sim::PublisherServer::Hostile how;
        QString text;  // in the box
    };
    // An endless body and a declared length of 1 GiB both end with the "too large" text. A
    // trickling body runs into the time limit and shows the busy box.
    const Case cases[] = {
        {"endless", sim::PublisherServer::Hostile::Endless, QStringLiteral("サーバーの応答が大きすぎます。")},
        {"length of 1 GiB", sim::PublisherServer::Hostile::Oversized, QStringLiteral("サーバーの応答が大きすぎます。")},
        {"trickle", sim::PublisherServer::Hostile::Trickle, kBusy},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts without the globals a previous case left behind.
        ResetGlobals();
        // Serves 1000 bytes of '1'. The hostile modes set below decide how they are sent.
        server.putFile(QStringLiteral("/koravel2/version/version.dat"), QByteArray(1000, '1'));
        server.setHostile(QStringLiteral("/koravel2/version/version.dat"), c.how);
        boxes.clear();
        boxes.expect();
        const QDateTime before = clock.now();
        EXPECT_EQ(start(), StartupEnd::Ended);
        ASSERT_EQ(boxes.shown().size(), 1u);
        EXPECT_TRUE(boxes.shown()[0].text.contains(c.text)) << boxes.shown()[0].text.toStdString();
        // None of the cases may wait past the version request's own limit on the clock.
        EXPECT_LT(before.msecsTo(clock.now()), 31'000);
        EXPECT_EQ(MDIfrmMain::instance(), nullptr);
        EXPECT_EQ(gDB, nullptr);
    }
}

TEST_F(StartupTest, NewerVersionWithoutUpdaterWarnsAndShowsNoMainWindow) {
    server.setVersionAnswer("121");
    // Two boxes: the update notice, then the warning that the updater is missing.
    boxes.expect();
    boxes.expect();
    EXPECT_EQ(start(), StartupEnd::Ended);
    ASSERT_EQ(boxes.shown().size(), 2u);
    EXPECT_EQ(boxes.shown()[1].text, kNoUpdater);
    EXPECT_EQ(boxes.shown()[1].icon(), unsigned(vbExclamation));
    EXPECT_TRUE(processes.started.isEmpty());
    EXPECT_EQ(MDIfrmMain::instance(), nullptr);
}

TEST_F(StartupTest, UpdaterThatCannotStartIsReported) {
    server.setVersionAnswer("121");
    addUpdater();
    // The recording fixture reports the start as failed. The second box is then a critical error.
    processes.succeed = false;
    boxes.expect();
    boxes.expect();
    EXPECT_EQ(start(), StartupEnd::Ended);
    ASSERT_EQ(boxes.shown().size(), 2u);
    EXPECT_EQ(boxes.shown()[1].icon(), unsigned(vbCritical));
    EXPECT_EQ(MDIfrmMain::instance(), nullptr);
}

TEST_F(StartupTest, SecondCopyEndsWithTheAlreadyRunningMessage) {
    // A lock taken in this process makes the start see the folder as held.
    InstanceLock first(folder.file(kLockFile));
    ASSERT_TRUE(first.acquire());
    boxes.expect();
    EXPECT_EQ(start(), StartupEnd::Ended);
    ASSERT_EQ(boxes.shown().size(), 1u);
    const QString program = QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
    // The message begins with the running program's file name without its extension.
    EXPECT_EQ(boxes.shown()[0].text, program + QStringLiteral("は既に起動しています。"));
    EXPECT_EQ(boxes.shown()[0].title, QStringLiteral("メッセージ"));
    EXPECT_EQ(boxes.shown()[0].icon(), unsigned(vbExclamation));
    // No request was sent, so the lock is checked before the version check.
    EXPECT_TRUE(server.requests().isEmpty());
}

// Another copy of the program: a process of its own that takes the folder's lock
// and waits until it is killed.
class OtherCopy : public OtherProcess {
public:
    // The lambda runs in the other process. The lock object is never deleted, so the lock stays
    // held until that process is killed.
    explicit OtherCopy(const QString& lockFile)
        : OtherProcess([&] { return (new InstanceLock(lockFile))->acquire(); }) {}
};

// Only a copy that is running gives "already running"; a lock its holder left
// behind by dying is free, and a lock that cannot be taken at all is a failure
// that names the folder.
TEST_F(StartupTest, InstanceLockTellsARunningCopyFromOtherStates) {
    const QString program = QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
    const QString running = program + QStringLiteral("は既に起動しています。");
    const struct {
        const char* name;
        std::function<std::unique_ptr<OtherCopy>(const ProgramFolder&)> arrange;
        StartupEnd end;
        unsigned icon;  // 0: no box
    } cases[] = {
        {"held by a running copy",
         [](const ProgramFolder& f) {
             // Still running, so its lock must give the already-running box.
             auto other = std::make_unique<OtherCopy>(f.file(kLockFile));
             EXPECT_TRUE(other->holding());
             return other;
         },
         StartupEnd::Ended, unsigned(vbExclamation)},
        {"left by a copy that died",
         [](const ProgramFolder& f) {
             auto other = std::make_unique<OtherCopy>(f.file(kLockFile));
             EXPECT_TRUE(other->holding());
             // The lock file is left on disk, but its holder is dead, so the start must treat the
             // lock as free.
             other->kill();
             EXPECT_TRUE(QFile::exists(f.file(kLockFile)));
             return other;
         },
         StartupEnd::MainShown, 0},
        {"cannot be made in the folder",
         [](const ProgramFolder& f) {
             // A directory with the lock file's name stops the lock from being made at all. This
             // must be reported as a failure naming the folder, not as "already running".
             EXPECT_TRUE(QDir(f.path()).mkdir(kLockFile));
             return std::unique_ptr<OtherCopy>();
         },
         StartupEnd::Ended, unsigned(vbCritical)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh folder for each case keeps one case's lock or dead copy away from the next.
        ProgramFolder own;
        own.writeIni(server.baseUrl());
        own.makeDatabase();
        const qsizetype requestsBefore = server.requests().size();
        const auto other = c.arrange(own);
        boxes.clear();
        if (c.icon)
            boxes.expect();

        EXPECT_EQ(RunStartup(own.path()), c.end);

        if (c.icon == unsigned(vbExclamation)) {
            ASSERT_EQ(boxes.shown().size(), 1u);
            EXPECT_EQ(boxes.shown()[0].text, running);
            EXPECT_EQ(boxes.shown()[0].title, QStringLiteral("メッセージ"));
        } else if (c.icon == unsigned(vbCritical)) {
            ASSERT_EQ(boxes.shown().size(), 1u);
            EXPECT_EQ(boxes.shown()[0].title, QStringLiteral("エラーメッセージ"));
            EXPECT_TRUE(boxes.shown()[0].text.contains(QFileInfo(own.path()).absoluteFilePath()))
                << boxes.shown()[0].text.toStdString();
            // A lock that cannot be made must not be mistaken for a running copy.
            EXPECT_FALSE(boxes.shown()[0].text.contains(QStringLiteral("既に起動")));
        } else {
            EXPECT_TRUE(boxes.shown().empty());
        }
        if (c.icon) {
            EXPECT_EQ(boxes.shown()[0].icon(), c.icon);
        }
        // The version request is sent exactly when the start reaches the main window.
        EXPECT_EQ(server.requests().size() > requestsBefore, c.end == StartupEnd::MainShown);
        if (MDIfrmMain* main = MDIfrmMain::instance())
            main->close();
        ResetGlobals();
    }
}

// What a compaction killed half way leaves in `folder`: a copy in WAL mode with rows
// written and a transaction open when the process died, and (standing for a copy made
// with a rollback journal) a -journal beside it.
static void LeaveHalfCompactedCopy(const ProgramFolder& folder) {
    // The child process creates kd2.mdb in WAL mode, commits one row, opens a transaction with a
    // second row and kills itself. This leaves -wal and -shm files behind, and the parent then
    // adds a 4096-byte -journal.
    const QString copy = folder.file(QStringLiteral("kd2.mdb"));
    const pid_t pid = ::fork();
    if (pid == 0) {
        auto db = Database::create(copy, ProgramFolder::password());
        db->executeScript(QStringLiteral("PRAGMA journal_mode=WAL; CREATE TABLE Kaime (k TEXT); INSERT INTO Kaime VALUES ('kept');"
                                         "BEGIN; INSERT INTO Kaime VALUES ('cut');"));
        ::raise(SIGKILL);
        ::_exit(1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    // The child must have died by the signal for the leftovers to be what a killed compaction
    // leaves.
    ASSERT_TRUE(WIFSIGNALED(status));
    QFile journal(copy + QStringLiteral("-journal"));
    ASSERT_TRUE(journal.open(QIODevice::WriteOnly));
    ASSERT_EQ(journal.write(QByteArray(4096, 'j')), 4096);
}

// The copy an interrupted compaction left goes at the next start, once this copy holds
// the folder and kd.mdb has opened; before that it may be another copy's work, or the
// only copy of the data there is.
TEST_F(StartupTest, WhatAnInterruptedCompactionLeftIsRemovedOnceKdMdbHasOpened) {
    // In name order, matching the QDir::Name listing below.
    const QStringList leftovers = {QStringLiteral("kd2.mdb"), QStringLiteral("kd2.mdb-journal"),
                                   QStringLiteral("kd2.mdb-shm"), QStringLiteral("kd2.mdb-wal")};
    const struct {
        const char* what;
        std::function<std::unique_ptr<OtherCopy>(ProgramFolder&)> arrange;
        StartupEnd end;
        bool removed;
    } cases[] = {
        {"kd.mdb opens", [](ProgramFolder&) { return std::unique_ptr<OtherCopy>(); }, StartupEnd::MainShown, true},
        {"another copy holds the folder",
         [](ProgramFolder& f) { return std::make_unique<OtherCopy>(f.file(kLockFile)); }, StartupEnd::Ended, false},
        {"kd.mdb does not open",
         [this](ProgramFolder& f) {
             // With a wrong password kd.mdb does not open, so the leftovers must stay.
             WriteIni(f.path(), {QStringLiteral("DatabasePassword=wrong"), "PublisherServer=" + server.baseUrl()});
             return std::unique_ptr<OtherCopy>();
         },
         StartupEnd::Ended, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ProgramFolder own;
        own.writeIni(server.baseUrl());
        own.makeDatabase();
        LeaveHalfCompactedCopy(own);
        const QDir dir(own.path());
        // Checks that all four leftovers exist before the start runs.
        ASSERT_EQ(dir.entryList({QStringLiteral("kd2.mdb*")}, QDir::Files | QDir::Hidden, QDir::Name), leftovers);
        const auto other = c.arrange(own);
        boxes.clear();
        if (c.end == StartupEnd::Ended)
            boxes.expect();

        EXPECT_EQ(RunStartup(own.path()), c.end);

        // They are removed only in the case where this copy holds the folder and kd.mdb opened.
        EXPECT_EQ(dir.entryList({QStringLiteral("kd2.mdb*")}, QDir::Files | QDir::Hidden, QDir::Name),
                  c.removed ? QStringList() : leftovers);
        if (c.end == StartupEnd::MainShown) {
            // The start ran on kd.mdb, not on the copy: CODE_TABLE has rows there.
            EXPECT_GT(DB().scalar(QStringLiteral("SELECT count(*) FROM CODE_TABLE")).toInt(), 0);
        }
        if (MDIfrmMain* main = MDIfrmMain::instance())
            main->close();
        ResetGlobals();
    }
}

TEST_F(StartupTest, FailuresBeforeTheMainWindowEndTheProgramWithTheCommonBox) {
    struct Case {
        const char* what;
        std::function<void(StartupTest&)> arrange;
        bool requestSent;
        const char* says;  // part of the box's text
    } cases[] = {
        {"wrong database password",
         [](StartupTest& t) {
             // Replaces the ini with a wrong password and keeps the server address.
             WriteIni(t.folder.path(), {QStringLiteral("DatabasePassword=wrong"), "PublisherServer=" + t.server.baseUrl()});
         },
         false, "パスワードが違う"},
        {"no database password",
         [](StartupTest& t) {
             WriteIni(t.folder.path(), {"PublisherServer=" + t.server.baseUrl()});
         },
         false, "Koravel2.ini の DatabasePassword"},
        {"no Koravel2.ini at all", [](StartupTest& t) { QFile::remove(t.folder.file(QStringLiteral("Koravel2.ini"))); },
         false, "設定ファイル Koravel2.ini がありません。"},
        {"retention setting not a number",
         [](StartupTest&) { SaveSetting(QStringLiteral("cboSaveKikan"), QStringLiteral("abc")); }, false, "保存期間"},
        {"no publisher server", [](StartupTest& t) { t.folder.writeIni(QString()); }, false, "PublisherServer"},
        {"race list fails on activation",
         [](StartupTest&) {
             RegisterForm(form::frmBangumi, []() -> QWidget* {
                 throw Error(QStringLiteral("frmBangumi"), 3021, QStringLiteral("no race"));
             });
         },
         true, "no race"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Restores a valid retention setting, ini and form registry before each case arranges its
        // own failure.
        SaveSetting(QStringLiteral("cboSaveKikan"), QStringLiteral("20"));
        folder.writeIni(server.baseUrl());
        UnregisterForms();
        const qsizetype requestsBefore = server.requests().size();
        c.arrange(*this);
        boxes.clear();
        boxes.expect();
        EXPECT_EQ(start(), StartupEnd::Ended);
        ASSERT_EQ(boxes.shown().size(), 1u);
        EXPECT_EQ(boxes.shown()[0].icon(), unsigned(vbCritical));
        EXPECT_EQ(boxes.shown()[0].title, QStringLiteral("エラーメッセージ"));
        EXPECT_TRUE(boxes.shown()[0].text.contains(QString::fromUtf8(c.says))) << boxes.shown()[0].text.toStdString();
        // All the setting failures stop the start before the request. The race-list failure comes
        // after it.
        EXPECT_EQ(server.requests().size() > requestsBefore, c.requestSent);
        EXPECT_EQ(MDIfrmMain::instance(), nullptr);
        EXPECT_EQ(gDB, nullptr);
    }
}

TEST_F(StartupTest, NormalStartCleansUpThenShowsTheMainWindowAndTheRaceList) {
    QStringList steps;
    // The cleanup must run with the database open and before the main window exists.
    SetRetentionCleanup([&](const SplashNotice&) {
        steps << QStringLiteral("cleanup");
        EXPECT_EQ(MDIfrmMain::instance(), nullptr);
        EXPECT_TRUE(gDB && gDB->isOpen());
    });
    RegisterForm(form::frmBangumi, [&] {
        steps << QStringLiteral("race list");
        return new QWidget;
    });
    SaveSetting(QStringLiteral("cboSaveKikan"), QStringLiteral("45"));
    EXPECT_EQ(start(), StartupEnd::MainShown);
    // The retention setting "45" is read into gSaveKikan, and gAppPath is the folder's absolute
    // path.
    EXPECT_EQ(gSaveKikan, 45);
    EXPECT_EQ(gAppPath, QFileInfo(folder.path()).absoluteFilePath());
    ASSERT_GE(steps.size(), 2);
    // The first two steps must be the cleanup and then the race list, in that order.
    EXPECT_EQ(steps.mid(0, 2), (QStringList{"cleanup", "race list"}));
    EXPECT_NE(FindForm(form::frmBangumi), nullptr);
}

namespace {
// Counts paint events on the object it filters. The hook thread reads the count while the window's
// thread increments it, hence the atomic.
struct PaintCounter : QObject {
    std::atomic<int> paints = 0;
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};
}  // namespace

// While the old days are deleted the window's thread goes on: an event posted to it from
// inside the deletion runs, and the splash window, which says what the start is doing,
// paints; the deletion waits for both on its own thread.
TEST_F(StartupTest, OldDaysAreDeletedOffTheWindowsThreadWhileTheSplashSaysSoAndPaints) {
    // Retention 20 days on 2026-12-16: the cut-off is 20261126.
    {
        auto db = Database::open(folder.file(kDatabaseFile), ProgramFolder::password());
        // Four consecutive days in both odds and RACE. The expectations below keep only the latest
        // of them.
        for (const char* day : {"20261124", "20261125", "20261126", "20261127"}) {
            const QString d = QLatin1String(day);
            db->execute(QStringLiteral("INSERT INTO odds (kaisaibi, kaijyoNo, raceNo, shubetu, kaime, odds1, odds2) "
                                       "VALUES (?, '05', '01', '1', '01', 1.5, 0.0)"),
                        {d});
            db->execute(QStringLiteral("INSERT INTO RACE (Year, MonthDay, JyoCD, RaceNum) VALUES (?, ?, '05', '01')"),
                        {d.left(4), d.mid(4)});
        }
    }
    SetRetentionCleanup([](const SplashNotice& notice) { DeleteOldData(notice); });
    RegisterForm(form::frmBangumi, [] { return new QWidget; });

    PaintCounter counter;
    std::atomic<bool> offThread = false, answered = false;
    QString said;
    int days = 0;
    // The hook is called once for each day deleted. Only the first call makes the check, and the
    // rest only count.
    SetDeleteDayHook([&](const QString&, const QString&) {
        if (days++)
            return;
        offThread = QThread::currentThread() != QCoreApplication::instance()->thread();
        // On the window's thread the queued lambda could not run while this call waited.
        if (!offThread)
            return;  // nothing could answer while this waits
        // Posted to the application object, it runs only if the window's event loop keeps turning.
        // It reads the visible start window's message label, counts its paints and asks for a
        // repaint.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [&] {
                for (QWidget* w : QApplication::topLevelWidgets())
                    if (auto* lbl = w->objectName() == QLatin1String("frmStart") && w->isVisible()
                                        ? w->findChild<QLabel*>(QStringLiteral("lblMsg"))
                                        : nullptr) {
                        said = lbl->text();
                        lbl->installEventFilter(&counter);
                        lbl->update();
                    }
                answered = true;
            },
            Qt::QueuedConnection);
        // A bound, not a measure: a deletion on the window's thread would wait here in vain.
        for (int i = 0; i < 6000 && !(answered && counter.paints > 0); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    });
    // One box is allowed during this start and answered with No.
    boxes.expect(vbNo);

    EXPECT_EQ(start(), StartupEnd::MainShown);
    SetDeleteDayHook({});

    EXPECT_TRUE(offThread);
    EXPECT_TRUE(answered);
    EXPECT_EQ(said, kDeletingNotice);
    EXPECT_GT(counter.paints, 0);
    // Three days were deleted from each of the two tables, which makes six calls.
    EXPECT_EQ(days, 6);  // three days of each table
    ASSERT_TRUE(gDB && gDB->isOpen());
    EXPECT_EQ(gDB->scalar(QStringLiteral("SELECT group_concat(kaisaibi) FROM odds")).toString(), QStringLiteral("20261127"));
    EXPECT_EQ(gDB->scalar(QStringLiteral("SELECT group_concat(Year || MonthDay) FROM RACE")).toString(),
              QStringLiteral("20261127"));
}

TEST_F(StartupTest, FailingCleanUpIsReportedAndTheStartGoesOn) {
    SetRetentionCleanup(
        [](const SplashNotice&) { throw Error(QStringLiteral("DeleteOldData"), 3000 + 13, QStringLiteral("disk I/O")); });
    RegisterForm(form::frmBangumi, [] { return new QWidget; });
    boxes.expect();
    EXPECT_EQ(start(), StartupEnd::MainShown);
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown()[0].title, QStringLiteral("エラーメッセージ"));
    EXPECT_EQ(boxes.shown()[0].icon(), unsigned(vbCritical));
    EXPECT_TRUE(boxes.shown()[0].text.contains(QStringLiteral("エラーソース：DeleteOldData")));
    // After the failed cleanup the database stays open, the main window and the race list still
    // appear, and one critical box names the cleanup.
    EXPECT_TRUE(gDB && gDB->isOpen());
    EXPECT_NE(MDIfrmMain::instance(), nullptr);
    EXPECT_NE(FindForm(form::frmBangumi), nullptr);
}
