/*
 * Tests the time-adjustment form against a simulated time server on the local machine. Setup
 * starts the server and writes an ini file with six server entries, the first of which points at
 * the server's port. Each test opens the form through ShowForm, clicks the get-time button and
 * checks three recorders: the requests the server received, the moments the clock setter was given
 * and the message boxes shown. Replies travel as real datagrams, so a check waits in real time for
 * a box before it runs. Registration and listen must come before the ini file is written, because
 * the first entry needs the server's port.
 */
#include "maintenance/ui/MaintenanceForms.h"
#include "maintenance/ui/frmTimeAdj.h"
#include "platform/Error.h"
#include "platform/net/Sntp.h"
#include "shell/FormNames.h"
#include "shell/ui/Forms.h"
#include "shell/Globals.h"
#include "tests/support/WindowFixtures.h"
#include "tests/support/TestSupport.h"
#include "tools/sim/TimeServer.h"

#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QTimeZone>
#include <gtest/gtest.h>

namespace koravel {
namespace {

// Real time, for the datagrams between this program and the fake.
bool waitFor(const std::function<bool()>& done, int ms = 3000) { return test::WaitReal(done, ms); }

class frmTimeAdjTest : public test::WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        RegisterMaintenanceForms();
        // The port is read at the next steps, so the server must be listening before the ini file
        // is written.
        ASSERT_TRUE(server.listen());
        // Points the program at the test folder so the form reads the ini file written there.
        gAppPath = folder.path();
        // TimeServer2 is left empty so a test can choose a row with no host, and rows 3 to 6 name
        // hosts the fake server never answers for.
        test::WriteIni(folder.path(), {QStringLiteral("TimeServer1=127.0.0.1:%1").arg(server.port()),
                                       QStringLiteral("TimeServer2="), QStringLiteral("TimeServer3=c.example"),
                                       QStringLiteral("TimeServer4=d.example"), QStringLiteral("TimeServer5=e.example"),
                                       QStringLiteral("TimeServer6=f.example")});
    }
    frmTimeAdj* open() {
        // qobject_cast gives null when ShowForm returns a different kind of form, and EXPECT_TRUE
        // records that.
        form = qobject_cast<frmTimeAdj*>(ShowForm(form::frmTimeAdj));
        EXPECT_TRUE(form);
        return form;
    }
    // The text the first list row must show: the loopback address with the server's port.
    QString host() const { return QStringLiteral("127.0.0.1:%1").arg(server.port()); }

    test::ProgramFolder folder;
    sim::TimeServer server;
    test::RecordingClockSetter setter;
    test::ScriptedMsgBox boxes;
    // QPointer clears itself if the form is destroyed, so a dead form reads as null.
    QPointer<frmTimeAdj> form;
};

TEST_F(frmTimeAdjTest, ListsTheSixServersWithTheFirstChosen) {
    open();
    EXPECT_EQ(form->windowTitle(), QStringLiteral("日付＆時間調整"));
    // The empty TimeServer2 entry still takes a row, so row n matches TimeServer(n+1).
    ASSERT_EQ(form->lstServer->count(), 6);
    EXPECT_EQ(form->lstServer->item(0)->text(), host());
    EXPECT_EQ(form->lstServer->item(5)->text(), QStringLiteral("f.example"));
    EXPECT_EQ(form->lstServer->currentRow(), 0);
}

TEST_F(frmTimeAdjTest, SetsTheClockToTheServersTimeAndSaysSo) {
    open();
    // Called before each click that must end in a box; the other-port test leaves it out where no
    // box may appear.
    boxes.expect();
    form->cmdGetTime->click();
    ASSERT_TRUE(waitFor([&] { return !boxes.shown().empty(); }));

    ASSERT_EQ(server.requests().size(), 1);
    // The request must match SntpRequest() exactly.
    EXPECT_EQ(server.requests()[0], SntpRequest());
    ASSERT_EQ(setter.moments.size(), 1);
    // The setter receives the moment in UTC, while the texts below say 16:17:20, nine hours after
    // that moment.
    EXPECT_EQ(setter.moments[0], QDateTime(QDate(2011, 12, 25), QTime(7, 17, 20), QTimeZone::utc()));
    // The box text breaks the line with "\r\n", but the label at the end uses "\n".
    const QString text = QStringLiteral("日付＆時間を2011/12/25 16:17:20に\r\n") + host() + QStringLiteral("と同期しました");
    EXPECT_EQ(boxes.shown()[0].text, text);
    EXPECT_EQ(boxes.shown()[0].title, QStringLiteral("メッセージ"));
    EXPECT_EQ(boxes.shown()[0].icon(), unsigned(vbInformation));
    EXPECT_EQ(form->lblMess->text(), QStringLiteral("日付＆時間を2011/12/25 16:17:20に\n") + host() + QStringLiteral("と同期しました"));
}

