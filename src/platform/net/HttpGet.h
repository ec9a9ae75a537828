#pragma once

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

class QNetworkReply;

namespace koravel {

// One HTTP GET. Issue it with start(), then yield while stillExecuting().
// An answer with any HTTP status counts as an answer (body kept as received);
// a failure to reach the server at all is failed().
class HttpGet : public QObject {
    Q_OBJECT
public:
    explicit HttpGet(QObject* parent = nullptr);
    ~HttpGet() override;

    void start(const QUrl& url);
    bool stillExecuting() const { return running_; }
    bool failed() const { return failed_; }
    int status() const { return status_; }
    const QByteArray& body() const { return body_; }
    // What went wrong, in words a user can act on (never the address's query).
    const QString& errorText() const { return errorText_; }
    int errorCode() const { return errorCode_; }
    // Bytes of the body received so far, for a wait that ends on silence.
    qint64 received() const { return received_; }
    void abort();

private:
    void finished();

    QPointer<QNetworkReply> reply_;
    bool running_ = false;
    bool failed_ = false;
    int status_ = 0;
    int errorCode_ = 0;
    qint64 received_ = 0;
    QByteArray body_;
    QString errorText_;
};

}  // namespace koravel
