// ipat-sim: the betting-site fake over TLS on 127.0.0.1, for the demo.
//   ipat-sim --certs DIR --netid ID --kanyu NO --pin PIN --pars NO [--port N] [--account-port N]
//            [--record FILE] [--notice] [--closed-race]
//            [--fault NAME --fault-path PATH [--fault-occurrence N] [--fault-count N]]
// --closed-race: the bets sent are answered as past their race's close ("締  切").
// --fault: answers the n-th request to PATH with that fault, for showing how the
// program meets a broken or hostile site (names: ipat-sim --help).
// Makes a test CA and the site's certificate in DIR (DIR/ca.pem is the CA the
// installation names), prints the port and on a second line the port of the
// deposit and withdrawal host, and writes its record of requests and
// accepted bets to FILE after every request.
#include "tools/sim/IpatSite.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QSaveFile>
#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCommandLineParser p;
    p.setApplicationDescription(QStringLiteral("The betting-site fake over TLS on 127.0.0.1: the login, vote, balance, "
                                               "deposit and withdrawal pages."));
    const auto opt = [&p](const char* name, const char* help, const char* value = nullptr, const char* def = nullptr) {
        if (value)
            p.addOption({QString::fromLatin1(name), QString::fromLatin1(help), QString::fromLatin1(value),
                         def ? QString::fromLatin1(def) : QString()});
        else
            p.addOption({QString::fromLatin1(name), QString::fromLatin1(help)});
    };
    opt("port", "port on 127.0.0.1", "N", "0");
    opt("account-port", "port of the deposit and withdrawal host", "N", "0");
    opt("certs", "folder for the test CA and certificates", "DIR");
    opt("netid", "INET-ID the site accepts", "ID");
    opt("kanyu", "subscriber number the site accepts", "NO");
    opt("pin", "PIN the site accepts", "PIN");
    opt("pars", "P-ARS number the site accepts", "NO");
    opt("record", "file the record is written to", "FILE");
    opt("notice", "show the notice page after the login");
    opt("closed-race", "answer the bets sent as past their race's close");
    const QString faults = koravel::sim::IpatSite::FaultNames().join(QStringLiteral(", "));
    p.addOption({QStringLiteral("fault"), QStringLiteral("answer with a fault: ") + faults, QStringLiteral("NAME")});
    opt("fault-path", "the path whose request gets the fault", "PATH", "/");
    opt("fault-occurrence", "which request to that path (1-based)", "N", "1");
    opt("fault-count", "the elements, forms or frames of a hard page (0: the fault's own)", "N", "0");
    p.addHelpOption();
    p.process(app);
    if (!p.isSet(QStringLiteral("certs"))) {
        std::fprintf(stderr, "ipat-sim: --certs DIR is needed\n");
        return 2;
    }

    koravel::sim::TlsFiles tls;
    QString error;
    if (!koravel::sim::MakeTlsFiles(p.value(QStringLiteral("certs")), tls, &error)) {
        std::fprintf(stderr, "ipat-sim: %s\n", qPrintable(error));
        return 1;
    }
    koravel::sim::IpatSite site(tls);
    site.setCredentials({p.value(QStringLiteral("netid")), p.value(QStringLiteral("kanyu")),
                         p.value(QStringLiteral("pin")), p.value(QStringLiteral("pars"))});
    site.scenario().notice = p.isSet(QStringLiteral("notice"));
    site.scenario().closedRace = p.isSet(QStringLiteral("closed-race"));
    if (p.isSet(QStringLiteral("fault"))) {
        site.scenario().fault = koravel::sim::IpatSite::FaultNamed(p.value(QStringLiteral("fault")));
        if (site.scenario().fault == koravel::sim::IpatSite::Fault::None) {
            std::fprintf(stderr, "ipat-sim: unknown fault %s\n", qPrintable(p.value(QStringLiteral("fault"))));
            return 2;
        }
        site.scenario().faultPath = p.value(QStringLiteral("fault-path"));
        site.scenario().faultOccurrence = p.value(QStringLiteral("fault-occurrence")).toInt();
        site.scenario().faultCount = p.value(QStringLiteral("fault-count")).toInt();
    }
    const QString record = p.value(QStringLiteral("record"));
    QObject::connect(&site, &koravel::sim::IpatSite::recorded, &site, [&site, record] {
        if (record.isEmpty())
            return;
        QSaveFile f(record);
        if (f.open(QIODevice::WriteOnly)) {
            f.write(site.recordText().toUtf8());
            f.commit();
        }
    });
    if (!site.listen(quint16(p.value(QStringLiteral("port")).toUInt()),
                     quint16(p.value(QStringLiteral("account-port")).toUInt()))) {
        std::fprintf(stderr, "ipat-sim: cannot listen\n");
        return 1;
    }
    std::printf("%u\n%u\n", site.port(), site.accountPort());
    std::fflush(stdout);
    return app.exec();
}
