#include "updater/Update.h"

#include "platform/Error.h"
#include "platform/archive/Signature.h"
#include "platform/net/HttpGet.h"
#include "platform/sys/Clock.h"
#include "platform/sys/Process.h"
#include "platform/prompt/MsgBox.h"

#include <QUrl>
#include <algorithm>
#include <functional>
#include <map>
#include <optional>
#include <set>

namespace koravel {

namespace {

using Kind = Files::Kind;

const QString kNew = QStringLiteral("new");
const QString kOld = QStringLiteral("old");
// In the staging folder while files are placed: what each step of the placing does.
const QString kPlan = QStringLiteral("plan");
const QByteArray kPlanFolder = "folder";
const QByteArray kPlanAdded = "added";
const QByteArray kPlanReplaced = "replaced";
constexpr int kWaitStepMs = 50;

// Its signature is 64 bytes; an error page of the server fits too.
constexpr qint64 kSignatureLimit = 1024;
// The whole archive at the limit over a slow line of 256 kbit/s takes about
// 35 minutes: after an hour the download has failed, however it trickles.
constexpr qint64 kArchiveDeadlineMs = 60 * 60 * 1000;
// The signature is one small reply: twice the silence limit is plenty.
constexpr qint64 kSignatureDeadlineMs = 60'000;

[[noreturn]] void refuse(const QString& what) {
    throw Error(QStringLiteral("Update"), kErrGeneral, what);
}

bool isProgram(const QString& rel) {
    return rel == kProgramFile || rel == QLatin1String("Koravel2vu");
}

// Names of the top of the program folder that no archive member may take:
// the database and its journal, the settings, the lock, the user's data and
// what the updater keeps there while it works.
bool isReserved(const QString& top) {
    static const QStringList names = {QStringLiteral("kd.mdb"),      QStringLiteral("kd2.mdb"),
                                      QStringLiteral("Koravel2.ini"), QStringLiteral("Koravel2.lock"),
                                      QStringLiteral("JVData"),       kArchiveFile,
                                      kBackupFile,                    kStagingFolder,
                                      kUpdaterLockFile};
    for (const QString& n : names)
        if (top.compare(n, Qt::CaseInsensitive) == 0)
            return true;
    return top.startsWith(QLatin1String("kd.mdb-"), Qt::CaseInsensitive) ||
           top.startsWith(QLatin1String("kd2.mdb-"), Qt::CaseInsensitive);
}

// The back-up becomes the program again. Renaming one name of a file over another
// name of the same file does nothing, so that case only drops the back-up's name.
void RestoreBackup(Files& files, const QString& folder) {
    const QString program = folder + QLatin1Char('/') + kProgramFile;
    const QString backup = folder + QLatin1Char('/') + kBackupFile;
    if (files.sameFile(backup, program))
        files.remove(backup);
    else
        files.rename(backup, program);
}

bool quietly(const std::function<void()>& step) {
    try {
        step();
        return true;
    } catch (...) {
        return false;
    }
}

QString stagingOf(const QString& folder, const QString& part = {}, const QString& rel = {}) {
    QString p = folder + QLatin1Char('/') + kStagingFolder;
    if (!part.isEmpty())
        p += QLatin1Char('/') + part;
    if (!rel.isEmpty())
        p += QLatin1Char('/') + rel;
    return p;
}

// Puts back what the plan of the staging folder placed: replaced files from the
// staging folder, added files and folders removed, the latest first. Goes on past a
// step that fails; gives false when one did.
bool undoPlacement(Files& fs, const QString& folder) {
    const QString plan = stagingOf(folder, kPlan);
    if (fs.kind(plan) != Kind::File)
        return true;
    QList<QByteArray> lines = fs.read(plan).split('\n');
    std::reverse(lines.begin(), lines.end());
    bool ok = true;
    for (const QByteArray& line : lines) {
        const qsizetype tab = line.indexOf('\t');
        if (tab < 0)
            continue;
        const QByteArray step = line.left(tab);
        const QString rel = QString::fromUtf8(line.mid(tab + 1));
        if (MemberTarget(rel) != rel)
            continue;  // not a name the updater places
        const QString target = folder + QLatin1Char('/') + rel;
        const QString kept = stagingOf(folder, kOld, rel);
        if (step == kPlanReplaced && fs.kind(kept) == Kind::File)
            ok &= quietly([&] { fs.rename(kept, target); });
        else if (step == kPlanAdded && fs.kind(target) == Kind::File)
            ok &= quietly([&] { fs.remove(target); });
        else if (step == kPlanFolder && fs.kind(target) == Kind::Folder && fs.list(target).isEmpty())
            ok &= quietly([&] { fs.remove(target); });
    }
    return ok;
}

// The staging folder goes, its plan first: a staging folder without a plan holds
// nothing that has to go back.
void removeStaging(Files& fs, const QString& folder) {
    if (fs.kind(stagingOf(folder, kPlan)) != Kind::None)
        fs.remove(stagingOf(folder, kPlan));
    if (fs.exists(stagingOf(folder)))
        fs.removeTree(stagingOf(folder));
}

// Stages the archive's members inside the program folder, moves them into
// place and, on a failure, puts back what was there.
class Installer {
public:
    // `backupMade`: the program in place has its back-up, which restores it.
    Installer(Files& files, QString folder, bool backupMade)
        : fs_(files), folder_(std::move(folder)), backupMade_(backupMade) {}

