/*
 * Runs navigations for windowless browsers that share one BrowserGroup's cookies, TLS settings,
 * allowed origins and window names. navigate hands a target to a frame or to the group; otherwise
 * load checks the address and starts an HttpExchange. finished either follows a redirect or passes
 * the body to PendingPage, and built or showFailure ends in present, which swaps in the new
 * document and makes an empty browser for each named frame. Each failure is shown as a small page
 * with failure() set, and abortLoad drops any earlier exchange or pending build before a new load
 * starts.
 */
#include "platform/web/HeadlessBrowser.h"

#include "platform/sys/Clock.h"
#include "platform/web/HtmlDocument.h"
#include "platform/web/HttpExchange.h"

#include <QFile>
#include <QNetworkCookie>
#include <QNetworkCookieJar>
#include <QSslCertificate>
#include <QSslSocket>
#include <utility>

namespace koravel::web {

// ---------------------------------------------------------------------------
// The group

namespace {
// Keeps at most kCookiesPerHost cookies a host: past that, the host's oldest go.
class CookieJar : public QNetworkCookieJar {
public:
    void clear() { setAllCookies({}); }

    bool setCookiesFromUrl(const QList<QNetworkCookie>& cookies, const QUrl& url) override {
        const bool taken = QNetworkCookieJar::setCookiesFromUrl(cookies, url);
        const QList<QNetworkCookie> all = allCookies();
        // With no more cookies in all than the per-host limit, no host can be over it.
        if (all.size() <= kCookiesPerHost)
            return taken;
        // The jar keeps its cookies oldest first (one set again moves to the end).
        QHash<QString, int> left;
        // Counts each host's cookies. The second pass then skips a host's first (count minus
        // limit) cookies, which are its oldest, so a host two past the limit loses its first two.
        for (const QNetworkCookie& c : all)
            ++left[hostOf(c)];
        QList<QNetworkCookie> kept;
        kept.reserve(all.size());
        for (const QNetworkCookie& c : all)
            if (left[hostOf(c)]-- <= kCookiesPerHost)
                kept.append(c);
        if (kept.size() != all.size())
            setAllCookies(kept);
        return taken;
    }

private:
    static QString hostOf(const QNetworkCookie& c) {
        const QString d = c.domain();
        // A leading dot is dropped and case folded, so ".Host.test" and "host.test" count as one
        // host.
        return (d.startsWith(QLatin1Char('.')) ? d.mid(1) : d).toLower();
    }
};
}  // namespace

BrowserGroup::BrowserGroup()
    : cookies_(std::make_unique<CookieJar>()), ssl_(QSslConfiguration::defaultConfiguration()) {
    ssl_.setPeerVerifyMode(QSslSocket::VerifyPeer);
    ssl_.setProtocol(QSsl::SecureProtocols);
}

BrowserGroup::~BrowserGroup() = default;

void BrowserGroup::setAllowedOrigins(const QList<QUrl>& origins) { allowed_ = origins; }

bool BrowserGroup::isAllowed(const QUrl& url) const {
    // An invalid address, any scheme but https, or one carrying a user name or password is refused
    // before the origins are checked. With no origins set, nothing is allowed.
    if (!url.isValid() || url.scheme() != QLatin1String("https") || !url.userInfo().isEmpty())
        return false;
    for (const QUrl& o : allowed_)
        if (SameHttpsOrigin(o, url))
            return true;
    return false;
}

bool SameHttpsOrigin(const QUrl& a, const QUrl& b) {
    return a.scheme() == QLatin1String("https") && b.scheme() == QLatin1String("https") &&
           a.host().compare(b.host(), Qt::CaseInsensitive) == 0 && a.port(443) == b.port(443);
}

bool BrowserGroup::setExtraCaFile(const QString& pemFile) {
    // Each call starts from a fresh configuration, so an earlier file's certificates are not kept.
    // An empty name goes back to the system store alone, and a failure leaves ssl_ as it was.
    QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
    ssl.setPeerVerifyMode(QSslSocket::VerifyPeer);
    ssl.setProtocol(QSsl::SecureProtocols);
    if (!pemFile.isEmpty()) {
        QFile f(pemFile);
        if (!f.open(QIODevice::ReadOnly))
            return false;
        const QList<QSslCertificate> extra = QSslCertificate::fromData(f.readAll(), QSsl::Pem);
        if (extra.isEmpty())
            return false;
        ssl.addCaCertificates(extra);
    }
    ssl_ = ssl;
    return true;
}

Browser* BrowserGroup::findWindow(const QString& name) const { return names_.value(name, nullptr); }

void BrowserGroup::nameWindow(Browser* browser, const QString& name) {
    // The browser's earlier names are dropped first, so a browser carries at most one name. A name
    // that another browser already holds moves to this one.
    forget(browser);
    names_.insert(name, browser);
}

bool BrowserGroup::openInTarget(Browser& from, const QString& url, const QString& target, const QByteArray& postData,
                                const QString& headers) {
    if (target.isEmpty() || target == QLatin1String("_self") || target == QLatin1String("_top") ||
        target == QLatin1String("_parent"))
        return false;
    // "_blank" is never looked up and never stored as a name, so each such navigation asks for a
    // new window.
    if (target != QLatin1String("_blank")) {
        if (Browser* named = findWindow(target)) {
            named->navigate(url, 0, QString(), postData, headers);
            return true;
        }
    }
    NewWindowRequest request;
    if (from.onNewWindow)
        from.onNewWindow(request);
    // This returns true even when no window comes, so the caller drops the navigation instead of
    // loading it into itself.
    if (request.cancel || !request.newWindow)
        return true;
    if (target != QLatin1String("_blank"))
        nameWindow(request.newWindow, target);
    request.newWindow->navigate(url, 0, QString(), postData, headers);
    return true;
}

void BrowserGroup::forgetNames() {
    names_.clear();
    static_cast<CookieJar&>(*cookies_).clear();
}

void BrowserGroup::forget(Browser* browser) {
    for (auto it = names_.begin(); it != names_.end();)
        it = it.value() == browser ? names_.erase(it) : std::next(it);
}

// ---------------------------------------------------------------------------
// The browser

namespace {

QString failurePage(LoadFailure why) {
    // The texts the site's users know from their own browser.
    const QString text = why == LoadFailure::Cancelled ? QStringLiteral("取り消されたアクション")
                                                       : QStringLiteral("ページを表示できません");
    return QStringLiteral("<html><head><title>%1</title></head><body><h1>%1</h1></body></html>").arg(text);
}

LoadFailure failureOf(HttpExchange::Why why) {
    switch (why) {
    // Offline is shown as Cancelled. None and Connection fall through to Connection.
    case HttpExchange::Why::Offline:
        return LoadFailure::Cancelled;
    case HttpExchange::Why::TooLarge:
        return LoadFailure::TooLarge;
    case HttpExchange::Why::Malformed:
        return LoadFailure::Malformed;
    case HttpExchange::Why::TimedOut:
        return LoadFailure::TimedOut;
    case HttpExchange::Why::TooManyCookies:
        return LoadFailure::TooManyCookies;
    case HttpExchange::Why::None:
    case HttpExchange::Why::Connection:
        break;
    }
    return LoadFailure::Connection;
}

}  // namespace

HeadlessBrowser::HeadlessBrowser(BrowserGroup& group, QObject* parent)
    : QObject(parent), group_(group), document_(std::make_unique<HtmlDocument>(QString(), this, QUrl())) {}

HeadlessBrowser::~HeadlessBrowser() {
    // Aborting first keeps a pending build or exchange from calling back into a browser being
    // destroyed. The frames are owned here.
    abortLoad();
    group_.forget(this);
    for (HeadlessBrowser* f : std::as_const(frames_))
        delete f;
    DisposeDocument(std::move(document_));
}

Document& HeadlessBrowser::document() const { return *document_; }

HeadlessBrowser* HeadlessBrowser::frame(const QString& name) const { return frames_.value(name, nullptr); }

void HeadlessBrowser::navigate(const QString& url, int /*flags*/, const QString& targetName,
                               const QByteArray& postData, const QString& headers) {
    // The cache is never used, so the flags change nothing here.
    const QString target = targetName.trimmed();
    // A named frame of the page shown takes the navigation before the group's window names are
    // consulted.
    if (HeadlessBrowser* f = frame(target)) {
        f->navigate(url, 0, QString(), postData, headers);
        return;
    }
    if (group_.openInTarget(*this, url, target, postData, headers))
        return;
    QList<QByteArray> lines;
    // Lines without a colon are dropped, and the rest are sent as Latin-1 bytes.
    for (const QString& line : headers.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts))
        if (line.contains(QLatin1Char(':')))
            lines << line.toLatin1();
    // A relative address resolves against the page shown, except with no page or on about: pages,
    // where it is taken as written. A body, if any, makes the request a POST.
    const QUrl address = location_.isEmpty() || location_.scheme() == QLatin1String("about")
                             ? QUrl(url)
                             : location_.resolved(QUrl(url));
    load(address, postData, lines, !postData.isEmpty(), 0);
}

