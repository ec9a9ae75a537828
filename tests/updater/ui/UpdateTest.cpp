/*
 * Drives the updater end to end against a local publisher server and a temporary program folder,
 * then checks everything the folder holds afterwards. FaultyFiles is installed as the Files
 * implementation for each fixture's lifetime. It forwards to the real file system while injecting
 * one failure, altered read bytes, a swap of the archive after its check, or a kill before a
 * numbered change. Each UpdateCase arranges one deviation from a good signed archive, runs
 * Form_Load, and compares the message or download box, the whole listing and whether the program
 * was started.
 */
#include "platform/Error.h"
#include "platform/sys/Files.h"
#include "tests/support/TestSupport.h"
#include "tools/sign/Sign.h"
#include "tools/sim/LzhWriter.h"
#include "tools/sim/PublisherServer.h"
#include "updater/Update.h"
#include "updater/ui/frmKoravel2vu.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <unistd.h>

using namespace koravel;
using namespace koravel::test;
using koravel::sim::LzhWriter;

namespace {

// One key pair is generated on first use and shared by every test: its secret key signs the served
// archives and its public key goes into setup().
const sign::KeyPair& publisherKey() {
    static const sign::KeyPair k = sign::GenerateKeyPair();
    return k;
}

// The real files, with one operation on one file made to fail, or one read made to
// give other bytes; also notes what the archive file held when the staging began.
class FaultyFiles : public Files {
public:
    enum class Op { None, Write, Rename, Link, Remove, MakeFolder, Read };
    // While this object lives, the updater's file operations go through it; the destructor
    // restores the default with SetFiles(nullptr).
    FaultyFiles() { SetFiles(this); }
    ~FaultyFiles() override { SetFiles(nullptr); }

    // The one operation on the one absolute path that throws, or for Read returns altered bytes.
    Op failOp = Op::None;
    QString failPath;
    // A run killed before its change number `killAt` (counted from 1): that change and
    // every later one are refused, so the folder stays as the kill left it.
    int killAt = 0;
    // Counts the changes that passed check since it was last reset; the kill tests reset it to 0
    // before each run.
    int changes = 0;
    bool killed() const { return killAt > 0 && changes >= killAt; }
    // The changes made, as "rename <from>" and so on.
    QStringList made;
    QString archivePath, stagingPath;
    // The archive's bytes at the moment the staging folder was created, empty when that never
    // happened.
    std::optional<QByteArray> archiveAtStaging;
    // Put in place of the archive file right after it was read for the check (someone swapping it).
    std::optional<QByteArray> swapArchive;

