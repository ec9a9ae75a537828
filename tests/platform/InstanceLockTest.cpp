/*
 * These tests cover InstanceLock on a lock file. acquire() returns true when it takes the lock and
 * false when another holder has it; any other failure throws an Error whose description names the
 * folder and whose number is not kErrAlreadyRunning.
 */
#include "platform/Error.h"
#include "platform/sys/Process.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <optional>

using namespace koravel;

TEST(InstanceLockTest, IsFreeAgainWhenItsHolderGoes) {
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("Koravel2.lock"));
    // Wrapping the lock in an optional lets the holder be destroyed partway through the test.
    std::optional<InstanceLock> first(std::in_place, file);
    ASSERT_TRUE(first->acquire());
    // A second lock on the same file in the same process is refused while the first is held.
    EXPECT_FALSE(InstanceLock(file).acquire());
    first.reset();
    // The lock file is left on disk after release, and taking the lock again still succeeds, so a
    // leftover file does not block it.
    EXPECT_TRUE(QFile::exists(file));
    EXPECT_TRUE(InstanceLock(file).acquire());
}

// Any failure but another holder is an error that names the folder, never "held".
TEST(InstanceLockTest, LockThatCannotBeTakenIsAFailureNamingTheFolder) {
    QTemporaryDir dir;
    QFile regular(dir.filePath(QStringLiteral("plain")));
    ASSERT_TRUE(regular.open(QIODevice::WriteOnly));
    regular.close();
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("folder/Koravel2.lock")));
    const struct {
        const char* name;
        QString folder;
    } cases[] = {
        {"folder under a regular file", dir.filePath(QStringLiteral("plain"))},
        {"folder that does not exist", dir.filePath(QStringLiteral("missing"))},
        {"lock path is a folder", dir.filePath(QStringLiteral("folder"))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            // Every case must throw; a true or false return reaches ADD_FAILURE.
            InstanceLock(c.folder + QStringLiteral("/Koravel2.lock")).acquire();
            ADD_FAILURE() << "lock taken";
        } catch (const Error& e) {
            EXPECT_NE(e.number(), kErrAlreadyRunning);
            EXPECT_TRUE(e.description().contains(c.folder)) << e.description().toStdString();
        }
    }
}
