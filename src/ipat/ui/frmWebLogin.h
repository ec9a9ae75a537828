#pragma once

#include "platform/ui/EngineBrowser.h"

#include <QDialog>
#include <QString>

class QPushButton;
class QWebEngineProfile;

namespace koravel {

// The IPAT login in a browser the user sees, left on the IPAT menu for use by hand.
class frmWebLogin : public QDialog {
    Q_OBJECT

public:
    explicit frmWebLogin(QWidget* owner = nullptr);
    ~frmWebLogin() override;

    web::EngineBrowser* WebBrowser1 = nullptr;
    web::EngineBrowser* WebBrowser2 = nullptr;
    QPushButton* cmdClose = nullptr;

    bool mFirstActivate = false;  // the login starts at the first activation
    bool mNewWindow1 = false;
    QString mFrameStamp;

    bool loginRunning() const { return running_; }

protected:
    bool event(QEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void reject() override;

private:
    void Form_Load();
    void runLogin();
    void WebBrowser1_NewWindow2(web::NewWindowRequest& request);
    void stopLogin();

    web::BrowserGroup group_;  // outlives the browsers and the profile, deleted by hand first
    QWebEngineProfile* profile_ = nullptr;
    bool running_ = false;
};

// The menu item "IPATログイン": the web login window, or the login settings
// window when a credential is missing.
void RunWebLogin();

}  // namespace koravel