    // Queries go straight to the real files and are neither counted as changes nor recorded.
    Kind kind(const QString& p) override { return real().kind(p); }
    QStringList list(const QString& p) override { return real().list(p); }
    bool sameFile(const QString& a, const QString& b) override { return real().sameFile(a, b); }
    // The real bytes are read before any swap. The swap is written through real(), uncounted and
    // unrecorded, so the caller checks the original bytes while the file now holds others. A hit
    // appends "!" so the content no longer matches.
    QByteArray read(const QString& p) override {
        const QByteArray b = real().read(p);
        if (p == archivePath && swapArchive)
            real().write(p, *swapArchive, false);
        return hit(Op::Read, p) ? b + "!" : b;
    }
    void write(const QString& p, const QByteArray& d, bool x) override {
        check(Op::Write, p);
        real().write(p, d, x);
        made << QStringLiteral("write ") + p;
    }
    // check runs before the file is opened, so a failure or kill throws before anything is
    // created; the write itself happens later through the returned NewFile.
    std::unique_ptr<NewFile> create(const QString& p, bool x) override {
        check(Op::Write, p);
        made << QStringLiteral("write ") + p;
        return real().create(p, x);
    }
    void rename(const QString& a, const QString& b) override {
        // The comma sequence runs check, then the real rename, then the record. A throw in check
        // stops the other two, so refused changes never appear in made. A rename is recorded by
        // its source.
        check(Op::Rename, a), real().rename(a, b), made << QStringLiteral("rename ") + a;
    }
    void link(const QString& a, const QString& b) override {
        // A link is recorded by its new name b, unlike a rename.
        check(Op::Link, b), real().link(a, b), made << QStringLiteral("link ") + b;
    }
    void remove(const QString& p) override { check(Op::Remove, p), real().remove(p), made << QStringLiteral("remove ") + p; }
    void makeFolder(const QString& p) override {
        // The snapshot is taken before check, so it is noted even when creating the staging folder
        // is made to fail.
        if (p == stagingPath && real().kind(archivePath) == Kind::File)
            archiveAtStaging = real().read(archivePath);
        check(Op::MakeFolder, p);
        real().makeFolder(p);
        made << QStringLiteral("mkdir ") + p;
    }
    // One removal at a time, so that a kill can fall between two of them.
    void removeTree(const QString& p) override {
        // Children are removed before their folder, each through remove, so every removal is a
        // counted change that a kill can precede.
        if (real().kind(p) == Kind::Folder)
            for (const QString& name : real().list(p))
                removeTree(p + QLatin1Char('/') + name);
        if (real().exists(p))
            remove(p);
    }

private:
    static Files& real() { return RealFiles(); }
    bool hit(Op op, const QString& p) const { return op == failOp && p == failPath; }
    // An injected failure throws before the counter moves, so it uses up no change number. With
    // killAt = 3, two changes pass and the third and every later one throw "killed".
    void check(Op op, const QString& p) {
        if (hit(op, p))
            throw Error(QStringLiteral("test"), kErrPermission, QStringLiteral("injected failure"));
        if (killAt > 0 && ++changes >= killAt)
            throw Error(QStringLiteral("test"), kErrPermission, QStringLiteral("killed"));
    }
};

// A stored readme, a docs folder with a manual, and the program written through fileLh5 with mode
// 0755.
QByteArray newArchive() {
    return LzhWriter()
        .file(QStringLiteral("readme.txt"), "new readme")
        .folder(QStringLiteral("docs"))
        .file(QStringLiteral("docs/manual.txt"), "manual")
        .fileLh5(QStringLiteral("Koravel2"), "new program", 0755)
        .bytes();
}

using Listing = std::map<QString, QString>;

// Values as listing() renders them: "<ini>" stands for the fixture's ini bytes.
const Listing kBefore = {{"Koravel2", "old program"}, {"Koravel2vu", "updater"}, {"Koravel2.ini", "<ini>"},
                         {"kd.mdb", "database"},      {"readme.txt", "old readme"}};
// Folders appear with a trailing slash and the value "<folder>", as listing() writes them.
const Listing kUpdated = {{"Koravel2", "new program"}, {"Koravel2vu", "updater"},  {"Koravel2.ini", "<ini>"},
                          {"kd.mdb", "database"},      {"readme.txt", "new readme"}, {"docs/", "<folder>"},
                          {"docs/manual.txt", "manual"}};

// Both helpers take the Listing by value and return the changed copy, leaving the constants
// untouched.
Listing with(Listing l, const Listing& more) {
    for (const auto& [k, v] : more)
        l[k] = v;
    return l;
}
Listing without(Listing l, const QString& name) {
    l.erase(name);
    return l;
}

class UpdateTest : public ::testing::Test {
public:
    void SetUp() override {
        ASSERT_TRUE(root.isValid());
        ASSERT_TRUE(server.listen());
        // The ini points PublisherServer at the local server; listing() recognises exactly these
        // bytes as "<ini>".
        ini = "[Installation]\nPublisherServer=" + server.baseUrl().toUtf8() + "\n";
        files.archivePath = at(kArchiveFile);
        files.stagingPath = at(kStagingFolder);
        // The folder is built only after the archive and staging paths are known to FaultyFiles.
        freshFolder();
    }
    // The program folder as kBefore lists it.
    void freshFolder() {
        // The whole prog folder is removed first, so each run of the kill loop starts from kBefore
        // whatever the previous run left.
        QDir(folder()).removeRecursively();
        ASSERT_TRUE(QDir(root.path()).mkdir(QStringLiteral("prog")));
        put(QStringLiteral("Koravel2.ini"), ini);
        put(kProgramFile, "old program", true);
        put(QStringLiteral("Koravel2vu"), "updater", true);
        put(QStringLiteral("kd.mdb"), "database");
        put(QStringLiteral("readme.txt"), "old readme");
    }