void HeadlessBrowser::abortLoad() {
    if (pending_) {
        pending_->cancel();
        pending_.reset();
    }
    if (HttpExchange* e = exchange_) {
        // The exchange is cleared and disconnected before it is aborted, so its done signal cannot
        // run finished for a load that was replaced.
        exchange_ = nullptr;
        e->disconnect(this);
        e->abort();
        e->deleteLater();
    }
}

void HeadlessBrowser::load(const QUrl& url, const QByteArray& postData, const QList<QByteArray>& headers, bool post,
                           int redirects) {
    abortLoad();
    // about:blank is shown at once with an empty document and is never fetched.
    if (url.toString() == QLatin1String("about:blank")) {
        present(url, std::make_unique<HtmlDocument>(QString(), this, url));
        return;
    }
    // A refused address gets the failure page without any request being made.
    if (!group_.isAllowed(url)) {
        showFailure(url, LoadFailure::Refused);
        return;
    }
    busy_ = true;
    readyState_ = READYSTATE_LOADING;
    failure_ = LoadFailure::None;
    status_ = 0;
    location_ = url;
    // The redirects of a navigation share its deadline.
    if (redirects == 0)
        deadline_ = Now().addMSecs(kExchangeDeadlineMs);
    auto* e = new HttpExchange(url, post ? "POST" : "GET", headers, post ? postData : QByteArray(),
                               group_.sslConfiguration(), group_.cookies(), deadline_, this);
    exchange_ = e;
    // The lambda carries e so that finished can tell a stale exchange from the current one.
    connect(e, &HttpExchange::done, this, [this, e, redirects] { finished(e, redirects); });
}

