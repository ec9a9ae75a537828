/*
 * Runs one HTTP request over a TLS socket of its own. The constructor builds the whole request
 * text, then connects, and writes it once encryption is up. Incoming data goes through read into
 * the reply reader, a disconnect goes through closed, and a 20 ms timer drives check against the
 * silence and deadline limits. answer and fail set the outcome only while it is still Running, and
 * both end in finish, which stops the timer, detaches the socket and queues done; abort ends the
 * exchange without emitting done.
 */
#include "platform/web/HttpExchange.h"

#include "platform/sys/Clock.h"

#include <QNetworkCookie>
#include <QNetworkCookieJar>

namespace koravel::web {

namespace {
// Read a piece at a time, so that the socket never holds more than this.
constexpr qint64 kReadPiece = 64 * 1024;
// How often the time limits are looked at while nothing arrives.
constexpr int kWatchMs = 20;
}  // namespace

HttpExchange::HttpExchange(const QUrl& url, const QByteArray& method, const QList<QByteArray>& headers,
                           const QByteArray& body, const QSslConfiguration& ssl, QNetworkCookieJar& jar,
                           const QDateTime& deadline, QObject* parent)
    : QObject(parent), url_(url), jar_(&jar), deadline_(deadline) {
    // The request is complete before the connection starts, so the encrypted handler only has to
    // write it once.
    request_ = RequestHead(method, url, 443) + "Accept-Language: ja\r\n";
    QByteArray cookie;
    // The jar's cookies for this URL are joined as "name=value; name=value" into one Cookie
    // header.
    for (const QNetworkCookie& c : jar.cookiesForUrl(url)) {
        if (!cookie.isEmpty())
            cookie += "; ";
        cookie += c.name() + '=' + c.value();
    }
    if (!cookie.isEmpty())
        request_ += "Cookie: " + cookie + "\r\n";
    for (const QByteArray& h : headers)
        request_ += h + "\r\n";
    // Only a POST declares its body's length.
    if (method == "POST")
        request_ += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
    request_ += "\r\n" + body;

    socket_.setSslConfiguration(ssl);
    socket_.setPeerVerifyName(url.host());
    // Bounds the socket's own buffer, so a large reply is pulled through read in pieces instead of
    // piling up in the socket.
    socket_.setReadBufferSize(kReadPiece);
    connect(&socket_, &QSslSocket::encrypted, this, [this] { socket_.write(request_); });
    connect(&socket_, &QSslSocket::readyRead, this, [this] { read(); });
    connect(&socket_, &QSslSocket::disconnected, this, [this] { closed(); });
    // A remote close is handled like a disconnect, so a reply that ends with the connection can
    // still complete; a failed name lookup reports Offline, and every other error reports
    // Connection.
    connect(&socket_, &QSslSocket::errorOccurred, this, [this](QAbstractSocket::SocketError e) {
        if (e == QAbstractSocket::RemoteHostClosedError)
            closed();
        else
            fail(e == QAbstractSocket::HostNotFoundError ? Why::Offline : Why::Connection);
    });
    // Any certificate or TLS error fails the exchange.
    connect(&socket_, &QSslSocket::sslErrors, this, [this] { fail(Why::Connection); });
    connect(&watch_, &QTimer::timeout, this, &HttpExchange::check);
    // Silence is counted from the start of the connection, before any byte has arrived.
    lastNews_ = Now();
    watch_.start(kWatchMs);
    socket_.connectToHostEncrypted(url.host(), quint16(url.port(443)));
}

// Detaching first keeps the signals that abort may emit from calling back into an object being
// destroyed.
HttpExchange::~HttpExchange() {
    socket_.disconnect(this);
    socket_.abort();
}

// Sets Failed directly rather than through fail, so why_ keeps its value and done is never
// emitted.
void HttpExchange::abort() {
    outcome_ = Outcome::Failed;
    watch_.stop();
    socket_.disconnect(this);
    socket_.abort();
}

void HttpExchange::read() {
    // Stops feeding once the outcome leaves Running, so bytes after a completed or failed reply
    // are ignored; an empty read ends the loop rather than spinning.
    while (outcome_ == Outcome::Running && socket_.bytesAvailable() > 0) {
        const QByteArray piece = socket_.read(kReadPiece);
        if (piece.isEmpty())
            break;
        lastNews_ = Now();
        reply_.feed(piece);
        if (reply_.state() == HttpReplyReader::State::Complete)
            answer();
        else if (reply_.state() == HttpReplyReader::State::Failed)
            fail(reply_.fault() == HttpReplyReader::Fault::TooLarge ? Why::TooLarge : Why::Malformed);
    }
    // The deadline is checked even while data keeps arriving, since a trickle refreshes lastNews_
    // but must still end by the deadline.
    check();
}

void HttpExchange::closed() {
    if (outcome_ != Outcome::Running)
        return;
    // Drains whatever is still buffered before deciding, because those bytes may complete the
    // reply.
    read();
    if (outcome_ != Outcome::Running)
        return;
    // Without a length, the answer ends with the connection.
    if (reply_.closed() == HttpReplyReader::State::Complete)
        answer();
    else
        fail(Why::Connection);
}

void HttpExchange::check() {
    if (outcome_ != Outcome::Running)
        return;
    const QDateTime now = Now();
    // For example, 40,001 ms without data, or any moment past the navigation's deadline, fails
    // with TimedOut.
    if (lastNews_.msecsTo(now) > kExchangeSilenceMs || now > deadline_)
        fail(Why::TimedOut);
}

void HttpExchange::answer() {
    if (outcome_ != Outcome::Running)
        return;
    QList<QNetworkCookie> cookies;
    for (const auto& [n, v] : reply_.headers()) {
        if (n != "set-cookie")
            continue;
        cookies += QNetworkCookie::parseCookies(v);
        // The count runs across all Set-Cookie headers together; passing 180 fails before anything
        // is stored, so the jar is left untouched.
        if (cookies.size() > kCookiesPerAnswer) {
            fail(Why::TooManyCookies);
            return;
        }
    }
    // The outcome is settled before cookies are stored and finish runs.
    outcome_ = Outcome::Answered;
    if (!cookies.isEmpty())
        jar_->setCookiesFromUrl(cookies, url_);
    finish();
}

void HttpExchange::fail(Why why) {
    if (outcome_ != Outcome::Running)
        return;
    outcome_ = Outcome::Failed;
    why_ = why;
    finish();
}

void HttpExchange::finish() {
    watch_.stop();
    socket_.disconnect(this);
    socket_.abort();
    // Queued, so listeners run after the current socket or timer handler has returned rather than
    // inside it.
    QTimer::singleShot(0, this, &HttpExchange::done);
}

}  // namespace koravel::web
