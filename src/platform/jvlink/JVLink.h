#pragma once

#include <QByteArray>
#include <QString>

namespace koravel {

// The race-data component: stored data by data spec and from-time, real-time
// data by data spec and key. Results are the component's own codes:
//   JVOpen / JVRTOpen: 0 opened, -1 nothing for this request, -1xx/-2xx/-4xx/-5xx failures
//   JVStatus: files fetched so far (0 .. download count), or -201, -203, -502 ...
//   JVRead: > 0 one record (its length in bytes), -1 end of one file, 0 all read, < -1 failure
class JVLink {
public:
    virtual ~JVLink() = default;

    virtual int JVInit(const QString& softwareId) = 0;
    virtual int JVOpen(const QString& dataSpec, const QString& fromTime, int option, int& readCount,
                       int& downloadCount, QString& lastFileTimestamp) = 0;
    virtual int JVStatus() = 0;
    virtual int JVRTOpen(const QString& dataSpec, const QString& key) = 0;
    // One record as code page 932 bytes, CR LF included.
    virtual int JVRead(QByteArray& buffer, int size, QString& fileName) = 0;
    virtual int JVSkip() = 0;
    virtual int JVClose() = 0;
    // The component's own settings dialog.
    virtual int JVSetUIProperties() = 0;
};

// Result codes the program names.
enum JVCode : int {
    kJVOk = 0,
    kJVNoData = -1,
    kJVReadEndOfFile = -1,
    kJVSetupCancelled = -2,
    kJVDownloading = -3,
    kJVBadDataSpec = -111,
    kJVBadFromTime = -112,
    kJVBadKey = -114,
    kJVBadOption = -115,
    kJVBadSpecOption = -116,
    kJVNotInitialised = -201,
    kJVAlreadyOpen = -202,
    kJVNotOpen = -203,
    kJVBadRegistry = -211,
    kJVInternal = -401,
    kJVFileEmpty = -402,
    kJVFileBroken = -403,
    kJVServer404 = -411,
    kJVServer403 = -412,
    kJVServerStatus = -413,
    kJVServerAnswer = -421,
    kJVServerInternal = -431,
    kJVSetupCdRom = -501,
    kJVDownloadFailed = -502,
    kJVFileMissing = -503,
    kJVMaintenance = -504,
};

inline constexpr int kJVReadBufferSize = 200000;

}  // namespace koravel