    void stage(const std::vector<ArchiveMember>& members) {
        std::map<QString, const ArchiveMember*> byPath;  // a later member of one name wins
        for (const ArchiveMember& m : members) {
            const QString rel = MemberTarget(m.path);
            if (rel.isEmpty())
                refuse(QStringLiteral("書庫の %1 はプログラムのフォルダに置けません。").arg(m.path));
            if (m.kind != ArchiveMember::Kind::File && m.kind != ArchiveMember::Kind::Folder)
                refuse(QStringLiteral("書庫の %1 はファイルではありません。").arg(m.path));
            byPath[rel] = &m;
        }
        const auto program = byPath.find(kProgramFile);
        if (program == byPath.end() || program->second->kind != ArchiveMember::Kind::File)
            refuse(QStringLiteral("書庫に %1 がありません。").arg(kProgramFile));

        // Every folder a member needs, its parents first.
        std::set<QString> folders;
        for (const auto& [rel, m] : byPath) {
            QStringList parts = rel.split(QLatin1Char('/'));
            if (m->kind == ArchiveMember::Kind::File)
                parts.removeLast();
            for (qsizetype i = 1; i <= parts.size(); ++i)
                folders.insert(parts.mid(0, i).join(QLatin1Char('/')));
        }
        for (const auto& [rel, m] : byPath)
            if (m->kind == ArchiveMember::Kind::File && folders.count(rel))
                refuse(QStringLiteral("書庫の %1 はファイルとフォルダの両方です。").arg(rel));

        // What is in place already must be of the same kind: nothing lands on or through a link.
        for (const QString& rel : folders)
            if (const Kind k = fs_.kind(at(rel)); k != Kind::None && k != Kind::Folder)
                refuse(QStringLiteral("%1 はフォルダではありません。").arg(rel));
        for (const auto& [rel, m] : byPath)
            if (m->kind == ArchiveMember::Kind::File)
                if (const Kind k = fs_.kind(at(rel)); k != Kind::None && k != Kind::File)
                    refuse(QStringLiteral("%1 はファイルではありません。").arg(rel));

        removeStaging(fs_, folder_);
        fs_.makeFolder(staging());
        fs_.makeFolder(staging(kNew));
        fs_.makeFolder(staging(kOld));
        for (const QString& rel : folders) {
            fs_.makeFolder(staging(kNew, rel));
            fs_.makeFolder(staging(kOld, rel));
            folders_.push_back(rel);
        }
        for (const auto& [rel, m] : byPath) {
            if (m->kind != ArchiveMember::Kind::File)
                continue;
            const bool executable = isProgram(rel) || (m->mode & 0111);
            fs_.write(staging(kNew, rel), m->data, executable);
            if (fs_.read(staging(kNew, rel)) != m->data)
                refuse(QStringLiteral("%1 を正しく書き出せませんでした。").arg(rel));
            if (rel != kProgramFile)
                placeList_.push_back(rel);
        }
        placeList_.push_back(kProgramFile);  // last: the program is replaced when all else is in place
    }

