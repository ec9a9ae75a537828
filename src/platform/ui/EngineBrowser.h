#pragma once

#include "platform/web/HeadlessBrowser.h"

#include <QWebEngineHttpRequest>
#include <QWebEngineView>
#include <exception>
#include <memory>
#include <optional>

class QWebEngineProfile;
class QWebEngineCertificateError;

namespace koravel::web {

class PendingPage;

// Thrown by a browser that was closed while a run still drives it.
class BrowserClosed : public std::exception {
public:
    const char* what() const noexcept override { return "the browser was closed"; }
};

// A profile for the pages a person reads: kept in memory only (no cache, no
// cookies or history on disk), reaching only the group's addresses.
QWebEngineProfile* MakeEngineProfile(BrowserGroup& group, QObject* parent);

// Which load the engine's report of a load's end belongs to. A navigation may
// begin while the engine still has an earlier load open (the blank page shown
// on opening, on a slow machine); the engine may then report that load's end
// after the new one began, and that end is not the end of the page asked for.
class PageLoads {
public:
    void navigated(const QUrl& address);  // a load asked for by the program
    void started();                       // any load the engine begins, the page's own included
    // True when an end of the load at `url` is the end of the present load.
    bool ended(const QUrl& url);
    bool open() const { return open_; }

private:
    QUrl current_;
    QUrl superseded_;  // the address of a load cut short, until the engine ends it
    bool open_ = false;  // a load was begun whose end the engine has not reported
};

// A browser a person sees, over Qt WebEngine. Navigation, window names and
// the new-window request work as in the headless browser; the document is the
// page's present content read back through the page into the document model.
// A certificate the engine does not trust is taken only when the group's own
// TLS settings (the installation's CA file) verify the same certificate.
class EngineBrowser : public QWebEngineView, public Browser {
    Q_OBJECT
public:
    // How long a navigation waits for the end of a load still open before it.
    static constexpr int kEarlierLoadMs = 5000;

    EngineBrowser(BrowserGroup& group, QWebEngineProfile* profile, QWidget* parent = nullptr);
    ~EngineBrowser() override;

    void navigate(const QString& url, int flags, const QString& targetName,
                  const QByteArray& postData, const QString& headers) override;
    bool busy() const override;
    int readyState() const override;
    Document& document() const override;
    QString locationUrl() const override;
    LoadFailure failure() const override;
    int httpStatus() const override { return status_; }

    // Stops the page; from now on every use throws BrowserClosed.
    void abandon();

private:
    class Page;
    void load(const QWebEngineHttpRequest& request);
    void loadDeferred();
    void started();
    void finished(const QUrl& url, bool ok, int status, bool httpError);
    void snapshot();
    void certificate(const QWebEngineCertificateError& error);
    void checkAbandoned() const;
    void cancelBuild();
    // Shows `document` in place of the present one.
    void replaceDocument(std::unique_ptr<Document> document);

    BrowserGroup& group_;
    std::unique_ptr<Document> document_;
    std::shared_ptr<PendingPage> pending_;  // the page being built off the window's thread
    QUrl location_;
    PageLoads loads_;
    std::optional<QWebEngineHttpRequest> deferred_;  // asked for while an earlier load was open
    bool busy_ = false;
    bool abandoned_ = false;
    int readyState_ = READYSTATE_UNINITIALIZED;
    int generation_ = 0;
    LoadFailure failure_ = LoadFailure::None;
    int status_ = 0;
};

}  // namespace koravel::web
