/*
 * Implements a browser on Qt WebEngine that reports its document, readiness, location and failure.
 * navigate checks the target window and the group's allowed addresses, then builds a request and
 * loads it, or defers it while an earlier load is still open. The page's loadingChanged signal
 * drives started and finished. finished either shows a failure page or snapshots the page's HTML,
 * and PendingPage parses that snapshot off the window's thread. generation_, raised on each
 * navigation, failure, snapshot and abandon, lets late callbacks tell that they are stale.
 * Certificate errors are decided by checking the server again with the group's own TLS settings.
 */
#include "platform/ui/EngineBrowser.h"

#include "platform/web/HtmlDocument.h"

#include <QPointer>
#include <QSslSocket>
#include <QTimer>
#include <QWebEngineCertificateError>
#include <QWebEngineHttpRequest>
#include <QWebEngineLoadingInfo>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineUrlRequestInterceptor>
#include <QWebEngineUrlRequestInfo>
#include <utility>

namespace koravel::web {

namespace {

// Every request of the profile's pages, the page's own parts included.
class OriginFilter : public QWebEngineUrlRequestInterceptor {
public:
    OriginFilter(BrowserGroup& group, QObject* parent) : QWebEngineUrlRequestInterceptor(parent), group_(group) {}
    void interceptRequest(QWebEngineUrlRequestInfo& info) override {
        const QUrl url = info.requestUrl();
        // about: and data: addresses fetch nothing from a server, so they are never blocked.
        if (url.scheme() == QLatin1String("about") || url.scheme() == QLatin1String("data"))
            return;
        // Every other request, the page's own parts included, is dropped unless the group allows
        // its address.
        if (!group_.isAllowed(url))
            info.block(true);
    }

private:
    BrowserGroup& group_;
};

QString failurePage(LoadFailure why) {
    // The texts the site's users know from their own browser, as the headless browser writes them.
    const QString text = why == LoadFailure::Cancelled ? QStringLiteral("取り消されたアクション")
                                                       : QStringLiteral("ページを表示できません");
    // The same text serves as the title and the heading.
    return QStringLiteral("<html><head><title>%1</title></head><body><h1>%1</h1></body></html>").arg(text);
}

bool isBlank(const QUrl& url) { return url.scheme() == QLatin1String("about"); }

// The engine writes an address in its own canonical form: "/" for an empty path,
// no default port, no fragment.
bool sameAddress(const QUrl& a, const QUrl& b) {
    const auto canonical = [](const QUrl& u) {
        QUrl c = u.adjusted(QUrl::RemoveFragment | QUrl::NormalizePathSegments);
        if (c.path().isEmpty() && !isBlank(c))
            c.setPath(QStringLiteral("/"));
        if (c.port() == (c.scheme() == QLatin1String("https") ? 443 : 80))
            c.setPort(-1);
        return c;
    };
    return canonical(a) == canonical(b);
}

}  // namespace

void PageLoads::navigated(const QUrl& address) {
    // A new address while a load is open records that load's address as superseded, so its end can
    // be told apart. A new address equal to the open one records nothing.
    superseded_ = open_ && !sameAddress(current_, address) ? current_ : QUrl();
    current_ = address;
    open_ = true;
}

void PageLoads::started() { open_ = true; }

bool PageLoads::ended(const QUrl& url) {
    // Only the first end after a navigation is compared. Example: A is open when B is navigated,
    // so superseded_ is A. A's end returns false and leaves the load open, and B's end then closes
    // it.
    const bool earlier = !superseded_.isEmpty() && sameAddress(url, superseded_);
    superseded_.clear();
    if (earlier)
        return false;
    open_ = false;
    return true;
}

QWebEngineProfile* MakeEngineProfile(BrowserGroup& group, QObject* parent) {
    // No storage name: off the record, nothing written to disk.
    auto* profile = new QWebEngineProfile(parent);
    profile->setHttpCacheType(QWebEngineProfile::MemoryHttpCache);
    profile->setPersistentCookiesPolicy(QWebEngineProfile::NoPersistentCookies);
    // The filter is parented to the profile, so it lives as long as the profile.
    profile->setUrlRequestInterceptor(new OriginFilter(group, profile));
    // Nothing is fetched that the site's pages do not name themselves.
    profile->settings()->setAttribute(QWebEngineSettings::AutoLoadIconsForPage, false);
    return profile;
}

// The page, which hands a window the site opens to the browser's new-window handler.
class EngineBrowser::Page : public QWebEnginePage {
public:
    Page(QWebEngineProfile* profile, EngineBrowser* owner) : QWebEnginePage(profile, owner), owner_(owner) {}

protected:
    QWebEnginePage* createWindow(WebWindowType) override {
        NewWindowRequest request;
        if (owner_->onNewWindow)
            owner_->onNewWindow(request);
        // Returning nullptr refuses the window. Only a new window that is itself an EngineBrowser
        // can take it.
        if (request.cancel || !request.newWindow)
            return nullptr;
        auto* engine = dynamic_cast<EngineBrowser*>(request.newWindow);
        return engine ? engine->page() : nullptr;
    }

private:
    EngineBrowser* owner_;
};

EngineBrowser::EngineBrowser(BrowserGroup& group, QWebEngineProfile* profile, QWidget* parent)
    : QWebEngineView(parent), group_(group), document_(ParseHtml(QString(), this)) {
    auto* page = new Page(profile, this);
    setPage(page);
    connect(page, &QWebEnginePage::loadingChanged, this, [this](const QWebEngineLoadingInfo& info) {
        switch (info.status()) {
        case QWebEngineLoadingInfo::LoadStartedStatus:
            started();
            break;
        case QWebEngineLoadingInfo::LoadSucceededStatus:
            finished(info.url(), true, 0, false);
            break;
        case QWebEngineLoadingInfo::LoadFailedStatus:
            // The error domain tells an HTTP status failure from a connection failure, and
            // errorCode is kept as the status only for the first.
            finished(info.url(), false, info.errorCode(),
                     info.errorDomain() == QWebEngineLoadingInfo::HttpStatusCodeDomain);
            break;
        default:  // stopped for the next navigation
            break;
        }
    });
    connect(page, &QWebEnginePage::certificateError, this,
            [this](const QWebEngineCertificateError& e) { certificate(e); });
}

EngineBrowser::~EngineBrowser() {
    // The pending build is cancelled first, so its callback cannot reach a browser that is being
    // destroyed.
    cancelBuild();
    group_.forget(this);
    DisposeDocument(std::move(document_));
}

void EngineBrowser::cancelBuild() {
    if (pending_) {
        pending_->cancel();
        pending_.reset();
    }
}

void EngineBrowser::replaceDocument(std::unique_ptr<Document> document) {
    // exchange puts the new document in place and passes the old one to DisposeDocument.
    DisposeDocument(std::exchange(document_, std::move(document)));
}

void EngineBrowser::checkAbandoned() const {
    if (abandoned_)
        throw BrowserClosed();
}

void EngineBrowser::abandon() {
    // After this, every accessor throws BrowserClosed. Raising generation_ makes any snapshot
    // still in flight drop its result.
    abandoned_ = true;
    deferred_.reset();
    cancelBuild();
    ++generation_;
    page()->triggerAction(QWebEnginePage::Stop);
}

bool EngineBrowser::busy() const {
    checkAbandoned();
    return busy_;
}

int EngineBrowser::readyState() const {
    checkAbandoned();
    return readyState_;
}

Document& EngineBrowser::document() const {
    checkAbandoned();
    return *document_;
}

QString EngineBrowser::locationUrl() const {
    checkAbandoned();
    return location_.toString();
}

LoadFailure EngineBrowser::failure() const {
    checkAbandoned();
    return failure_;
}

void EngineBrowser::navigate(const QString& url, int /*flags*/, const QString& targetName, const QByteArray& postData,
                             const QString& headers) {
    checkAbandoned();
    // The profile keeps no cache on disk, so the flags change nothing here.
    if (group_.openInTarget(*this, url, targetName.trimmed(), postData, headers))
        return;

    // A relative address is resolved against the current location. With no location, or an about:
    // one, the address is used as given.
    const QUrl address = location_.isEmpty() || isBlank(location_) ? QUrl(url) : location_.resolved(QUrl(url));
    ++generation_;
    cancelBuild();
    failure_ = LoadFailure::None;
    status_ = 0;
    location_ = address;
    deferred_.reset();
    // A refused address never reaches the engine. A local failure page is shown, and the load is
    // complete at once.
    if (!isBlank(address) && !group_.isAllowed(address)) {
        replaceDocument(ParseHtml(failurePage(LoadFailure::Refused), this));
        failure_ = LoadFailure::Refused;
        busy_ = false;
        readyState_ = READYSTATE_COMPLETE;
        return;
    }
    busy_ = true;
    readyState_ = READYSTATE_LOADING;
    QWebEngineHttpRequest request(address, postData.isEmpty() ? QWebEngineHttpRequest::Get
                                                              : QWebEngineHttpRequest::Post);
    if (!postData.isEmpty())
        request.setPostData(postData);
    for (const QString& line : headers.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts)) {
        const qsizetype colon = line.indexOf(QLatin1Char(':'));
        if (colon > 0)
            request.setHeader(line.left(colon).trimmed().toLatin1(), line.mid(colon + 1).trimmed().toLatin1());
    }
    if (loads_.open()) {
        // The engine may still commit the earlier load after this one began, and
        // then drop this one: it waits for the earlier load's end, for a while.
        deferred_ = request;
        // The timer keeps the current generation, so a later navigation or abandon makes it do
        // nothing.
        const int generation = generation_;
        QTimer::singleShot(kEarlierLoadMs, this, [this, generation] {
            if (generation == generation_)
                loadDeferred();
        });
        return;
    }
    load(request);
}

