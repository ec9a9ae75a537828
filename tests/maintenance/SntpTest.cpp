/*
 * Checks the SNTP helpers without a network. SntpRequest builds the query, ParseSntpReply turns a
 * datagram into a fault code and a transmit time, JapanTimeText formats that moment, and
 * ParseSntpServer splits a server entry into host and port. Every reply is built by reply() and
 * judged on its fault and on whether its utc is valid.
 */
#include "platform/net/Sntp.h"

#include <QTimeZone>
#include <gtest/gtest.h>

namespace koravel {
namespace {

// Packs the leap bits into the top two bits of byte 0, version 4 into the next three and mode into
// the low three, with the stratum in byte 1. length only trims the finished datagram, so a value
// under 48 gives a short reply.
QByteArray reply(quint32 seconds, int mode = 4, int stratum = 2, int leap = 0, int length = 48) {
    QByteArray b(48, '\0');
    b[0] = char((leap << 6) | (4 << 3) | mode);
    b[1] = char(stratum);
    // Writes the transmit seconds big-endian into bytes 40 to 43, so 0x01020304 becomes 01, 02,
    // 03, 04.
    for (int i = 0; i < 4; ++i)
        b[40 + i] = char((seconds >> (24 - 8 * i)) & 0xff);
    b.resize(length);
    return b;
}

TEST(Sntp, TheRequestIsAClientHeaderAndNothingElse) {
    const QByteArray r = SntpRequest();
    ASSERT_EQ(r.size(), 48);
    EXPECT_EQ(quint8(r[0]), 0x0B);
    EXPECT_EQ(r.mid(1), QByteArray(47, '\0'));
}

TEST(Sntp, TheTransmitTimeBecomesTheMomentInUtcAndJapan) {
    const SntpReply r = ParseSntpReply(reply(0xD2A14C80));
    ASSERT_EQ(r.fault, SntpFault::None);
    EXPECT_EQ(r.seconds, 3533786240u);
    EXPECT_EQ(r.utc, QDateTime(QDate(2011, 12, 25), QTime(7, 17, 20), QTimeZone::utc()));
    EXPECT_EQ(r.utc.toSecsSinceEpoch(), 1324797440);
    // Japan time is UTC plus nine hours, so 07:17:20 UTC shows as 16:17:20 on the same day.
    EXPECT_EQ(JapanTimeText(r.utc), QStringLiteral("2011/12/25 16:17:20"));
}

TEST(Sntp, OnlyAServerReplyWithAUsableTimeIsTaken) {
    struct Case {
        const char* what;
        QByteArray datagram;
        SntpFault fault;
    };
    // The 44-byte case still holds all four transmit-second bytes and is still Short, so the
    // parser needs the full 48 bytes. 2208988800 seconds after 1900 is the first second of 1970,
    // and one second less is refused.
    const Case cases[] = {
        {"47 bytes", reply(0xD2A14C80, 4, 2, 0, 47), SntpFault::Short},
        {"44 bytes", reply(0xD2A14C80, 4, 2, 0, 44), SntpFault::Short},
        {"empty", QByteArray(), SntpFault::Short},
        {"client mode", reply(0xD2A14C80, 3), SntpFault::NotServer},
        {"broadcast mode", reply(0xD2A14C80, 5), SntpFault::NotServer},
        {"stratum 0 (kiss of death)", reply(0xD2A14C80, 4, 0), SntpFault::BadStratum},
        {"stratum 16", reply(0xD2A14C80, 4, 16), SntpFault::BadStratum},
        {"alarm", reply(0xD2A14C80, 4, 2, 3), SntpFault::Alarm},
        {"zero time", reply(0), SntpFault::BadTime},
        {"before 1970", reply(2208988799u), SntpFault::BadTime},
        {"1970-01-01", reply(2208988800u), SntpFault::None},
        {"last second of era 0", reply(0xFFFFFFFFu), SntpFault::None},
        {"stratum 15, leap warning", reply(0xD2A14C80, 4, 15, 1), SntpFault::None},
        {"longer than 48", reply(0xD2A14C80) + QByteArray(20, 'x'), SntpFault::None},
    };
    for (const Case& c : cases) {
        const SntpReply r = ParseSntpReply(c.datagram);
        EXPECT_EQ(r.fault, c.fault) << c.what;
        // A reply has a valid utc exactly when its fault is None.
        EXPECT_EQ(r.utc.isValid(), c.fault == SntpFault::None) << c.what;
    }
    EXPECT_EQ(ParseSntpReply(reply(0xFFFFFFFFu)).utc,
              QDateTime(QDate(2036, 2, 7), QTime(6, 28, 15), QTimeZone::utc()));
}

TEST(Sntp, AServerEntryMayCarryAPort) {
    struct Case {
        const char* entry;
        const char* host;
        quint16 port;
    };
    // Spaces are trimmed. A port of 0, letters after the colon, or the several colons of "::1"
    // leave the whole entry as the host, with port 123.
    const Case cases[] = {
        {"ntp.nict.jp", "ntp.nict.jp", 123},
        {" 127.0.0.1:40123 ", "127.0.0.1", 40123},
        {"::1", "::1", 123},
        {"host:0", "host:0", 123},
        {"host:abc", "host:abc", 123},
    };
    for (const Case& c : cases) {
        const SntpServer s = ParseSntpServer(QLatin1String(c.entry));
        EXPECT_EQ(s.host, QLatin1String(c.host)) << c.entry;
        EXPECT_EQ(s.port, c.port) << c.entry;
    }
}

}  // namespace
}  // namespace koravel
