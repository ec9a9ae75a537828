/*
 * Runs the two instant-deposit instructions, deposit and settlement, each in a fixed window built
 * on IpatInstructionWindow. The base makes AccountControls over the window and an IpatAccountRun
 * over those controls. Each run button hands run_.run a work function that receives the site's
 * hosts and drives the run's headless browsers. Both work functions open the deposit and
 * withdrawal menu, post the account form under the account path, and stop at the first page that
 * is not ready, the first listed notice found, or an unanswered instruction. They step the
 * progress bar after each stage.
 */
#include "ipat/ui/frmNyukin.h"

#include "platform/ui/Kit.h"
#include "platform/prompt/MsgBox.h"
#include "shell/ui/Forms.h"
#include "shell/Globals.h"
#include "shell/ui/Handlers.h"
#include "shell/ReportError.h"

#include <QCloseEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>

namespace koravel {

namespace {

// The out-of-hours check uses this text for both of its fields, while the checks below pair a code
// with a message.
const QString kOutOfHours = QStringLiteral("現在受付時間外です");
const AccountCheck kClosedToday{QStringLiteral("WE0G06"), QStringLiteral("本日の入金受付は終了しました。")};
const AccountCheck kOverLimit{QStringLiteral("WE0G05"),
                              QStringLiteral("今節の入金制限金額をオーバーしたため新たな入金指示は実行できません｡")};
const AccountCheck kPayoutClosed{QStringLiteral("WE0G08"), QStringLiteral("本日の出金受付は終了しました。")};
const AccountCheck kNoPayout{QStringLiteral("WE0G15"), QStringLiteral("出金処理できません。")};
const AccountCheck kNoLogin{QStringLiteral("WE0F01"), QStringLiteral("ログインできません。")};
// The deposit and settlement pages are this path with "nyukin" or "syukkin" appended.
const QString kAccountPath = QStringLiteral("/jraaccount2033/");
const QString kJwin = QStringLiteral("Jwin");

// Shared by both Form_Loads: the main windows are disabled while the instruction window is open.
void load(QWidget* w) {
    DisableMainForms(w);
    w->move(0, 0);
}

QProgressBar* progressBar(QWidget* parent, int width, int height) {
    auto* p = Named(new QProgressBar(parent), QStringLiteral("ProgressBar1"));
    p->setTextVisible(false);
    // The bar stays hidden until the run shows it, and both windows place it at the same left and
    // top.
    PlaceTwips(p, 180, 1035, width, height);
    p->hide();
    return p;
}

// Clicks the deposit and withdrawal menu button of the IPAT menu; the warning
// when there is none or its window was not captured. False ends the run.
bool menuOpened(bool clicked, const IpatBrowsers& browsers) {
    // A false click result means the page had no such menu, and the warning adds that only
    // instant-deposit accounts need it.
    if (!clicked) {
        AccountWarn(QStringLiteral("入出金メニューはご利用できません") + CR + QStringLiteral("（即パット以外は必要ありません）"));
        return false;
    }
    // If no menu window was captured, the warning asks the user to close the browser and try
    // again.
    if (!browsers.mNewWindow2) {
        AccountWarn(QStringLiteral("ブラウザで、入出金メニューが開かれている可能性があります。") + CR +
                    QStringLiteral("ブラウザを閉じて再度、処理を行ってください"));
        return false;
    }
    return true;
}

}  // namespace

// ---------------------------------------------------------------------------

IpatInstructionWindow::IpatInstructionWindow(QWidget* parent, const QString& name, const QString& caption,
                                             int progressMax)
    : QWidget(parent), run_(controls_, 3, progressMax) {
    // run_ was handed controls_ in the initializer. That works because controls_ is declared
    // before run_ and is therefore built first.
    setObjectName(name);
    SetUpFixedWindow(this, caption, 5100, 3100, CloseBox::Hidden, UiFont(kUIGothic, 11.25, true));
}

void IpatInstructionWindow::closeEvent(QCloseEvent* event) {
    // While the run says it may not close, the close is ignored and the window stays open. The
    // close buttons go through this same check.
    if (run_.mayClose())
        event->accept();
    else
        event->ignore();
}

// ---------------------------------------------------------------------------

frmNyukin::frmNyukin(QWidget* parent)
    : IpatInstructionWindow(parent, QStringLiteral("frmNyukin"), QStringLiteral("入金指示"), 11) {
    Label1 = NewLabel(this, QStringLiteral("Label1"), QStringLiteral("（※即パットのみです）"), {180, 135, 4700, 330});
    Label2 = NewLabel(this, QStringLiteral("Label2"), QStringLiteral("入金額"), {180, 540, 1000, 330});
    txtNyuykinGaku = NewTextBox(this, QStringLiteral("txtNyuykinGaku"), {1260, 540, 1725, 330});
    txtNyuykinGaku->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // The amount box takes nine characters at most and aligns right, like a figure.
    txtNyuykinGaku->setMaxLength(9);
    ProgressBar1 = progressBar(this, 4695, 195);
    // The run's controls reach the bar only through this pointer, so it must be set before any run
    // starts.
    controls_.progress = ProgressBar1;
    cmdNyukin = NewButton(this, QStringLiteral("cmdNyukin"), QStringLiteral("実行"), {1560, 2000, 1500, 500});
    cmdClose = NewButton(this, QStringLiteral("cmdClose"), QStringLiteral("閉じる"), {3150, 2000, 1500, 500});
    OnClicked(cmdNyukin, QStringLiteral("cmdNyukin_Click"), [this] { cmdNyukin_Click(); });
    OnClicked(cmdClose, QStringLiteral("cmdClose_Click"), [this] { close(); });
    Form_Load();
}

void frmNyukin::Form_Load() {
    Guard(QStringLiteral("frmNyukin.Form_Load"), [&] {
        load(this);
        // Every opening starts at 10000 yen.
        txtNyuykinGaku->setText(QStringLiteral("10000"));
    });
}

void frmNyukin::cmdNyukin_Click() {
    qint64 yen = 0;
    // CheckNyukinGaku returns an empty fault and sets yen when the text is a valid amount.
    // Otherwise the buttons come back, the fault is shown, and focus returns to the box.
    const auto check = [this, &yen] {
        const QString fault = CheckNyukinGaku(txtNyuykinGaku->text(), yen);
        if (fault.isEmpty())
            return true;
        controls_.setRunButtonsEnabled(true);
        AccountWarn(fault);
        txtNyuykinGaku->setFocus();
        return false;
    };
    // yen is local and both lambdas capture it by reference, so run must call them before it
    // returns.
    run_.run(QStringLiteral("cmdNyukin_Click"), check, [this, &yen](const IpatHosts& hosts) { deposit(hosts, yen); },
             true);
}

void frmNyukin::deposit(const IpatHosts& hosts, qint64 yen) {
    IpatBrowsers& b = run_.browsers;
    web::HeadlessBrowser& b3 = *b.WebBrowser3();
    // The deposit path judges the click and the captured window at once, before it waits on
    // WebBrowser2.
    if (!menuOpened(ClickSokuMenu(b.WebBrowser2.document()), b))
        return;
    if (!AccountPageReady(b.WebBrowser2))
        return;
    // This path steps six times, against the maximum of 11 set in the constructor.
    run_.step();
    if (!AccountPageReady(b3))
        return;
    run_.step();

    const QString path = kAccountPath + QStringLiteral("nyukin");
    // The first post sends the menu page's data. Each later form is built from the page the
    // previous post loaded, so the order of posts cannot change.
    PostIpatForm(b3, hosts.account, path, kJwin, AccountMenuData(b3.document()));
    if (!AccountPageReady(b3))
        return;
    run_.step();
    // A found notice ends the run before any amount is sent.
    if (AccountTextFound(b3.document().bodyText(), {{kOutOfHours, kOutOfHours}, kClosedToday}))
        return;

    // The confirm form comes from the page's nyukinForm, with COMMAND=CNFRM and the amount: 10000
    // yen goes as NYUKIN=10000.
    const web::FormPairs confirm = BuildFormData(
        b3.document(), QStringLiteral("nyukinForm"),
        {{QStringLiteral("COMMAND"), QStringLiteral("CNFRM")}, {QStringLiteral("NYUKIN"), QString::number(yen)}});
    PostIpatForm(b3, hosts.account, path, kJwin, confirm);
    if (!AccountPageReady(b3))
        return;
    run_.step();

    // The password page's form gets PASS_WORD from gAnsyoNo, the PIN the login settings keep in
    // the globals.
    const web::FormPairs password =
        BuildFormData(b3.document(), QStringLiteral("nyukinForm"), {{QStringLiteral("PASS_WORD"), gAnsyoNo}});
    PostIpatForm(b3, hosts.account, path, kJwin, password);
    if (!InstructionAnswered(b3, hosts.account, QStringLiteral("入金指示")))
        return;
    run_.step();
    // The answer page is also checked for the deposit-limit notice, which appears only in this
    // list.
    if (AccountTextFound(b3.document().bodyText(), {kOverLimit, {kOutOfHours, kOutOfHours}, kClosedToday}))
        return;
    run_.step();
    // The success message appears only after every check has passed.
    MsgBox(QStringLiteral("入金処理依頼は正常に処理されました。") + CR + QStringLiteral("残高照会でお確かめください。"),
           vbOKOnly | vbInformation | vbMsgBoxSetForeground, kMessageTitle);
}

// ---------------------------------------------------------------------------

frmSeisan::frmSeisan(QWidget* parent)
    : IpatInstructionWindow(parent, QStringLiteral("frmSeisan"), QStringLiteral("精算指示"), 10) {
    Label1 = NewLabel(this, QStringLiteral("Label1"), QStringLiteral("（※即パットのみです）"), {225, 135, 4700, 330});
    Label2 = NewLabel(this, QStringLiteral("Label2"), QStringLiteral("精算指示を行います"), {180, 540, 4700, 330});
    ProgressBar1 = progressBar(this, 4700, 200);
    controls_.progress = ProgressBar1;
    cmdSeisan = NewButton(this, QStringLiteral("cmdSeisan"), QStringLiteral("実行"), {1800, 1950, 1500, 500});
    cmdClose = NewButton(this, QStringLiteral("cmdClose"), QStringLiteral("閉じる"), {3390, 1950, 1500, 500});
    OnClicked(cmdSeisan, QStringLiteral("cmdSeisan_Click"), [this] {
        // Settlement takes no input, so run gets an empty check.
        run_.run(QStringLiteral("cmdSeisan_Click"), {}, [this](const IpatHosts& hosts) { settle(hosts); }, true);
    });
    OnClicked(cmdClose, QStringLiteral("cmdClose_Click"), [this] { close(); });
    Form_Load();
}

void frmSeisan::Form_Load() {
    Guard(QStringLiteral("frmSeisan.Form_Load"), [&] { load(this); });
}

void frmSeisan::settle(const IpatHosts& hosts) {
    IpatBrowsers& b = run_.browsers;
    web::HeadlessBrowser& b3 = *b.WebBrowser3();
    // The flag is cleared before the click, so menuOpened judges only what this click leaves in
    // it.
    b.mNewWindow2 = false;
    const bool clicked = ClickSokuMenu(b.WebBrowser2.document());
    // Unlike deposit, settle waits for WebBrowser2 and steps before judging the click result kept
    // in `clicked`.
    if (!AccountPageReady(b.WebBrowser2))
        return;
    run_.step();
    if (!menuOpened(clicked, b))
        return;
    if (!AccountPageReady(b3))
        return;
    // This path steps five times, against the maximum of 10 set in the constructor.
    run_.step();

    const QString path = kAccountPath + QStringLiteral("syukkin");
    PostIpatForm(b3, hosts.account, path, kJwin, AccountMenuData(b3.document()));
    if (!AccountPageReady(b3))
        return;
    run_.step();
    // Before the password post, the page is checked for the out-of-hours, payout-closed, no-payout
    // and no-login notices.
    if (AccountTextFound(b3.document().bodyText(), {{kOutOfHours, kOutOfHours}, kPayoutClosed, kNoPayout, kNoLogin}))
        return;

    const web::FormPairs password =
        BuildFormData(b3.document(), QStringLiteral("seisanForm"), {{QStringLiteral("PASS_WORD"), gAnsyoNo}});
    PostIpatForm(b3, hosts.account, path, kJwin, password);
    if (!InstructionAnswered(b3, hosts.account, QStringLiteral("精算指示")))
        return;
    run_.step();
    // After the answer only the out-of-hours and payout-closed notices are checked, and the run
    // ends with a last step and no message.
    if (AccountTextFound(b3.document().bodyText(), {{kOutOfHours, kOutOfHours}, kPayoutClosed}))
        return;
    run_.step();
}

}  // namespace koravel
