#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QUrl>
#include <functional>
#include <memory>
#include <utility>

namespace koravel {

// The status line and header block of any reply. The site's pages send a few
// hundred bytes of headers (cookies included) and the publisher's server less;
// 64 KiB is far more than any server we talk to sends.
inline constexpr qint64 kReplyHeaderLimit = 64 * 1024;

// One HTTP/1.1 reply read as it arrives, framed by the HTTP parser library
// (length, chunks or the connection's close). The body is kept in memory or,
// with a sink, handed on piece by piece; either way a body over its limit, a
// header block over kReplyHeaderLimit or anything that is not HTTP ends the
// reply at once as a failure. Interim 1xx replies are passed over.
class HttpReplyReader {
public:
    enum class State { Reading, Complete, Failed };
    enum class Fault {
        None,
        TooLarge,   // header block, body or framing over its limit
        Malformed,  // not an HTTP/1.x reply (bad chunk size, bad length, ...)
        CutShort,   // the connection ended before the reply did
        Sink,       // the sink refused a piece (a write failed)
    };
    // Takes a piece of the body; false stops the reply.
    using Sink = std::function<bool(const char* data, qsizetype size)>;

    explicit HttpReplyReader(qint64 bodyLimit, Sink sink = {});
    ~HttpReplyReader();
    HttpReplyReader(const HttpReplyReader&) = delete;
    HttpReplyReader& operator=(const HttpReplyReader&) = delete;

    State feed(const char* data, qsizetype size);
    State feed(const QByteArray& bytes) { return feed(bytes.constData(), bytes.size()); }
    // The connection has closed: a reply framed by the close is complete now,
    // any other unfinished one was cut short.
    State closed();

    State state() const { return state_; }
    Fault fault() const { return fault_; }
    bool headersRead() const { return headersRead_; }
    int status() const { return status_; }
    // Header names in lower case, values as sent, in order.
    const QList<std::pair<QByteArray, QByteArray>>& headers() const { return headers_; }
    // The first header of that lower-case name.
    QByteArray header(const QByteArray& lowerName) const;
    // The body kept (empty with a sink) and the body's size so far.
    const QByteArray& body() const { return body_; }
    qint64 bodySize() const { return bodySize_; }

private:
    struct Parser;
    friend struct Parser;
    void fail(Fault why);

    std::unique_ptr<Parser> parser_;
    qint64 bodyLimit_;
    Sink sink_;
    State state_ = State::Reading;
    Fault fault_ = Fault::None;
    bool headersRead_ = false;
    int status_ = 0;
    QList<std::pair<QByteArray, QByteArray>> headers_;
    QByteArray field_, value_;
    bool inValue_ = false;
    QByteArray body_;
    qint64 bodySize_ = 0;
    qint64 fed_ = 0;
};

// The request line and the headers every request of the program sends, for a
// connection of its own that closes after the answer: "GET /path?query HTTP/1.1",
// Host (with the port where it is not `defaultPort`), User-Agent, Accept and
// "Connection: close", each line ended by CR LF.
QByteArray RequestHead(const QByteArray& method, const QUrl& url, int defaultPort);

// What went wrong with a reply, in the program's words.
QString ReplyFaultText(HttpReplyReader::Fault fault);

}  // namespace koravel
