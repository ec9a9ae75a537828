#pragma once

#include <QString>
#include <QStringList>

namespace koravel {

// The per-user settings store: application "Koravel2", section "Settings".
// Every value is text; the default applies while the key is absent.
// A store outside a SettingsBatch is written to the file at once. A write that
// cannot reach the file throws Error; the value stays in the store and goes with
// the next write.
QString GetSetting(const QString& key, const QString& defaultValue = QString());
void SaveSetting(const QString& key, const QString& value);

// The stores a window makes together (on closing, on OK): while a batch is open they
// are kept, and they reach the file in one write when the outermost batch ends.
//
//     SettingsBatch batch;
//     SaveSetting(...); SaveSetting(...);
//     batch.write();
//
// A batch left without write() (a failure on its way) still writes what it holds,
// reporting nothing.
class SettingsBatch {
public:
    SettingsBatch();
    ~SettingsBatch();
    SettingsBatch(const SettingsBatch&) = delete;
    SettingsBatch& operator=(const SettingsBatch&) = delete;

    // Ends the batch; the outermost one writes the file and throws Error when it cannot.
    void write();

private:
    void end(bool report);
    bool open_ = true;
};

// Where the store lives (an INI file). Tests point it at a temporary folder.
QString SettingsFile();
void SetSettingsFile(const QString& path);

// Installation settings: Koravel2.ini in the program folder, section
// "Installation", read once; keys that are absent take the built-in defaults.
// A password or key is never built in: its default comes with the installed file.
struct InstallSettings {
    QString chatHost;          // the chat service: host[:port], and its room number
    QString chatRoom;
    QStringList timeServers;   // six time-server hosts (host or host:port), in their order
    QString publisherServer;   // e.g. http://host:port, no trailing slash
    QString databasePassword;
    // The betting site's two hosts (https://host[:port], no trailing slash) and a PEM
    // file of certificates trusted besides the system's (a test or demo CA), if any.
    QString ipatHost;
    QString accountHost;
    QString ipatCaFile;

    static InstallSettings load(const QString& programFolder);
};

}  // namespace koravel
