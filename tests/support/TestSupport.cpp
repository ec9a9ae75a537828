/*
 * Backs the test support: RunTestProgram gives each test program a private environment and runs
 * gtest, while FreshSettings gives every test its own settings file and restores the forbidden
 * clock setter. The fakes install themselves into the program's global hooks on construction and
 * clear them on destruction, so each acts for the scope that owns it. ProgramFolder, WriteIni and
 * OpenTestDatabase build a program folder and its database; OtherProcess and RunUnderFileSizeLimit
 * work through fork, a pipe and a resource limit; the PrintTo functions format values in failure
 * reports.
 */
#include "tests/support/Fixtures.h"
#include "tests/support/TestSupport.h"
#include "tests/support/QtPrinters.h"

#include "platform/Error.h"
#include "platform/num/Money.h"
#include "platform/settings/Settings.h"
#include "platform/sys/Process.h"
#include "shell/Globals.h"
#include "tools/kdmake/KdMake.h"
#include "tools/sim/IpatSite.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <QTimeZone>
#include <csignal>
#include <cstdlib>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace koravel::test {

namespace {

// Every test starts with an empty settings store of its own, and with a clock
// setter that never reaches the computer's clock.
class FreshSettings : public ::testing::EmptyTestEventListener {
public:
    explicit FreshSettings(QString folder) : folder_(std::move(folder)) {}
    void OnTestStart(const ::testing::TestInfo&) override {
        // count_ grows by one each test, giving settings-1.ini, settings-2.ini and so on, and the
        // clock guard undoes any setter a previous test left in place.
        SetSettingsFile(QStringLiteral("%1/settings-%2.ini").arg(folder_).arg(++count_));
        GuardComputerClock();
    }

private:
    QString folder_;
    int count_ = 0;
};

}  // namespace

int RunTestProgram(int argc, char** argv, const AppMaker& makeApp) {
    // Set before makeApp runs, since Qt reads the platform when the application object is built.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir home;
    qputenv("HOME", home.path().toUtf8());
    qputenv("XDG_CONFIG_HOME", (home.path() + "/.config").toUtf8());
    qputenv("XDG_DATA_HOME", (home.path() + "/.local/share").toUtf8());
    // A runtime folder of its own, private as the desktop's would be.
    const QString runtime = home.path() + "/runtime";
    QDir().mkpath(runtime);
    // Owner-only read, write and search.
    QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    qputenv("XDG_RUNTIME_DIR", runtime.toUtf8());
    const std::unique_ptr<QCoreApplication> app = makeApp(argc, argv);
    // Serves code that runs before the first test starts; each test then gets its own file from
    // FreshSettings.
    SetSettingsFile(home.path() + "/.config/Koravel2/Koravel2.ini");
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new FreshSettings(home.path() + "/.config/Koravel2"));
    return RUN_ALL_TESTS();
}

ScriptedMsgBox::ScriptedMsgBox() { SetMessageBoxes(this); }

ScriptedMsgBox::~ScriptedMsgBox() {
    SetMessageBoxes(nullptr);
    // Leftover answers are reported when the script goes out of scope.
    checkAnswersTaken();
}

void ScriptedMsgBox::clear() {
    // An answer no box took fails the test before the script is emptied.
    checkAnswersTaken();
    shown_.clear();
    answers_.clear();
}

void ScriptedMsgBox::checkAnswersTaken() const {
    if (answers_.empty())
        return;
    std::string answers;
    // For answers Yes and No left over, this builds "Yes, No".
    for (const MsgResult a : answers_)
        answers += std::string(answers.empty() ? "" : ", ") +
                   (a == vbOK ? "OK" : a == vbCancel ? "Cancel" : a == vbYes ? "Yes" : a == vbNo ? "No" : "?");
    std::string boxes;
    for (const ShownBox& b : shown_)
        boxes += "\n  \"" + b.title.toStdString() + "\": " + b.text.toStdString();
    ADD_FAILURE() << "scripted answers no box took: " << answers << "; boxes shown: " << shown_.size() << boxes;
}

