#pragma once

#include "platform/net/HttpReply.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QTcpSocket>
#include <QUrl>
#include <memory>

namespace koravel {

// One HTTP GET over plain HTTP, on a connection of its own that closes after
// the answer. Issue it with start(), then yield while stillExecuting(); the
// caller's wait decides how long that may be. An answer with any HTTP status
// counts as an answer (body kept as received, a redirect not followed); a
// failure to reach the server, a reply over its limits (kReplyHeaderLimit, the
// body limit given) or one that is not HTTP is failed().
class HttpGet : public QObject {
    Q_OBJECT
public:
    explicit HttpGet(QObject* parent = nullptr);
    ~HttpGet() override;

    // The body, up to `bodyLimit` bytes, is kept in body() or, with a sink,
    // handed to it as it arrives.
    void start(const QUrl& url, qint64 bodyLimit, HttpReplyReader::Sink sink = {});
    bool stillExecuting() const { return running_; }
    bool failed() const { return failed_; }
    int status() const { return reply_ ? reply_->status() : 0; }
    const QByteArray& body() const;
    // What went wrong, in words a user can act on (never the address's query).
    const QString& errorText() const { return errorText_; }
    int errorCode() const { return errorCode_; }
    // Bytes received so far, for a wait that ends on silence.
    qint64 received() const { return received_; }
    void abort();

private:
    void read();
    void closed();
    void socketFailed(QAbstractSocket::SocketError error);
    void end(bool failed);

    std::unique_ptr<QTcpSocket> socket_;
    std::unique_ptr<HttpReplyReader> reply_;
    QByteArray request_;
    bool running_ = false;
    bool failed_ = false;
    int errorCode_ = 0;
    qint64 received_ = 0;
    QString errorText_;
};

}  // namespace koravel
