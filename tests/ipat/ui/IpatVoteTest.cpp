/*
 * These tests drive IpatTohyo's vote from start to finish against a local simulated IPAT site,
 * IpatSite. A FakeScreen supplies the race and bet rows and records the button, progress and
 * message calls made on it. A scripted message box answers each dialog, and the fixture writes a
 * Koravel2.ini that names the site. Each test sets up a scenario on the site, clicks the vote
 * button through vote(), then checks the box texts, the paths and form fields the site recorded,
 * the bets it holds, and the cleanup that expectEnded checks. Table-driven tests call SetUp again
 * for each case, so every case gets fresh globals and a fresh site.
 */
#include "ipat/ui/IpatForms.h"
#include "ipat/IpatRun.h"
#include "ipat/IpatTohyo.h"

#include "shell/FormNames.h"
#include "shell/ui/Forms.h"
#include "shell/Globals.h"
#include "tests/support/TestSupport.h"
#include "tools/sim/IpatSite.h"

#include <QWidget>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace koravel {
namespace {

using sim::IpatSite;
using Fault = sim::IpatSite::Fault;

// The site's pages in the order a run uses them: three login pages, then menu, entry and
// confirmation for each batch, and the end page once after the last batch.
const QString kTop = QStringLiteral("/");
const QString kInetId = QStringLiteral("/pw_080_i.cgi");
const QString kKanyu = QStringLiteral("/pw_020_i.cgi");
const QString kMenu = QStringLiteral("/pw_050_i.cgi");
const QString kEntry = QStringLiteral("/pw_060_i.cgi");
const QString kConfirm = QStringLiteral("/pw_070_i.cgi");
const QString kEnd = QStringLiteral("/tmpl/pw_end.html");

// Box texts are compared exactly, with \r as the line break, so any change to the vote's wording
// must be copied here.
const QString kBusy = QStringLiteral("一定時間を過ぎてもサーバーからの\r応答がビジー状態のため処理を中断します。");
const QString kDone = QStringLiteral("馬券購入が完了しました。");
const QString kQuestion = QStringLiteral("馬券を購入しますか？");
const QString kFailed = QStringLiteral("投票に失敗しました。\r\r以下の原因が考えられます。\r\r1.投票が終了している\r\r"
                                       "2.混雑している場合\r（時間をおいて再度、馬券購入してください）");

// Builds the box shown after a run stopped part way. The in-doubt line is added only when inDoubt
// is nonzero: summary(50, 1) has two counts, while summary(50, 0, 1) adds a line for one row whose
// result is unknown.
QString summary(int placed, int notPlaced, int inDoubt = 0) {
    QString t = QStringLiteral("馬券購入は途中で終了しました。\r\r購入済み：%1点\r未購入：%2点").arg(placed).arg(notPlaced);
    if (inDoubt)
        t += QStringLiteral("\r結果不明：%1点（投票内容照会でご確認ください）").arg(inDoubt);
    return t;
}

// The analysis screen as the vote sees it.
class FakeScreen : public TohyoScreen {
public:
    // Deliberately differs from the race that SetUp puts in the globals, so the posted kaijyo and
    // race numbers show which source the vote read.
    TohyoRace race{"20261219", "06", "11"};  // a Saturday
    std::vector<TohyoRow> rows;
    // expectEnded requires the first entry to be false and the last to be true.
    std::vector<bool> buttons;  // every SetButtonsEnabled call
    bool progressShown = false;
    // -1 marks a bar that was never shown, which PreconditionsSendNothing checks through
    // progressMax. msgCleared counts clearMsg calls, and expectEnded expects exactly one per run.
    int progressMax = -1, progressValue = -1, msgCleared = 0;

    TohyoRace tohyoRace() const override { return race; }
    int kaimeCount() const override { return int(rows.size()); }
    // at() throws if the vote asks for a row the table no longer has, which matters when a test
    // shortens rows during a run.
    TohyoRow kaimeRow(int i) const override { return rows.at(size_t(i)); }
    void SetButtonsEnabled(bool enabled) override { buttons.push_back(enabled); }
    void showProgress(int maximum) override {
        progressShown = true;
        progressMax = maximum;
        progressValue = 0;
    }
    void setProgress(int value) override { progressValue = value; }
    void hideProgress() override { progressShown = false; }
    void clearMsg() override { ++msgCleared; }
};

// `n` different 馬連 rows of 100 to 500 yen.
std::vector<TohyoRow> umarenRows(int n) {
    // Takes pairs a < b of horses 1 to 18 in order, with each number zero-padded to two digits, so
    // the first kaime are 0102 and 0103. Amounts cycle through 100, 200, 300, 400 and 500 by row
    // index, so row 5 is 100 yen again. There are only 153 such pairs, so a larger n still yields
    // 153 rows.
    std::vector<TohyoRow> rows;
    for (int a = 1; a <= 18 && int(rows.size()) < n; ++a)
        for (int b = a + 1; b <= 18 && int(rows.size()) < n; ++b)
            rows.push_back({"4", QStringLiteral("%1%2").arg(a, 2, 10, QLatin1Char('0')).arg(b, 2, 10, QLatin1Char('0')),
                            Money::FromWhole(100 * (1 + int(rows.size()) % 5))});
    return rows;
}

// Sums whole yen over [from, to), stopping at the end of the table. It predicts the "s" total of a
// confirmation: yenOf(umarenRows(51), 50, 51) is the 100 yen of row 50.
qint64 yenOf(const std::vector<TohyoRow>& rows, size_t from, size_t to) {
    qint64 sum = 0;
    for (size_t i = from; i < to && i < rows.size(); ++i)
        sum += rows[i].konyuKin.roundWhole();
    return sum;
}

class IpatVoteTest : public ::testing::Test {
public:
    // Loops in the tests call this again for each case. Each call resets the globals, reloads the
    // test account, and replaces the site.
    void SetUp() override {
        ResetGlobals();
        test::SetTestAccount();
        // The shared current race is another one: the vote must not use it.
        gKaisaibi = QStringLiteral("20261220");
        gKaijyoNo = QStringLiteral("05");
        gRaceNo = QStringLiteral("01");
        // Replacing the pointer destroys the previous site together with its recorded requests and
        // bets. The credentials are copied from the globals at this point, so a test that changes
        // a global afterwards makes the vote send something the site does not hold.
        site = std::make_unique<IpatSite>(test::SiteTls());
        site->setCredentials({gNetId, gKanyuNo, gAnsyoNo, gP_ArsNo});
    }
    void TearDown() override { ResetGlobals(); }

