// mklzh: writes an LZH archive of stored members with our writer.
//   mklzh [--lh5] OUT.lzh NAME=LOCALFILE ...    NAME is the path inside the archive
// --lh5: members in the -lh5- method (literals only: as large as stored)
#include "platform/sys/Usage.h"
#include "tools/sim/LzhWriter.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <cstdio>

namespace {

const char kUsage[] =
    "usage: mklzh [--lh5] OUT.lzh NAME=LOCALFILE ...\n"
    "Writes an LZH archive of the files, each under NAME, stored (-lh0-) or with --lh5 in the\n"
    "-lh5- method as literals only.\n";

}  // namespace

int main(int argc, char** argv) {
    if (koravel::AnswerHelp(argc, argv, kUsage))
        return 0;
    QCoreApplication app(argc, argv);
    QStringList args = QCoreApplication::arguments().mid(1);
    const bool lh5 = !args.isEmpty() && args.first() == QLatin1String("--lh5");
    if (lh5)
        args.removeFirst();
    if (args.size() < 2) {
        std::fputs(kUsage, stderr);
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
        const QString name = spec.section(QLatin1Char('='), 0, 0);
        if (lh5)
            writer.fileLh5(name, f.readAll(), mode);
        else
            writer.file(name, f.readAll(), mode);
    }
    QFile out(args[0]);
    const QByteArray bytes = writer.bytes();
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(bytes) != bytes.size()) {
        std::fprintf(stderr, "mklzh: cannot write %s\n", qPrintable(args[0]));
        return 1;
    }
    return 0;
}
