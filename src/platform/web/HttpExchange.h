#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QSslConfiguration>
#include <QSslSocket>
#include <QUrl>

class QNetworkCookieJar;

namespace koravel::web {

// One HTTP/1.1 request and its answer over a TLS connection of its own, closed
// after the answer. Nothing is ever sent a second time: a connection that fails
// fails the exchange.
class HttpExchange : public QObject {
    Q_OBJECT
public:
    enum class Outcome { Running, Answered, Failed };

    HttpExchange(const QUrl& url, const QByteArray& method, const QList<QByteArray>& headers, const QByteArray& body,
                 const QSslConfiguration& ssl, QNetworkCookieJar& jar, QObject* parent);

    Outcome outcome() const { return outcome_; }
    // The name could not be looked up: the machine is off the network.
    bool offline() const { return error_ == QAbstractSocket::HostNotFoundError; }
    int status() const { return status_; }
    // The first header of that lower-case name.
    QByteArray header(const QByteArray& lowerName) const;
    const QByteArray& body() const { return body_; }
    const QUrl& url() const { return url_; }
    void abort();

signals:
    void done();

private:
    void read();
    void closed();
    void answer();
    void fail();
    void finish();

    QUrl url_;
    QByteArray request_;
    QSslSocket socket_;
    QNetworkCookieJar* jar_ = nullptr;
    Outcome outcome_ = Outcome::Running;
    QAbstractSocket::SocketError error_ = QAbstractSocket::UnknownSocketError;
    QByteArray buffer_;
    bool headersRead_ = false;
    bool chunked_ = false;
    qint64 length_ = -1;
    int status_ = 0;
    QList<std::pair<QByteArray, QByteArray>> headers_;
    QByteArray body_;
};

}  // namespace koravel::web
