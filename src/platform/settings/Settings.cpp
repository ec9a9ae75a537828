#include "platform/settings/Settings.h"

#include "platform/sys/Files.h"

#include <QDir>
#include <QSettings>
#include <QStandardPaths>
#include <memory>

namespace koravel {

namespace {

QString& overridePath() {
    static QString path;
    return path;
}

std::unique_ptr<QSettings>& store() {
    static std::unique_ptr<QSettings> s;
    return s;
}

QSettings& settings() {
    auto& s = store();
    if (!s) {
        s = std::make_unique<QSettings>(SettingsFile(), QSettings::IniFormat);
        s->beginGroup(QStringLiteral("Settings"));
    }
    return *s;
}

}  // namespace

QString SettingsFile() {
    if (!overridePath().isEmpty())
        return overridePath();
    return UserBaseFolder("XDG_CONFIG_HOME", QStringLiteral(".config")) + QStringLiteral("/Koravel2/Koravel2.ini");
}

void SetSettingsFile(const QString& path) {
    store().reset();
    overridePath() = path;
}

QString GetSetting(const QString& key, const QString& defaultValue) {
    return settings().value(key, defaultValue).toString();
}

void SaveSetting(const QString& key, const QString& value) {
    settings().setValue(key, value);
    settings().sync();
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
    if (!s.ipatCaFile.isEmpty() && QDir::isRelativePath(s.ipatCaFile))
        s.ipatCaFile = QDir(programFolder).filePath(s.ipatCaFile);
    s.databasePassword = ini.value(QStringLiteral("DatabasePassword")).toString();
    s.chatHost = ini.value(QStringLiteral("ChatHost")).toString().trimmed();
    s.chatRoom = ini.value(QStringLiteral("ChatRoom"), QStringLiteral("1")).toString().trimmed();
    static const char* const kTimeServers[] = {"ntp.nict.jp",          "ntp.jst.mfeed.ad.jp", "ntp1.jst.mfeed.ad.jp",
                                               "ntp2.jst.mfeed.ad.jp", "ntp3.jst.mfeed.ad.jp", "jp.pool.ntp.org"};
    for (int i = 0; i < 6; ++i)
        s.timeServers << ini.value(QStringLiteral("TimeServer%1").arg(i + 1), QLatin1String(kTimeServers[i]))
                             .toString()
                             .trimmed();
    return s;
}

}  // namespace koravel
