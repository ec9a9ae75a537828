/*
 * Serves HTTP on the loopback address for tests. Each connection's first request line is read and
 * its target is appended to requests_. The reply then depends on the configured state: Silent mode
 * and silent paths get no answer, a delay postpones the answer, hostile paths get a streamed
 * answer, and otherwise version.dat, a stored file or a 404 page is sent. The "answered" property
 * marks a socket so it is answered once, and each socket deletes itself on disconnect.
 */
#include "tools/sim/PublisherServer.h"

#include <QPointer>
#include <QTcpSocket>
#include <QTimer>
#include <memory>

namespace koravel::sim {

namespace {

QByteArray reasonOf(int status) {
    switch (status) {
    case 200: return "OK";
    case 404: return "Not Found";
    case 500: return "Internal Server Error";
    case 503: return "Service Unavailable";
    default: return "Status";
    }
}

}  // namespace

PublisherServer::PublisherServer(QObject* parent) : QObject(parent) {
    // One newConnection signal may stand for several pending sockets, so the loop drains all of
    // them.
    connect(&server_, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket* s = server_.nextPendingConnection()) {
            connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
            connect(s, &QTcpSocket::readyRead, this, [this, s] { serve(s); });
        }
    });
}

bool PublisherServer::listen(quint16 port) { return server_.listen(QHostAddress::LocalHost, port); }

QString PublisherServer::baseUrl() const { return QStringLiteral("http://127.0.0.1:%1").arg(port()); }

void PublisherServer::setVersionAnswer(const QByteArray& body, int status) {
    versionBody_ = body;
    versionStatus_ = status;
}

void PublisherServer::serve(QTcpSocket* s) {
    // Nothing happens until a whole line has arrived, and a socket already marked answered ignores
    // any further readyRead.
    if (!s->canReadLine() || s->property("answered").toBool())
        return;
    const QList<QByteArray> words = s->readLine().trimmed().split(' ');
    // The headers and any body are discarded; only the request line matters here.
    s->readAll();
    if (words.size() < 2)
        return;
    const QString target = QString::fromLatin1(words[1]);
    requests_ << target;
    // Silent mode records the target without marking the socket, so later lines on the same
    // connection are read and recorded too.
    if (mode_ == Mode::Silent)
        return;
    s->setProperty("answered", true);

    // The query is dropped before any lookup, so "/koravel2/version/version.dat?123" matches the
    // version path.
    const QString path = target.section(QLatin1Char('?'), 0, 0);
    if (silentPaths_.contains(path))
        return;
    if (delayMs_ > 0) {
        // The QPointer becomes null if the socket was deleted on disconnect during the wait, and
        // the answer is then skipped.
        QPointer<QTcpSocket> guard(s);
        QTimer::singleShot(delayMs_, this, [this, guard, path] {
            if (guard)
                answer(guard, path);
        });
    } else {
        answer(s, path);
    }
}

void PublisherServer::answer(QTcpSocket* s, const QString& path) {
    if (hostile_.contains(path)) {
        answerHostile(s, path);
        return;
    }
    int status = 404;
    QByteArray body = "<html><body><h1>404 Not Found</h1></body></html>";
    // The version path is checked before files_, so a file put at that path never changes its
    // answer.
    if (path == QLatin1String("/koravel2/version/version.dat")) {
        status = versionStatus_;
        body = versionBody_;
    } else if (files_.contains(path)) {
        status = files_.value(path).status;
        body = files_.value(path).body;
        // From this answer on, version.dat returns versionAfter_ to later requests.
        if (path == versionAfterPath_)
            versionBody_ = versionAfter_;
    }
    QByteArray head = "HTTP/1.1 " + QByteArray::number(status) + ' ' + reasonOf(status) + "\r\n";
    head += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
    // The content type is chosen from the first byte of the body.
    head += "Content-Type: " + QByteArray(body.startsWith('<') ? "text/html" : "application/octet-stream") + "\r\n";
    head += "Connection: close\r\n\r\n";
    s->write(head + body);
    s->disconnectFromHost();
}

void PublisherServer::answerHostile(QTcpSocket* s, const QString& path) {
    const Hostile how = hostile_.value(path);
    const QByteArray file = files_.value(path).body;
    QByteArray head = "HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\nConnection: close\r\n";
    // Oversized announces 1 << 30 = 1073741824 bytes, while Endless sends no length at all.
    if (how == Hostile::Oversized)
        head += "Content-Length: " + QByteArray::number(qint64(1) << 30) + "\r\n";
    else if (how == Hostile::Trickle)
        head += "Content-Length: " + QByteArray::number(file.size()) + "\r\n";
    s->write(head + "\r\n");
    // The timer is a child of the socket, so it is deleted along with it.
    auto* timer = new QTimer(s);
    // The counter is held in a shared_ptr so every timer call, through its copied lambda, advances
    // the same position.
    auto at = std::make_shared<qsizetype>(0);
    const QByteArray filler(64 * 1024, 'z');
    connect(timer, &QTimer::timeout, s, [s, how, file, filler, at] {
        if (s->state() != QAbstractSocket::ConnectedState)
            return;
        // Once the whole file is sent, mid returns an empty array, so nothing more is written and
        // the connection stays open.
        if (how == Hostile::Trickle)
            s->write(file.mid((*at)++, 1));
        else if (s->bytesToWrite() < 256 * 1024)
            s->write(filler);
    });
    timer->start(how == Hostile::Trickle ? trickleMs_ : 1);
}

}  // namespace koravel::sim
