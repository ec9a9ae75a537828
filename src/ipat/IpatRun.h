#pragma once

#include "platform/Error.h"
#include "platform/web/HeadlessBrowser.h"

#include <QString>
#include <QUrl>
#include <functional>
#include <optional>

namespace koravel {

// The title of the IPAT runs' message boxes.
// The window name the vote's site pages open under.
inline const QString kIpatMainWindow = QStringLiteral("IPAT_main");

// The betting site's hosts as the installation names them.
struct IpatHosts {
    QUrl ipat;      // top page, "/pw_" pages, the vote's end page
    QUrl account;   // deposit and withdrawal pages; may be empty
    QString caFile; // PEM trusted besides the system's store; may be empty

    // From Koravel2.ini of the program folder. Throws an Error a user can act on
    // when the IPAT host is missing or either host is not https://host[:port].
    static IpatHosts FromInstallation(const QString& programFolder);
};

// Lets a group's browsers reach the two hosts and nothing else, trusting the CA file.
void ConfigureIpatGroup(web::BrowserGroup& group, const IpatHosts& hosts);

// True when the four credentials, blanks removed, are all set; otherwise the
// first missing one is reported in a warning box with `title`.
bool CheckIpatCredentials(const QString& title);

// The browsers and the run state of one operation window. The first browser's
// pop-up is captured by the second, the second's by the third where there is
// one; any other new window is cancelled.
class IpatBrowsers {
    web::BrowserGroup group_;  // first: the browsers refer to it

public:
    explicit IpatBrowsers(int count = 2);
    ~IpatBrowsers();

    web::HeadlessBrowser WebBrowser1;
    web::HeadlessBrowser WebBrowser2;
    web::HeadlessBrowser* WebBrowser3() { return third_.get(); }
    web::BrowserGroup& group() { return group_; }

    bool mNewWindow1 = false;  // the first browser's pop-up was captured
    bool mNewWindow2 = false;  // the second browser's pop-up was captured

    // Lets the browsers reach the two hosts and nothing else, trusting the CA file.
    void configure(const IpatHosts& hosts);
    // Every browser on "about:blank"; window names and cookies forgotten.
    void blankAll();

private:
    std::unique_ptr<web::HeadlessBrowser> third_;
};

// Requests the top page "/" of the IPAT host.
void OpenIpatTop(web::Browser& browser, const IpatHosts& hosts);
// Posts form data to `path` of `host` into the window `target`.
void PostIpatForm(web::Browser& browser, const QUrl& host, const QString& path, const QString& target,
                  const web::FormPairs& data);
// The plain request of a page of `host` (no post data, the form content type).
void RequestIpatPage(web::Browser& browser, const QUrl& host, const QString& path);

// Which hidden fields a step takes, by name; every field when empty.
using FieldFilter = std::function<bool(const QString& name)>;
// `lead` followed by the hidden INPUT fields of form `formName` that `take` lets
// through, in document order. A missing form throws.
web::FormPairs BuildFormData(const web::Document& document, const QString& formName, web::FormPairs lead,
                             const FieldFilter& take = {});

// Settles for `settleMs`, then yields until the page is complete. After more
// than 30 seconds it shows the busy message and gives false.
bool WaitIpatPage(web::Browser& browser, int settleMs, bool toFront = true);

// What went wrong with the page a browser holds, in words for the user; empty
// when it is a page the site answered normally.
QString IpatPageFault(const web::Browser& browser);

// A page the run cannot go on from: shows why and gives true.
bool IpatPageFailed(const web::Browser& browser);

// The answer to a post that may have placed a bet or moved money counts only as a
// page of `host` with text: IpatPageFault's words, or those of an empty page or
// one of another address; empty when it is such a page.
QString IpatAnswerFault(const web::Browser& browser, const QUrl& host);

// The login from the top page to the IPAT menu in the second browser, posting
// the INET-ID and subscriber forms into `target`. `step` runs at the four
// points the vote's progress counts. False when the run ends (its message shown).
bool RunIpatLogin(IpatBrowsers& browsers, const IpatHosts& hosts, const QString& target,
                  const std::function<void()>& step = {});
// The same steps on any two browsers; `newWindow1` is the flag the first
// browser's pop-up capture sets.
bool RunIpatLogin(web::Browser& first, web::Browser& second, bool& newWindow1, const IpatHosts& hosts,
                  const QString& target, const std::function<void()>& step = {});

// The common end of a run: the error box for a pending failure, then every
// browser on "about:blank". The window does the rest of its own end.
void EndIpatRun(IpatBrowsers& browsers, const std::optional<Error>& pending);

}  // namespace koravel
