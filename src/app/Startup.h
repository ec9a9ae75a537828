#pragma once

#include <QString>
#include <functional>

namespace koravel {

// How the start-up ended.
enum class StartupEnd {
    MainShown,       // the main window is up; run the event loop
    UpdaterStarted,  // the updater runs; end now
    Ended,           // stopped after a message; end now
};

// The start-up of the main program, run once before any window is usable.
StartupEnd RunStartup(const QString& programFolder);

enum class VersionOutcome { NoNewer, UpdaterStarted, Stopped };

// Asks the publisher's server for the current version and hands over to the
// updater when a newer one is announced. A failed request throws.
VersionOutcome CheckVersion(const QString& publisherServer);

// Starts the updater of the program folder; gives false when it is not there.
bool RunUpdater();

// Whether `answer` announces a version newer than `versionKey`.
bool IsNewerVersion(const QString& answer, const QString& versionKey);

// A short text shown on the splash window while the start works; "" takes it away.
using SplashNotice = std::function<void(const QString& text)>;
// The retention clean-up the start-up runs before the main window shows.
void SetRetentionCleanup(std::function<void(const SplashNotice&)> cleanup);

// Names of the program files in the program folder.
inline const QString kUpdaterFile = QStringLiteral("Koravel2vu");
inline const QString kDatabaseFile = QStringLiteral("kd.mdb");
inline const QString kLockFile = QStringLiteral("Koravel2.lock");
inline const QString kIniFile = QStringLiteral("Koravel2.ini");

}  // namespace koravel
