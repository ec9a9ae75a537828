#pragma once

#include "platform/archive/Lzh.h"
#include "platform/net/HttpReply.h"
#include "platform/sys/Files.h"

#include <QByteArray>
#include <QString>
#include <vector>

namespace koravel {

// Names in the program folder.
inline const QString kProgramFile = QStringLiteral("Koravel2");
inline const QString kBackupFile = QStringLiteral("Koravel2_back");
inline const QString kArchiveFile = QStringLiteral("koravel2.lzh");
inline const QString kStagingFolder = QStringLiteral(".Koravel2_update");
inline const QString kUpdaterLockFile = QStringLiteral("Koravel2vu.lock");
inline const QString kArchivePath = QStringLiteral("/koravel2/upd/koravel2.lzh");
inline const QString kSignatureSuffix = QStringLiteral(".sig");
// The update archive: the program and its files pack into a few MiB; 64 MiB
// leaves room for many versions of growth. Its members unpack to no more than this either.
inline constexpr qint64 kArchiveLimit = 64 * 1024 * 1024;

inline const QString kMsgDownloading = QStringLiteral("更新ファイルをダウンロードしています。");
inline const QString kMsgExtracting = QStringLiteral("更新ファイルを解凍しています。");
inline const QString kMsgDownloadFailed = QStringLiteral("更新ファイルのダウンロードに失敗しました。");
inline const QString kMsgDone = QStringLiteral("プログラムのバージョンアップが正常終了しました。");
inline const QString kMsgFailed = QStringLiteral("プログラムのバージョンアップに失敗しました。");

// What the update shows while it runs; the window implements it.
class UpdateView {
public:
    virtual ~UpdateView() = default;
    virtual void setMessage(const QString& text) = 0;
    // Raises the progress by one step of seven.
    virtual void advance() = 0;
    // The end: the OK button shown, the progress back to 0 and hidden.
    virtual void finish() = 0;
};

struct UpdateSetup {
    QString programFolder;     // absolute, no trailing separator
    QString publisherServer;   // http://host[:port]
    QByteArray publicKey;      // the publisher's Ed25519 key, 32 bytes
    qint64 silenceLimitMs = 30'000;  // a download that receives nothing this long has failed
};

// The update, step by step, as the updater's window runs it.
class Update {
public:
    enum class End {
        DownloadFailed,  // the box was shown; nothing changed; the updater ends
        Result,          // a result is shown; the updater waits for OK
    };

    Update(UpdateSetup setup, UpdateView& view);
    End run();
    bool succeeded() const { return succeeded_; }

    // A folder an update left half way is put back as it was before that update, or,
    // when its new program was in place, made as the update leaves it; either way no
    // back-up, staging folder or archive is left.
    static void RepairFolder(const QString& programFolder);
    // Starts the main program when it is there; true when started.
    static bool StartProgram(const QString& programFolder);

private:
    QString at(const QString& name) const { return setup_.programFolder + QLatin1Char('/') + name; }
    void yield();
    // One GET of the publisher's server within `limit` bytes and `deadlineMs`
    // (and the silence limit); the body goes to `sink`, or else to `body`.
    bool download(const QString& path, qint64 limit, qint64 deadlineMs, const HttpReplyReader::Sink& sink,
                  QByteArray* body);
    bool downloadArchive();
    void failDownload();
    void install(const QByteArray& archive);
    void cleanUp();

    UpdateSetup setup_;
    UpdateView& view_;
    Files& files_;
    bool succeeded_ = false;
};

// The place of an archive member inside the program folder: its path with '/'
// between folders, or empty when it may not land there (absolute, "..", a drive,
// the database, the installation settings, the user's data, the updater's own files).
QString MemberTarget(const QString& memberPath);

}  // namespace koravel
