#include "app/Startup.h"

#include "platform/Error.h"
#include "platform/net/HttpGet.h"
#include "platform/num/Digits.h"
#include "platform/settings/Settings.h"
#include "platform/sys/Clock.h"
#include "platform/sys/Process.h"
#include "platform/prompt/MsgBox.h"
#include "app/MDIfrmMain.h"
#include "maintenance/Compact.h"
#include "shell/Globals.h"
#include "shell/ReportError.h"
#include "app/frmStart.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QUrl>
#include <memory>

namespace koravel {

namespace {

constexpr qint64 kVersionWaitMs = 30'000;
// The version file holds three digits. An error page of the server, which
// lets the start go on, is some KiB; 256 KiB takes any of them.
constexpr qint64 kVersionFileLimit = 256 * 1024;

std::function<void(const SplashNotice&)>& retentionCleanup() {
    static std::function<void(const SplashNotice&)> f;
    return f;
}

// Held for the whole run so that a second copy can tell.
std::unique_ptr<InstanceLock>& instanceLock() {
    static std::unique_ptr<InstanceLock> lock;
    return lock;
}

void takeInstanceLock() {
    auto lock = std::make_unique<InstanceLock>(gAppPath + QLatin1Char('/') + kLockFile);
    if (!lock->acquire())
        throw Error(QStringLiteral("RunStartup"), kErrAlreadyRunning,
                    QStringLiteral("プログラムは既に起動しています。"));
    instanceLock() = std::move(lock);
}

short readSaveKikan() {
    bool ok = false;
    const int days = GetSetting(QStringLiteral("cboSaveKikan"), QStringLiteral("20")).trimmed().toInt(&ok);
    if (!ok || days < -32768 || days > 32767)
        throw Error(QStringLiteral("RunStartup"), 13, QStringLiteral("型が一致しません。（保存期間の設定）"));
    return short(days);
}

void closeDatabase() {
    if (gDB)
        gDB->close();
    gDB.reset();
}

// Every end but the main window's: the connection closed, the folder free for the next start.
void endRun() {
    closeDatabase();
    instanceLock().reset();
}

}  // namespace

void SetRetentionCleanup(std::function<void(const SplashNotice&)> cleanup) { retentionCleanup() = std::move(cleanup); }

bool IsNewerVersion(const QString& answer, const QString& versionKey) {
    // The server answers digits; a line end after them is not part of the version.
    const QString digits = answer.trimmed();
    return AsciiDigits(digits) && QString::compare(digits, versionKey, Qt::CaseSensitive) > 0;
}

bool RunUpdater() {
    const QString updater = gAppPath + QLatin1Char('/') + kUpdaterFile;
    if (!QFileInfo(updater).isFile()) {
        Warn(QStringLiteral("アップデータの呼び出しに失敗しました。") + CR + QStringLiteral("手動でプログラムを更新してください。"));
        return false;
    }
    if (!TheProcesses().start(updater, gAppPath))
        throw Error(QStringLiteral("RunUpdater"), kErrFileNotFound,
                    QStringLiteral("アップデータ %1 を起動できません。").arg(kUpdaterFile));
    closeDatabase();
    return true;
}

VersionOutcome CheckVersion(const QString& publisherServer) {
    if (publisherServer.isEmpty())
        throw Error(QStringLiteral("CheckVersion"), kErrNetwork,
                    QStringLiteral("サーバーのアドレスが設定されていません（Koravel2.ini の PublisherServer）。"));
    const QUrl url(publisherServer + QStringLiteral("/koravel2/version/version.dat?") + NowStamp());
    if (!url.isValid() || url.scheme() != QLatin1String("http"))
        throw Error(QStringLiteral("CheckVersion"), kErrNetwork,
                    QStringLiteral("サーバーのアドレスが正しくありません（Koravel2.ini の PublisherServer）。"));

    HttpGet request;
    request.start(url, kVersionFileLimit);
    if (!WaitUntil([&] { return !request.stillExecuting(); }, kVersionWaitMs)) {
        request.abort();
        Warn(QStringLiteral("一定時間を過ぎてもサーバーからの") + CR + QStringLiteral("応答がビジー状態のため処理を中断します。"));
        return VersionOutcome::Stopped;
    }
    if (request.failed())
        throw Error(QStringLiteral("CheckVersion"), kErrNetwork + request.errorCode(), request.errorText());

    const QString answer = QString::fromLatin1(request.body());
    if (!IsNewerVersion(answer, VersionKey()))
        return VersionOutcome::NoNewer;

    const QString v = answer.trimmed();
    MsgBox(QStringLiteral("バージョンが") + v.mid(0, 1) + QLatin1Char('.') + v.mid(1, 1) + v.mid(2, 1) +
               QStringLiteral("に更新されています。") + CR + QStringLiteral("プログラムを更新します。"),
           vbOKOnly | vbInformation, kMessageTitle);
    return RunUpdater() ? VersionOutcome::UpdaterStarted : VersionOutcome::Stopped;
}

StartupEnd RunStartup(const QString& programFolder) {
    frmStart splash;
    splash.show();
    DoEvents();
    try {
        gAppPath = QDir::cleanPath(QDir(programFolder).absolutePath());
        if (!QDir::setCurrent(gAppPath))
            throw Error(QStringLiteral("RunStartup"), kErrPathAccess,
                        QStringLiteral("プログラムのフォルダに移動できません。"));
        // Before the lock: a start without a database writes nothing in the folder.
        if (!QFileInfo(gAppPath + QLatin1Char('/') + kDatabaseFile).isFile()) {
            MsgBox(QStringLiteral("データベースがありません"), vbOKOnly | vbExclamation, QStringLiteral("エラーメッセージ"));
            endRun();
            return StartupEnd::Ended;
        }
        takeInstanceLock();

        if (!QFileInfo(gAppPath + QLatin1Char('/') + kIniFile).isFile())
            throw Error(QStringLiteral("RunStartup"), kErrFileNotFound,
                        QStringLiteral("設定ファイル %1 がありません。").arg(kIniFile));
        const InstallSettings install = InstallSettings::load(gAppPath);
        // Without it every open would read as a wrong password.
        if (install.databasePassword.isEmpty())
            throw Error(QStringLiteral("RunStartup"), kErrGeneral,
                        QStringLiteral("データベースのパスワードが設定されていません（Koravel2.ini の DatabasePassword）。"));
        gDB = Database::open(gAppPath + QLatin1Char('/') + kDatabaseFile, install.databasePassword);
        // A compaction cut short by the end of the program. One that cannot be removed
        // now is removed, or reported, by the next compaction.
        RemoveCompactLeftovers();
        gSaveKikan = readSaveKikan();

        switch (CheckVersion(install.publisherServer)) {
        case VersionOutcome::UpdaterStarted:
            endRun();
            return StartupEnd::UpdaterStarted;
        case VersionOutcome::Stopped:
            endRun();
            return StartupEnd::Ended;
        case VersionOutcome::NoNewer:
            break;
        }

        // The clean-up reports its own failures; the start goes on after them.
        if (retentionCleanup())
            Guard(QStringLiteral("DeleteOldData"),
                  [&] { retentionCleanup()([&](const QString& text) { splash.ShowMessage(text); }); });
        splash.close();

        auto* main = new MDIfrmMain;
        main->show();
        main->Form_Activate();
        return StartupEnd::MainShown;
    } catch (...) {
        const Error e = AsError(std::current_exception(), QStringLiteral("RunStartup"));
        if (e.number() == kErrAlreadyRunning)
            Warn(QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName() +
                 QStringLiteral("は既に起動しています。"));
        else
            ReportError(e);
        delete MDIfrmMain::instance();
        if (e.number() == kErrAlreadyRunning)
            closeDatabase();  // the lock is the other copy's
        else
            endRun();
        return StartupEnd::Ended;
    }
}

}  // namespace koravel
