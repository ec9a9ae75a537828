/*
 * Runs the IPAT login inside a modal dialog with two visible browsers that share one group and one
 * profile. The login starts on the first activation of the window, deferred by a zero-length timer
 * so that it begins after the activation event has returned. A new window opened from the first
 * browser is sent into the second browser, which takes the first one's place. Closing or rejecting
 * the dialog while the login runs abandons both browsers; any other failure is reported and
 * rejects the dialog.
 */
#include "ipat/ui/frmWebLogin.h"

#include "ipat/IpatRun.h"
#include "platform/sys/Clock.h"
#include "platform/ui/Kit.h"
#include "platform/ui/Modal.h"
#include "shell/FormNames.h"
#include "shell/ui/Forms.h"
#include "shell/Globals.h"
#include "shell/ui/Handlers.h"
#include "shell/ReportError.h"

#include <QCloseEvent>
#include <QPushButton>
#include <QTimer>
#include <QWebEngineProfile>

namespace koravel {

namespace {

const QString kBlank = QStringLiteral("about:blank");

}  // namespace

frmWebLogin::frmWebLogin(QWidget* owner) : QDialog(owner) {
    setObjectName(QStringLiteral("frmWebLogin"));
    SetUpFixedWindow(this, QStringLiteral("JRA IPAT"), 12915, 10215, CloseBox::Shown);
    SetBackground(this, Qt::white);

    // The profile is made before the browsers, which both use it.
    profile_ = MakeEngineProfile(group_, this);
    WebBrowser1 = Named(new web::EngineBrowser(group_, profile_, this), QStringLiteral("WebBrowser1"));
    WebBrowser2 = Named(new web::EngineBrowser(group_, profile_, this), QStringLiteral("WebBrowser2"));
    // The second browser stays small and hidden until a new-window request gives it a page.
    PlaceTwips(WebBrowser2, 1110, 9540, 825, 615);
    WebBrowser2->hide();
    WebBrowser1->onNewWindow = [this](web::NewWindowRequest& r) {
        Guard(QStringLiteral("WebBrowser1_NewWindow2"), [&] { WebBrowser1_NewWindow2(r); });
    };
    cmdClose = NewButton(this, QStringLiteral("cmdClose"), QStringLiteral("閉じる"), {11100, 9540, 1715, 500});
    OnClicked(cmdClose, QStringLiteral("cmdClose_Click"), [this] { close(); });
    Form_Load();
}

frmWebLogin::~frmWebLogin() {
    // The pages go before their profile, and both before the group they refer to.
    delete WebBrowser1;
    delete WebBrowser2;
    delete profile_;
}

void frmWebLogin::Form_Load() {
    Guard(QStringLiteral("frmWebLogin.Form_Load"), [&] {
        mFirstActivate = true;
        move(0, 0);
        WebBrowser1->navigate(kBlank, 0, QString(), {}, {});
        WebBrowser2->navigate(kBlank, 0, QString(), {}, {});
        // The bottom 1300 twips are left free for the row holding the Close button.
        WebBrowser1->setGeometry(0, 0, width() - Twips(100), height() - Twips(1300));
    });
}

bool frmWebLogin::event(QEvent* e) {
    // mFirstActivate is cleared at once, so later activations do not start the login again.
    if (e->type() == QEvent::WindowActivate && mFirstActivate) {
        mFirstActivate = false;
        running_ = true;
        QTimer::singleShot(0, this, [this] { runLogin(); });
    }
    return QDialog::event(e);
}

void frmWebLogin::runLogin() {
    bool failed = false;
    try {
        // The window name gets a 14-digit timestamp, to the second.
        mFrameStamp = TheClock().now().toString(QStringLiteral("yyyyMMddHHmmss"));
        const IpatHosts hosts = IpatHosts::FromInstallation(gAppPath);
        ConfigureIpatGroup(group_, hosts);
        RunIpatLogin(*WebBrowser1, *WebBrowser2, mNewWindow1, hosts, kIpatMainWindow + mFrameStamp);
    } catch (const web::BrowserClosed&) {
        // Closed while the login waited: the window is going.
    } catch (...) {
        ReportError(AsError(std::current_exception(), QStringLiteral("frmWebLogin.Form_Activate")));
        failed = true;
    }
    // running_ is reset on every path. A BrowserClosed exception does not reject the dialog,
    // because the window is already closing.
    running_ = false;
    if (failed)
        done(QDialog::Rejected);
}

void frmWebLogin::WebBrowser1_NewWindow2(web::NewWindowRequest& request) {
    // The page goes into WebBrowser2 at WebBrowser1's position. mNewWindow1 is passed by reference
    // to RunIpatLogin.
    request.newWindow = WebBrowser2;
    WebBrowser2->setGeometry(WebBrowser1->geometry());
    WebBrowser1->hide();
    WebBrowser2->show();
    mNewWindow1 = true;
}

void frmWebLogin::stopLogin() {
    // The login must not go on driving a window that is gone: it stops at its next wait.
    if (running_) {
        WebBrowser1->abandon();
        WebBrowser2->abandon();
    }
}

void frmWebLogin::closeEvent(QCloseEvent* e) {
    stopLogin();
    QDialog::closeEvent(e);
}

void frmWebLogin::reject() {
    stopLogin();
    QDialog::reject();
}

void RunWebLogin() {
    // If a credential is missing, the login settings window opens in place of the login.
    if (!CheckIpatCredentials(QStringLiteral("警告メッセージ"))) {
        if (QWidget* w = ShowForm(form::frmLoginSettei))
            w->raise();
        return;
    }
    // ShowModal blocks until the dialog ends, and the dialog is destroyed when this function
    // returns.
    frmWebLogin login(MainWindow());
    ShowModal(login);
}

}  // namespace koravel
