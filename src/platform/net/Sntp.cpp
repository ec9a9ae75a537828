/*
 * Builds and checks single SNTP datagrams and runs one exchange over UDP. SntpExchange::send()
 * ends any earlier exchange, resolves the host unless it is already an address, binds a socket of
 * the address's family and sends the request. readPending() then passes on the first datagram from
 * that address and port. generation_ grows on every close(), and each deferred callback compares
 * it with the value it captured, so a late lookup or read of an ended exchange does nothing.
 */
#include "platform/net/Sntp.h"

#include <QHostInfo>
#include <QNetworkDatagram>
#include <QTimeZone>
#include <QTimer>
#include <QUdpSocket>

namespace koravel {

namespace {

constexpr int kSntpSize = 48;
constexpr int kDatagramsPerTurn = 64;

// Reads four bytes as one unsigned big-endian number, the byte order of NTP fields.
quint32 be32(const QByteArray& b, int at) {
    return (quint32(quint8(b[at])) << 24) | (quint32(quint8(b[at + 1])) << 16) | (quint32(quint8(b[at + 2])) << 8) |
           quint32(quint8(b[at + 3]));
}

}  // namespace

QByteArray SntpRequest() {
    QByteArray b(kSntpSize, '\0');
    b[0] = char(0x0B);
    return b;
}

SntpReply ParseSntpReply(const QByteArray& d) {
    SntpReply r;
    if (d.size() < kSntpSize) {
        r.fault = SntpFault::Short;
        return r;
    }
    const quint8 first = quint8(d[0]);
    // The leap indicator is the top two bits of byte 0 and the mode is its low three. The checks
    // below run in order, so a reply that fails several of them reports the first.
    const int leap = first >> 6;
    const int mode = first & 0x07;
    const int stratum = quint8(d[1]);
    r.seconds = be32(d, 40);
    if (mode != 4)
        r.fault = SntpFault::NotServer;
    else if (stratum < 1 || stratum > 15)
        r.fault = SntpFault::BadStratum;
    else if (leap == 3)
        r.fault = SntpFault::Alarm;
    else if (qint64(r.seconds) < kNtpToUnix)  // zero, or before 1970; era 0 ends at 2^32
        r.fault = SntpFault::BadTime;
    // 2208988800 seconds gives 1970-01-01 00:00:00 UTC; utc stays invalid whenever a fault is set.
    if (r.fault == SntpFault::None)
        r.utc = QDateTime::fromSecsSinceEpoch(qint64(r.seconds) - kNtpToUnix, QTimeZone::utc());
    return r;
}

QString JapanTimeText(const QDateTime& utc) {
    // A fixed offset of nine hours, with no daylight saving rule.
    return utc.toTimeZone(QTimeZone(9 * 3600)).toString(QStringLiteral("yyyy/MM/dd HH:mm:ss"));
}

SntpServer ParseSntpServer(const QString& entry) {
    SntpServer s;
    const QString e = entry.trimmed();
    // "h:1234" gives host h and port 1234. "::1", "h:0" and "h:x" are each taken whole as the host
    // with port 123, and so is ":123", since the colon must not be first.
    const int colon = e.lastIndexOf(QLatin1Char(':'));
    // A bare IPv6 address has colons of its own; only "host:digits" with one colon carries a port.
    if (colon > 0 && e.count(QLatin1Char(':')) == 1) {
        bool ok = false;
        const uint port = e.mid(colon + 1).toUInt(&ok);
        if (ok && port > 0 && port <= 65535) {
            s.host = e.left(colon);
            s.port = quint16(port);
            return s;
        }
    }
    s.host = e;
    return s;
}

SntpExchange::SntpExchange(QObject* parent) : QObject(parent) {}

SntpExchange::~SntpExchange() { close(); }

void SntpExchange::close() {
    ++generation_;
    if (lookupId_ >= 0)
        QHostInfo::abortHostLookup(lookupId_);
    lookupId_ = -1;
    if (socket_) {
        socket_->close();
        // deleteLater() is used because close() may be reached from a receiver of replied while
        // this socket's readyRead is still being handled.
        socket_->deleteLater();
        socket_ = nullptr;
    }
    peer_.clear();
    peerPort_ = 0;
}

void SntpExchange::send(const SntpServer& server) {
    close();
    const quint64 gen = generation_;
    const auto sendTo = [this, gen, server](const QHostAddress& address) {
        if (gen != generation_)
            return;
        socket_ = new QUdpSocket(this);
        const bool v6 = address.protocol() == QAbstractSocket::IPv6Protocol;
        // Port 0 lets the system pick the local port, and the socket's family follows the server
        // address.
        if (!socket_->bind(v6 ? QHostAddress(QHostAddress::AnyIPv6) : QHostAddress(QHostAddress::AnyIPv4), 0)) {
            const QString why = socket_->errorString();
            close();
            emit sendFailed(why);
            return;
        }
        connect(socket_, &QUdpSocket::readyRead, this, &SntpExchange::readPending);
        peer_ = address;
        peerPort_ = server.port;
        // A datagram written only in part, or not at all, counts as a failed send.
        if (socket_->writeDatagram(SntpRequest(), address, server.port) != kSntpSize) {
            const QString why = socket_->errorString();
            close();
            emit sendFailed(why);
        }
    };
    QHostAddress literal;
    // An address given as text is used without a lookup.
    if (literal.setAddress(server.host)) {
        sendTo(literal);
        return;
    }
    if (server.host.isEmpty()) {
        emit sendFailed(QStringLiteral("no host"));
        return;
    }
    lookupId_ = QHostInfo::lookupHost(server.host, this, [this, gen, sendTo](const QHostInfo& info) {
        if (gen != generation_)
            return;
        lookupId_ = -1;
        // IPv4 first: a machine may know an IPv6 address it has no route to.
        for (const auto protocol : {QAbstractSocket::IPv4Protocol, QAbstractSocket::IPv6Protocol})
            for (const QHostAddress& a : info.addresses())
                if (a.protocol() == protocol) {
                    sendTo(a);
                    return;
                }
        emit sendFailed(info.errorString());
    });
}

void SntpExchange::readPending() {
    // A flood of datagrams from elsewhere is read a few at a time, the window's events between.
    for (int n = 0; socket_ && socket_->hasPendingDatagrams(); ++n) {
        // After 64 datagrams the rest wait for a zero-delay timer. Its generation check drops them
        // if a new send() or close() came in the meantime.
        if (n == kDatagramsPerTurn) {
            QTimer::singleShot(0, this, [this, gen = generation_] {
                if (gen == generation_)
                    readPending();
            });
            return;
        }
        const QNetworkDatagram d = socket_->receiveDatagram();
        QHostAddress from = d.senderAddress();
        // An IPv4 sender may come back mapped into IPv6.
        bool mapped = false;
        const quint32 v4 = from.toIPv4Address(&mapped);
        if (mapped && peer_.protocol() == QAbstractSocket::IPv4Protocol)
            from = QHostAddress(v4);
        if (from != peer_ || quint16(d.senderPort()) != peerPort_)
            continue;  // not the server asked
        const QByteArray data = d.data();
        emit replied(data);
        return;  // one reply per request
    }
}

}  // namespace koravel
