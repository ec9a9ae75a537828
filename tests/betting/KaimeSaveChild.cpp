// kaime_save_child DB PASSWORD: stores two allocation tables of one race in turns for ever,
// writing "begin N" before and "end N" after each store, so that a test can kill it
// in the middle of one.
#include "betting/KaimeStore.h"
#include "platform/sys/Usage.h"
#include "tests/betting/KaimeTables.h"
#include "shell/Globals.h"

#include <QCoreApplication>
#include <cstdio>

namespace {

const char kUsage[] =
    "usage: kaime_save_child DB PASSWORD\n"
    "Stores two allocation tables of one race in turns until it is killed (a test's child).\n";

}  // namespace

int main(int argc, char** argv) {
    if (koravel::AnswerHelp(argc, argv, kUsage))
        return 0;
    QCoreApplication app(argc, argv);
    if (argc != 3) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    using namespace koravel;
    try {
        gDB = Database::open(QString::fromLocal8Bit(argv[1]), QString::fromLocal8Bit(argv[2]));
        const KaimeHyo tables[2] = {test::CrashTable(100), test::CrashTable(200)};
        for (long n = 0;; ++n) {
            std::printf("begin %ld\n", n);
            std::fflush(stdout);
            SaveKaime(test::kCrashRace, tables[(n + 1) % 2]);
            std::printf("end %ld\n", n);
            std::fflush(stdout);
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "kaime_save_child: %s\n", e.what());
        return 1;
    }
}