void EngineBrowser::load(const QWebEngineHttpRequest& request) {
    loads_.navigated(request.url());
    page()->load(request);
}

void EngineBrowser::loadDeferred() {
    // Both the timer and finished call this. Whichever runs first takes the request and clears
    // deferred_, so the other finds nothing to load.
    if (!deferred_ || abandoned_)
        return;
    const QWebEngineHttpRequest request = *deferred_;
    deferred_.reset();
    load(request);
}

void EngineBrowser::started() {
    if (abandoned_)
        return;
    loads_.started();
    busy_ = true;
    readyState_ = READYSTATE_LOADING;
}

void EngineBrowser::finished(const QUrl& url, bool ok, int status, bool httpError) {
    if (abandoned_)
        return;
    // The end of a superseded load is ignored.
    if (!loads_.ended(url))
        return;
    if (deferred_) {  // the end of the load it waited for
        loadDeferred();
        return;
    }
    if (ok) {
        // Success does not complete the load yet: busy_ stays true until the snapshot has been
        // parsed.
        snapshot();
        return;
    }
    // This invalidates any snapshot still in flight.
    ++generation_;
    cancelBuild();
    const LoadFailure why = httpError ? LoadFailure::HttpStatus : LoadFailure::Connection;
    replaceDocument(ParseHtml(failurePage(why), this));
    failure_ = why;
    // Example: a 404 from the server gives HttpStatus with status 404, and a refused connection
    // gives Connection with status 0.
    status_ = httpError ? status : 0;
    busy_ = false;
    readyState_ = READYSTATE_COMPLETE;
}

