// haibun: reads a JSON array of allocation cases on standard input and writes it back
// with the program's amounts, payouts and warnings added (see Haibun.h).
#include "platform/sys/Usage.h"
#include "tools/haibun/Haibun.h"

#include <QCoreApplication>
#include <QFile>
#include <cstdio>
#include <exception>

namespace {

const char kUsage[] =
    "usage: haibun < CASES.json\n"
    "Reads a JSON array of allocation cases on standard input and writes it back with the\n"
    "program's amounts, payouts and warnings added (see tools/haibun/Haibun.h).\n";

}  // namespace

int main(int argc, char** argv) {
    if (koravel::AnswerHelp(argc, argv, kUsage))
        return 0;
    QCoreApplication app(argc, argv);
    QFile in;
    QFile out;
    if (!in.open(stdin, QIODevice::ReadOnly) || !out.open(stdout, QIODevice::WriteOnly)) {
        std::fprintf(stderr, "haibun: cannot open standard input or output\n");
        return 2;
    }
    try {
        out.write(koravel::haibun::RunCases(in.readAll()));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "haibun: %s\n", e.what());
        return 1;
    }
    return 0;
}