    QString folder() const { return root.path() + QStringLiteral("/prog"); }
    QString at(const QString& rel) const { return folder() + QLatin1Char('/') + rel; }
    void put(const QString& rel, const QByteArray& data, bool executable = false) {
        QFile f(at(rel));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(data);
        f.close();
        if (executable)
            f.setPermissions(f.permissions() | QFileDevice::ExeOwner);
    }
    // The archive and its signature on the server.
    void serve(const QByteArray& archive) {
        served = archive;
        server.putFile(kArchivePath, archive);
        // A detached signature over the archive bytes, made with the shared secret key and served
        // at the archive path plus the suffix.
        server.putFile(kArchivePath + kSignatureSuffix, sign::SignDetached(archive, publisherKey().secretKey));
    }
    void failAt(FaultyFiles::Op op, const QString& rel) {
        files.failOp = op;
        files.failPath = at(rel);
    }

    // Every entry of the program folder: files by content, folders and links marked.
    Listing listing(const QString& under = {}) const {
        Listing out;
        QDir dir(under.isEmpty() ? folder() : at(under));
        // Hidden and system entries are included, so leftovers whose names begin with a dot still
        // show.
        for (const QFileInfo& fi : dir.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
            const QString rel = under.isEmpty() ? fi.fileName() : under + QLatin1Char('/') + fi.fileName();
            // Links are tested before folders, so a link to a folder is shown by its target and
            // never followed.
            if (fi.isSymLink()) {
                out[rel] = QStringLiteral("-> ") + fi.symLinkTarget();
            } else if (fi.isDir()) {
                out[rel + QLatin1Char('/')] = QStringLiteral("<folder>");
                const Listing inner = listing(rel);
                out.insert(inner.begin(), inner.end());
            } else {
                QFile f(fi.filePath());
                f.open(QIODevice::ReadOnly);
                const QByteArray b = f.readAll();
                // The served guard keeps an empty file from being labelled "<archive>" when no
                // archive was served.
                out[rel] = b == ini ? QStringLiteral("<ini>") : (!served.isEmpty() && b == served) ? QStringLiteral("<archive>")
                                                                                                   : QString::fromUtf8(b);
            }
        }
        return out;
    }

    UpdateSetup setup() const { return {folder(), server.baseUrl(), publisherKey().publicKey}; }

