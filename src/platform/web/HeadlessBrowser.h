#pragma once

#include "platform/web/Browser.h"

#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSslConfiguration>
#include <QUrl>
#include <memory>

class QNetworkCookieJar;

namespace koravel::web {

class HeadlessBrowser;
class HtmlDocument;
class HttpExchange;
class PendingPage;

// The browsers of one operation window: what they share (cookies, TLS settings),
// the addresses they may reach and the window names they carry.
// Names live until forgetNames(), which a window calls at the end of its run.
class BrowserGroup {
public:
    BrowserGroup();
    ~BrowserGroup();
    BrowserGroup(const BrowserGroup&) = delete;
    BrowserGroup& operator=(const BrowserGroup&) = delete;

    // Only https addresses of these origins (scheme, host, port) are reached.
    void setAllowedOrigins(const QList<QUrl>& origins);
    bool isAllowed(const QUrl& url) const;
    // Certificates are checked against the system's trust store plus, where a
    // file is named, the certificates of that PEM file. False when it cannot be read.
    bool setExtraCaFile(const QString& pemFile);

    Browser* findWindow(const QString& name) const;
    void nameWindow(Browser* browser, const QString& name);
    // A navigation of `from` into the window `target` names: loads it there, or
    // asks `from` for a new window that takes the name. False when `target`
    // names the browser itself ("", "_self", "_top", "_parent").
    bool openInTarget(Browser& from, const QString& url, const QString& target, const QByteArray& postData,
                      const QString& headers);
    // Forgets every window name and the session's cookies.
    void forgetNames();

    QNetworkCookieJar& cookies() { return *cookies_; }
    const QSslConfiguration& sslConfiguration() const { return ssl_; }

private:
    friend class HeadlessBrowser;
    friend class EngineBrowser;
    void forget(Browser* browser);

    std::unique_ptr<QNetworkCookieJar> cookies_;
    QList<QUrl> allowed_;
    QSslConfiguration ssl_;
    QHash<QString, Browser*> names_;
};

// A browser without a view: one TLS connection per request (never sent again by
// itself, whatever happens to the connection); gumbo builds the document on a
// worker thread, and the browser stays busy until it is shown.
class HeadlessBrowser : public QObject, public Browser {
    Q_OBJECT
public:
    explicit HeadlessBrowser(BrowserGroup& group, QObject* parent = nullptr);
    ~HeadlessBrowser() override;

    void navigate(const QString& url, int flags, const QString& targetName,
                  const QByteArray& postData, const QString& headers) override;
    bool busy() const override { return busy_; }
    int readyState() const override { return readyState_; }
    Document& document() const override;
    QString locationUrl() const override { return location_.toString(); }
    LoadFailure failure() const override { return failure_; }
    int httpStatus() const override { return status_; }

    // The frame of that name in the page shown, nullptr when there is none.
    HeadlessBrowser* frame(const QString& name) const;

private:
    void load(const QUrl& url, const QByteArray& postData, const QList<QByteArray>& headers, bool post,
              int redirects);
    void finished(HttpExchange* exchange, int redirects);
    void built(const QUrl& url, std::unique_ptr<HtmlDocument> document, int status);
    // Shows a finished document (about:blank and the failure pages are made here).
    void present(const QUrl& url, std::unique_ptr<HtmlDocument> document);
    void showFailure(const QUrl& url, LoadFailure why);
    void abortLoad();

    BrowserGroup& group_;
    QPointer<HttpExchange> exchange_;
    std::shared_ptr<PendingPage> pending_;  // the page being built off the window's thread
    std::unique_ptr<HtmlDocument> document_;
    QHash<QString, HeadlessBrowser*> frames_;
    QUrl location_;
    QDateTime deadline_;  // of the present navigation, its redirects included
    bool busy_ = false;
    int readyState_ = READYSTATE_UNINITIALIZED;
    LoadFailure failure_ = LoadFailure::None;
    int status_ = 0;
};

}  // namespace koravel::web
