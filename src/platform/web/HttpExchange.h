#pragma once

#include "platform/net/HttpReply.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QObject>
#include <QSslConfiguration>
#include <QSslSocket>
#include <QTimer>
#include <QUrl>

class QNetworkCookieJar;

namespace koravel::web {

// A page of the betting site. Its pages are plain forms (the largest, the bet
// entry and its confirmation with fifty slots, some tens of KiB at most; the
// site fake's largest is 2.8 KiB). 2 MiB leaves room for pages many times
// larger, and 2 MiB of dense table rows with forms become a document in about
// half a second (bench_pages).
inline constexpr qint64 kPageLimit = 2 * 1024 * 1024;
// The runs give a page 30 seconds after it settles and show their busy message
// first; these end what nothing waits for: an exchange silent too long, and a
// navigation (its redirects included) that trickles in a byte at a time.
inline constexpr qint64 kExchangeSilenceMs = 40'000;
inline constexpr qint64 kExchangeDeadlineMs = 60'000;
// The site sets a cookie or two a page. Browsers keep some 180 a host; an answer
// that sets more than that at once is refused, and a host's cookies past that
// many push out its oldest, so an answer's cookies never hold the window long.
inline constexpr int kCookiesPerAnswer = 180;
inline constexpr int kCookiesPerHost = 180;

// One HTTP/1.1 request and its answer over a TLS connection of its own, closed
// after the answer. Nothing is ever sent a second time: a connection that fails
// fails the exchange. The answer is bounded (kReplyHeaderLimit, kPageLimit, kCookiesPerAnswer, the
// silence limit and the navigation's deadline, on the program's clock); past a
// limit it fails at once.
class HttpExchange : public QObject {
    Q_OBJECT
public:
    enum class Outcome { Running, Answered, Failed };
    enum class Why {
        None,
        Connection,  // refused, reset, certificate, cut short
        Offline,     // the name could not be looked up: the machine is off the network
        TooLarge,    // header block or body over its limit
        Malformed,   // not an HTTP reply
        TimedOut,    // silent too long, or not over by the deadline
        TooManyCookies,  // more than kCookiesPerAnswer cookies set
    };

    // `deadline`: the moment the navigation it serves must be over by.
    HttpExchange(const QUrl& url, const QByteArray& method, const QList<QByteArray>& headers, const QByteArray& body,
                 const QSslConfiguration& ssl, QNetworkCookieJar& jar, const QDateTime& deadline, QObject* parent);
    ~HttpExchange() override;

    Outcome outcome() const { return outcome_; }
    Why why() const { return why_; }
    bool offline() const { return why_ == Why::Offline; }
    int status() const { return reply_.status(); }
    // The first header of that lower-case name.
    QByteArray header(const QByteArray& lowerName) const { return reply_.header(lowerName); }
    const QByteArray& body() const { return reply_.body(); }
    const QUrl& url() const { return url_; }
    void abort();

signals:
    void done();

private:
    void read();
    void closed();
    void check();
    void answer();
    void fail(Why why);
    void finish();

    QUrl url_;
    QByteArray request_;
    QSslSocket socket_;
    QTimer watch_;
    QNetworkCookieJar* jar_ = nullptr;
    HttpReplyReader reply_{kPageLimit};
    Outcome outcome_ = Outcome::Running;
    Why why_ = Why::None;
    QDateTime deadline_, lastNews_;
};

}  // namespace koravel::web