    // Starts the fake and names it in the installation's Koravel2.ini.
    void start(const QString& caFile = QString()) {
        // An ASSERT inside a helper only returns from start(); the test itself goes on running.
        ASSERT_TRUE(site->listen());
        // A null caFile selects the default CA. An empty but non-null string is written as it is,
        // which the test without the installation's CA relies on.
        writeIni(site->origin(), caFile.isNull() ? test::SiteTls().caCert : caFile);
    }
    void writeIni(const QString& host, const QString& caFile) {
        // gAppPath is pointed at the temporary folder so that the vote reads this ini.
        test::WriteIni(folder.path(), {QStringLiteral("IpatHost=") + host, QStringLiteral("AccountHost=https://localhost:1"),
                                       QStringLiteral("IpatCaFile=") + caFile});
        gAppPath = folder.path();
    }

    // Clicks "IPAT馬券購入", answering the question with `answer` and every
    // other box with OK; gives the texts of the boxes after the question.
    QStringList vote(int boxesAfterQuestion, MsgResult answer = vbYes) {
        // Queues the answer to the question first, then one OK for each later box. The first
        // recorded text must be the question, and it is removed before the texts are returned.
        boxes.clear();
        boxes.expect(answer);
        for (int i = 0; i < boxesAfterQuestion; ++i)
            boxes.expect();
        tohyo.cmdTohyo_Click();
        QStringList t = boxes.texts();
        EXPECT_EQ(t.value(0), kQuestion);
        if (!t.isEmpty())
            t.removeFirst();
        return t;
    }

    // The end of every run: buttons enabled again, progress hidden, lblMsg
    // emptied, both browsers on about:blank, the fake found nothing wrong.
    void expectEnded() {
        // Checked first because front() and back() on an empty vector are undefined.
        ASSERT_FALSE(screen.buttons.empty());
        EXPECT_FALSE(screen.buttons.front());
        EXPECT_TRUE(screen.buttons.back());
        EXPECT_FALSE(screen.progressShown);
        EXPECT_EQ(screen.msgCleared, 1);
        EXPECT_EQ(tohyo.browsers().WebBrowser1.locationUrl(), QStringLiteral("about:blank"));
        EXPECT_EQ(tohyo.browsers().WebBrowser2.locationUrl(), QStringLiteral("about:blank"));
        EXPECT_FALSE(tohyo.running());
        // The site's list of problems is printed with the failure so the cause can be seen.
        EXPECT_TRUE(site->problems().isEmpty()) << site->problems().join(QLatin1Char('\n')).toStdString();
        for (const auto& b : boxes.shown())
            EXPECT_EQ(b.title, QStringLiteral("メッセージ"));
    }

    QStringList loginPaths() const { return {kTop, kInetId, kKanyu}; }
    QStringList batchPaths() const { return {kMenu, kEntry, kConfirm}; }

