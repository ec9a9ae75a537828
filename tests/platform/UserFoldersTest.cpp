#include "platform/protect/Protect.h"
#include "platform/settings/Settings.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QStringList>
#include <gtest/gtest.h>

namespace koravel {
namespace {

// The settings file and the key file follow the XDG variables only when they hold absolute paths.
TEST(UserFoldersTest, RelativeXdgValuesAreIgnored) {
    const QString kept = SettingsFile();
    SetSettingsFile(QString());
    const QByteArray config = qgetenv("XDG_CONFIG_HOME");
    const QByteArray data = qgetenv("XDG_DATA_HOME");
    const QString home = QDir::homePath();
    const struct {
        const char* value;
        QString settings;
        QString key;
    } cases[] = {
        {"", home + "/.config/Koravel2/Koravel2.ini", home + "/.local/share/Koravel2/key"},
        {"relative/dir", home + "/.config/Koravel2/Koravel2.ini", home + "/.local/share/Koravel2/key"},
        {"./dir", home + "/.config/Koravel2/Koravel2.ini", home + "/.local/share/Koravel2/key"},
        {"/srv/u", "/srv/u/Koravel2/Koravel2.ini", "/srv/u/Koravel2/key"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        qputenv("XDG_CONFIG_HOME", c.value);
        qputenv("XDG_DATA_HOME", c.value);
        EXPECT_EQ(SettingsFile(), c.settings);
        EXPECT_EQ(ProtectKeyFile(), c.key);
    }
    qputenv("XDG_CONFIG_HOME", config);
    qputenv("XDG_DATA_HOME", data);
    SetSettingsFile(kept);
}

// Every test program has a runtime folder of its own, inside its home, private to
// the user: what Qt looks for there is found without a warning.
TEST(UserFoldersTest, TheTestProgramHasAPrivateRuntimeFolder) {
    static QStringList warnings;
    warnings.clear();
    const QtMessageHandler previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& m) {
        warnings << m;
    });
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    qInstallMessageHandler(previous);
    EXPECT_EQ(warnings, QStringList());
    EXPECT_EQ(runtime, qEnvironmentVariable("XDG_RUNTIME_DIR"));
    EXPECT_TRUE(runtime.startsWith(QDir::homePath() + QLatin1Char('/'))) << runtime.toStdString();
    EXPECT_EQ(QFileInfo(runtime).permissions() & 0x0077, QFileDevice::Permissions());
}

}  // namespace
}  // namespace koravel
