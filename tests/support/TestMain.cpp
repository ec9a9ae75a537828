// Every test program starts here: offscreen widgets, a HOME and settings
// folder of its own, so nothing of the user's is read or written.
#include "platform/settings/Settings.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir home;
    qputenv("HOME", home.path().toUtf8());
    qputenv("XDG_CONFIG_HOME", (home.path() + "/.config").toUtf8());
    qputenv("XDG_DATA_HOME", (home.path() + "/.local/share").toUtf8());
    QApplication app(argc, argv);
    koravel::SetSettingsFile(home.path() + "/.config/Koravel2/Koravel2.ini");
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