void HeadlessBrowser::finished(HttpExchange* e, int redirects) {
    if (e != exchange_)
        return;
    exchange_ = nullptr;
    e->deleteLater();
    if (e->outcome() != HttpExchange::Outcome::Answered) {
        showFailure(e->url(), failureOf(e->why()));
        return;
    }
    const int status = e->status();
    if (status == 301 || status == 302 || status == 303 || status == 307 || status == 308) {
        // A redirect without a place to go is no answer at all, whatever its body says.
        const QByteArray where = e->header("location").trimmed();
        // The Location header resolves against the address asked for. An empty, invalid or still
        // relative result gives BadRedirect.
        const QUrl next = where.isEmpty() ? QUrl() : e->url().resolved(QUrl::fromEncoded(where));
        if (!next.isValid() || next.isRelative()) {
            showFailure(e->url(), LoadFailure::BadRedirect);
            // Set after showFailure because present clears the status.
            status_ = status;
            return;
        }
        // redirects counts those already followed, so five are followed and a sixth shows a
        // Connection failure.
        if (redirects >= 5) {
            showFailure(e->url(), LoadFailure::Connection);
            return;
        }
        // A redirect is followed as a plain request, and only to an allowed address.
        load(next, QByteArray(), {}, false, redirects + 1);
        return;
    }
    // The page becomes a document off the window's thread; the browser stays
    // busy until it comes back.
    const QUrl url = e->url();
    location_ = url;
    // busy_ and readyState_ keep the values load gave them until built runs. The callback clears
    // pending_ first, so a later abortLoad does not cancel a finished build.
    pending_ = PendingPage::Start({e->body(), e->header("content-type"), url}, this, this,
                                  [this, url, status](std::unique_ptr<HtmlDocument> document) {
                                      pending_.reset();
                                      built(url, std::move(document), status);
                                  });
}

void HeadlessBrowser::built(const QUrl& url, std::unique_ptr<HtmlDocument> document, int status) {
    // Any refusal other than TooManyFrames is shown as TooComplex.
    if (document->refused()) {
        const bool frames = document->refusal() == HtmlDocument::Refusal::TooManyFrames;
        DisposeDocument(std::move(document));
        showFailure(url, frames ? LoadFailure::TooManyFrames : LoadFailure::TooComplex);
        return;
    }
    present(url, std::move(document));
    // Status and failure are set after present, which resets both. A page with status 400 or more
    // is still shown, and failure() reports HttpStatus.
    status_ = status;
    if (status >= 400)
        failure_ = LoadFailure::HttpStatus;
}

void HeadlessBrowser::present(const QUrl& url, std::unique_ptr<HtmlDocument> document) {
    location_ = url;
    // The old document is freed on the page threads. The old page's frames are destroyed, and one
    // new, empty browser is made for each frame name of the new page.
    DisposeDocument(std::exchange(document_, std::move(document)));
    for (HeadlessBrowser* f : std::as_const(frames_))
        delete f;
    frames_.clear();
    for (const QString& name : document_->frameNames())
        frames_.insert(name, new HeadlessBrowser(group_, this));
    failure_ = LoadFailure::None;
    status_ = 0;
    // Every path that shows a document ends here, so the browser never stays busy after a failure.
    busy_ = false;
    readyState_ = READYSTATE_COMPLETE;
}

void HeadlessBrowser::showFailure(const QUrl& url, LoadFailure why) {
    present(url, std::make_unique<HtmlDocument>(failurePage(why), this, url));
    failure_ = why;
}

}  // namespace koravel::web
