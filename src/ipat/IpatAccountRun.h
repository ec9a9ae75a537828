#pragma once

#include "ipat/IpatRun.h"

#include <QString>
#include <functional>
#include <initializer_list>

namespace koravel {

// The window of an account run, as the run reaches it.
class AccountRunWindow {
public:
    virtual ~AccountRunWindow() = default;
    // The run buttons of the window, those of them it has.
    virtual void setRunButtonsEnabled(bool enabled) = 0;
    // The progress bar: shown at 0 of `maximum`; one step on, never past its end; hidden.
    virtual void showProgress(int maximum) = 0;
    virtual void stepProgress() = 0;
    virtual void hideProgress() = 0;
};

// The shared frame of a run of the balance, deposit and settlement windows: run
// buttons off, the credential test, the hosts, the progress bar, the login into
// "IPAT_main" + the run's stamp, and the common end.
class IpatAccountRun {
public:
    IpatAccountRun(AccountRunWindow& window, int browserCount, int progressMax);

    IpatBrowsers browsers;
    QString mFrameStamp;
    bool running() const { return running_; }

    // Runs `body` as one run of the window. `check` runs after the credential
    // test and before anything is requested; false stops without a run.
    // `body` gets the hosts and goes on from the IPAT menu after the login.
    // `needsAccount`: the run posts to the deposit and withdrawal host.
    void run(const QString& source, const std::function<bool()>& check,
             const std::function<void(const IpatHosts&)>& body, bool needsAccount = false);
    // One step of the progress bar.
    void step();
    QString target() const { return kIpatMainWindow + mFrameStamp; }
    // The window's close: false while a run waits for the site (it holds the window's
    // browsers); otherwise the main windows are enabled again and the window may close.
    bool mayClose() const;

private:
    AccountRunWindow& window_;
    int progressMax_;
    bool running_ = false;
};

// A warning of the account windows, brought to the front, titled "メッセージ".
void AccountWarn(const QString& text);

// The page a browser holds after a wait: false (its message shown) when the
// wait timed out or the page is a failure rather than the site's answer.
bool AccountPageReady(web::Browser& browser);

// The deposit amount typed, checked as the site takes it: a whole multiple of
// 100 from 100 to 999,999,900 yen. Gives the warning, or "" with `yen` set.
QString CheckNyukinGaku(const QString& text, qint64& yen);

// Clicks the submit button "入出金メニュー" of the IPAT menu's form "form_soku";
// false when the form has none. A missing form throws.
bool ClickSokuMenu(web::Document& menu);

// The form data of the deposit and withdrawal menu "menuForm": the credentials,
// then its hidden fields but "u".
web::FormPairs AccountMenuData(const web::Document& page);

// A page text and its warning.
using AccountCheck = std::pair<QString, QString>;
// The first check whose text is in `pageText`: its warning shown, true.
bool AccountTextFound(const QString& pageText, std::initializer_list<AccountCheck> checks);

// Waits for the answer to an instruction's last post, which must be a page of
// `host` with text. When no such answer came, the user is told to look at the
// balance, since the site may have taken it.
bool InstructionAnswered(web::Browser& browser, const QUrl& host, const QString& what);

}  // namespace koravel
