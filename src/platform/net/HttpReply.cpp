/*
 * Drives the HTTP parser library over one reply. feed() passes each piece to http_parser_execute,
 * whose callbacks in Parser gather header fields, the status and the body into the reader's
 * fields. A callback that finds a limit passed records its fault and returns -1, which stops the
 * parser; feed() then turns the parser's error into the Failed state. Completion pauses the
 * parser, so nothing after the reply is parsed, and closed() lets a reply framed by the
 * connection's end finish.
 */
#include "platform/net/HttpReply.h"

#include <climits>
#include <http_parser.h>

namespace koravel {

struct HttpReplyReader::Parser {
    http_parser parser{};
    http_parser_settings settings{};

    static HttpReplyReader& of(http_parser* p) { return *static_cast<HttpReplyReader*>(p->data); }

    // A header's name and value may arrive in several pieces across feeds, so they gather in
    // field_ and value_ and are stored only when the next name begins or the header block ends.
    static void endHeader(HttpReplyReader& r) {
        if (!r.field_.isEmpty())
            r.headers_.append({r.field_.trimmed().toLower(), r.value_.trimmed()});
        r.field_.clear();
        r.value_.clear();
        r.inValue_ = false;
    }

    static int onMessageBegin(http_parser* p) {
        HttpReplyReader& r = of(p);
        // Each message starts afresh, so the headers of an interim 1xx reply are not mixed into
        // the final one.
        r.headers_.clear();
        r.field_.clear();
        r.value_.clear();
        r.inValue_ = false;
        return 0;
    }
    static int onHeaderField(http_parser* p, const char* at, size_t n) {
        HttpReplyReader& r = of(p);
        if (r.inValue_)
            endHeader(r);
        r.field_.append(at, qsizetype(n));
        return 0;
    }
    static int onHeaderValue(http_parser* p, const char* at, size_t n) {
        HttpReplyReader& r = of(p);
        r.inValue_ = true;
        r.value_.append(at, qsizetype(n));
        return 0;
    }
    static int onHeadersComplete(http_parser* p) {
        HttpReplyReader& r = of(p);
        endHeader(r);
        r.status_ = int(p->status_code);
        if (r.status_ >= 100 && r.status_ < 200)
            return 0;  // an interim reply: the real one follows
        // The library leaves content_length at ULLONG_MAX when no length was sent, so the check
        // below passes both a chunked reply and one framed by the close.
        r.headersRead_ = true;
        // A length over the limit fails before any of the body is read.
        if (!r.header("content-length").isEmpty() && p->content_length != ULLONG_MAX &&
            p->content_length > quint64(r.bodyLimit_)) {
            r.fault_ = Fault::TooLarge;
            return -1;
        }
        return 0;
    }
    static int onChunkHeader(http_parser* p) {
        HttpReplyReader& r = of(p);
        // For a chunk, content_length holds that chunk's size, checked before any of it arrives
        // against what the limit still leaves: with a limit of 1000 and 900 read, a chunk of 200
        // fails.
        if (p->content_length > quint64(r.bodyLimit_ - r.bodySize_)) {
            r.fault_ = Fault::TooLarge;
            return -1;
        }
        return 0;
    }
    static int onBody(http_parser* p, const char* at, size_t n) {
        HttpReplyReader& r = of(p);
        if (qint64(n) > r.bodyLimit_ - r.bodySize_) {
            r.fault_ = Fault::TooLarge;
            return -1;
        }
        r.bodySize_ += qint64(n);
        if (r.sink_) {
            if (!r.sink_(at, qsizetype(n))) {
                r.fault_ = Fault::Sink;
                return -1;
            }
        } else {
            r.body_.append(at, qsizetype(n));
        }
        return 0;
    }
    static int onMessageComplete(http_parser* p) {
        HttpReplyReader& r = of(p);
        if (!r.headersRead_)
            return 0;  // the end of an interim reply
        r.state_ = State::Complete;
        http_parser_pause(p, 1);  // whatever follows is not read
        return 0;
    }
};

HttpReplyReader::HttpReplyReader(qint64 bodyLimit, Sink sink)
    : parser_(std::make_unique<Parser>()), bodyLimit_(bodyLimit), sink_(std::move(sink)) {
    http_parser_set_max_header_size(uint32_t(kReplyHeaderLimit));
    http_parser_init(&parser_->parser, HTTP_RESPONSE);
    parser_->parser.data = this;
    http_parser_settings& s = parser_->settings;
    http_parser_settings_init(&s);
    s.on_message_begin = &Parser::onMessageBegin;
    s.on_header_field = &Parser::onHeaderField;
    s.on_header_value = &Parser::onHeaderValue;
    s.on_headers_complete = &Parser::onHeadersComplete;
    s.on_chunk_header = &Parser::onChunkHeader;
    s.on_body = &Parser::onBody;
    s.on_message_complete = &Parser::onMessageComplete;
}

HttpReplyReader::~HttpReplyReader() = default;

QByteArray HttpReplyReader::header(const QByteArray& lowerName) const {
    for (const auto& [n, v] : headers_)
        if (n == lowerName)
            return v;
    return QByteArray();
}

void HttpReplyReader::fail(Fault why) {
    // Only the first failure counts. A fault already set by a callback is kept rather than
    // replaced by the generic one that feed() finds afterwards.
    if (state_ != State::Reading)
        return;
    state_ = State::Failed;
    if (fault_ == Fault::None)
        fault_ = why;
}

HttpReplyReader::State HttpReplyReader::feed(const char* data, qsizetype size) {
    if (state_ != State::Reading || size <= 0)
        return state_;
    // Chunk lines and their extensions are not part of the header block the
    // parser counts: the framing of any sane reply is far smaller than its body.
    fed_ += size;
    // With a 1 MiB body limit, the bytes fed may reach 64 KiB plus 2 MiB before this stops a reply
    // made of endless chunk framing.
    if (fed_ > kReplyHeaderLimit + 2 * bodyLimit_) {
        fail(Fault::TooLarge);
        return state_;
    }
    http_parser_execute(&parser_->parser, &parser_->settings, data, size_t(size));
    // After completion the parser is paused, which the library reports as an error; returning here
    // keeps that from being taken as Malformed.
    if (state_ != State::Reading)
        return state_;
    const auto error = HTTP_PARSER_ERRNO(&parser_->parser);
    if (error == HPE_HEADER_OVERFLOW)
        fail(Fault::TooLarge);
    else if (error != HPE_OK)
        fail(Fault::Malformed);
    else if (parser_->parser.upgrade)
        fail(Fault::Malformed);  // nothing we ask for switches protocols
    return state_;
}

HttpReplyReader::State HttpReplyReader::closed() {
    if (state_ != State::Reading)
        return state_;
    // Zero bytes tell the library that the stream has ended, which completes a body framed by the
    // close; anything still unfinished was cut short.
    http_parser_execute(&parser_->parser, &parser_->settings, nullptr, 0);
    if (state_ == State::Reading)
        fail(Fault::CutShort);
    return state_;
}

// With a default of 80, a URL with host h, port 8080, path /a and query b=1 gives "GET /a?b=1
// HTTP/1.1" and "Host: h:8080"; at port 80 the host stands alone.
QByteArray RequestHead(const QByteArray& method, const QUrl& url, int defaultPort) {
    QByteArray target = url.path(QUrl::FullyEncoded).toLatin1();
    if (target.isEmpty())
        target = "/";
    if (url.hasQuery())
        target += '?' + url.query(QUrl::FullyEncoded).toLatin1();
    const int port = url.port(defaultPort);
    QByteArray host = url.host(QUrl::FullyEncoded).toLatin1();
    if (port != defaultPort)
        host += ':' + QByteArray::number(port);
    return method + ' ' + target + " HTTP/1.1\r\nHost: " + host +
           "\r\nUser-Agent: Koravel2/1.2 (X11; Linux)\r\nAccept: */*\r\nConnection: close\r\n";
}

QString ReplyFaultText(HttpReplyReader::Fault fault) {
    switch (fault) {
    case HttpReplyReader::Fault::TooLarge:
        return QStringLiteral("サーバーの応答が大きすぎます。");
    case HttpReplyReader::Fault::Malformed:
        return QStringLiteral("サーバーの応答が正しくありません。");
    case HttpReplyReader::Fault::CutShort:
        return QStringLiteral("サーバーとの通信が途中で切れました。");
    case HttpReplyReader::Fault::Sink:
        return QStringLiteral("受信したデータを書き込めません。");
    case HttpReplyReader::Fault::None:
        break;
    }
    return QString();
}

}  // namespace koravel
