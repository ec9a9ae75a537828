#include "platform/web/HttpExchange.h"

#include <QNetworkCookie>
#include <QNetworkCookieJar>
#include <QTimer>

namespace koravel::web {

HttpExchange::HttpExchange(const QUrl& url, const QByteArray& method, const QList<QByteArray>& headers,
                           const QByteArray& body, const QSslConfiguration& ssl, QNetworkCookieJar& jar,
                           QObject* parent)
    : QObject(parent), url_(url) {
    QByteArray target = url.path(QUrl::FullyEncoded).toLatin1();
    if (target.isEmpty())
        target = "/";
    if (url.hasQuery())
        target += '?' + url.query(QUrl::FullyEncoded).toLatin1();
    const int port = url.port(443);
    QByteArray host = url.host(QUrl::FullyEncoded).toLatin1();
    if (port != 443)
        host += ':' + QByteArray::number(port);
    request_ = method + ' ' + target + " HTTP/1.1\r\nHost: " + host + "\r\n";
    request_ += "User-Agent: Koravel2/1.2 (X11; Linux)\r\nAccept: */*\r\n";
    request_ += "Accept-Language: ja\r\nConnection: close\r\n";
    QByteArray cookie;
    for (const QNetworkCookie& c : jar.cookiesForUrl(url)) {
        if (!cookie.isEmpty())
            cookie += "; ";
        cookie += c.name() + '=' + c.value();
    }
    if (!cookie.isEmpty())
        request_ += "Cookie: " + cookie + "\r\n";
    for (const QByteArray& h : headers)
        request_ += h + "\r\n";
    if (method == "POST")
        request_ += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
    request_ += "\r\n" + body;

    socket_.setSslConfiguration(ssl);
    socket_.setPeerVerifyName(url.host());
    connect(&socket_, &QSslSocket::encrypted, this, [this] { socket_.write(request_); });
    connect(&socket_, &QSslSocket::readyRead, this, [this] { read(); });
    connect(&socket_, &QSslSocket::disconnected, this, [this] { closed(); });
    connect(&socket_, &QSslSocket::errorOccurred, this, [this](QAbstractSocket::SocketError e) {
        error_ = e;
        if (e == QAbstractSocket::RemoteHostClosedError)
            closed();
        else
            fail();
    });
    connect(&socket_, &QSslSocket::sslErrors, this, [this] { fail(); });
    jar_ = &jar;
    socket_.connectToHostEncrypted(url.host(), quint16(port));
}

QByteArray HttpExchange::header(const QByteArray& lowerName) const {
    for (const auto& [n, v] : headers_)
        if (n == lowerName)
            return v;
    return QByteArray();
}

void HttpExchange::abort() {
    outcome_ = Outcome::Failed;
    socket_.disconnect(this);
    socket_.abort();
}

void HttpExchange::read() {
    buffer_ += socket_.readAll();
    if (outcome_ != Outcome::Running)
        return;
    if (!headersRead_) {
        const qsizetype end = buffer_.indexOf("\r\n\r\n");
        if (end < 0)
            return;
        const QList<QByteArray> lines = buffer_.left(end).split('\n');
        buffer_.remove(0, end + 4);
        const QList<QByteArray> statusLine = lines.value(0).trimmed().split(' ');
        bool ok = false;
        status_ = statusLine.value(1).toInt(&ok);
        if (!statusLine.value(0).startsWith("HTTP/") || !ok) {
            fail();
            return;
        }
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const QByteArray line = lines[i].trimmed();
            const qsizetype colon = line.indexOf(':');
            if (colon > 0)
                headers_.append({line.left(colon).trimmed().toLower(), line.mid(colon + 1).trimmed()});
        }
        for (const auto& [n, v] : headers_)
            if (n == "set-cookie")
                jar_->setCookiesFromUrl(QNetworkCookie::parseCookies(v), url_);
        headersRead_ = true;
        chunked_ = header("transfer-encoding").toLower().contains("chunked");
        const QByteArray length = header("content-length");
        if (!length.isEmpty())
            length_ = length.toLongLong(&ok);
        if (!length.isEmpty() && (!ok || length_ < 0)) {
            fail();
            return;
        }
        if (status_ == 204 || status_ == 304 || (status_ >= 100 && status_ < 200))
            length_ = 0;
    }
    if (chunked_) {
        for (;;) {
            const qsizetype eol = buffer_.indexOf("\r\n");
            if (eol < 0)
                return;
            bool ok = false;
            const qint64 size = buffer_.left(eol).split(';').value(0).trimmed().toLongLong(&ok, 16);
            if (!ok || size < 0) {
                fail();
                return;
            }
            if (size == 0) {
                answer();
                return;
            }
            if (buffer_.size() < eol + 2 + size + 2)
                return;
            body_ += buffer_.mid(eol + 2, size);
            buffer_.remove(0, eol + 2 + size + 2);
        }
    }
    body_ += buffer_;
    buffer_.clear();
    if (length_ >= 0 && body_.size() >= length_) {
        body_.truncate(length_);
        answer();
    }
}

void HttpExchange::closed() {
    if (outcome_ != Outcome::Running)
        return;
    read();
    if (outcome_ != Outcome::Running)
        return;
    // Without a length, the answer ends with the connection.
    if (headersRead_ && !chunked_ && length_ < 0)
        answer();
    else
        fail();
}

void HttpExchange::answer() {
    outcome_ = Outcome::Answered;
    finish();
}
void HttpExchange::fail() {
    if (outcome_ != Outcome::Running)
        return;
    outcome_ = Outcome::Failed;
    finish();
}
void HttpExchange::finish() {
    socket_.disconnect(this);
    socket_.abort();
    QTimer::singleShot(0, this, &HttpExchange::done);
}


}  // namespace koravel::web
