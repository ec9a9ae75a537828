#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QUdpSocket>

namespace koravel::sim {

// An SNTP time server on 127.0.0.1. It answers each request with the reply made
// by reply(), from its own port or, when asked, from another one.
class TimeServer : public QObject {
    Q_OBJECT
public:
    explicit TimeServer(QObject* parent = nullptr);
    // Listens on 127.0.0.1; port 0 takes a free one.
    bool listen(quint16 port = 0);
    quint16 port() const { return socket_.localPort(); }
    void close();

    // What the reply carries.
    quint32 transmitSeconds = 0xD2A14C80;  // 2011-12-25 07:17:20 UTC
    int mode = 4;                          // server
    int stratum = 2;
    int leap = 0;
    int length = 48;                       // bytes sent
    bool silent = false;                   // never answers
    bool fromOtherPort = false;            // answers from a socket of another port
    bool liveTime = false;                 // carries the machine's time instead of transmitSeconds

    // The reply as built from the fields above.
    QByteArray reply() const;

    // Every request datagram received, in order.
    const QList<QByteArray>& requests() const { return requests_; }

private:
    void readPending();

    QUdpSocket socket_;
    QUdpSocket other_;
    QList<QByteArray> requests_;
};

}  // namespace koravel::sim
