// The real files at the process's file-size limit.

#include "platform/Error.h"
#include "platform/sys/Files.h"
#include "platform/sys/Process.h"

#include <QDir>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>
#include <sys/resource.h>

using namespace koravel;

namespace {

// A write past the limit fails with its error instead of ending the process, and the
// file keeps its old content with nothing left beside it: whole and piece by piece.
TEST(FilesTest, AWritePastTheFileSizeLimitFailsAndLeavesTheOldFile) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("data.bin"));
    RealFiles().write(path, "old", false);
    GTEST_FLAG_SET(death_test_style, "fast");
    const auto overTheLimit = [&](bool piecewise) {
        CatchFileSizeSignal();
        const struct rlimit limit {64 * 1024, RLIM_INFINITY};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        const QByteArray big(256 * 1024, 'x');
        try {
            if (piecewise) {
                const auto file = RealFiles().create(path, false);
                file->append(big.constData(), big.size());
                file->commit();
            } else {
                RealFiles().write(path, big, false);
            }
        } catch (const Error& e) {
            std::fprintf(stderr, "%s\n", e.description().toLocal8Bit().constData());
            std::_Exit(0);
        }
        std::_Exit(1);
    };
    for (const bool piecewise : {false, true}) {
        SCOPED_TRACE(piecewise ? "piece by piece" : "whole");
        EXPECT_EXIT(overTheLimit(piecewise), ::testing::ExitedWithCode(0), "data.bin write .*File too large");
        EXPECT_EQ(RealFiles().read(path), QByteArray("old"));
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                  QStringList{QStringLiteral("data.bin")});
    }
}

}  // namespace