    QTemporaryDir folder;
    // The clock starts on the screen's race day. Busy cases read now() before and after the vote
    // to bound how long the run waited.
    test::FixedClock clock{test::Jst(2026, 12, 19, 10, 0, 0)};
    test::ScriptedMsgBox boxes;
    std::unique_ptr<IpatSite> site;
    FakeScreen screen;
    // tohyo is built from screen, which is declared earlier and so is constructed first. Tests
    // reset screen by assignment, so the object tohyo was given stays the same.
    IpatTohyo tohyo{screen};
};

TEST_F(IpatVoteTest, FiftyRowsMakeOneBatch) {
    screen.rows = umarenRows(50);
    start();
    EXPECT_EQ(vote(1), QStringList{kDone});
    EXPECT_EQ(boxes.shown().back().icon(), unsigned(vbInformation));
    EXPECT_TRUE(boxes.shown().back().style & vbMsgBoxSetForeground);
    // One batch of 50 needs a single menu, entry and confirmation between the login and the end
    // page.
    EXPECT_EQ(site->paths(), loginPaths() + batchPaths() + QStringList{kEnd});
    ASSERT_EQ(site->bets().size(), 50);
    for (int i = 0; i < 50; ++i) {
        const sim::IpatBet& b = site->bets()[i];
        // Slots are numbered from 1 within each batch.
        EXPECT_EQ(b.slot, i + 1);
        EXPECT_EQ(b.slotText, MakeTohyoSlot(i + 1, screen.race, screen.rows[size_t(i)]));
        // The screen's race, not the shared current race.
        EXPECT_EQ(b.kaijyo, 6);
        EXPECT_EQ(b.race, 11);
        // The race date is a Saturday, which the site records as weekday 7.
        EXPECT_EQ(b.weekday, 7);
        EXPECT_EQ(b.yen, screen.rows[size_t(i)].konyuKin.roundWhole());
    }
    // The bar's maximum and its final value match, so the bar ends full.
    EXPECT_EQ(screen.progressMax, 7);
    EXPECT_EQ(screen.progressValue, 7);
    expectEnded();

    // What each step posted.
    const sim::IpatRequest inet = site->requestsTo(kInetId)[0];
    // Field names are compared in order, not as a set.
    EXPECT_EQ(inet.names(), (QStringList{"inetid", "hd", "nm"}));
    EXPECT_EQ(inet.value("nm"), QStringLiteral("ネット投票"));  // a Japanese hidden value, sent in CP932
    const sim::IpatRequest kanyu = site->requestsTo(kKanyu)[0];
    EXPECT_EQ(kanyu.names(), (QStringList{"i", "p", "r", "u", "uh", "inetid", "kn"}));
    // "u" carries the credentials joined together; the padded-credentials test shows that blanks
    // are kept.
    EXPECT_EQ(kanyu.values("u"), QStringList{"1234567812345678"});
    const sim::IpatRequest entry = site->requestsTo(kEntry)[0];
    // The entry post has six fixed fields followed by one field per slot, named 01 to 50.
    QStringList entryNames{"uh", "inetid", "g", "u", "00", "5x"};
    for (int i = 1; i <= 50; ++i)
        entryNames << QStringLiteral("%1").arg(i, 2, 10, QLatin1Char('0'));
    EXPECT_EQ(entry.names(), entryNames);
    const sim::IpatRequest confirm = site->requestsTo(kConfirm)[0];
    // mid(6) drops the six fixed entry fields, so the confirmation repeats the slot fields and
    // then adds ten fields of its own.
    QStringList confirmNames = entryNames.mid(6);
    confirmNames << "uh" << "inetid" << "g" << "t" << "u" << "i" << "p" << "r" << "s" << "l";
    EXPECT_EQ(confirm.names(), confirmNames);
    // "s" is the batch total in whole yen, and "l" carries the same value.
    EXPECT_EQ(confirm.value("s"), QString::number(yenOf(screen.rows, 0, 50)));
    EXPECT_EQ(confirm.value("l"), confirm.value("s"));
    // In a full batch, no slot is sent as "0".
    for (int i = 1; i <= 50; ++i)
        EXPECT_NE(entry.value(QStringLiteral("%1").arg(i, 2, 10, QLatin1Char('0'))), QStringLiteral("0"));
}

TEST_F(IpatVoteTest, FiftyOneRowsMakeTwoBatchesAndTheNoticeIsPostedFirst) {
    screen.rows = umarenRows(51);
    site->scenario().notice = true;
    start();
    EXPECT_EQ(vote(1), QStringList{kDone});
    // With a notice, the subscriber page is posted a second time (with oshirase) before the first
    // menu. Each batch repeats the three batch pages.
    EXPECT_EQ(site->paths(), loginPaths() + QStringList{kKanyu} + batchPaths() + batchPaths() + QStringList{kEnd});
    EXPECT_EQ(site->requestsTo(kKanyu)[1].names(), (QStringList{"uh", "inetid", "oshirase"}));
    ASSERT_EQ(site->bets().size(), 51);
    // Row 50 starts batch 2 and takes slot 1 of that batch.
    EXPECT_EQ(site->bets()[50].batch, 2);
    EXPECT_EQ(site->bets()[50].slot, 1);
    const sim::IpatRequest second = site->requestsTo(kEntry)[1];
    // The unused slots 02 to 50 of the short second batch are sent as "0".
    for (int i = 2; i <= 50; ++i)
        EXPECT_EQ(second.value(QStringLiteral("%1").arg(i, 2, 10, QLatin1Char('0'))), QStringLiteral("0"));
    // The second confirmation's total covers only row 50.
    EXPECT_EQ(site->requestsTo(kConfirm)[1].value("s"), QString::number(yenOf(screen.rows, 50, 51)));
    expectEnded();
}

TEST_F(IpatVoteTest, AnswersInChunksOrEndedByTheCloseAreReadWhole) {
    for (const auto framing : {IpatSite::Framing::Chunked, IpatSite::Framing::UntilClose}) {
        // Each framing gets a fresh fixture and screen; the site is closed at the end of each
        // pass.
        SetUp();
        screen = FakeScreen{};
        screen.rows = umarenRows(51);
        site->scenario().framing = framing;
        start();
        EXPECT_EQ(vote(1), QStringList{kDone});
        EXPECT_EQ(site->bets().size(), 51);
        expectEnded();
        site->close();
    }
}

TEST_F(IpatVoteTest, ARowOfNoYenIsSentWithAZeroAmount) {
    screen.rows = umarenRows(3);
    // A zero row is still sent because the table's total is above zero. The precondition case
    // shows that a table whose rows are all zero is refused.
    screen.rows[0].konyuKin = Money();
    start();
    EXPECT_EQ(vote(1), QStringList{kDone});
    ASSERT_EQ(site->bets().size(), 3);
    // The zero amount shows as trailing zeros in the slot text, and the total leaves this row out.
    EXPECT_TRUE(site->bets()[0].slotText.endsWith(QStringLiteral("0000")));
    EXPECT_EQ(site->requestsTo(kConfirm)[0].value("s"), QString::number(yenOf(screen.rows, 0, 3)));
    expectEnded();
}

TEST_F(IpatVoteTest, BlankPaddedCredentialsPassAndArePostedAsHeld) {
    gNetId = QStringLiteral(" AB12CD34 ");
    gAnsyoNo = QStringLiteral("1234 ");
    site->setCredentials({gNetId, gKanyuNo, gAnsyoNo, gP_ArsNo});
    screen.rows = umarenRows(1);
    start();
    EXPECT_EQ(vote(1), QStringList{kDone});
    // The INET-ID and the subscriber field are posted with their blanks untrimmed.
    EXPECT_EQ(site->requestsTo(kInetId)[0].value("inetid"), QStringLiteral(" AB12CD34 "));
    EXPECT_EQ(site->requestsTo(kKanyu)[0].value("u"), QStringLiteral("123456781234 5678"));
    EXPECT_EQ(site->bets().size(), 1);
    expectEnded();
}

TEST_F(IpatVoteTest, ASecondVoteFromTheSameScreenLogsInAgain) {
    screen.rows = umarenRows(2);
    start();
    EXPECT_EQ(vote(1), QStringList{kDone});
    // The records are cleared so that expectEnded judges only the second run.
    screen.buttons.clear();
    screen.msgCleared = 0;
    EXPECT_EQ(vote(1), QStringList{kDone});
    // The second vote repeats the full login rather than reusing the first session.
    EXPECT_EQ(site->paths(), (loginPaths() + batchPaths() + QStringList{kEnd}) + (loginPaths() + batchPaths() + QStringList{kEnd}));
    EXPECT_EQ(site->bets().size(), 4);
    expectEnded();
}

// Runs that end at the login or on the way, each with its message and the
// requests the site saw; nothing is placed.
TEST_F(IpatVoteTest, RunsThatEndBeforeABetIsPlaced) {
    // messages are the boxes after the question, and paths are the requests the site saw, in
    // order.
    struct Case {
        const char* name;
        std::function<void(IpatVoteTest&)> setUp;
        QStringList messages;
        QStringList paths;
    };
    const QString connect = QStringLiteral("サーバー接続に失敗しました。");
    const auto http500 = QStringLiteral("サーバーとの通信に失敗しました。\r（サーバーがエラーを返しました（HTTP 500））");
    const auto reset = QStringLiteral("サーバーとの通信に失敗しました。\r（接続できないか、応答の途中で接続が切れました）");
    // Makes a setup that has the site fail its n-th request to path in the given way.
    const auto fault = [](QString path, Fault f, int n = 1) {
        return [path, f, n](IpatVoteTest& t) {
            t.site->scenario().faultPath = path;
            t.site->scenario().fault = f;
            t.site->scenario().faultOccurrence = n;
        };
    };
    // "closed race" and "login expired" end at the entry page, while "limit on the first batch"
    // ends at the confirmation with no bet held. Top-page and reset cases give different texts
    // depending on the page.
    const std::vector<Case> cases = {
        {"out of hours", [](IpatVoteTest& t) { t.site->scenario().outOfHours = true; },
         {"ただいまの時間帯はIPATはサービス時間外です"}, {kTop}},
        {"INET-ID refused", [](IpatVoteTest&) { gNetId = QStringLiteral("WRONG"); }, {"INET-IDに誤りがあります"}, {kTop, kInetId}},
        {"credentials refused", [](IpatVoteTest&) { gAnsyoNo = QStringLiteral("9999"); },
         {"加入者番号、暗証番号、P-ARS番号に誤りがあります"}, {kTop, kInetId, kKanyu}},
        {"closed race", [](IpatVoteTest& t) { t.site->scenario().closedRace = true; }, {"締切のため投票できませんでした。"},
         {kTop, kInetId, kKanyu, kMenu, kEntry}},
        {"login expired", [](IpatVoteTest& t) { t.site->scenario().loginExpired = true; }, {kFailed},
         {kTop, kInetId, kKanyu, kMenu, kEntry}},
        {"limit on the first batch", [](IpatVoteTest& t) { t.site->scenario().limitAfterBatches = 0; },
         {"購入限度額を超えました。\r残高照会でご確認ください。"}, {kTop, kInetId, kKanyu, kMenu, kEntry, kConfirm}},
        {"top page HTTP 500", fault(kTop, Fault::Http500), {http500}, {kTop}},
        {"top page reset", fault(kTop, Fault::Reset), {connect}, {kTop}},
        {"top page never completes", fault(kTop, Fault::NeverComplete), {kBusy}, {kTop}},
        {"INET-ID page HTTP 500", fault(kInetId, Fault::Http500), {http500}, {kTop, kInetId}},
        {"subscriber page never completes", fault(kKanyu, Fault::NeverComplete), {kBusy}, {kTop, kInetId, kKanyu}},
        {"vote menu reset", fault(kMenu, Fault::Reset), {reset}, {kTop, kInetId, kKanyu, kMenu}},
        {"bet entry HTTP 500", fault(kEntry, Fault::Http500), {http500}, {kTop, kInetId, kKanyu, kMenu, kEntry}},
        {"redirect to another host", [](IpatVoteTest& t) {
             t.site->scenario().faultPath = kMenu;
             t.site->scenario().fault = Fault::Redirect;
             t.site->scenario().redirectTo = QStringLiteral("https://127.0.0.2:%1/pw_060_i.cgi").arg(t.site->port());
         },
         {"サーバーとの通信に失敗しました。\r（設定にないアドレスへの移動を止めました）"}, {kTop, kInetId, kKanyu, kMenu}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        screen = FakeScreen{};
        screen.rows = umarenRows(3);
        // The case's setup runs before start(), so a changed credential is in place before the
        // site starts listening.
        c.setUp(*this);
        start();
        const QDateTime begun = clock.now();
        EXPECT_EQ(vote(int(c.messages.size())), c.messages);
        EXPECT_EQ(site->paths(), c.paths);
        EXPECT_TRUE(site->bets().isEmpty());
        // Only the busy cases check time. The test clock must have moved by 30 to 40 seconds while
        // the vote waited.
        if (c.messages == QStringList{kBusy}) {
            EXPECT_GT(begun.msecsTo(clock.now()), 30000);
            EXPECT_LT(begun.msecsTo(clock.now()), 40000);
        }
        expectEnded();
        site->close();
    }
}

TEST_F(IpatVoteTest, ACertificateOfNobodyTrustedIsRefusedBeforeAnythingIsSent) {
    site->scenario().strangerCertificate = true;
    screen.rows = umarenRows(1);
    start();
    EXPECT_EQ(vote(1), QStringList{"サーバー接続に失敗しました。"});
    // The certificate is refused during connection, so the site records no request at all.
    EXPECT_TRUE(site->requests().isEmpty());
    expectEnded();
}

TEST_F(IpatVoteTest, WithoutTheInstallationsCaTheTestSiteIsNotTrusted) {
    screen.rows = umarenRows(1);
    // A non-null empty string writes an empty IpatCaFile, so the default test CA is not used.
    start(QStringLiteral(""));
    EXPECT_EQ(vote(1), QStringList{"サーバー接続に失敗しました。"});
    EXPECT_TRUE(site->requests().isEmpty());
    expectEnded();
}

TEST_F(IpatVoteTest, AWindowNameAlreadyTakenCapturesNothing) {
    site->scenario().nameTaken = true;
    screen.rows = umarenRows(1);
    start();
    EXPECT_EQ(vote(1), QStringList{"IPATメニューを一旦閉じて、再度処理を行ってください。"});
    EXPECT_EQ(site->paths().value(0), kTop);
    EXPECT_FALSE(site->paths().contains(kKanyu));
    // The menu window is never captured, so the run stops before the subscriber page.
    EXPECT_FALSE(tohyo.browsers().mNewWindow1);
    EXPECT_TRUE(site->bets().isEmpty());
    expectEnded();
}

// Half-way: batches confirmed before the failure stay placed, are never sent
// again, and the user is told how many rows were placed and how many were not.
TEST_F(IpatVoteTest, ARunThatFailsAfterAConfirmedBatch) {
    // betsHeld is the number of bets the site holds, and confirmations is the number of
    // confirmation posts.
    struct Case {
        const char* name;
        std::function<void(IpatVoteTest&)> setUp;
        QStringList messages;
        int betsHeld;
        int confirmations;
    };
    const auto http500 = QStringLiteral("サーバーとの通信に失敗しました。\r（サーバーがエラーを返しました（HTTP 500））");
    const auto reset = QStringLiteral("サーバーとの通信に失敗しました。\r（接続できないか、応答の途中で接続が切れました）");
    const auto tooLarge = QStringLiteral("サーバーとの通信に失敗しました。\r（サーバーの応答が大きすぎます）");
    const auto malformed = QStringLiteral("サーバーとの通信に失敗しました。\r（サーバーの応答が正しくありません）");
    const auto tooComplex = QStringLiteral("サーバーとの通信に失敗しました。\r（サーバーのページが複雑すぎて読めません）");
    // afterAccept makes the site place the batch before it sends the faulty answer.
    const auto fault = [](QString path, Fault f, int n, bool afterAccept = false) {
        return [=](IpatVoteTest& t) {
            t.site->scenario().faultPath = path;
            t.site->scenario().fault = f;
            t.site->scenario().faultOccurrence = n;
            t.site->scenario().faultAfterAccept = afterAccept;
        };
    };
    // A failure before the second confirmation is sent leaves its row not placed: summary(50, 1).
    // A failure once it was sent leaves the row in doubt: summary(50, 0, 1), whether the site
    // holds 50 bets or 51. The limit and login-again replies are site pages, so their row counts
    // as not placed. When only the end page fails, all 51 rows are counted as placed.
    const std::vector<Case> cases = {
        {"limit after one batch", [](IpatVoteTest& t) { t.site->scenario().limitAfterBatches = 1; },
         {"購入限度額を超えました。\r残高照会でご確認ください。", summary(50, 1)}, 50, 2},
        {"second bet entry refused", fault(kEntry, Fault::Http500, 2), {http500, summary(50, 1)}, 50, 1},
        {"second confirmation answered with the login-again page",
         [](IpatVoteTest& t) { t.site->scenario().expireOnConfirmation = 2; }, {kFailed, summary(50, 1)}, 50, 2},
        {"second vote menu never completes", fault(kMenu, Fault::NeverComplete, 2), {kBusy, summary(50, 1)}, 50, 1},
        {"second confirmation lost before the site took it", fault(kConfirm, Fault::Reset, 2),
         {reset, summary(50, 0, 1)}, 50, 2},
        {"second confirmation taken, its answer lost", fault(kConfirm, Fault::Reset, 2, true),
         {reset, summary(50, 0, 1)}, 51, 2},
        {"second confirmation never completes", fault(kConfirm, Fault::NeverComplete, 2),
         {kBusy, summary(50, 0, 1)}, 50, 2},
        {"end page fails", fault(kEnd, Fault::Http500, 1), {http500, summary(51, 0)}, 51, 2},
        // The site took the second batch; its answer is hostile.
        {"second confirmation answered without end", fault(kConfirm, Fault::EndlessBody, 2),
         {tooLarge, summary(50, 0, 1)}, 51, 2},
        {"second confirmation with a chunk of 7ffffffffffffff0 bytes", fault(kConfirm, Fault::ChunkHuge, 2),
         {tooLarge, summary(50, 0, 1)}, 51, 2},
        {"second confirmation with a negative chunk size", fault(kConfirm, Fault::ChunkNegative, 2),
         {malformed, summary(50, 0, 1)}, 51, 2},
        {"second confirmation nested 200,000 deep", fault(kConfirm, Fault::DeepNesting, 2),
         {tooComplex, summary(50, 0, 1)}, 51, 2},
        {"second confirmation trickling in", fault(kConfirm, Fault::Trickle, 2), {kBusy, summary(50, 0, 1)}, 51, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        screen = FakeScreen{};
        screen.rows = umarenRows(51);
        c.setUp(*this);
        start();
        EXPECT_EQ(vote(int(c.messages.size())), c.messages);
        EXPECT_FALSE(boxes.texts().contains(kDone));
        EXPECT_EQ(site->bets().size(), c.betsHeld);
        // Each batch is confirmed at most once: nothing is sent again.
        EXPECT_EQ(site->requestsTo(kConfirm).size(), c.confirmations);
        // Each slot text is prefixed with its batch, so the same slot in two batches does not
        // count as a duplicate.
        QStringList slotTexts;
        for (const auto& b : site->bets())
            slotTexts << QString::number(b.batch) + b.slotText;
        // removeDuplicates returns how many entries it dropped; 0 means no bet was recorded twice.
        EXPECT_EQ(slotTexts.removeDuplicates(), 0);
        expectEnded();
        site->close();
    }
}

// A confirmation answered with no page of the site (a redirect that names no
// place, an empty page) leaves its batch in doubt, whether the site took it or
// not: the screen never counts it as bought, and it is never sent again.
TEST_F(IpatVoteTest, AConfirmationWithoutAPageOfTheSiteLeavesItsBatchInDoubt) {
    struct Case {
        const char* name;
        int rows;
        Fault fault;
        int occurrence;
        bool taken;  // the site places the batch before its faulty answer
        QStringList messages;
        int betsHeld;
    };
    const auto nowhere = QStringLiteral("サーバーとの通信に失敗しました。\r（サーバーが移動先のない転送を返しました（HTTP 302））");
    const auto empty = QStringLiteral("サーバーとの通信に失敗しました。\r（サーバーの応答に内容がありません）");
    // With 60 rows, the batches hold 50 and 10. A fault on the first confirmation leaves 50 rows
    // in doubt and 10 not placed: summary(0, 10, 50). A fault on the second leaves 50 placed and
    // 10 in doubt.
    const Case cases[] = {
        {"3 rows, redirect to nowhere", 3, Fault::Redirect, 1, false, {nowhere, summary(0, 0, 3)}, 0},
        {"3 rows, empty page", 3, Fault::EmptyPage, 1, false, {empty, summary(0, 0, 3)}, 0},
        {"3 rows taken, empty page", 3, Fault::EmptyPage, 1, true, {empty, summary(0, 0, 3)}, 3},
        {"60 rows, first batch redirected to nowhere", 60, Fault::Redirect, 1, false, {nowhere, summary(0, 10, 50)}, 0},
        {"60 rows, first batch answered empty", 60, Fault::EmptyPage, 1, false, {empty, summary(0, 10, 50)}, 0},
        {"60 rows, first batch taken, redirected to nowhere", 60, Fault::Redirect, 1, true,
         {nowhere, summary(0, 10, 50)}, 50},
        {"60 rows, second batch redirected to nowhere", 60, Fault::Redirect, 2, false, {nowhere, summary(50, 0, 10)}, 50},
        {"60 rows, second batch taken, answered empty", 60, Fault::EmptyPage, 2, true, {empty, summary(50, 0, 10)}, 60},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        screen = FakeScreen{};
        screen.rows = umarenRows(c.rows);
        site->scenario().faultPath = kConfirm;
        site->scenario().fault = c.fault;
        site->scenario().faultOccurrence = c.occurrence;
        site->scenario().faultAfterAccept = c.taken;
        start();
        EXPECT_EQ(vote(int(c.messages.size())), c.messages);
        EXPECT_FALSE(boxes.texts().contains(kDone));
        EXPECT_EQ(site->bets().size(), c.betsHeld);
        // The run stops at the faulty confirmation, so the number of confirmations equals the
        // occurrence.
        EXPECT_EQ(site->requestsTo(kConfirm).size(), c.occurrence);
        // The end page is not requested once a batch is in doubt.
        EXPECT_FALSE(site->paths().contains(kEnd));
        expectEnded();
        site->close();
    }
}

TEST_F(IpatVoteTest, AMissingFormEndsTheRunWithTheErrorBox) {
    screen.rows = umarenRows(51);
    // The run stops after the second menu request, so the first batch stays placed and row 50 is
    // not.
    site->scenario().entryWithoutForm = 2;
    start();
    const QStringList texts = vote(2);
    ASSERT_EQ(texts.size(), 2);
    EXPECT_TRUE(texts[0].contains(QStringLiteral("サイトのページにフォーム「s」がありません。")));
    // shown() still holds the question at index 0, so index 1 is the error box.
    EXPECT_EQ(boxes.shown()[1].title, QStringLiteral("エラーメッセージ"));
    EXPECT_EQ(boxes.shown()[1].icon(), unsigned(vbCritical));
    EXPECT_EQ(texts[1], summary(50, 1));
    EXPECT_EQ(site->paths(), loginPaths() + batchPaths() + QStringList{kMenu});
    EXPECT_EQ(site->bets().size(), 50);
    // Cleared because expectEnded requires every remaining box to be titled メッセージ.
    boxes.clear();  // the error box has its own title
    expectEnded();
}

TEST_F(IpatVoteTest, CancelBeforeABatchsSlotsStopsTheRun) {
    screen.rows = umarenRows(51);
    start();
    // "中止" while the second batch's bet-entry page is awaited.
    QObject::connect(site.get(), &IpatSite::recorded, site.get(), [this] {
        if (site->paths().count(kMenu) == 2)
            tohyo.cmdCancel_Click();
    });
    EXPECT_EQ(vote(2), (QStringList{"馬券購入を中止しました", summary(50, 1)}));
    EXPECT_EQ(site->paths(), loginPaths() + batchPaths() + QStringList{kMenu});
    EXPECT_EQ(site->bets().size(), 50);
    expectEnded();
}

TEST_F(IpatVoteTest, CancelDuringTheLastConfirmationChangesNothing) {
    screen.rows = umarenRows(3);
    start();
    // The cancel arrives after the final confirmation was recorded, and the run still reports
    // completion.
    QObject::connect(site.get(), &IpatSite::recorded, site.get(), [this] {
        if (site->paths().endsWith(kConfirm))
            tohyo.cmdCancel_Click();
    });
    EXPECT_EQ(vote(1), QStringList{kDone});
    EXPECT_EQ(site->bets().size(), 3);
    expectEnded();
}

TEST_F(IpatVoteTest, ATableThatBecameShorterMeanwhileEndsTheBatchesEarly) {
    screen.rows = umarenRows(51);
    start();
    // The last row is deleted while the first batch is being confirmed.
    QObject::connect(site.get(), &IpatSite::recorded, site.get(), [this] {
        // Removing row 50 during the first confirmation shows that the run reads the row count
        // again before the second batch, which is then never requested.
        if (site->paths().endsWith(kConfirm))
            screen.rows.pop_back();
    });
    EXPECT_EQ(vote(1), QStringList{kDone});
    EXPECT_EQ(site->paths(), loginPaths() + batchPaths() + QStringList{kEnd});
    EXPECT_EQ(site->bets().size(), 50);
    expectEnded();
}

TEST_F(IpatVoteTest, ANoticePageThatNeverCompletesShowsTheBusyMessageBehind) {
    site->scenario().notice = true;
    site->scenario().faultPath = kKanyu;
    site->scenario().faultOccurrence = 2;
    site->scenario().fault = Fault::NeverComplete;
    screen.rows = umarenRows(1);
    start();
    EXPECT_EQ(vote(1), QStringList{kBusy});
    // The busy box shown here lacks the set-foreground flag that the completion box has.
    EXPECT_FALSE(boxes.shown().back().style & vbMsgBoxSetForeground);
    EXPECT_EQ(site->paths(), loginPaths() + QStringList{kKanyu});
    expectEnded();
}

TEST_F(IpatVoteTest, ACancelOutsideAVoteIsForgotten) {
    screen.rows = umarenRows(1);
    start();
    tohyo.cmdCancel_Click();
    // The click outside a run leaves mTohyoCancel at -1, and the next vote completes.
    EXPECT_EQ(tohyo.mTohyoCancel, -1);
    EXPECT_EQ(vote(1), QStringList{kDone});
    EXPECT_EQ(site->bets().size(), 1);
}

// Nothing is requested until every precondition passed.
TEST_F(IpatVoteTest, AMissingCredentialOpensTheLoginSettings) {
    // Registering the forms lets the vote open frmLoginSettei and lets FindForm locate it.
    RegisterIpatForms();
    gKanyuNo = QStringLiteral(" ");
    screen.rows = umarenRows(1);
    start();
    boxes.expect();
    tohyo.cmdTohyo_Click();
    EXPECT_EQ(boxes.texts(), QStringList{"加入者番号が未設定です。"});
    EXPECT_TRUE(boxes.shown()[0].style & vbMsgBoxSetForeground);
    QWidget* settings = FindForm(form::frmLoginSettei);
    ASSERT_NE(settings, nullptr);
    EXPECT_TRUE(settings->isVisible());
    EXPECT_EQ(screen.buttons, (std::vector<bool>{false, true}));
    EXPECT_TRUE(site->requests().isEmpty());
    // The form is deleted and the forms unregistered so later tests start without it.
    delete settings;
    UnregisterForms();
}

TEST_F(IpatVoteTest, PreconditionsSendNothing) {
    struct Case {
        const char* name;
        std::function<void(IpatVoteTest&)> setUp;
        QString message;  // empty: the question is asked and answered No
    };
    // A blank credential counts as missing. Amounts must be whole hundreds no greater than
    // 6,553,500 yen, and the raw value 1005000 shows as 100.5 yen. Row numbers in the messages
    // start at 1, so rows[1] is 2行目. The host must be https with no path and no user.
    const std::vector<Case> cases = {
        {"no INET-ID", [](IpatVoteTest&) { gNetId = QStringLiteral("  "); }, "INET-IDが未設定です。"},
        {"no PIN", [](IpatVoteTest&) { gAnsyoNo.clear(); }, "暗証番号が未設定です。"},
        {"empty table", [](IpatVoteTest& t) { t.screen.rows.clear(); }, "買目を指定してください。"},
        {"nothing to spend", [](IpatVoteTest& t) {
             for (auto& r : t.screen.rows)
                 r.konyuKin = Money();
         },
         "購入金額が０円です。\r再度資金配分を行ってください。"},
        {"not whole hundreds", [](IpatVoteTest& t) { t.screen.rows[1].konyuKin = Money::FromWhole(250); },
         "購入金額は100円単位、1点6,553,500円以下で指定してください（250円）。\r（買目表の2行目）\r\r馬券は購入していません。"},
        {"too much for one slot", [](IpatVoteTest& t) { t.screen.rows[2].konyuKin = Money::FromWhole(6553600); },
         "購入金額は100円単位、1点6,553,500円以下で指定してください（6,553,600円）。\r（買目表の3行目）\r\r馬券は購入していません。"},
        {"a fraction of a yen, shown as it stands", [](IpatVoteTest& t) { t.screen.rows[1].konyuKin = Money::FromRaw(1005000); },
         "購入金額は100円単位、1点6,553,500円以下で指定してください（100.5円）。\r（買目表の2行目）\r\r馬券は購入していません。"},
        {"a combination the slot cannot hold", [](IpatVoteTest& t) { t.screen.rows[0].kaime = QStringLiteral("0119"); },
         "買目を投票の形式にできません（券種 4、買目 0119）。\r（買目表の1行目）\r\r馬券は購入していません。"},
        {"a horse twice", [](IpatVoteTest& t) { t.screen.rows[1].kaime = QStringLiteral("0101"); },
         "同じ馬番が重なる買目は投票できません（馬連 01-01）。\r（買目表の2行目）\r\r馬券は購入していません。"},
        {"legs of a quinella out of order", [](IpatVoteTest& t) { t.screen.rows[2].kaime = QStringLiteral("0302"); },
         "買目の番号が小さい順に並んでいません（馬連 03-02）。\r（買目表の3行目）\r\r馬券は購入していません。"},
        {"no IPAT host", [](IpatVoteTest& t) { t.writeIni(QString(), QString()); },
         "IPATのアドレスが設定されていません（Koravel2.ini の IpatHost）。"},
        {"a plain http host", [](IpatVoteTest& t) { t.writeIni(QStringLiteral("http://127.0.0.1:1"), QString()); },
         "IPATのアドレスが正しくありません（Koravel2.ini の IpatHost）\rhttps://ホスト名[:ポート] の形で指定してください。"},
        {"a host with a path", [](IpatVoteTest& t) { t.writeIni(QStringLiteral("https://127.0.0.1:1/top"), QString()); },
         "IPATのアドレスが正しくありません（Koravel2.ini の IpatHost）\rhttps://ホスト名[:ポート] の形で指定してください。"},
        {"a host with a user", [](IpatVoteTest& t) { t.writeIni(QStringLiteral("https://me@127.0.0.1:1"), QString()); },
         "IPATのアドレスが正しくありません（Koravel2.ini の IpatHost）\rhttps://ホスト名[:ポート] の形で指定してください。"},
        {"a CA file that is not there", [](IpatVoteTest& t) {
             // The site's origin is kept so that only the missing CA file makes this case fail.
             t.writeIni(t.site->origin(), t.folder.filePath(QStringLiteral("none.pem")));
         },
         "証明書のファイルを読めません（Koravel2.ini の IpatCaFile）。"},
        {"question answered No", [](IpatVoteTest&) {}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        screen = FakeScreen{};
        screen.rows = umarenRows(3);
        start();
        // Unlike the other tables, the setup runs after start(), so the ini cases overwrite the
        // file that start() wrote.
        c.setUp(*this);
        boxes.clear();
        // An empty message means that the question is asked and answered No.
        if (c.message.isEmpty())
            boxes.expect(vbNo);
        else
            boxes.expect();
        tohyo.cmdTohyo_Click();
        EXPECT_EQ(boxes.texts(), QStringList{c.message.isEmpty() ? kQuestion : c.message});
        EXPECT_TRUE(site->requests().isEmpty());
        // Even a refused run disables the buttons and enables them again.
        EXPECT_EQ(screen.buttons, (std::vector<bool>{false, true}));
        EXPECT_FALSE(screen.progressShown);
        // The progress bar was never shown.
        EXPECT_EQ(screen.progressMax, -1);
        site->close();
    }
}

}  // namespace
}  // namespace koravel
