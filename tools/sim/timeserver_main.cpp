// timeserver-sim: an SNTP time server on 127.0.0.1 answering with the machine's time, for the demo.
//   timeserver-sim [--port N]
#include "tools/sim/TimeServer.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCommandLineParser p;
    p.setApplicationDescription(QStringLiteral("An SNTP time server on 127.0.0.1 answering with this machine's time."));
    p.addOption({QStringLiteral("port"), QStringLiteral("port on 127.0.0.1"), QStringLiteral("N"), QStringLiteral("0")});
    p.addHelpOption();
    p.process(app);

    koravel::sim::TimeServer server;
    server.liveTime = true;
    if (!server.listen(quint16(p.value(QStringLiteral("port")).toUInt()))) {
        std::fprintf(stderr, "timeserver-sim: cannot listen\n");
        return 1;
    }
    std::printf("%u\n", server.port());
    std::fflush(stdout);
    return app.exec();
}