    void place() {
        // Written before the first step, so that a run that ends half way can be undone.
        QByteArray plan;
        for (const QString& rel : folders_)
            if (fs_.kind(at(rel)) == Kind::None)
                plan += kPlanFolder + '\t' + rel.toUtf8() + '\n';
        for (const QString& rel : placeList_)
            if (rel != kProgramFile)
                plan += (fs_.kind(at(rel)) == Kind::File ? kPlanReplaced : kPlanAdded) + '\t' + rel.toUtf8() + '\n';
        fs_.write(staging(kPlan), plan, false);

        for (const QString& rel : folders_)
            if (fs_.kind(at(rel)) == Kind::None)
                fs_.makeFolder(at(rel));
        for (const QString& rel : placeList_) {
            if (rel != kProgramFile && fs_.kind(at(rel)) == Kind::File)
                fs_.link(at(rel), staging(kOld, rel));
            fs_.rename(staging(kNew, rel), at(rel));
        }
    }

    // Puts every file back as it was; goes on past a step that fails and then keeps
    // the staging folder, so that the next start can finish putting back.
    void rollBack() {
        bool ok = undoPlacement(fs_, folder_);
        if (backupMade_)
            ok &= quietly([&] { RestoreBackup(fs_, folder_); });
        if (ok)
            discard();
    }

    void discard() {
        quietly([&] { removeStaging(fs_, folder_); });
    }

private:
    QString at(const QString& rel) const { return folder_ + QLatin1Char('/') + rel; }
    QString staging(const QString& part = {}, const QString& rel = {}) const { return stagingOf(folder_, part, rel); }

