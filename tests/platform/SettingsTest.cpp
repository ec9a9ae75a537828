// The settings store: when stores reach the file, and what a failed write does.
#include "platform/Error.h"
#include "platform/settings/Settings.h"
#include "tests/support/FileWrites.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <stdexcept>

namespace koravel {
namespace {

using test::FileWrites;
using test::SettingsInFile;

// Builds numbered keys in the key(index) form. The tests read them back by the same index.
QString key(int i) { return QStringLiteral("chk1(%1)").arg(i); }

// A store outside any batch writes the file at once. Inside a batch, stores wait in memory and
// reach the file in a single write when the outermost batch writes or ends.
TEST(SettingsTest, ABatchReachesTheFileInOneWriteAndSingleStoresAtOnce) {
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("Koravel2.ini"));
    const struct {
        const char* name;
        std::function<void(FileWrites&)> stores;  // stores keys 0 to `keys` - 1
        int keys;
        int writes;
    } cases[] = {
        {"single stores",
         [](FileWrites& w) {
             SaveSetting(key(0), QStringLiteral("v0"));
             EXPECT_EQ(w.take(), 1);
             SaveSetting(key(1), QStringLiteral("v1"));
         },
         2, 1},
        {"a batch of 272",
         [](FileWrites& w) {
             SettingsBatch batch;
             for (int i = 0; i < 272; ++i)
                 SaveSetting(key(i), QStringLiteral("v%1").arg(i));
             // A box the handler shows turns the event loop: nothing is written under it.
             QCoreApplication::processEvents();
             EXPECT_EQ(w.take(), 0);
             // A value that is still pending is already visible to GetSetting before the batch
             // writes.
             EXPECT_EQ(GetSetting(key(271)), QStringLiteral("v271"));
             batch.write();
         },
         272, 1},
        {"a batch inside a batch",
         [](FileWrites& w) {
             SettingsBatch outer;
             SaveSetting(key(0), QStringLiteral("v0"));
             {
                 SettingsBatch inner;
                 SaveSetting(key(1), QStringLiteral("v1"));
                 inner.write();
             }
             // The inner batch's write() does nothing while the outer batch is still open.
             EXPECT_EQ(w.take(), 0);
             SaveSetting(key(2), QStringLiteral("v2"));
             outer.write();
             // A second write() on the same batch writes nothing more, so the case still counts
             // one write.
             outer.write();
         },
         3, 1},
        {"a batch a failure leaves",
         [](FileWrites&) {
             try {
                 SettingsBatch batch;
                 SaveSetting(key(0), QStringLiteral("v0"));
                 SaveSetting(key(1), QStringLiteral("v1"));
                 // Unwinding destroys the batch, and its destructor still writes both pending
                 // values in one write.
                 throw std::runtime_error("failed half-way");
             } catch (const std::runtime_error&) {
             }
         },
         2, 1},
        {"an empty batch", [](FileWrites&) { SettingsBatch().write(); }, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from a missing file, and SetSettingsFile points the store at it before
        // the writes are watched.
        QFile::remove(file);
        SetSettingsFile(file);
        FileWrites writes(file);
        ASSERT_TRUE(writes.watching());
        c.stores(writes);
        EXPECT_EQ(writes.take(), c.writes);
        // Each value is in the file once the stores are over: nothing waits for the program's end.
        const auto inFile = SettingsInFile(file);
        EXPECT_EQ(inFile.size(), c.keys);
        for (int i = 0; i < c.keys; ++i)
            ASSERT_EQ(inFile.value(key(i)), QStringLiteral("v%1").arg(i)) << i;
    }
}

// While a plain file stands where the settings folder should be, every write fails with
// kErrPathAccess and the file's path in the message. The values stay in memory and go out with the
// first write that succeeds.
TEST(SettingsTest, AWriteThatFailsIsReportedAndItsValuesGoWithTheNextWrite) {
    QTemporaryDir dir;
    // The settings folder cannot be made while a file stands in its place.
    const QString blocker = dir.filePath(QStringLiteral("Koravel2"));
    const QString file = blocker + QStringLiteral("/Koravel2.ini");
    QFile f(blocker);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    SetSettingsFile(file);

    // Returns true only when an Error was thrown, after checking its number and its text with the
    // path in it.
    const auto refused = [&](const std::function<void()>& stores) {
        try {
            stores();
        } catch (const Error& e) {
            EXPECT_EQ(e.number(), kErrPathAccess);
            EXPECT_EQ(e.description(),
                      QStringLiteral("設定ファイルに書き込めないため、設定を保存できませんでした。（%1）").arg(file));
            return true;
        }
        return false;
    };
    // A single store and a batch write each report the failure once.
    EXPECT_TRUE(refused([] { SaveSetting(key(0), QStringLiteral("v0")); }));
    EXPECT_TRUE(refused([] {
        SettingsBatch batch;
        SaveSetting(key(1), QStringLiteral("v1"));
        SaveSetting(key(2), QStringLiteral("v2"));
        batch.write();
    }));
    // A batch ended by a failure of its own reports nothing more.
    EXPECT_FALSE(refused([] {
        try {
            SettingsBatch batch;
            SaveSetting(key(3), QStringLiteral("v3"));
            throw std::runtime_error("failed half-way");
        } catch (const std::runtime_error&) {
        }
    }));
    // The program goes on with what was stored.
    EXPECT_EQ(GetSetting(key(0)), QStringLiteral("v0"));
    // The value from the batch that ended by its own exception is kept, even though no error was
    // reported for it.
    EXPECT_EQ(GetSetting(key(3)), QStringLiteral("v3"));

    ASSERT_TRUE(QFile::remove(blocker));
    // With the blocker gone, storing key 4 writes the whole store, so keys 0 to 3 reach the file
    // along with it.
    EXPECT_FALSE(refused([] { SaveSetting(key(4), QStringLiteral("v4")); }));
    const auto inFile = SettingsInFile(file);
    for (int i = 0; i <= 4; ++i)
        EXPECT_EQ(inFile.value(key(i)), QStringLiteral("v%1").arg(i)) << i;
}

}  // namespace
}  // namespace koravel
