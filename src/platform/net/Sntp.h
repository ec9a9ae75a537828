#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QHostAddress>
#include <QObject>
#include <QString>
#include <optional>

class QUdpSocket;

namespace koravel {

// One SNTP exchange: a 48-byte client request, the server's transmit time back.
inline constexpr quint16 kSntpPort = 123;
inline constexpr qint64 kNtpToUnix = 2208988800;  // seconds from 1900-01-01 to 1970-01-01

// Byte 0 = 0x0B (no leap warning, version 1, client); the rest zero, no time stamp sent.
QByteArray SntpRequest();

// Why a reply is not taken.
enum class SntpFault { None, Short, NotServer, BadStratum, Alarm, BadTime };

struct SntpReply {
    SntpFault fault = SntpFault::None;
    quint32 seconds = 0;  // transmit time, whole seconds since 1900 (bytes 40 to 43)
    QDateTime utc;        // the same moment, when it can be taken
};

// Checks a reply: at least 48 bytes, server mode, stratum 1 to 15, no alarm leap
// indicator, a transmit time inside NTP era 0 and after 1970.
SntpReply ParseSntpReply(const QByteArray& datagram);

// The moment in Japan (UTC+9) as "yyyy/MM/dd hh:mm:ss".
QString JapanTimeText(const QDateTime& utc);

// "host" or "host:port" (port 123 when absent).
struct SntpServer {
    QString host;
    quint16 port = kSntpPort;
};
SntpServer ParseSntpServer(const QString& entry);

// The exchange over UDP. send() resolves the host and sends one request;
// a datagram from that host and port is given to `replied`; anything else that
// arrives is dropped. A new send() ends the earlier exchange.
class SntpExchange : public QObject {
    Q_OBJECT
public:
    explicit SntpExchange(QObject* parent = nullptr);
    ~SntpExchange() override;

    void send(const SntpServer& server);
    void close();

signals:
    void replied(const QByteArray& datagram);
    // The host was not found or the request could not be sent.
    void sendFailed(const QString& why);

private:
    void readPending();

    QUdpSocket* socket_ = nullptr;
    QHostAddress peer_;
    quint16 peerPort_ = 0;
    int lookupId_ = -1;
    quint64 generation_ = 0;
};

}  // namespace koravel