TEST_F(frmTimeAdjTest, NamesTheServerChosenWhenTheAnswerArrivesOnceTheClockIsSet) {
    open();
    std::vector<qsizetype> setWhileBoxOpen;
    // Runs while the box is up and records how many moments had been set by then.
    boxes.whileOpen = [&] { setWhileBoxOpen.push_back(setter.moments.size()); };
    boxes.expect();
    form->cmdGetTime->click();  // sent to the first entry
    // The row changes after the request has gone to row 0 but before the reply arrives, and the
    // message names the row chosen now (d.example).
    form->lstServer->setCurrentRow(3);
    ASSERT_TRUE(waitFor([&] { return !boxes.shown().empty(); }));
    // {1} means the clock was set exactly once, before the box opened.
    EXPECT_EQ(setWhileBoxOpen, std::vector<qsizetype>{1});
    EXPECT_EQ(boxes.shown()[0].text,
              QStringLiteral("日付＆時間を2011/12/25 16:17:20に\r\nd.exampleと同期しました"));
}

TEST_F(frmTimeAdjTest, AReplyThatCannotBeTrustedSetsNothingAndSaysSo) {
    struct Case {
        const char* what;
        std::function<void(sim::TimeServer&)> make;
    };
    // Each case breaks one field of an otherwise valid reply.
    const Case cases[] = {
        {"short reply", [](sim::TimeServer& s) { s.length = 47; }},
        {"client mode", [](sim::TimeServer& s) { s.mode = 3; }},
        {"stratum 0", [](sim::TimeServer& s) { s.stratum = 0; }},
        {"stratum 16", [](sim::TimeServer& s) { s.stratum = 16; }},
        {"alarm", [](sim::TimeServer& s) { s.leap = 3; }},
        {"zero transmit time", [](sim::TimeServer& s) { s.transmitSeconds = 0; }},
    };
    open();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The fields go back to a valid reply each round, because the previous case's change stays
        // on the shared server.
        server.length = 48;
        server.mode = 4;
        server.stratum = 2;
        server.leap = 0;
        server.transmitSeconds = 0xD2A14C80;
        c.make(server);
        // Cleared so that shown()[0] is this round's box.
        boxes.clear();
        boxes.expect();
        form->cmdGetTime->click();
        ASSERT_TRUE(waitFor([&] { return !boxes.shown().empty(); }));
        EXPECT_EQ(boxes.shown()[0].text, QStringLiteral("サーバーの応答が正しくないため、\r時刻を調整しませんでした。"));
        EXPECT_EQ(boxes.shown()[0].icon(), unsigned(vbExclamation));
        EXPECT_EQ(form->lblMess->text(), QStringLiteral("サーバーの応答が正しくないため、\n時刻を調整しませんでした。"));
        // This stays empty through every round, so no bad field ever reaches the clock.
        EXPECT_TRUE(setter.moments.isEmpty());
    }
}

TEST_F(frmTimeAdjTest, AReplyFromAnotherPortIsNotTaken) {
    // The server answers from a port other than the one that was asked.
    server.fromOtherPort = true;
    open();
    form->cmdGetTime->click();
    ASSERT_TRUE(waitFor([&] { return server.requests().size() == 1; }));
    // A condition that is never true, so this simply lets 300 ms pass for a stray reply to be
    // handled.
    waitFor([] { return false; }, 300);
    EXPECT_TRUE(setter.moments.isEmpty());
    EXPECT_TRUE(boxes.shown().empty());
    EXPECT_TRUE(form->lblMess->text().isEmpty());

    // The exchange is still waiting for the server asked.
    server.fromOtherPort = false;
    boxes.expect();
    form->cmdGetTime->click();
    ASSERT_TRUE(waitFor([&] { return !boxes.shown().empty(); }));
    EXPECT_EQ(setter.moments.size(), 1);
}

TEST_F(frmTimeAdjTest, ARefusalForLackOfPermissionGivesItsOwnMessage) {
    // A permission refusal gets its own text, with an information icon and the plain message
    // title.
    setter.refuse = kErrPermission;
    open();
    boxes.expect();
    form->cmdGetTime->click();
    ASSERT_TRUE(waitFor([&] { return !boxes.shown().empty(); }));
    EXPECT_EQ(boxes.shown()[0].text, QStringLiteral("セキュリティーの関係上、このソフトで時刻調整できません。\r"
                                                   "コントロールパネルで時刻の調整をお願いします。"));
    EXPECT_EQ(boxes.shown()[0].icon(), unsigned(vbInformation));
    EXPECT_EQ(boxes.shown()[0].title, QStringLiteral("メッセージ"));

    // Any other refusal gets the error-message title instead.
    setter.refuse = kErrGeneral;
    boxes.clear();
    boxes.expect();
    form->cmdGetTime->click();
    ASSERT_TRUE(waitFor([&] { return !boxes.shown().empty(); }));
    EXPECT_EQ(boxes.shown()[0].title, QStringLiteral("エラーメッセージ"));
}

TEST_F(frmTimeAdjTest, ARequestThatCannotBeSentIsReported) {
    open();
    // Row 1 is the empty TimeServer2 entry, so nothing reaches the server at all.
    form->lstServer->setCurrentRow(1);  // an empty entry
    boxes.expect();
    form->cmdGetTime->click();
    ASSERT_TRUE(waitFor([&] { return !boxes.shown().empty(); }));
    EXPECT_EQ(boxes.shown()[0].text, QStringLiteral("サーバーへの接続に失敗しました。"));
    EXPECT_EQ(boxes.shown()[0].icon(), unsigned(vbCritical));
    EXPECT_TRUE(server.requests().isEmpty());
}

}  // namespace
}  // namespace koravel