    QTemporaryDir root;
    sim::PublisherServer server;
    QByteArray ini, served;
    FaultyFiles files;
    ScriptedMsgBox boxes;
    // The clock is fixed, and processes are recorded instead of started, so okStartsProgram can be
    // compared exactly.
    FixedClock clock{Jst(2026, 12, 16, 10, 0, 0)};
    RecordingProcesses processes;
};

struct UpdateCase {
    const char* name;
    std::function<void(UpdateTest&)> arrange;
    const char* message;  // lblMsg at the end; nullptr: the download box, and the updater ends
    Listing after;        // the whole program folder afterwards
    // True when the run ends with the program file as the only entry in processes.started.
    bool okStartsProgram;
};

// Prints the case name in gtest output instead of the struct's bytes.
void PrintTo(const UpdateCase& c, std::ostream* os) { *os << c.name; }

class UpdateCaseTest : public UpdateTest, public ::testing::WithParamInterface<UpdateCase> {};

using Op = FaultyFiles::Op;
const char* const kDone = "プログラムのバージョンアップが正常終了しました。";
const char* const kFailed = "プログラムのバージョンアップに失敗しました。";

void good(UpdateTest& t) { t.serve(newArchive()); }

const UpdateCase kCases[] = {
    {"GoodArchive", good, kDone, kUpdated, true},
    {"LeftoverBackUp", [](UpdateTest& t) { good(t), t.put(kBackupFile, "older program", true); }, kDone, kUpdated, true},
    {"CrashLeftBackUpWithoutProgram",
     [](UpdateTest& t) {
         good(t);
         ASSERT_TRUE(QFile::rename(t.at(kProgramFile), t.at(kBackupFile)));
     },
     kDone, kUpdated, true},
    {"ArchiveFileSwappedAfterTheCheck",
     [](UpdateTest& t) {
         good(t);
         t.files.swapArchive = LzhWriter().file(QStringLiteral("Koravel2"), "unsigned program", 0755).bytes();
     },
     kDone, kUpdated, true},
    {"LeftoverLongerArchive", [](UpdateTest& t) { good(t), t.put(kArchiveFile, QByteArray(300000, 'x')); }, kDone,
     kUpdated, true},
    {"ArchiveWithoutProgram",
     [](UpdateTest& t) { t.serve(LzhWriter().file(QStringLiteral("readme.txt"), "new readme").bytes()); }, kFailed,
     kBefore, true},
    {"NoProgramBeforeOrAfter",
     [](UpdateTest& t) {
         t.serve(LzhWriter().file(QStringLiteral("readme.txt"), "new readme").bytes());
         QFile::remove(t.at(kProgramFile));
     },
     kFailed, without(kBefore, QStringLiteral("Koravel2")), false},
    {"WrongSignature",
     [](UpdateTest& t) {
         t.serve(newArchive());
         t.server.putFile(kArchivePath + kSignatureSuffix, sign::SignDetached(newArchive(), sign::GenerateKeyPair().secretKey));
     },
     nullptr, kBefore, false},
    {"SignatureOfAnotherArchive",
     [](UpdateTest& t) {
         t.serve(newArchive());
         t.server.putFile(kArchivePath, LzhWriter().file(QStringLiteral("Koravel2"), "other program", 0755).bytes());
     },
     nullptr, kBefore, false},
    {"MissingSignature", [](UpdateTest& t) { good(t), t.server.removeFile(kArchivePath + kSignatureSuffix); },
     nullptr, kBefore, false},
    {"ErrorPage",
     [](UpdateTest& t) { t.server.putFile(kArchivePath, "<html><body>500 Internal Server Error</body></html>", 500); },
     nullptr, kBefore, false},
    {"EmptyBody", [](UpdateTest& t) { t.serve(QByteArray()); }, nullptr, kBefore, false},
    {"SilentServer", [](UpdateTest& t) { good(t), t.server.setMode(sim::PublisherServer::Mode::Silent); }, nullptr,
     kBefore, false},
    {"SilentAboutTheSignature",
     [](UpdateTest& t) {
         good(t);
         t.server.setSilent(kArchivePath + kSignatureSuffix);
     },
     nullptr, kBefore, false},
    {"ArchiveWithoutEndPastTheLimit",
     [](UpdateTest& t) { good(t), t.server.setHostile(kArchivePath, sim::PublisherServer::Hostile::Endless); }, nullptr,
     kBefore, false},
    {"ArchiveLengthPastTheLimit",
     [](UpdateTest& t) { good(t), t.server.setHostile(kArchivePath, sim::PublisherServer::Hostile::Oversized); },
     nullptr, kBefore, false},
    {"SignaturePastTheLimit",
     [](UpdateTest& t) {
         good(t), t.server.setHostile(kArchivePath + kSignatureSuffix, sim::PublisherServer::Hostile::Endless);
     },
     nullptr, kBefore, false},
    {"SignedButDamagedArchive", [](UpdateTest& t) { t.serve(newArchive().chopped(20)); }, kFailed, kBefore, true},
    {"MemberEscapingUpward",
     [](UpdateTest& t) {
         t.serve(LzhWriter().file(QStringLiteral("Koravel2"), "new program", 0755).file(QStringLiteral("../escaped.txt"), "x").bytes());
     },
     kFailed, kBefore, true},
    {"MemberWithAbsolutePath",
     [](UpdateTest& t) {
         t.serve(LzhWriter().file(QStringLiteral("Koravel2"), "new program", 0755).file(t.root.path() + QStringLiteral("/escaped.txt"), "x").bytes());
     },
     kFailed, kBefore, true},
    {"MemberIsALink",
     [](UpdateTest& t) {
         t.serve(LzhWriter().file(QStringLiteral("Koravel2"), "new program", 0755).symlink(QStringLiteral("readme.txt"), t.root.path() + QStringLiteral("/escaped.txt")).bytes());
     },
     kFailed, kBefore, true},
    {"MemberThroughALinkInTheFolder",
     [](UpdateTest& t) {
         good(t);
         ASSERT_EQ(::symlink(QFile::encodeName(t.root.path()).constData(), QFile::encodeName(t.at(QStringLiteral("docs"))).constData()), 0);
     },
     kFailed, with(kBefore, {{"docs", "-> <root>"}}), true},
    {"MembersUnpackingPastTheLimit",
     [](UpdateTest& t) {
         t.serve(LzhWriter().file(QStringLiteral("Koravel2"), "new program", 0755).fileLh5Run(QStringLiteral("big.dat"), 'x', kArchiveLimit).bytes());
     },
     kFailed, kBefore, true},
    {"MemberNamedKdMdb",
     [](UpdateTest& t) {
         t.serve(LzhWriter().file(QStringLiteral("Koravel2"), "new program", 0755).file(QStringLiteral("kd.mdb"), "empty database").bytes());
     },
     kFailed, kBefore, true},
    {"MemberNamedTheSettings",
     [](UpdateTest& t) {
         t.serve(LzhWriter().file(QStringLiteral("Koravel2"), "new program", 0755).file(QStringLiteral("Koravel2.ini"), "[Installation]").bytes());
     },
     kFailed, kBefore, true},
    {"ArchiveCannotBeWritten", [](UpdateTest& t) { good(t), t.failAt(Op::Write, kArchiveFile); }, nullptr, kBefore,
     false},
    {"BackUpFails", [](UpdateTest& t) { good(t), t.failAt(Op::Link, kBackupFile); }, kFailed, kBefore, true},
    {"LeftoverBackUpCannotGo",
     [](UpdateTest& t) { good(t), t.put(kBackupFile, "older program", true), t.failAt(Op::Remove, kBackupFile); },
     kFailed, with(kBefore, {{"Koravel2_back", "older program"}}), true},
    {"StagingFolderFails", [](UpdateTest& t) { good(t), t.failAt(Op::MakeFolder, kStagingFolder); }, kFailed,
     kBefore, true},
    {"StagingWriteFails",
     [](UpdateTest& t) { good(t), t.failAt(Op::Write, kStagingFolder + QStringLiteral("/new/docs/manual.txt")); },
     kFailed, kBefore, true},
    {"StagedFileReadsBackWrong",
     [](UpdateTest& t) { good(t), t.failAt(Op::Read, kStagingFolder + QStringLiteral("/new/Koravel2")); }, kFailed,
     kBefore, true},
    {"KeepingAReplacedFileFails",
     [](UpdateTest& t) { good(t), t.failAt(Op::Link, kStagingFolder + QStringLiteral("/old/readme.txt")); }, kFailed,
     kBefore, true},
    {"NewFolderFails", [](UpdateTest& t) { good(t), t.failAt(Op::MakeFolder, QStringLiteral("docs")); }, kFailed,
     kBefore, true},
    {"PlacingAFileFails",
     [](UpdateTest& t) { good(t), t.failAt(Op::Rename, kStagingFolder + QStringLiteral("/new/docs/manual.txt")); },
     kFailed, kBefore, true},
    {"PlacingTheProgramFails",
     [](UpdateTest& t) { good(t), t.failAt(Op::Rename, kStagingFolder + QStringLiteral("/new/Koravel2")); }, kFailed,
     kBefore, true},
    {"DeletingTheArchiveFails", [](UpdateTest& t) { good(t), t.failAt(Op::Remove, kArchiveFile); }, kDone,
     with(kUpdated, {{"koravel2.lzh", "<archive>"}}), true},
    {"DeletingTheBackUpFails", [](UpdateTest& t) { good(t), t.failAt(Op::Remove, kBackupFile); }, kDone,
     with(kUpdated, {{"Koravel2_back", "old program"}}), true},
};

}  // namespace

