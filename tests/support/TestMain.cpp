// Every test program starts here: offscreen widgets, a HOME, settings and runtime
// folder of its own, so nothing of the user's is read or written, and no clock set.
#include "platform/settings/Settings.h"
#include "tests/support/TestSupport.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Every test starts with an empty settings store of its own, and with a clock
// setter that never reaches the computer's clock.
class FreshSettings : public ::testing::EmptyTestEventListener {
public:
    explicit FreshSettings(QString folder) : folder_(std::move(folder)) {}
    void OnTestStart(const ::testing::TestInfo&) override {
        koravel::SetSettingsFile(QStringLiteral("%1/settings-%2.ini").arg(folder_).arg(++count_));
        koravel::test::GuardComputerClock();
    }

private:
    QString folder_;
    int count_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir home;
    qputenv("HOME", home.path().toUtf8());
    qputenv("XDG_CONFIG_HOME", (home.path() + "/.config").toUtf8());
    qputenv("XDG_DATA_HOME", (home.path() + "/.local/share").toUtf8());
    // A runtime folder of its own, private as the desktop's would be.
    const QString runtime = home.path() + "/runtime";
    QDir().mkpath(runtime);
    QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    qputenv("XDG_RUNTIME_DIR", runtime.toUtf8());
    QApplication app(argc, argv);
    koravel::SetSettingsFile(home.path() + "/.config/Koravel2/Koravel2.ini");
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new FreshSettings(home.path() + "/.config/Koravel2"));
    return RUN_ALL_TESTS();
}
