#pragma once

#include "platform/sys/Clock.h"
#include "platform/sys/Process.h"
#include "platform/sys/SystemClock.h"
#include "platform/sys/UserBrowser.h"
#include "platform/prompt/MsgBox.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

class QCoreApplication;

namespace koravel::sim {
struct TlsFiles;
}

namespace koravel::test {

// Makes the program's application object once the environment is set.
using AppMaker = std::function<std::unique_ptr<QCoreApplication>(int& argc, char** argv)>;
// The start of every test program: offscreen, a HOME, settings and runtime folder of its
// own, so nothing of the user's is read or written, and no clock set; then every test.
int RunTestProgram(int argc, char** argv, const AppMaker& makeApp);

// One message box as the program showed it.
struct ShownBox {
    QString text;
    unsigned style;
    QString title;
    unsigned icon() const { return style & kMsgIconMask; }
};

// Records every box and answers from a script; a box nobody expected fails the test, and
// so does an answer no box took by the time the script ends or is cleared.
class ScriptedMsgBox : public MessageBoxes {
public:
    ScriptedMsgBox();
    ~ScriptedMsgBox() override;
    // The next box is expected; it is answered with `answer`.
    void expect(MsgResult answer = vbOK) { answers_.push_back(answer); }
    MsgResult show(const QString& text, unsigned style, const QString& title) override;
    const std::vector<ShownBox>& shown() const { return shown_; }
    QStringList texts() const;
    void clear();
    // Runs while each box is open, before it is answered (what happens behind a box).
    std::function<void()> whileOpen;

private:
    void checkAnswersTaken() const;

    std::deque<MsgResult> answers_;
    std::vector<ShownBox> shown_;
};

// A clock that stands still until moved; every pause moves it on instead of waiting.
class FixedClock : public Clock {
public:
    explicit FixedClock(const QDateTime& start);
    ~FixedClock() override;
    QDateTime now() const override { return now_; }
    void pause(int ms) override;
    void set(const QDateTime& t) { now_ = t; }
    void advance(qint64 ms) { now_ = now_.addMSecs(ms); }

private:
    QDateTime now_;
};

// Records each moment the program would set the computer's clock to, or refuses with
// error number `refuse`. Outside it every test program refuses and fails the test:
// no test sets the real clock.
class RecordingClockSetter : public SystemClockSetter {
public:
    RecordingClockSetter();
    ~RecordingClockSetter() override;
    void setUtc(const QDateTime& utc) override;
    QList<QDateTime> moments;
    int refuse = 0;
};
// The setter every test starts with.
void GuardComputerClock();

// Records the pages handed to the user's browser instead of opening them.
class RecordingBrowser : public UserBrowser {
public:
    RecordingBrowser() { SetUserBrowser(this); }
    ~RecordingBrowser() override { SetUserBrowser(nullptr); }
    bool open(const QUrl& url) override {
        opened << url.toString();
        return succeed;
    }
    QStringList opened;
    bool succeed = true;
};

// A time in Japan.
QDateTime Jst(int y, int mo, int d, int h = 0, int mi = 0, int s = 0);

// Records programs started instead of starting them.
class RecordingProcesses : public Processes {
public:
    RecordingProcesses();
    ~RecordingProcesses() override;
    bool start(const QString& program, const QString& workingFolder) override;
    QStringList started;
    bool succeed = true;
};

// A program folder in a temporary place, with Koravel2.ini and optionally kd.mdb.
class ProgramFolder {
public:
    ProgramFolder();
    QString path() const { return dir_.path(); }
    QString file(const QString& name) const { return dir_.filePath(name); }
    // Writes Koravel2.ini with the test password, the given publisher server and
    // then the entries in `more` ("Key=value").
    void writeIni(const QString& publisherServer = QString(), const QStringList& more = {});
    // Creates kd.mdb from the project's schema and code table.
    void makeDatabase();
    static QString password() { return QStringLiteral("test-password-1"); }

private:
    QTemporaryDir dir_;
};

// Writes Koravel2.ini in `folder` (replacing the file): the [Installation] section
// with `entries`, one "Key=value" a line.
void WriteIni(const QString& folder, const QStringList& entries);

// Opens gDB on a fresh kd.mdb in `folder`.
void OpenTestDatabase(ProgramFolder& folder);

// Runs `work` in this child process (a death test's) under a file-size limit of `bytes`,
// where a write past the limit fails, as in the program, instead of ending the process,
// and ends the process with what `work` gives.
[[noreturn]] void RunUnderFileSizeLimit(qint64 bytes, const std::function<int()>& work);

// A process of its own that runs `hold` and, when it gives true, waits until it is killed,
// still holding what `hold` took (a lock, an open file): nothing of the child is destroyed.
class OtherProcess {
public:
    explicit OtherProcess(const std::function<bool()>& hold);
    ~OtherProcess() { kill(); }
    OtherProcess(const OtherProcess&) = delete;
    OtherProcess& operator=(const OtherProcess&) = delete;
    bool holding() const { return holding_; }
    void kill();

private:
    int pid_ = -1;
    bool holding_ = false;
};

// Serves events in real time until `done` holds or `ms` have passed; gives `done`.
bool WaitReal(const std::function<bool()>& done, int ms);
// Serves events in real time for `ms`, as the program's own loop would.
void PauseReal(int ms);

// Gives the program the test account the betting-site fake's tests log in with
// (gNetId, gKanyuNo, gAnsyoNo, gP_ArsNo).
void SetTestAccount();

// The betting-site fake's test CA and certificates, made once for the test program.
const sim::TlsFiles& SiteTls();
// Names the betting site's two hosts and the test CA in the Koravel2.ini of
// `folder` (replacing the file) and makes `folder` the program folder.
void WriteIpatIni(ProgramFolder& folder, const QString& ipatHost, const QString& accountHost);

}  // namespace koravel::test