TEST_P(UpdateCaseTest, LeavesTheFolderAsTheCaseSays) {
    const UpdateCase& c = GetParam();
    // The case is arranged before the window exists; a box is expected only when the case ends in
    // the download box.
    c.arrange(*this);
    if (!c.message)
        boxes.expect();

    frmKoravel2vu window;
    const Update::End end = window.Form_Load(setup());

    if (c.message) {
        EXPECT_EQ(end, Update::End::Result);
        EXPECT_TRUE(boxes.shown().empty());
        EXPECT_EQ(window.lblMsg->text(), QString::fromUtf8(c.message));
        EXPECT_TRUE(window.cmdOK->isVisible());
        EXPECT_FALSE(window.ProgressBar1->isVisible());
    } else {
        EXPECT_EQ(end, Update::End::DownloadFailed);
        ASSERT_EQ(boxes.shown().size(), 1u);
        EXPECT_EQ(boxes.shown()[0].text, kMsgDownloadFailed);
        EXPECT_EQ(boxes.shown()[0].title, QStringLiteral("メッセージ"));
        EXPECT_EQ(boxes.shown()[0].icon(), unsigned(vbCritical));
        EXPECT_FALSE(window.isVisible());
        EXPECT_FALSE(window.cmdOK->isVisible());
    }

    Listing expected = c.after;
    // "-> <root>" stands for the temporary root, which is known only at run time.
    for (auto& [name, value] : expected)
        if (value == QLatin1String("-> <root>"))
            value = QStringLiteral("-> ") + root.path();
    EXPECT_EQ(listing(), expected);
    // Nothing may appear next to prog, so no member escaped the program folder.
    EXPECT_EQ(QDir(root.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList{"prog"});
    // Whichever program is in place at the end, old or new, it must still be executable.
    if (QFileInfo::exists(at(kProgramFile))) {
        EXPECT_TRUE(QFileInfo(at(kProgramFile)).isExecutable());
    }
    // The archive that was extracted is the one that was verified, written anew.
    if (files.archiveAtStaging && !files.swapArchive) {
        EXPECT_TRUE(*files.archiveAtStaging == served);
    }

    // OK hides the window; that click is what may start the program checked below.
    if (c.message) {
        window.cmdOK->click();
        EXPECT_FALSE(window.isVisible());
    }
    EXPECT_EQ(processes.started, c.okStartsProgram ? QStringList{at(kProgramFile)} : QStringList{});
}

// Each case's name becomes its test name.
INSTANTIATE_TEST_SUITE_P(Archives, UpdateCaseTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<UpdateCase>& info) { return std::string(info.param.name); });

