/*
 * Helpers and a runner for IPAT account operations driven through web::Browser. CheckNyukinGaku
 * validates a typed deposit amount. ClickSokuMenu, AccountMenuData, AccountTextFound and
 * InstructionAnswered read site pages and act on them. IpatAccountRun::run checks the credentials
 * and an optional caller check, reads the hosts, logs in and then calls the body. The running_
 * flag blocks re-entry and makes mayClose refuse to close until the run has ended.
 */
#include "ipat/IpatAccountRun.h"

#include "platform/num/Money.h"
#include "platform/sys/Clock.h"
#include "platform/prompt/MsgBox.h"
#include "shell/FormNames.h"
#include "shell/Globals.h"
#include "shell/ReportError.h"
#include "shell/Windows.h"

#include <algorithm>

namespace koravel {

void AccountWarn(const QString& text) {
    MsgBox(text, vbOKOnly | vbExclamation | vbMsgBoxSetForeground, kMessageTitle);
}

// A page counts as ready only when the wait succeeds and the page is not a failure page.
bool AccountPageReady(web::Browser& browser) { return WaitIpatPage(browser, 1000) && !IpatPageFailed(browser); }

// Returns an empty string and sets yen on success; on any error yen is left unchanged. Examples:
// "1500" passes, "1550" and "1500.5" fail the 100-yen rule, "99" fails the range, "1500.00"
// passes, and "999999900.1" fails the range.
QString CheckNyukinGaku(const QString& text, qint64& yen) {
    const QString typed = text.trimmed();
    if (!Money::Parse(typed))
        return QStringLiteral("入金額が不正です。");
    // The whole part and whether any digit after the point is not 0, from the text itself:
    // a fraction past four decimals is lost in the number.
    const qsizetype point = typed.indexOf(u'.');
    const QString wholeText = point < 0 ? typed : typed.left(point);
    const bool fraction = point >= 0 && std::any_of(typed.begin() + point + 1, typed.end(), [](QChar c) { return c != u'0'; });
    const std::optional<Money> whole = Money::Parse(wholeText);
    if (!whole || *whole < Money::FromWhole(100) || *whole > Money::FromWhole(999999900) ||
        (*whole == Money::FromWhole(999999900) && fraction))
        return QStringLiteral("入金額は100円 ～ 999999900円で指定してください。");
    const qint64 wholeYen = whole->roundWhole();
    if (fraction || wholeYen % 100 != 0)
        return QStringLiteral("入金額は100円単位で指定してください。");
    yen = wholeYen;
    return QString();
}

bool ClickSokuMenu(web::Document& menu) {
    // A missing form throws an error. A form without a submit input captioned 入出金メニュー returns
    // false.
    const web::Form* form = menu.form(QStringLiteral("form_soku"));
    if (!form)
        throw Error(QStringLiteral("ClickSokuMenu"), kErrGeneral, QStringLiteral("サイトのページにフォーム「form_soku」がありません。"));
    for (web::Element* e : form->elements()) {
        if (e->tagName() == QLatin1String("INPUT") && e->type().toLower() == QLatin1String("submit") &&
            e->value() == QStringLiteral("入出金メニュー")) {
            e->click();
            return true;
        }
    }
    return false;
}

web::FormPairs AccountMenuData(const web::Document& page) {
    // The field u carries i, p and r joined in that order.
    return BuildFormData(page, QStringLiteral("menuForm"),
                         {{QStringLiteral("i"), gKanyuNo},
                          {QStringLiteral("p"), gAnsyoNo},
                          {QStringLiteral("r"), gP_ArsNo},
                          {QStringLiteral("u"), gKanyuNo + gAnsyoNo + gP_ArsNo}},
                         [](const QString& name) { return name != QLatin1String("u"); });
}

bool AccountTextFound(const QString& pageText, std::initializer_list<AccountCheck> checks) {
    // Checks are tried in the given order. Only the first text found is warned about, and true is
    // returned.
    for (const AccountCheck& c : checks) {
        if (pageText.contains(c.first)) {
            AccountWarn(c.second);
            return true;
        }
    }
    return false;
}

bool InstructionAnswered(web::Browser& browser, const QUrl& host, const QString& what) {
    if (!WaitIpatPage(browser, 1000))
        return false;
    const QString fault = IpatAnswerFault(browser, host);
    // An empty fault means the site answered without error.
    if (fault.isEmpty())
        return true;
    AccountWarn(fault + CR + what + QStringLiteral("が受け付けられたかどうかは、残高照会でお確かめください。"));
    return false;
}

IpatAccountRun::IpatAccountRun(AccountRunWindow& window, int browserCount, int progressMax)
    : browsers(browserCount), window_(window), progressMax_(progressMax) {}

void IpatAccountRun::step() { window_.stepProgress(); }

// Refuses while a run is in progress. When it allows closing, it first re-enables the main forms.
bool IpatAccountRun::mayClose() const {
    if (running_)
        return false;
    EnableMainForms();
    return true;
}

void IpatAccountRun::run(const QString& source, const std::function<bool()>& check,
                         const std::function<void(const IpatHosts&)>& body, bool needsAccount) {
    // A second run started while one is in progress is ignored.
    if (running_)
        return;
    running_ = true;
    window_.setRunButtonsEnabled(false);
    browsers.mNewWindow1 = false;
    browsers.mNewWindow2 = false;
    mFrameStamp = TheClock().now().toString(QStringLiteral("yyyyMMddHHmmss"));
    bool started = false;
    std::optional<Error> pending;
    try {
        // On failed credentials the run restores the buttons and opens the login settings. Nothing
        // has started yet, so no cleanup is needed.
        if (!CheckIpatCredentials(QStringLiteral("警告メッセージ"))) {
            window_.setRunButtonsEnabled(true);
            running_ = false;
            OpenForm(form::frmLoginSettei);
            return;
        }
        if (check && !check()) {
            window_.setRunButtonsEnabled(true);
            running_ = false;
            return;
        }
        IpatHosts hosts;
        try {
            hosts = IpatHosts::FromInstallation(gAppPath);
            if (needsAccount && hosts.account.isEmpty())
                throw Error(QStringLiteral("IpatHosts"), kErrGeneral,
                            QStringLiteral("入出金のアドレスが設定されていません（Koravel2.ini の AccountHost）。"));
            browsers.configure(hosts);
        } catch (const Error& e) {
            AccountWarn(e.description());
            window_.setRunButtonsEnabled(true);
            running_ = false;
            return;
        }
        started = true;
        window_.showProgress(progressMax_);
        step();
        // The body runs only when the login succeeds, and step advances the progress bar during
        // login.
        if (RunIpatLogin(browsers, hosts, target(), [this] { step(); }))
            body(hosts);
    } catch (...) {
        // Any exception becomes an Error tagged with source and is passed to EndIpatRun, not
        // rethrown.
        pending = AsError(std::current_exception(), source);
    }
    // Cleanup runs only once progress is shown or an error is pending. Each cleanup step has its
    // own Guard, so a failure in one does not skip the other.
    if (started || pending) {
        Guard(QStringLiteral("EndIpatRun"), [&] { EndIpatRun(browsers, pending); });
        Guard(QStringLiteral("EndIpatRun"), [&] { window_.hideProgress(); });
        window_.setRunButtonsEnabled(true);
    }
    running_ = false;
}

}  // namespace koravel
