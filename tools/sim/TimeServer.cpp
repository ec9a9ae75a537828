/*
 * Answers SNTP requests on the loopback address. readPending records each datagram and, unless
 * silent is set, sends reply() back to the sender from socket_ or from other_, whose port listen
 * picks freely.
 */
#include "tools/sim/TimeServer.h"

#include <QDateTime>
#include <QNetworkDatagram>

namespace koravel::sim {

TimeServer::TimeServer(QObject* parent) : QObject(parent) {
    connect(&socket_, &QUdpSocket::readyRead, this, &TimeServer::readPending);
}

bool TimeServer::listen(quint16 port) {
    return socket_.bind(QHostAddress::LocalHost, port) && other_.bind(QHostAddress::LocalHost, 0);
}

void TimeServer::close() {
    socket_.close();
    other_.close();
}

QByteArray TimeServer::reply() const {
    QByteArray b(48, '\0');
    // The first byte packs leap into the top two bits, version 1 into bits 3-5 and mode into the
    // low three; the defaults give 0x0C.
    b[0] = char(((leap & 3) << 6) | (1 << 3) | (mode & 7));
    b[1] = char(stratum);
    // Adding 2208988800 turns Unix seconds into NTP seconds counted from 1900; the result goes
    // big-endian into bytes 40-43.
    const quint32 seconds = liveTime ? quint32(QDateTime::currentSecsSinceEpoch() + 2208988800LL) : transmitSeconds;
    for (int i = 0; i < 4; ++i)
        b[40 + i] = char((seconds >> (24 - 8 * i)) & 0xff);
    // A length under 48 cuts the packet short.
    b.resize(length);
    return b;
}

void TimeServer::readPending() {
    while (socket_.hasPendingDatagrams()) {
        const QNetworkDatagram d = socket_.receiveDatagram();
        requests_ << d.data();
        if (silent)
            continue;
        QUdpSocket& out = fromOtherPort ? other_ : socket_;
        out.writeDatagram(reply(), d.senderAddress(), quint16(d.senderPort()));
    }
}

}  // namespace koravel::sim
