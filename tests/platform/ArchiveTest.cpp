/*
 * Tests the LZH archive reader and the detached-signature check. sample() builds one archive with
 * LzhWriter holding an executable file, a text file, a folder, a file with a Japanese name, an
 * empty file and an -lh5- packed member. The archive is checked by an external lha program when
 * one is installed, read back member by member through ReadLzh, damaged in several ways, and
 * signed with fresh key pairs. ReadLzh must also refuse archives whose members unpack to more than
 * a total limit. The member order set in sample() is what the index checks in ReadLzhTest rely on.
 */
#include "platform/Error.h"
#include "platform/archive/Lzh.h"
#include "platform/archive/Signature.h"
#include "tools/sign/Sign.h"
#include "tools/sim/LzhWriter.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <filesystem>
#include <gtest/gtest.h>

using namespace koravel;
using koravel::sim::LzhWriter;

namespace {

// Far more than the sample unpacks to.
constexpr qint64 kLimit = 1024 * 1024;

// Makes 70,000 bytes. For i below 256, i*7 goes through all 256 values because 7 is odd, and i/256
// shifts the pattern for each later run: i=1 gives 7, and i=256 gives (1792+1)&0xff = 1.
QByteArray programBytes() {
    QByteArray b;
    for (int i = 0; i < 70000; ++i)
        b.append(char((i * 7 + i / 256) & 0xff));  // every byte value, longer than one read buffer
    return b;
}

// Long enough for three -lh5- blocks.
QByteArray packedBytes() { return programBytes().repeated(2) + "end"; }

LzhWriter sample() {
    LzhWriter w;
    // Mode 0755 is later checked both as the executable bit after extraction and as mode & 0777
    // from ReadLzh.
    w.file(QStringLiteral("Koravel2"), programBytes(), 0755)
        .file(QStringLiteral("readme.txt"), "new readme\r\n")
        .folder(QStringLiteral("docs"))
        .file(QStringLiteral("docs/説明書.txt"), "manual")
        .file(QStringLiteral("empty.dat"), QByteArray())
        .fileLh5(QStringLiteral("packed.bin"), packedBytes());
    return w;
}

// Runs the distribution's LHA reader; gives its exit code, -1 when it is not installed.
int lha(const QStringList& args, const QString& workDir) {
    // Returns -1 when no program named lha is on the PATH.
    const QString exe = QStandardPaths::findExecutable(QStringLiteral("lha"));
    if (exe.isEmpty())
        return -1;
    QProcess p;
    p.setWorkingDirectory(workDir);
    p.start(exe, args);
    p.waitForFinished(30000);
    // Returns -2 when the process did not exit normally, so that case cannot be mistaken for an
    // exit code.
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -2;
}

}  // namespace

