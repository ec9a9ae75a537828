#include "platform/net/HttpGet.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

namespace koravel {

namespace {
QNetworkAccessManager& manager() {
    static QNetworkAccessManager* m = new QNetworkAccessManager;  // lives as long as the program
    return *m;
}
}  // namespace

HttpGet::HttpGet(QObject* parent) : QObject(parent) {}

HttpGet::~HttpGet() { abort(); }

void HttpGet::start(const QUrl& url) {
    abort();
    running_ = true;
    failed_ = false;
    status_ = 0;
    errorCode_ = 0;
    received_ = 0;
    body_.clear();
    errorText_.clear();
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    reply_ = manager().get(request);
    connect(reply_, &QNetworkReply::finished, this, &HttpGet::finished);
    connect(reply_, &QNetworkReply::downloadProgress, this, [this](qint64 got, qint64) { received_ = got; });
}

void HttpGet::finished() {
    QNetworkReply* reply = reply_;
    if (!reply)
        return;
    const QVariant code = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (code.isValid()) {
        status_ = code.toInt();
        body_ = reply->readAll();
    } else {
        failed_ = true;
        errorCode_ = int(reply->error());
        switch (reply->error()) {
        case QNetworkReply::ConnectionRefusedError:
            errorText_ = QStringLiteral("サーバーに接続できません（接続が拒否されました）。");
            break;
        case QNetworkReply::HostNotFoundError:
            errorText_ = QStringLiteral("サーバーが見つかりません。ネットワークの設定を確認してください。");
            break;
        case QNetworkReply::TimeoutError:
        case QNetworkReply::OperationCanceledError:
            errorText_ = QStringLiteral("サーバーとの通信が中断されました。");
            break;
        default:
            errorText_ = QStringLiteral("サーバーとの通信に失敗しました（%1）。").arg(int(reply->error()));
            break;
        }
    }
    running_ = false;
    reply_ = nullptr;
    reply->deleteLater();
}

void HttpGet::abort() {
    if (QNetworkReply* reply = reply_) {
        reply_ = nullptr;
        disconnect(reply, nullptr, this, nullptr);
        reply->abort();
        reply->deleteLater();
    }
    running_ = false;
}

}  // namespace koravel