void EngineBrowser::snapshot() {
    const int generation = ++generation_;
    QPointer<EngineBrowser> self(this);
    // QPointer, because the browser may be destroyed before the engine returns the HTML.
    page()->toHtml([self, generation](const QString& html) {
        if (!self || self->abandoned_ || generation != self->generation_)
            return;
        // Built off the window's thread, like the headless browser's pages.
        EngineBrowser* b = self.data();
        b->cancelBuild();
        // The text is encoded with toUtf8 and labelled as UTF-8 so the parser reads it back the
        // same way. The base address is empty.
        b->pending_ = PendingPage::Start({html.toUtf8(), "text/html; charset=utf-8", QUrl()}, b, b,
                                         [b, generation](std::unique_ptr<HtmlDocument> document) {
                                             b->pending_.reset();
                                             if (b->abandoned_ || generation != b->generation_) {
                                                 DisposeDocument(std::move(document));
                                                 return;
                                             }
                                             b->replaceDocument(std::move(document));
                                             // The location becomes the address the engine shows
                                             // now, not the one that was asked for.
                                             b->location_ = b->url();
                                             b->busy_ = false;
                                             b->readyState_ = READYSTATE_COMPLETE;
                                         });
    });
}

void EngineBrowser::certificate(const QWebEngineCertificateError& error) {
    // Shared, so that the deferred decision can still be made from the lambdas after this call
    // returns.
    auto e = std::make_shared<QWebEngineCertificateError>(error);
    const QList<QSslCertificate> chain = e->certificateChain();
    const QUrl url = e->url();
    // The certificate is rejected at once when the error cannot be overridden, there is no chain,
    // or the host is not allowed.
    if (!e->isOverridable() || chain.isEmpty() || !group_.isAllowed(url)) {
        e->rejectCertificate();
        return;
    }
    // The engine does not know the installation's CA: our own TLS settings,
    // which do, must verify the same server certificate for the same host.
    e->defer();
    auto* socket = new QSslSocket(this);
    // The encrypted, error and timeout callbacks may each fire, but the shared flag lets only the
    // first of them decide.
    auto decided = std::make_shared<bool>(false);
    const auto decide = [socket, decided, e](bool accept) {
        if (*decided)
            return;
        *decided = true;
        if (accept)
            e->acceptCertificate();
        else
            e->rejectCertificate();
        // deleteLater rather than delete, because this can run inside one of the socket's own
        // signals.
        socket->abort();
        socket->deleteLater();
    };
    socket->setSslConfiguration(group_.sslConfiguration());
    const QSslCertificate leaf = chain.first();
    // The certificate is accepted only when our own TLS settings verify the server and it shows
    // the same leaf certificate that the engine saw.
    connect(socket, &QSslSocket::encrypted, socket, [socket, decide, leaf] { decide(socket->peerCertificate() == leaf); });
    connect(socket, &QAbstractSocket::errorOccurred, socket, [decide](QAbstractSocket::SocketError) { decide(false); });
    // The timer is parented to the socket, so it goes away with the socket. After 15 seconds
    // without a decision, the certificate is rejected.
    QTimer::singleShot(15000, socket, [decide] { decide(false); });
    // Port 443 is used when the address names none.
    socket->connectToHostEncrypted(url.host(), quint16(url.port(443)));
}

}  // namespace koravel::web