TEST(LzhWriterTest, AnIndependentReaderTestsAndExtractsWhatItWrites) {
    QTemporaryDir dir;
    // The reader names the member it extracts in its CP932 bytes, which are no UTF-8 name
    // Qt could remove it by: the folder goes by its bytes.
    const auto removeAll =
        qScopeGuard([&] { std::filesystem::remove_all(QFile::encodeName(dir.path()).toStdString()); });
    const QByteArray archive = sample().bytes();
    QFile f(dir.filePath(QStringLiteral("a.lzh")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(archive);
    f.close();
    // The first run only finds out whether a reader is installed, and the next line checks its
    // result.
    if (lha({QStringLiteral("-t"), QStringLiteral("a.lzh")}, dir.path()) == -1)
        GTEST_SKIP() << "no lha reader installed (scripts/install-deps installs lhasa)";
    EXPECT_EQ(lha({QStringLiteral("-t"), QStringLiteral("a.lzh")}, dir.path()), 0);

    QDir(dir.path()).mkdir(QStringLiteral("out"));
    // The reader runs inside "out", so it is given the archive one folder up.
    ASSERT_EQ(lha({QStringLiteral("-x"), QStringLiteral("../a.lzh")}, dir.filePath(QStringLiteral("out"))), 0);
    auto read = [&](const QString& name) {
        QFile in(dir.filePath(QStringLiteral("out/") + name));
        // A missing file reads as a marker no expected content equals, so a missing empty.dat
        // cannot pass as empty.
        return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray("<missing>");
    };
    EXPECT_EQ(read(QStringLiteral("Koravel2")), programBytes());
    EXPECT_EQ(read(QStringLiteral("readme.txt")), QByteArray("new readme\r\n"));
    EXPECT_EQ(read(QStringLiteral("empty.dat")), QByteArray());
    EXPECT_EQ(read(QStringLiteral("packed.bin")), packedBytes());
    EXPECT_TRUE(QFileInfo(dir.filePath(QStringLiteral("out/Koravel2"))).isExecutable());

    // The reader notices a damaged member, so a pass above means the CRCs are right.
    QByteArray damaged = archive;
    // The readme is stored without packing, so its text appears as-is in the archive; changing 'n'
    // to 'N' breaks only its CRC.
    damaged[damaged.indexOf("new readme")] = 'N';
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    f.write(damaged);
    f.close();
    EXPECT_NE(lha({QStringLiteral("-t"), QStringLiteral("a.lzh")}, dir.path()), 0);
}

TEST(ReadLzhTest, GivesEveryMemberAsWritten) {
    // A symlink added after the six sample members makes seven.
    const std::vector<ArchiveMember> m = ReadLzh(sample().symlink(QStringLiteral("link"), QStringLiteral("/etc/passwd")).bytes(), kLimit);
    ASSERT_EQ(m.size(), 7u);
    EXPECT_EQ(m[0].path, QStringLiteral("Koravel2"));
    EXPECT_EQ(m[0].kind, ArchiveMember::Kind::File);
    EXPECT_EQ(m[0].data, programBytes());
    EXPECT_EQ(m[0].mode & 0777, 0755u);
    EXPECT_EQ(m[1].path, QStringLiteral("readme.txt"));
    EXPECT_EQ(m[2].kind, ArchiveMember::Kind::Folder);
    // Only the first path section is compared, so a folder path may carry a trailing separator.
    EXPECT_EQ(m[2].path.section(QLatin1Char('/'), 0, 0), QStringLiteral("docs"));
    EXPECT_EQ(m[3].path, QStringLiteral("docs/説明書.txt"));
    EXPECT_EQ(m[3].data, QByteArray("manual"));
    EXPECT_EQ(m[4].data, QByteArray());
    EXPECT_EQ(m[5].path, QStringLiteral("packed.bin"));
    EXPECT_EQ(m[5].data, packedBytes());
    EXPECT_EQ(m[6].kind, ArchiveMember::Kind::Link);
    EXPECT_EQ(m[6].linkTarget, QStringLiteral("/etc/passwd"));
}

TEST(ReadLzhTest, NamesThatLeaveTheFolderComeThroughForTheCallerToRefuse) {
    // ReadLzh keeps ".." and absolute paths as written; refusing them is left to the caller.
    const std::vector<ArchiveMember> m =
        ReadLzh(LzhWriter().file(QStringLiteral("../up.txt"), "x").file(QStringLiteral("/abs.txt"), "y").bytes(), kLimit);
    ASSERT_EQ(m.size(), 2u);
    EXPECT_TRUE(m[0].path.contains(QLatin1String(".."))) << m[0].path.toStdString();
    EXPECT_TRUE(m[1].path.startsWith(QLatin1Char('/'))) << m[1].path.toStdString();
}

TEST(ReadLzhTest, DamagedArchivesThrow) {
    const QByteArray good = sample().bytes();
    QByteArray badData = good;
    // The same one-byte change as in the lha test, which must fail the stored data's CRC.
    badData[badData.indexOf("new readme")] = 'N';
    QByteArray badPacked = good;
    // Flips one bit ten bytes from the end, which the case name places in the packed member's
    // data.
    badPacked[badPacked.size() - 10] = char(badPacked[badPacked.size() - 10] ^ 0x10);
    QByteArray badHeader = good;
    badHeader[3] = 'x';  // the method "-lh0-" of the first member
    const struct {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        {"data CRC", badData},
        {"packed data CRC", badPacked},
        {"header", badHeader},
        {"truncated", good.left(good.size() / 2)},
        {"empty", QByteArray()},
        {"error page", "<html><body>404 Not Found</body></html>"},
        {"end mark only", QByteArray(1, '\0')},
    };
    for (const auto& c : cases)
        EXPECT_THROW(ReadLzh(c.bytes, kLimit), Error) << c.name;
}

TEST(ReadLzhTest, MembersThatUnpackPastTheLimitTogetherThrow) {
    // The limit is a total across members, and each case below sits one byte either side of it.
    constexpr quint32 limit = 300000;  // several blocks of a packed member
    const struct {
        const char* name;
        LzhWriter archive;
        bool good;
    } cases[] = {
        {"stored, at the limit", LzhWriter().file(QStringLiteral("a"), QByteArray(limit, 'a')), true},
        {"stored, a byte past", LzhWriter().file(QStringLiteral("a"), QByteArray(limit + 1, 'a')), false},
        {"packed, at the limit", LzhWriter().fileLh5Run(QStringLiteral("a"), 'a', limit), true},
        {"packed, a byte past", LzhWriter().fileLh5Run(QStringLiteral("a"), 'a', limit + 1), false},
        {"two members, a byte past together",
         LzhWriter().file(QStringLiteral("a"), QByteArray(limit / 2, 'a')).fileLh5Run(QStringLiteral("b"), 'a', limit / 2 + 1),
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray bytes = c.archive.bytes();
        if (!c.good) {
            EXPECT_THROW(ReadLzh(bytes, limit), Error);
            continue;
        }
        const std::vector<ArchiveMember> m = ReadLzh(bytes, limit);
        // Every good case holds one member of exactly `limit` bytes.
        ASSERT_EQ(m.size(), 1u);
        EXPECT_EQ(m[0].data, QByteArray(limit, 'a'));
    }
    // The packed member is small: what it unpacks to is what counts.
    EXPECT_LT(LzhWriter().fileLh5Run(QStringLiteral("a"), 'a', limit + 1).bytes().size(), 1000);
}

TEST(SignatureTest, OnlyTheSignatureOfTheseBytesUnderThisKeyPasses) {
    // Two fresh key pairs, so the "other key" case is a real but wrong key.
    const sign::KeyPair key = sign::GenerateKeyPair();
    const sign::KeyPair other = sign::GenerateKeyPair();
    const QByteArray message = sample().bytes();
    const QByteArray sig = sign::SignDetached(message, key.secretKey);
    QByteArray flipped = message;
    // Flips the lowest bit of byte 100.
    flipped[100] = char(flipped[100] ^ 1);
    const struct {
        const char* name;
        QByteArray message, signature, key;
        bool good;
    } cases[] = {
        {"good", message, sig, key.publicKey, true},
        {"other key", message, sig, other.publicKey, false},
        {"one bit changed", flipped, sig, key.publicKey, false},
        {"longer message", message + '\0', sig, key.publicKey, false},
        {"short signature", message, sig.left(63), key.publicKey, false},
        {"no signature", message, QByteArray(), key.publicKey, false},
        {"error page as signature", message, QByteArray("<html>404</html>").leftJustified(64, ' '), key.publicKey, false},
        {"no key", message, sig, QByteArray(), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(VerifySignature(c.message, c.signature, c.key), c.good) << c.name;
}

TEST(SignatureTest, PublicKeyFromHex) {
    // 32 bytes of 0xab, giving 64 hex characters.
    const QByteArray hex = QByteArray(32, '\xab').toHex();
    EXPECT_EQ(PublicKeyFromHex(hex), QByteArray(32, '\xab'));
    // A trailing newline is accepted, while 62 characters or a non-hex 'g' give an empty key.
    EXPECT_EQ(PublicKeyFromHex(hex + "\n"), QByteArray(32, '\xab'));
    EXPECT_TRUE(PublicKeyFromHex(hex.left(62)).isEmpty());
    EXPECT_TRUE(PublicKeyFromHex(hex.left(63) + "g").isEmpty());
    EXPECT_TRUE(PublicKeyFromHex("").isEmpty());
}