    Files& fs_;
    QString folder_;
    std::vector<QString> folders_;
    std::vector<QString> placeList_;
    bool backupMade_;
};

}  // namespace

QString MemberTarget(const QString& memberPath) {
    QString p = memberPath;
    p.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (p.isEmpty() || p.startsWith(QLatin1Char('/')) || (p.size() >= 2 && p[1] == QLatin1Char(':')))
        return {};
    QStringList parts;
    for (const QString& part : p.split(QLatin1Char('/'))) {
        if (part.isEmpty() || part == QLatin1String("."))
            continue;
        if (part == QLatin1String(".."))
            return {};
        for (QChar c : part)
            if (c.unicode() < 0x20 || c.unicode() == 0x7f)
                return {};
        parts << part;
    }
    if (parts.isEmpty() || isReserved(parts.first()))
        return {};
    return parts.join(QLatin1Char('/'));
}

Update::Update(UpdateSetup setup, UpdateView& view) : setup_(std::move(setup)), view_(view), files_(TheFiles()) {}

void Update::yield() { DoEvents(); }

bool Update::download(const QString& path, qint64 limit, qint64 deadlineMs, const HttpReplyReader::Sink& sink,
                      QByteArray* body) {
    const QUrl url(setup_.publisherServer + path);
    if (!url.isValid() || url.scheme() != QLatin1String("http") || url.host().isEmpty())
        return false;
    HttpGet get;
    get.start(url, limit, sink);
    qint64 seen = -1;
    const QDateTime started = Now();
    QDateTime lastNews = started;
    while (get.stillExecuting()) {
        TheClock().pause(kWaitStepMs);
        const QDateTime now = Now();
        if (get.received() != seen) {
            seen = get.received();
            lastNews = now;
        } else if (lastNews.msecsTo(now) > setup_.silenceLimitMs) {
            get.abort();
            return false;
        }
        if (started.msecsTo(now) > deadlineMs) {
            get.abort();
            return false;
        }
    }
    if (get.failed())
        return false;
    if (body)
        *body = get.body();
    return true;
}

// The archive goes straight to its file, never whole into memory.
bool Update::downloadArchive() {
    std::unique_ptr<NewFile> file;
    try {
        file = files_.create(at(kArchiveFile), false);
    } catch (...) {
        return false;
    }
    qint64 size = 0;
    const auto sink = [&](const char* data, qsizetype n) {
        try {
            file->append(data, n);
            size += n;
            return true;
        } catch (...) {
            return false;
        }
    };
    if (!download(kArchivePath, kArchiveLimit, kArchiveDeadlineMs, sink, nullptr) || size == 0)
        return false;
    try {
        file->commit();
    } catch (...) {
        return false;
    }
    return true;
}

void Update::failDownload() {
    quietly([&] {
        if (files_.exists(at(kArchiveFile)))
            files_.remove(at(kArchiveFile));
    });
    MsgBox(kMsgDownloadFailed, vbOKOnly | vbCritical, kMessageTitle);
}

Update::End Update::run() {
    succeeded_ = false;
    try {
        RepairFolder(setup_.programFolder);
    } catch (...) {
        view_.setMessage(kMsgFailed);
        view_.finish();
        yield();
        return End::Result;
    }
    view_.advance();
    yield();

    view_.setMessage(kMsgDownloading);
    yield();
    view_.advance();
    yield();

    QByteArray signature;
    const bool got = downloadArchive() &&
                     download(kArchivePath + kSignatureSuffix, kSignatureLimit, kSignatureDeadlineMs, {}, &signature);
    view_.advance();
    yield();
    if (!got) {
        failDownload();
        return End::DownloadFailed;
    }
    view_.advance();
    yield();

    // The bytes checked here are the bytes extracted below, read once from the file.
    QByteArray archive;
    try {
        archive = files_.read(at(kArchiveFile));
    } catch (...) {
        failDownload();
        return End::DownloadFailed;
    }
    if (archive.size() > kArchiveLimit || !VerifySignature(archive, signature, setup_.publicKey)) {
        failDownload();
        return End::DownloadFailed;
    }
    view_.advance();
    yield();

    std::optional<Installer> installer;
    bool backupMade = false;
    try {
        if (files_.kind(at(kProgramFile)) == Kind::File) {
            if (files_.exists(at(kBackupFile)))
                files_.remove(at(kBackupFile));
            files_.link(at(kProgramFile), at(kBackupFile));
            backupMade = true;
        }
        installer.emplace(files_, setup_.programFolder, backupMade);
        view_.setMessage(kMsgExtracting);
        yield();
        installer->stage(ReadLzh(archive, kArchiveLimit));
        installer->place();
        if (files_.kind(at(kProgramFile)) != Kind::File)
            refuse(QStringLiteral("%1 がありません。").arg(kProgramFile));
        view_.advance();
        yield();
    } catch (...) {
        if (installer)
            installer->rollBack();
        quietly([&] {
            if (files_.exists(at(kArchiveFile)))
                files_.remove(at(kArchiveFile));
        });
        view_.setMessage(kMsgFailed);
        view_.finish();
        yield();
        return End::Result;
    }

    // Everything is in place; what is left only tidies up, and a leftover is removed next time.
    installer->discard();
    quietly([&] { files_.remove(at(kArchiveFile)); });
    if (backupMade)
        quietly([&] { files_.remove(at(kBackupFile)); });
    succeeded_ = true;
    view_.setMessage(kMsgDone);
    view_.advance();
    yield();
    yield();
    view_.finish();
    yield();
    return End::Result;
}

void Update::RepairFolder(const QString& programFolder) {
    Files& files = TheFiles();
    const QString program = programFolder + QLatin1Char('/') + kProgramFile;
    const QString backup = programFolder + QLatin1Char('/') + kBackupFile;
    if (files.kind(backup) == Kind::File && !files.exists(program))
        RestoreBackup(files, programFolder);
    if (files.kind(stagingOf(programFolder)) == Kind::Folder) {
        // A plan with the new program still staged: the run ended while it placed files,
        // before the program, and everything it placed goes back. Without the staged
        // program every file is in place and only the tidying up is left.
        if (files.kind(stagingOf(programFolder, kPlan)) == Kind::File &&
            files.kind(stagingOf(programFolder, kNew, kProgramFile)) == Kind::File &&
            !undoPlacement(files, programFolder))
            refuse(QStringLiteral("前回の更新で置いたファイルを元に戻せませんでした。"));
        removeStaging(files, programFolder);
    }
    // A back-up beside a program holds nothing more: it is the same file, or the run
    // placed the new program and ended before removing it.
    if (files.kind(backup) == Kind::File && files.kind(program) == Kind::File)
        files.remove(backup);
    const QString archive = programFolder + QLatin1Char('/') + kArchiveFile;
    if (files.kind(archive) == Kind::File)
        files.remove(archive);
}

bool Update::StartProgram(const QString& programFolder) {
    const QString program = programFolder + QLatin1Char('/') + kProgramFile;
    if (TheFiles().kind(program) != Kind::File)
        return false;
    return TheProcesses().start(program, programFolder);
}

}  // namespace koravel
