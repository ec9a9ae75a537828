// publisher-sim: the publisher's download server on 127.0.0.1, for the demo.
//   publisher-sim --port N [--version 120] [--file PATH=LOCALFILE ...]
//                 [--version-after-update 121] [--delay MS]
// --version-after-update: what version.dat answers once the update archive has been served.
// --delay: every answer waits this long (to watch the updater at work).
// --hostile PATH=oversized|endless|trickle: a hostile answer for that path (to watch
// the updater refuse it).
#include "tools/sim/PublisherServer.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <cstdio>

// Runs the demo's publisher download server: it reads the command-line options, sets a
// PublisherServer's version answer, the version it answers once the update archive has been
// served, the per-answer delay, the served files and any hostile answers, then listens on
// 127.0.0.1. Every served file is read from disk into memory before listening. Once bound, it
// prints the port and runs the event loop. It exits with 1 if a file cannot be read or listening
// fails, and with 2 for an unknown hostile kind.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCommandLineParser p;
    p.setApplicationDescription(
        QStringLiteral("The publisher's download server on 127.0.0.1: the version file, the update archive and its signature."));
    p.addOption({QStringLiteral("port"), QStringLiteral("port on 127.0.0.1"), QStringLiteral("N"), QStringLiteral("0")});
    p.addOption({QStringLiteral("version"), QStringLiteral("announced version"), QStringLiteral("DIGITS"),
                 QStringLiteral("120")});
    p.addOption({QStringLiteral("file"), QStringLiteral("serve a file"), QStringLiteral("PATH=LOCALFILE")});
    p.addOption({QStringLiteral("version-after-update"), QStringLiteral("version once the update archive was served"),
                 QStringLiteral("DIGITS")});
    p.addOption({QStringLiteral("delay"), QStringLiteral("milliseconds before every answer"), QStringLiteral("MS"),
                 QStringLiteral("0")});
    p.addOption({QStringLiteral("hostile"), QStringLiteral("hostile answer for a path"),
                 QStringLiteral("PATH=oversized|endless|trickle")});
    p.addHelpOption();
    p.process(app);

    koravel::sim::PublisherServer server;
    server.setVersionAnswer(p.value(QStringLiteral("version")).toUtf8());
    // The post-update version is tied to this one archive path, and only when the option is given.
    if (p.isSet(QStringLiteral("version-after-update")))
        server.setVersionAfter(QStringLiteral("/koravel2/upd/koravel2.lzh"),
                               p.value(QStringLiteral("version-after-update")).toUtf8());
    // toInt yields 0 for non-numeric text, so a bad --delay means no delay.
    server.setAnswerDelay(p.value(QStringLiteral("delay")).toInt());
    for (const QString& spec : p.values(QStringLiteral("file"))) {
        // The text after the first '=' is the local file, and the text before it is the served
        // path, so "a=b=c" serves local "b=c" at "a".
        QFile f(spec.section(QLatin1Char('='), 1));
        if (!f.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "publisher-sim: cannot read %s\n", qPrintable(f.fileName()));
            return 1;
        }
        server.putFile(spec.section(QLatin1Char('='), 0, 0), f.readAll());
    }
    for (const QString& spec : p.values(QStringLiteral("hostile"))) {
        const QString how = spec.section(QLatin1Char('='), 1);
        using H = koravel::sim::PublisherServer::Hostile;
        // The kind is picked before validation, and unknown text falls to Trickle, but the check
        // below rejects it before setHostile is reached.
        const H kind = how == QLatin1String("oversized") ? H::Oversized
                       : how == QLatin1String("endless") ? H::Endless
                                                         : H::Trickle;
        if (how != QLatin1String("oversized") && how != QLatin1String("endless") && how != QLatin1String("trickle")) {
            std::fprintf(stderr, "publisher-sim: unknown hostile answer %s\n", qPrintable(how));
            return 2;
        }
        server.setHostile(spec.section(QLatin1Char('='), 0, 0), kind);
    }
    // toUInt gives 0 on bad text, and the quint16 cast drops high bits, so 70000 becomes 4464.
    if (!server.listen(quint16(p.value(QStringLiteral("port")).toUInt()))) {
        std::fprintf(stderr, "publisher-sim: cannot listen\n");
        return 1;
    }
    // The port is printed and flushed right away so that a process reading stdout learns the bound
    // port at once.
    std::printf("%u\n", server.port());
    std::fflush(stdout);
    return app.exec();
}
