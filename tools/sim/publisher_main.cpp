// publisher-sim: the publisher's download server on 127.0.0.1, for the demo.
//   publisher-sim --port N [--version 120] [--file PATH=LOCALFILE ...]
#include "tools/sim/PublisherServer.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCommandLineParser p;
    p.addOption({QStringLiteral("port"), QStringLiteral("port on 127.0.0.1"), QStringLiteral("N"), QStringLiteral("0")});
    p.addOption({QStringLiteral("version"), QStringLiteral("announced version"), QStringLiteral("DIGITS"),
                 QStringLiteral("120")});
    p.addOption({QStringLiteral("file"), QStringLiteral("serve a file"), QStringLiteral("PATH=LOCALFILE")});
    p.process(app);

    koravel::sim::PublisherServer server;
    server.setVersionAnswer(p.value(QStringLiteral("version")).toUtf8());
    for (const QString& spec : p.values(QStringLiteral("file"))) {
        QFile f(spec.section(QLatin1Char('='), 1));
        if (!f.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "publisher-sim: cannot read %s\n", qPrintable(f.fileName()));
            return 1;
        }
        server.putFile(spec.section(QLatin1Char('='), 0, 0), f.readAll());
    }
    if (!server.listen(quint16(p.value(QStringLiteral("port")).toUInt()))) {
        std::fprintf(stderr, "publisher-sim: cannot listen\n");
        return 1;
    }
    std::printf("%u\n", server.port());
    std::fflush(stdout);
    return app.exec();
}
