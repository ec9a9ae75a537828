/*
 * Keeps per-user settings in an INI file through a QSettings created on first use. Each store goes
 * both into that object and into an unsaved map; it is synced at once unless a SettingsBatch is
 * open. After a failed sync the object is dropped, and the next use rebuilds it and replays the
 * unsaved values. Installation settings are read separately from the program folder.
 */
#include "platform/settings/Settings.h"

#include "platform/Error.h"
#include "platform/sys/Files.h"

#include <QDir>
#include <QEvent>
#include <QMap>
#include <QSettings>
#include <QStandardPaths>
#include <memory>

namespace koravel {

namespace {

// Empty means the default per-user path.
QString& overridePath() {
    static QString path;
    return path;
}

// Writes only when told to: Qt's own write at the next turn of the event loop would
// split a batch whose handler shows a box.
class SettingsFileStore : public QSettings {
public:
    using QSettings::QSettings;

protected:
    // UpdateRequest is reported as handled, so QSettings' deferred sync never runs and the file is
    // written only by writeFile.
    bool event(QEvent* e) override { return e->type() == QEvent::UpdateRequest || QSettings::event(e); }
};

struct Store {
    std::unique_ptr<QSettings> file;
    QMap<QString, QString> unsaved;  // stored since the last write that reached the file
    int batches = 0;                 // open SettingsBatch scopes
};

Store& store() {
    static Store s;
    return s;
}

QSettings& settings() {
    Store& s = store();
    if (!s.file) {
        // The group is begun at once so keys are plain names inside the "Settings" section, and
        // pending values are replayed into it.
        s.file = std::make_unique<SettingsFileStore>(SettingsFile(), QSettings::IniFormat);
        s.file->beginGroup(QStringLiteral("Settings"));
        for (auto it = s.unsaved.cbegin(); it != s.unsaved.cend(); ++it)
            s.file->setValue(it.key(), it.value());
    }
    return *s.file;
}

// Writes every store not yet in the file; false when the file could not be written.
bool writeFile() {
    Store& s = store();
    // Nothing stored since the last good write means no sync.
    if (s.unsaved.isEmpty())
        return true;
    QSettings& f = settings();
    f.sync();
    const QSettings::Status status = f.status();
    // A status stays for the object's life: the next write starts with a fresh one.
    if (status != QSettings::NoError)
        s.file.reset();
    // Only AccessError keeps the unsaved values; any other status clears them and reports success.
    if (status == QSettings::AccessError)
        return false;
    s.unsaved.clear();
    return true;
}

[[noreturn]] void writeFailed() {
    throw Error(QStringLiteral("SaveSetting"), kErrPathAccess,
                QStringLiteral("設定ファイルに書き込めないため、設定を保存できませんでした。（%1）").arg(SettingsFile()));
}

}  // namespace

QString SettingsFile() {
    if (!overridePath().isEmpty())
        return overridePath();
    return UserBaseFolder("XDG_CONFIG_HOME", QStringLiteral(".config")) + QStringLiteral("/Koravel2/Koravel2.ini");
}

void SetSettingsFile(const QString& path) {
    Store& s = store();
    // Both are dropped so that values pending for the old file do not reach the new one.
    s.file.reset();
    s.unsaved.clear();
    overridePath() = path;
}

QString GetSetting(const QString& key, const QString& defaultValue) {
    return settings().value(key, defaultValue).toString();
}

void SaveSetting(const QString& key, const QString& value) {
    Store& s = store();
    settings().setValue(key, value);
    s.unsaved.insert(key, value);
    // Inside a batch the value is only recorded.
    if (s.batches == 0 && !writeFile())
        writeFailed();
}

SettingsBatch::SettingsBatch() { ++store().batches; }

SettingsBatch::~SettingsBatch() {
    // A batch ended by its destructor writes without throwing.
    if (open_)
        end(false);
}

void SettingsBatch::write() {
    if (open_)
        end(true);
}

void SettingsBatch::end(bool report) {
    open_ = false;
    // Only the end that brings the count to zero writes; inner batches just decrement.
    if (--store().batches == 0 && !writeFile() && report)
        writeFailed();
}

InstallSettings InstallSettings::load(const QString& programFolder) {
    QSettings ini(programFolder + QStringLiteral("/Koravel2.ini"), QSettings::IniFormat);
    ini.beginGroup(QStringLiteral("Installation"));
    InstallSettings s;
    const auto host = [&ini](const QString& key) {
        QString v = ini.value(key).toString().trimmed();
        while (v.endsWith(QLatin1Char('/')))
            v.chop(1);
        return v;
    };
    s.publisherServer = host(QStringLiteral("PublisherServer"));
    s.ipatHost = host(QStringLiteral("IpatHost"));
    s.accountHost = host(QStringLiteral("AccountHost"));
    s.ipatCaFile = ini.value(QStringLiteral("IpatCaFile")).toString().trimmed();
    // A relative CA path is taken against the program folder.
    if (!s.ipatCaFile.isEmpty() && QDir::isRelativePath(s.ipatCaFile))
        s.ipatCaFile = QDir(programFolder).filePath(s.ipatCaFile);
    s.databasePassword = ini.value(QStringLiteral("DatabasePassword")).toString();
    s.chatHost = ini.value(QStringLiteral("ChatHost")).toString().trimmed();
    s.chatRoom = ini.value(QStringLiteral("ChatRoom"), QStringLiteral("1")).toString().trimmed();
    static const char* const kTimeServers[] = {"ntp.nict.jp",          "ntp.jst.mfeed.ad.jp", "ntp1.jst.mfeed.ad.jp",
                                               "ntp2.jst.mfeed.ad.jp", "ntp3.jst.mfeed.ad.jp", "jp.pool.ntp.org"};
    // TimeServer1 to TimeServer6 each default to the built-in host at the same position.
    for (int i = 0; i < 6; ++i)
        s.timeServers << ini.value(QStringLiteral("TimeServer%1").arg(i + 1), QLatin1String(kTimeServers[i]))
                             .toString()
                             .trimmed();
    return s;
}

}  // namespace koravel