MsgResult ScriptedMsgBox::show(const QString& text, unsigned style, const QString& title) {
    shown_.push_back({text, style, title});
    // Runs after the box is recorded, so shown() already holds it, and before an answer is taken.
    if (whileOpen)
        whileOpen();
    if (answers_.empty()) {
        ADD_FAILURE() << "unexpected message box \"" << title.toStdString() << "\": " << text.toStdString();
        // An unexpected yes/no box is answered No, any other OK.
        return (style & kMsgButtonMask) == vbYesNo ? vbNo : vbOK;
    }
    const MsgResult a = answers_.front();
    answers_.pop_front();
    return a;
}

QStringList ScriptedMsgBox::texts() const {
    QStringList out;
    for (const auto& b : shown_)
        out << b.text;
    return out;
}

FixedClock::FixedClock(const QDateTime& start) : now_(start) { SetClock(this); }
FixedClock::~FixedClock() { SetClock(nullptr); }

void FixedClock::pause(int ms) {
    // A sliver of real time, so that sockets on this machine get their turn.
    QEventLoop loop;
    // Real waiting is capped at 2 ms while the clock moves the full amount: pause(5000) waits
    // about 2 ms and moves now_ on 5 seconds.
    QTimer::singleShot(std::min(ms, 2), &loop, &QEventLoop::quit);
    loop.exec();
    now_ = now_.addMSecs(ms);
}

QDateTime Jst(int y, int mo, int d, int h, int mi, int s) {
    // A fixed +9 hour offset, with no daylight-saving rules.
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s), QTimeZone(9 * 3600));
}

namespace {
// Stands in for the real clock setter in every test program.
class ForbiddenClockSetter : public SystemClockSetter {
public:
    void setUtc(const QDateTime& utc) override {
        ADD_FAILURE() << "a test reached the computer's clock: " << utc.toString(Qt::ISODate).toStdString();
        // Throws as a refusal would, so the program takes its error path instead of going on as if
        // the clock were set.
        throw Error(QStringLiteral("SetSystemClock"), kErrPermission, QStringLiteral("tests never set the clock"));
    }
};
ForbiddenClockSetter gForbiddenClock;
}  // namespace

void GuardComputerClock() {
    // Compared by address, so the setter is replaced only when another one is in place.
    if (&TheSystemClockSetter() != &gForbiddenClock)
        SetSystemClockSetter(&gForbiddenClock);
}

RecordingClockSetter::RecordingClockSetter() { SetSystemClockSetter(this); }
RecordingClockSetter::~RecordingClockSetter() { SetSystemClockSetter(nullptr); }

void RecordingClockSetter::setUtc(const QDateTime& utc) {
    // A nonzero `refuse` is thrown as the error number, and the moment is then not recorded.
    if (refuse)
        throw Error(QStringLiteral("SetSystemClock"), refuse, QStringLiteral("refused"));
    moments << utc;
}

RecordingProcesses::RecordingProcesses() { SetProcesses(this); }
RecordingProcesses::~RecordingProcesses() { SetProcesses(nullptr); }

bool RecordingProcesses::start(const QString& program, const QString&) {
    // The working folder is ignored; only the program is recorded.
    started << program;
    return succeed;
}

ProgramFolder::ProgramFolder() { EXPECT_TRUE(dir_.isValid()); }

void ProgramFolder::writeIni(const QString& publisherServer, const QStringList& more) {
    WriteIni(path(), QStringList{QStringLiteral("DatabasePassword=") + password(),
                                 QStringLiteral("PublisherServer=") + publisherServer} +
                         more);
}

void ProgramFolder::makeDatabase() {
    CreateKdMdb(file(QStringLiteral("kd.mdb")), password(), QStringLiteral(KORAVEL_SOURCE_DIR "/db/schema.sql"),
                QStringLiteral(KORAVEL_SOURCE_DIR "/db/code_table.tsv"));
}

void WriteIni(const QString& folder, const QStringList& entries) {
    QFile ini(folder + QStringLiteral("/Koravel2.ini"));
    // ASSERT_* ends only this function, so callers keep running after the failure is recorded.
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QByteArray text("[Installation]\n");
    for (const QString& e : entries)
        text += e.toUtf8() + '\n';
    ASSERT_EQ(ini.write(text), text.size());
}

void OpenTestDatabase(ProgramFolder& folder) {
    folder.makeDatabase();
    // The database is opened at the path makeDatabase just created.
    gDB = Database::open(folder.file(QStringLiteral("kd.mdb")), ProgramFolder::password());
}