// A clock whose every pause takes five seconds: a server that sends a byte every
// millisecond trickles in at a byte every few seconds of it.
class LongPauseClock : public FixedClock {
public:
    using FixedClock::FixedClock;
    // After the base pause the clock moves on by the rest of 5000 ms, so a 1 ms pause ends five
    // seconds later.
    void pause(int ms) override {
        FixedClock::pause(ms);
        advance(5000 - ms);
    }
};

TEST_F(UpdateTest, ATrickleEndsAtTheDownloadsDeadline) {
    // Each download is made to trickle in turn, with hostility cleared first so only one is slow.
    for (const QString& path : {kArchivePath, kArchivePath + kSignatureSuffix}) {
        SCOPED_TRACE(path.toStdString());
        serve(newArchive());
        server.clearHostile();
        // Within each limit, and far more than arrives before the deadline.
        server.putFile(path, QByteArray(path == kArchivePath ? 1 << 20 : 1000, 'a'));
        server.setHostile(path, sim::PublisherServer::Hostile::Trickle);
        server.setTrickleInterval(1);
        // A fresh clock for each path, so the elapsed time is measured from the same start.
        LongPauseClock slowLine{Jst(2026, 12, 16, 10, 0, 0)};
        boxes.clear();
        boxes.expect();
        frmKoravel2vu window;
        EXPECT_EQ(window.Form_Load(setup()), Update::End::DownloadFailed);
        ASSERT_EQ(boxes.shown().size(), 1u);
        EXPECT_EQ(boxes.shown()[0].text, kMsgDownloadFailed);
        // Not the silence limit: the deadline, long for a slow line.
        if (path == kArchivePath)
            EXPECT_GT(Jst(2026, 12, 16, 10, 0, 0).msecsTo(slowLine.now()), 60 * 60 * 1000);
        else
            EXPECT_GT(Jst(2026, 12, 16, 10, 0, 0).msecsTo(slowLine.now()), 60 * 1000);
        // Cleared so that listing() labels nothing "<archive>"; kBefore holds no archive.
        served.clear();
        EXPECT_EQ(listing(), kBefore);
        EXPECT_TRUE(processes.started.isEmpty());
    }
}

