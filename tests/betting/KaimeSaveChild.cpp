// kaime_save_child DB PASSWORD: stores two allocation tables of one race in turns for ever,
// writing "begin N" before and "end N" after each store, so that a test can kill it
// in the middle of one.
#include "betting/KaimeStore.h"
#include "tests/betting/KaimeTables.h"
#include "shell/Globals.h"

#include <QCoreApplication>
#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: kaime_save_child DB PASSWORD\n");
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