bool WaitReal(const std::function<bool()>& done, int ms) {
    QElapsedTimer t;
    t.start();
    // Serves events in rounds of about 10 ms, so a 100 ms limit gives about ten rounds; done() is
    // asked once more at the end so a condition met in the last round counts.
    while (!done() && t.elapsed() < ms) {
        QEventLoop loop;
        QTimer::singleShot(10, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return done();
}

void PauseReal(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

void SetTestAccount() {
    gNetId = QStringLiteral("AB12CD34");
    gKanyuNo = QStringLiteral("12345678");
    gAnsyoNo = QStringLiteral("1234");
    gP_ArsNo = QStringLiteral("5678");
}

const sim::TlsFiles& SiteTls() {
    // Static, so the files outlive every test and are made only on the first call; a failure is
    // reported once, and later calls get the same partly filled result.
    static QTemporaryDir folder;
    static const sim::TlsFiles files = [] {
        sim::TlsFiles f;
        QString error;
        if (!sim::MakeTlsFiles(folder.path(), f, &error))
            ADD_FAILURE() << error.toStdString();
        return f;
    }();
    return files;
}

void WriteIpatIni(ProgramFolder& folder, const QString& ipatHost, const QString& accountHost) {
    WriteIni(folder.path(), {QStringLiteral("IpatHost=") + ipatHost, QStringLiteral("AccountHost=") + accountHost,
                             QStringLiteral("IpatCaFile=") + SiteTls().caCert});
    // The program folder then points at the file just written.
    gAppPath = folder.path();
}

void DatabaseTest::SetUp() {
    // Reset before the database opens, and again in TearDown, so no test sees another's globals.
    ResetGlobals();
    OpenTestDatabase(folder);
}

void DatabaseTest::TearDown() { ResetGlobals(); }

void RunUnderFileSizeLimit(qint64 bytes, const std::function<int()>& work) {
    CatchFileSizeSignal();
    const struct rlimit limit {rlim_t(bytes), RLIM_INFINITY};
    // Ends with 125 before `work` runs when the limit cannot be set; _Exit skips destructors and
    // atexit handlers.
    if (::setrlimit(RLIMIT_FSIZE, &limit) != 0)
        std::_Exit(125);
    std::_Exit(work());
}

OtherProcess::OtherProcess(const std::function<bool()>& hold) {
    int ready[2];
    // The pipe is a handshake: the parent blocks until the child writes one byte after `hold`
    // succeeds, and a child that fails or throws exits with the write end closed, so the read gets
    // nothing and holding_ stays false.
    if (::pipe(ready) != 0)
        return;
    pid_ = ::fork();
    if (pid_ == 0) {
        ::close(ready[0]);
        try {
            if (hold() && ::write(ready[1], "1", 1) == 1)
                for (;;)
                    ::pause();
        } catch (...) {
        }
        ::_exit(1);
    }
    ::close(ready[1]);
    char c = 0;
    // pid_ > 0 is tested first, so a failed fork never reads.
    holding_ = pid_ > 0 && ::read(ready[0], &c, 1) == 1;
    ::close(ready[0]);
}

void OtherProcess::kill() {
    if (pid_ > 0) {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
        // Reaped first, then cleared, so the destructor's call after an explicit kill() does
        // nothing.
        pid_ = -1;
    }
}

}  // namespace koravel::test

void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

void PrintTo(const QByteArray& bytes, std::ostream* os) {
    static const char kHex[] = "0123456789ABCDEF";
    *os << '"';
    for (const char c : bytes) {
        const auto u = static_cast<unsigned char>(c);
        // Bytes a, ", 0x0A print as "a\"\x0A".
        if (u == '"' || u == '\\')
            *os << '\\' << c;
        else if (u >= 0x20 && u < 0x7f)
            *os << c;
        else
            *os << "\\x" << kHex[u >> 4] << kHex[u & 15];
    }
    *os << '"';
}

void PrintTo(const QDateTime& t, std::ostream* os) {
    *os << (t.isValid() ? t.toString(Qt::ISODateWithMs).toStdString() : std::string("invalid QDateTime"));
}

// Prints what Money's own toString() gives.
void koravel::PrintTo(const Money& m, std::ostream* os) { *os << m.toString().toStdString(); }
