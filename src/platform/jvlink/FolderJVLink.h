#pragma once

#include "platform/jvlink/JVLink.h"

#include <QFile>
#include <QTimer>
#include <memory>
#include <vector>

namespace koravel {

// The window of "JV-Link設定", which the library of windows provides.
class JVFoldersDialog {
public:
    virtual ~JVFoldersDialog() = default;
    // Shows the two folders; true with them changed in place (blanks trimmed) when the user takes them.
    virtual bool ask(QString& dataFolder, QString& remoteFolder) = 0;
};
// Installed once at start-up; until then the settings dialog changes nothing.
void InstallJVFoldersDialog(JVFoldersDialog* dialog);

// The race-data component over a data folder:
//   <data>/stored/<data spec>/<name><YYYYMMDDhhmmss>.<ext>   stored data, chosen by time stamp
//   <data>/rt/<data spec>/<key>/<file>                       real-time data, every file of the key
// A remote folder of the same layout stands for the provider's server: stored files found
// only there are copied into the data folder in the background while the program reads.
// Data specs and keys are checked against fixed lists and digit patterns before any path is
// made of them.
class FolderJVLink : public JVLink {
public:
    explicit FolderJVLink(QString dataFolder, QString remoteFolder = {});
    ~FolderJVLink() override;

    // Folders from the settings "JVDataFolder" (default <program>/JVData) and "JVRemoteFolder".
    static std::unique_ptr<FolderJVLink> FromSettings(const QString& programFolder);

    const QString& dataFolder() const { return data_; }
    const QString& remoteFolder() const { return remote_; }
    // Used from the next open on.
    void setFolders(QString dataFolder, QString remoteFolder);

    int JVInit(const QString& softwareId) override;
    int JVOpen(const QString& dataSpec, const QString& fromTime, int option, int& readCount, int& downloadCount,
               QString& lastFileTimestamp) override;
    int JVStatus() override;
    int JVRTOpen(const QString& dataSpec, const QString& key) override;
    int JVRead(QByteArray& buffer, int size, QString& fileName) override;
    int JVSkip() override;
    int JVClose() override;
    // "JV-Link設定": the data folder and the remote folder; always 0.
    int JVSetUIProperties() override;

    // Milliseconds between two background copies.
    static constexpr int kDownloadTickMs = 20;

private:
    struct Entry {
        QString name;
        QString stamp;   // 14 digits; empty for real-time files
        QString path;    // in the data folder
        QString remote;  // in the remote folder when it has to be copied
        bool ready = true;
    };

    void downloadNext();
    void closeFile();
    // The next line of the current file without its line end; false at its end.
    bool nextLine(const char*& line, qsizetype& length);

    QString data_;
    QString remote_;
    bool initialised_ = false;
    bool open_ = false;

    std::vector<Entry> files_;
    size_t current_ = 0;  // the file being read (or next to read)

    // Background copy.
    QTimer timer_;
    size_t nextDownload_ = 0;
    int downloaded_ = 0;
    int downloads_ = 0;
    bool downloadFailed_ = false;

    // The file being read and its read buffer.
    QFile file_;
    bool fileOpen_ = false;
    QByteArray buf_;
    qsizetype pos_ = 0;
    qsizetype end_ = 0;
    bool eof_ = false;
    bool skipping_ = false;  // passing over the rest of an over-long line
};

}  // namespace koravel
