// mklzh: writes an LZH archive of stored members with our writer.
//   mklzh OUT.lzh NAME=LOCALFILE ...    NAME is the path inside the archive
#include "tools/sim/LzhWriter.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments().mid(1);
    if (args.size() < 2) {
        std::fprintf(stderr, "usage: mklzh OUT.lzh NAME=LOCALFILE ...\n");
        return 2;
    }
    koravel::sim::LzhWriter writer;
    for (const QString& spec : args.mid(1)) {
        QFile f(spec.section(QLatin1Char('='), 1));
        if (!f.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "mklzh: cannot read %s\n", qPrintable(f.fileName()));
            return 1;
        }
        const unsigned mode = QFileInfo(f).isExecutable() ? 0755 : 0644;
        writer.file(spec.section(QLatin1Char('='), 0, 0), f.readAll(), mode);
    }
    QFile out(args[0]);
    const QByteArray bytes = writer.bytes();
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(bytes) != bytes.size()) {
        std::fprintf(stderr, "mklzh: cannot write %s\n", qPrintable(args[0]));
        return 1;
    }
    return 0;
}
