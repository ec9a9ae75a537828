/*
 * Runs one GET to a final state. start() drops any earlier exchange, builds a fresh
 * HttpReplyReader and socket, and writes the request once connected. Bytes go to the reader as
 * they arrive. The exchange ends through end() when the reader reaches Complete or Failed, when
 * the socket disconnects or when it reports an error. The reader outlives the socket, so status()
 * and body() can still be read afterwards.
 */
#include "platform/net/HttpGet.h"

namespace koravel {

namespace {
// Read a piece at a time, so that the socket never holds more than this.
constexpr qint64 kReadPiece = 64 * 1024;
// Error numbers of replies that came but could not be taken, after the socket's own.
constexpr int kReplyErrorBase = 100;
}  // namespace

HttpGet::HttpGet(QObject* parent) : QObject(parent) {}

HttpGet::~HttpGet() { abort(); }

const QByteArray& HttpGet::body() const {
    static const QByteArray none;
    return reply_ ? reply_->body() : none;
}

void HttpGet::start(const QUrl& url, qint64 bodyLimit, HttpReplyReader::Sink sink) {
    abort();
    running_ = true;
    failed_ = false;
    errorCode_ = 0;
    received_ = 0;
    errorText_.clear();
    reply_ = std::make_unique<HttpReplyReader>(bodyLimit, std::move(sink));

    // RequestHead ends each header line with CR LF; this extra CR LF closes the header block.
    request_ = RequestHead("GET", url, 80) + "\r\n";

    socket_ = std::make_unique<QTcpSocket>();
    // Together with the loop's piece size in read(), this keeps at most 64 KiB waiting in the
    // socket at once.
    socket_->setReadBufferSize(kReadPiece);
    QTcpSocket* s = socket_.get();
    connect(s, &QTcpSocket::connected, this, [this] { socket_->write(request_); });
    connect(s, &QTcpSocket::readyRead, this, &HttpGet::read);
    connect(s, &QTcpSocket::disconnected, this, &HttpGet::closed);
    connect(s, &QTcpSocket::errorOccurred, this, &HttpGet::socketFailed);
    s->connectToHost(url.host(), quint16(url.port(80)));
}

void HttpGet::read() {
    // end() clears running_, so the loop stops at the first piece that completes or fails the
    // reply, and any bytes after it are not fed.
    while (running_ && socket_ && socket_->bytesAvailable() > 0) {
        const QByteArray piece = socket_->read(kReadPiece);
        if (piece.isEmpty())
            break;
        received_ += piece.size();
        const HttpReplyReader::State state = reply_->feed(piece);
        if (state == HttpReplyReader::State::Complete) {
            end(false);
        } else if (state == HttpReplyReader::State::Failed) {
            // Reply faults are numbered from 100, so TooLarge gives 101 and CutShort 103, apart
            // from the socket's own error numbers.
            errorCode_ = kReplyErrorBase + int(reply_->fault());
            errorText_ = ReplyFaultText(reply_->fault());
            end(true);
        }
    }
}

void HttpGet::closed() {
    if (!running_)
        return;
    // Bytes may still wait in the socket when it reports the close, so they are fed first, and
    // that alone may end the exchange.
    read();
    if (!running_)
        return;
    if (reply_->closed() == HttpReplyReader::State::Complete) {
        end(false);
        return;
    }
    errorCode_ = kReplyErrorBase + int(reply_->fault());
    errorText_ = ReplyFaultText(reply_->fault());
    end(true);
}

void HttpGet::socketFailed(QAbstractSocket::SocketError error) {
    if (!running_)
        return;
    if (error == QAbstractSocket::RemoteHostClosedError) {
        closed();
        return;
    }
    errorCode_ = int(error);
    switch (error) {
    case QAbstractSocket::ConnectionRefusedError:
        errorText_ = QStringLiteral("サーバーに接続できません（接続が拒否されました）。");
        break;
    case QAbstractSocket::HostNotFoundError:
        errorText_ = QStringLiteral("サーバーが見つかりません。ネットワークの設定を確認してください。");
        break;
    case QAbstractSocket::SocketTimeoutError:
        errorText_ = QStringLiteral("サーバーとの通信が中断されました。");
        break;
    default:
        errorText_ = QStringLiteral("サーバーとの通信に失敗しました（%1）。").arg(int(error));
        break;
    }
    end(true);
}

void HttpGet::end(bool failed) {
    abort();
    failed_ = failed;
}

void HttpGet::abort() {
    running_ = false;
    if (socket_) {
        // Signals are cut before abort() so that its own disconnect or error signals don't
        // re-enter this object. deleteLater() waits for the event loop because this may run inside
        // one of the socket's own handlers.
        socket_->disconnect(this);
        socket_->abort();
        socket_.release()->deleteLater();
    }
}

}  // namespace koravel