// The updater killed before any one change of the folder, and started again: its
// repair leaves the folder as it was before the update, or, once the new program was
// placed, as the update leaves it. Nothing of the update is left over either way.
TEST_F(UpdateTest, AKillAtAnyStepIsRepairedOnTheNextStart) {
    // Discards all output, so Update runs without a window.
    struct NullView : UpdateView {
        void setMessage(const QString&) override {}
        void advance() override {}
        void finish() override {}
    } view;
    // Replaces a file, adds a file, a folder and a file in it, and the program.
    serve(LzhWriter()
              .file(QStringLiteral("readme.txt"), "new readme")
              .file(QStringLiteral("new.txt"), "added")
              .folder(QStringLiteral("docs"))
              .file(QStringLiteral("docs/manual.txt"), "manual")
              .file(QStringLiteral("Koravel2"), "new program", 0755)
              .bytes());
    const Listing updated = with(kUpdated, {{"new.txt", "added"}});
    const QString placeProgram = QStringLiteral("rename ") + at(kStagingFolder + QStringLiteral("/new/Koravel2"));

    // An unbroken run records every change in files.made; that list numbers the points to kill
    // before.
    Update(setup(), view).run();
    ASSERT_EQ(listing(), updated);
    const QStringList whole = files.made;
    ASSERT_TRUE(whole.contains(placeProgram));

    // Positions are 1-based to match killAt. placing is the program's placement and archiving the
    // archive write.
    const int placing = int(whole.indexOf(placeProgram)) + 1;
    const int archiving = int(whole.indexOf(QStringLiteral("write ") + at(kArchiveFile))) + 1;
    ASSERT_GT(archiving, 0);
    for (int kill = 1; kill <= whole.size(); ++kill) {
        // Right before and right after the program is placed, the repair has the most to
        // do: there it is killed too, before each of its changes, and then run again.
        const bool killRepair = kill == placing || kill == placing + 1;
        // For other kills repairKill stays 0, so the repair is never killed and one pass ends the
        // loop. Around placement, repairKill rises from 1 until a repair finishes without being
        // killed.
        for (int repairKill = killRepair ? 1 : 0;; ++repairKill) {
            SCOPED_TRACE(QStringLiteral("killed before %1, repair killed before change %2")
                             .arg(whole[kill - 1])
                             .arg(repairKill)
                             .toStdString());
            freshFolder();
            files.made.clear();
            files.changes = 0;
            files.killAt = kill;
            boxes.clear();
            // A kill up to and including the archive write ends in the download box.
            if (kill <= archiving)
                boxes.expect();  // a kill before the archive is written ends with the download box
            Update(setup(), view).run();
            // Whether the program was placed before the kill decides which listing the repair must
            // reach.
            const bool placed = files.made.contains(placeProgram);
            files.made.clear();

            files.changes = 0;
            files.killAt = repairKill;
            bool repairKilled = false;
            // Only a throw caused by the kill counts; repairKilled stays false for any other
            // Error.
            try {
                Update::RepairFolder(folder());
            } catch (const Error&) {
                repairKilled = files.killed();
            }
            files.killAt = 0;
            // A second, unkilled repair must finish what the killed one began.
            if (repairKilled)
                Update::RepairFolder(folder());
            // Either the old folder or the fully updated one, never a mix.
            EXPECT_EQ(listing(), placed ? updated : kBefore);
            if (!repairKilled)
                break;
        }
    }
}

TEST_F(UpdateTest, ProgressReachesSevenAtTheResultAndIsThenHidden) {
    serve(newArchive());
    frmKoravel2vu window;
    std::vector<int> values;
    QString messageAtSeven;
    // Every value the bar takes is recorded, and the message is noted at the moment it reaches 7.
    QObject::connect(window.ProgressBar1, &QProgressBar::valueChanged, [&](int v) {
        values.push_back(v);
        if (v == 7)
            messageAtSeven = window.lblMsg->text();
    });
    window.Form_Load(setup());
    // Steps 1 to 7, then 0 as the bar is reset and hidden.
    EXPECT_EQ(values, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 0}));
    EXPECT_EQ(messageAtSeven, kMsgDone);
    EXPECT_EQ(window.ProgressBar1->maximum(), 7);
    EXPECT_FALSE(window.ProgressBar1->isVisible());
    EXPECT_TRUE(window.cmdOK->isVisible());
}

TEST_F(UpdateTest, AskingForTheArchiveAndItsSignature) {
    serve(newArchive());
    frmKoravel2vu window;
    window.Form_Load(setup());
    // The archive first, then its signature, at exactly these paths.
    EXPECT_EQ(server.requests(), (QStringList{"/koravel2/upd/koravel2.lzh", "/koravel2/upd/koravel2.lzh.sig"}));
}

TEST_F(UpdateTest, WindowLooksAsItShould) {
    frmKoravel2vu window;
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Koravel2　バージョンアップ処理"));
    // No close or minimise button, so the window can be left only through OK.
    EXPECT_FALSE(window.windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_FALSE(window.windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_EQ(window.ProgressBar1->maximum(), 7);
    // OK stays hidden until a result is shown.
    EXPECT_FALSE(window.cmdOK->isVisibleTo(&window));
    for (const char* name : {"lblMsg", "ProgressBar1", "Image1", "cmdOK", "Timer1"})
        EXPECT_NE(window.findChild<QObject*>(QString::fromLatin1(name)), nullptr) << name;
}
