/*
 * Serves the JV link calls from plain folders. JVOpen collects the stored files of YSCH or RACE
 * newer than a stamp, from the data folder and optionally from a remote folder. JVRTOpen collects
 * the real-time files of one spec and key. Remote files are copied in one per timer tick by
 * downloadNext, while JVStatus reports progress. JVRead then hands out one non-empty line per
 * call, ending in CRLF, walking files_ in order through a fixed buffer. The calls must follow
 * JVInit, then one open, then JVRead, JVSkip or JVStatus, then JVClose before the next open.
 */
#include "platform/jvlink/FolderJVLink.h"

#include "platform/Replaceable.h"
#include "platform/num/Digits.h"
#include "platform/settings/Settings.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <algorithm>
#include <cstring>

namespace koravel {

namespace {

// A line longer than this is refused as a broken record.
constexpr qsizetype kBufferSize = 1 << 20;

// Names temporary copies and keeps servableFiles from listing them.
const QLatin1String kPartSuffix(".part");

bool isStoredSpec(const QString& spec) {
    return spec == QLatin1String("YSCH") || spec == QLatin1String("RACE");
}

bool isRealTimeSpec(const QString& spec) {
    static const char* const specs[] = {"0B11", "0B12", "0B13", "0B14", "0B30", "0B41"};
    return std::any_of(std::begin(specs), std::end(specs), [&](const char* s) { return spec == QLatin1String(s); });
}

// The 14-digit time stamp that ends the name before its extension; empty when there is none.
QString stampOf(const QString& name) {
    // For example, "ABC12345678901234.dat" has base "ABC12345678901234", whose last 14 characters
    // are all digits, giving the stamp "12345678901234". "x.dat" gives an empty stamp, since its
    // base has fewer than 14 characters.
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    const QStringView base = QStringView(name).left(dot < 0 ? name.size() : dot);
    if (base.size() < 14 || !AsciiDigits(base.right(14)))
        return {};
    return base.right(14).toString();
}

// The temporary name a file is copied to before it is renamed into place.
QString partName(const QString& name) { return QLatin1Char('.') + name + kPartSuffix; }

// Regular files of a folder in name order: no links, folders, dot-files or unfinished copies.
QStringList servableFiles(const QString& folder) {
    QStringList names;
    const QFileInfoList list = QDir(folder).entryInfoList(QDir::Files | QDir::NoSymLinks, QDir::Name);
    for (const QFileInfo& fi : list) {
        const QString name = fi.fileName();
        if (fi.isSymLink() || !fi.isFile() || name.startsWith(QLatin1Char('.')) || name.endsWith(kPartSuffix))
            continue;
        names << name;
    }
    return names;
}

class NoFoldersDialog : public JVFoldersDialog {
public:
    // Declines, so with no dialog installed JVSetUIProperties saves and changes nothing.
    bool ask(QString&, QString&) override { return false; }
};

}  // namespace

void InstallJVFoldersDialog(JVFoldersDialog* dialog) { Replaceable<JVFoldersDialog>::Install(dialog); }

FolderJVLink::FolderJVLink(QString dataFolder, QString remoteFolder)
    : data_(std::move(dataFolder)), remote_(std::move(remoteFolder)) {
    timer_.setInterval(kDownloadTickMs);
    // The timer itself is the connection's context, so the connection ends with the timer.
    QObject::connect(&timer_, &QTimer::timeout, &timer_, [this] { downloadNext(); });
}

FolderJVLink::~FolderJVLink() = default;

std::unique_ptr<FolderJVLink> FolderJVLink::FromSettings(const QString& programFolder) {
    // An empty remote folder means JVOpen never plans downloads.
    return std::make_unique<FolderJVLink>(
        GetSetting(QStringLiteral("JVDataFolder"), programFolder + QStringLiteral("/JVData")),
        GetSetting(QStringLiteral("JVRemoteFolder"), QString()));
}

void FolderJVLink::setFolders(QString dataFolder, QString remoteFolder) {
    data_ = std::move(dataFolder);
    remote_ = std::move(remoteFolder);
}

int FolderJVLink::JVInit(const QString&) {
    initialised_ = true;
    return kJVOk;
}

int FolderJVLink::JVOpen(const QString& dataSpec, const QString& fromTime, int option, int& readCount,
                         int& downloadCount, QString& lastFileTimestamp) {
    // Outputs are cleared first, so every refusal below leaves them zero and empty.
    readCount = 0;
    downloadCount = 0;
    lastFileTimestamp.clear();
    if (!initialised_)
        return kJVNotInitialised;
    if (open_)
        return kJVAlreadyOpen;
    if (!isStoredSpec(dataSpec))
        return kJVBadDataSpec;
    // Stamps and fromTime are both 14 ASCII digits, so the string comparisons below order them as
    // numbers.
    if (fromTime.size() != 14 || !AsciiDigits(fromTime))
        return kJVBadFromTime;
    if (option < 1 || option > 4)
        return kJVBadOption;
    if (data_.isEmpty())
        return kJVNoData;

    const QString local = data_ + QStringLiteral("/stored/") + dataSpec;
    std::vector<Entry> files;
    QHash<QString, bool> here;
    for (const QString& name : servableFiles(local)) {
        const QString stamp = stampOf(name);
        // Local names are recorded even when too old, so a remote file of the same name is never
        // copied over a local one.
        here.insert(name, true);
        // Strictly newer: a stamp equal to fromTime is left out.
        if (!stamp.isEmpty() && stamp > fromTime)
            files.push_back({name, stamp, local + QLatin1Char('/') + name, QString(), true});
    }
    int downloads = 0;
    if (!remote_.isEmpty()) {
        const QString remote = remote_ + QStringLiteral("/stored/") + dataSpec;
        for (const QString& name : servableFiles(remote)) {
            const QString stamp = stampOf(name);
            if (here.contains(name) || stamp.isEmpty() || stamp <= fromTime)
                continue;
            // The local path is the copy's destination, and the entry starts not ready.
            files.push_back({name, stamp, local + QLatin1Char('/') + name, remote + QLatin1Char('/') + name, false});
            ++downloads;
        }
    }
    if (files.empty())
        return kJVNoData;
    // Merges local and remote files into time order, with names breaking ties between equal
    // stamps.
    std::sort(files.begin(), files.end(), [](const Entry& a, const Entry& b) {
        return a.stamp != b.stamp ? a.stamp < b.stamp : a.name < b.name;
    });

    files_ = std::move(files);
    current_ = 0;
    nextDownload_ = 0;
    downloaded_ = 0;
    downloads_ = downloads;
    downloadFailed_ = false;
    open_ = true;
    // The timer runs only when there is something to copy.
    if (downloads_ > 0)
        timer_.start();

    // Counts planned downloads too. After the sort, the last entry holds the newest stamp.
    readCount = int(files_.size());
    downloadCount = downloads_;
    lastFileTimestamp = files_.back().stamp;
    return kJVOk;
}

int FolderJVLink::JVStatus() {
    if (!initialised_)
        return kJVNotInitialised;
    if (!open_)
        return kJVNotOpen;
    // The number of copies finished so far, or the failure code once one copy failed.
    return downloadFailed_ ? kJVDownloadFailed : downloaded_;
}

int FolderJVLink::JVRTOpen(const QString& dataSpec, const QString& key) {
    if (!initialised_)
        return kJVNotInitialised;
    if (open_)
        return kJVAlreadyOpen;
    if (!isRealTimeSpec(dataSpec))
        return kJVBadDataSpec;
    if ((key.size() != 8 && key.size() != 12) || !AsciiDigits(key))
        return kJVBadKey;
    if (data_.isEmpty())
        return kJVNoData;

    const QString folder = data_ + QStringLiteral("/rt/") + dataSpec + QLatin1Char('/') + key;
    std::vector<Entry> files;
    // Real-time files have no stamp: all are local, ready, and served in name order.
    for (const QString& name : servableFiles(folder))
        files.push_back({name, QString(), folder + QLatin1Char('/') + name, QString(), true});
    if (files.empty())
        return kJVNoData;

    files_ = std::move(files);
    current_ = 0;
    // Set past the end, so downloadNext finds nothing to copy.
    nextDownload_ = files_.size();
    downloaded_ = 0;
    downloads_ = 0;
    downloadFailed_ = false;
    open_ = true;
    return kJVOk;
}

void FolderJVLink::downloadNext() {
    // Passes over local files and copies already done.
    while (nextDownload_ < files_.size() && files_[nextDownload_].ready)
        ++nextDownload_;
    if (!open_ || nextDownload_ >= files_.size() || downloadFailed_) {
        timer_.stop();
        return;
    }
    Entry& e = files_[nextDownload_];
    const QFileInfo target(e.path);
    // The copy lands under the part name first and is renamed into place, so a reader never lists
    // a half-copied file.
    const QString part = target.absolutePath() + QLatin1Char('/') + partName(e.name);
    bool ok = QDir().mkpath(target.absolutePath());
    if (ok) {
        // QFile::copy does not overwrite an existing file, so a part left behind earlier is
        // removed first.
        QFile::remove(part);
        ok = QFile::copy(e.remote, part);
    }
    // QFile::rename also refuses an existing target, which is then accepted only if it is a
    // regular file.
    if (ok && !QFile::rename(part, e.path)) {
        // Someone put the file in place meanwhile: take theirs.
        ok = QFileInfo(e.path).isFile();
    }
    QFile::remove(part);
    if (!ok) {
        // One failed copy ends all downloading; JVStatus and JVRead report it from then on.
        downloadFailed_ = true;
        timer_.stop();
        return;
    }
    e.ready = true;
    ++downloaded_;
    ++nextDownload_;
    if (downloaded_ >= downloads_)
        timer_.stop();
}

void FolderJVLink::closeFile() {
    if (fileOpen_)
        file_.close();
    fileOpen_ = false;
    pos_ = end_ = 0;
    eof_ = false;
    skipping_ = false;
}

// Yields a pointer into buf_ that stays valid until the next call. A final line without a newline
// is still yielded at end of file.
bool FolderJVLink::nextLine(const char*& line, qsizetype& length) {
    for (;;) {
        if (pos_ < end_) {
            const char* from = buf_.constData() + pos_;
            if (const void* nl = std::memchr(from, '\n', size_t(end_ - pos_))) {
                const qsizetype n = static_cast<const char*>(nl) - from;
                pos_ += n + 1;
                // This newline ends the rest of an over-long line, which is dropped.
                if (skipping_) {
                    skipping_ = false;
                    continue;
                }
                line = from;
                length = n;
                return true;
            }
        }
        if (eof_) {
            // At end of file, a tail that belongs to a skipped line is dropped too.
            if (pos_ >= end_ || skipping_)
                return false;
            line = buf_.constData() + pos_;
            length = end_ - pos_;
            pos_ = end_;
            return true;
        }
        // While skipping, the buffered bytes belong to the over-long line and are discarded rather
        // than kept.
        const qsizetype rest = skipping_ ? 0 : end_ - pos_;
        if (rest > 0 && pos_ > 0)
            std::memmove(buf_.data(), buf_.constData() + pos_, size_t(rest));
        pos_ = 0;
        end_ = rest;
        // Reached only when the kept partial line fills the whole buffer. The yielded length
        // equals kBufferSize, which JVRead refuses.
        if (end_ == kBufferSize) {
            // No line end in a whole buffer: one over-long line; the rest of it is passed over.
            line = buf_.constData();
            length = end_;
            pos_ = end_;
            skipping_ = true;
            return true;
        }
        const qint64 n = file_.read(buf_.data() + end_, kBufferSize - end_);
        // A read error is treated like the end of the file.
        if (n <= 0)
            eof_ = true;
        else
            end_ += qsizetype(n);
    }
}

int FolderJVLink::JVRead(QByteArray& buffer, int size, QString& fileName) {
    if (!initialised_)
        return kJVNotInitialised;
    if (!open_)
        return kJVNotOpen;
    for (;;) {
        if (current_ >= files_.size()) {
            fileName.clear();
            return kJVOk;
        }
        const Entry& e = files_[current_];
        fileName = e.name;
        if (!fileOpen_) {
            // An unfinished download makes the caller retry; the same file is tried on the next
            // call.
            if (!e.ready)
                return downloadFailed_ ? kJVDownloadFailed : kJVDownloading;
            file_.setFileName(e.path);
            if (!file_.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) {
                // An unopenable file is passed over, so the next call moves on to the following
                // one.
                ++current_;
                return kJVFileMissing;
            }
            if (buf_.size() != kBufferSize)
                buf_.resize(kBufferSize);
            fileOpen_ = true;
            pos_ = end_ = 0;
            eof_ = false;
            skipping_ = false;
        }
        const char* line = nullptr;
        qsizetype length = 0;
        if (!nextLine(line, length)) {
            closeFile();
            ++current_;
            // Reported once per file; the next call opens the next file.
            return kJVReadEndOfFile;
        }
        // LF and CRLF files give the same lines, and empty lines are skipped.
        if (length > 0 && line[length - 1] == '\r')
            --length;
        if (length == 0)
            continue;
        const qsizetype total = length + 2;
        // For example, a 10-byte line needs size of at least 12. The refused line is already
        // consumed, so the next call goes on with the line after it.
        if (total > size || length >= kBufferSize)
            return kJVFileBroken;
        buffer.resize(total);
        char* out = buffer.data();
        std::memcpy(out, line, size_t(length));
        out[length] = '\r';
        out[length + 1] = '\n';
        return int(total);
    }
}

// Drops the rest of the current file, whether or not it was opened.
int FolderJVLink::JVSkip() {
    if (!initialised_)
        return kJVNotInitialised;
    if (!open_)
        return kJVNotOpen;
    if (current_ < files_.size()) {
        closeFile();
        ++current_;
    }
    return kJVOk;
}

// Resets everything, so it also succeeds when nothing is open.
int FolderJVLink::JVClose() {
    timer_.stop();
    closeFile();
    files_.clear();
    current_ = 0;
    nextDownload_ = 0;
    downloaded_ = 0;
    downloads_ = 0;
    downloadFailed_ = false;
    open_ = false;
    return kJVOk;
}

int FolderJVLink::JVSetUIProperties() {
    static NoFoldersDialog none;
    QString data = data_;
    QString remote = remote_;
    // The dialog edits copies; only when it accepts are both folders saved through one batch and
    // applied to later opens.
    if (Replaceable<JVFoldersDialog>::Use(none).ask(data, remote)) {
        SettingsBatch batch;
        SaveSetting(QStringLiteral("JVDataFolder"), data);
        SaveSetting(QStringLiteral("JVRemoteFolder"), remote);
        batch.write();
        setFolders(data, remote);
    }
    return kJVOk;
}

}  // namespace koravel
