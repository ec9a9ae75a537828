/*
 * These tests drive FolderJVLink, a JVLink that serves record files from a data folder laid out as
 * stored/<spec>/ for stored opens and rt/<spec>/<key>/ for real-time opens. When a remote folder
 * is given, it copies stored files found only on the remote side in the background. JVDataFolder
 * writes well-formed files into that layout, and writeRaw plants files it would refuse. readAll
 * drains an open link into one word per JVRead result. The calls must come in order: JVInit, then
 * one open, then JVStatus, JVRead or JVSkip, then JVClose. The fixture's link is reused, so each
 * case closes before the next open.
 */
#include "platform/jvlink/FolderJVLink.h"
#include "tests/support/ScriptedJVLink.h"
#include "tests/support/TestSupport.h"
#include "tools/sim/JVRecordBuilder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

using namespace koravel;
using koravel::sim::JVDataFolder;
using koravel::sim::JVRecordBuilder;
using koravel::test::FixedClock;
using koravel::test::Jst;
using koravel::test::ScriptedJVLink;

namespace {

// Fourteen zeros lie before every stamp used here, so a stored open from this time selects every
// stamped file; with it, the earliest file (stamp 20261130235959) is read first.
const QString kFromAll = QStringLiteral("00000000000000");

// A record that carries a tag, so a run of reads can be written as words.
QByteArray rec(const char* type, const char* tag) { return JVRecordBuilder(type, 16).str(3, 12, tag).bytes(); }

// One word per read: the record's tag, "EOF", "END", or the code of a failure (which ends the run).
QStringList readAll(JVLink& jv, QStringList* fileNames = nullptr) {
    // Each read adds one word, so a whole run compares as a single list.
    QStringList out;
    QByteArray buffer;
    QString name;
    // The cap of 1000 reads keeps a link that never reports the end from hanging the test.
    for (int i = 0; i < 1000; ++i) {
        const int r = jv.JVRead(buffer, kJVReadBufferSize, name);
        if (r > 0) {
            // A positive result is the record's byte count and must match what was put in the
            // buffer.
            EXPECT_EQ(r, buffer.size());
            EXPECT_TRUE(buffer.endsWith("\r\n"));
            // mid(2, size - 4) drops the two type bytes and the trailing CR LF. For a 16-byte
            // rec() record this leaves the 12-byte tag field, and trimmed() removes its space
            // padding.
            out << QString::fromLatin1(buffer.mid(2, buffer.size() - 4)).trimmed();
            if (fileNames)
                *fileNames << name;
        } else if (r == kJVReadEndOfFile) {
            out << QStringLiteral("EOF");
        } else {
            // Zero means everything has been read and becomes "END"; any other result that is
            // neither positive nor end-of-file is a failure code. Both stop the run, so a failure
            // shows up as the last word.
            out << (r == 0 ? QStringLiteral("END") : QString::number(r));
            break;
        }
    }
    return out;
}

// The parent folders are made first. An ASSERT here returns only from this helper, so the calling
// test carries on and fails later on the missing file.
void writeRaw(const QString& path, const QByteArray& bytes) {
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// Opens with throwaway out-parameters for callers that only need the result code; option 1 is the
// usual option.
int openStored(JVLink& jv, const QString& spec, const QString& from, int option = 1) {
    int readCount = 0, downloadCount = 0;
    QString last;
    return jv.JVOpen(spec, from, option, readCount, downloadCount, last);
}

// The data folder that data writes into is the same one jv reads, so files written by a test are
// served by the fixture link.
class FolderJVLinkTest : public ::testing::Test {
protected:
    // The fixture link is initialised up front so a test can open straight away; tests of calls
    // made before initialisation build their own link.
    void SetUp() override { jv.JVInit(QStringLiteral("UNKNOWN")); }

    QString dataPath() const { return tmp.path() + QStringLiteral("/data"); }
    QString remotePath() const { return tmp.path() + QStringLiteral("/remote"); }
    // Path of a file in the RACE spec folder, for planting files directly with writeRaw.
    QString storedFile(const QString& name) const { return dataPath() + QStringLiteral("/stored/RACE/") + name; }

    QTemporaryDir tmp;
    JVDataFolder data{tmp.path() + QStringLiteral("/data")};
    JVDataFolder remote{tmp.path() + QStringLiteral("/remote")};
    // The second path is the remote folder that missing stored files are copied from.
    FolderJVLink jv{tmp.path() + QStringLiteral("/data"), tmp.path() + QStringLiteral("/remote")};
};

}  // namespace

// Valid files exist for RACE and for 0B12 under both a day key and a race key, so any case that
// returns an error does so because its argument was refused, not because data was missing.
TEST_F(FolderJVLinkTest, ArgumentsAreCheckedBeforeAnyPathIsMade) {
    data.stored("RACE", "20261216080000", {rec("RA", "r")});
    data.realtime("0B12", "20261216", {rec("O1", "o")});
    data.realtime("0B12", "202612160511", {rec("O1", "o")});
    // What a path made of an unchecked argument would reach.
    JVDataFolder outside(tmp.path() + QStringLiteral("/outside"));
    // The files outside the data folder carry valid names, so an argument that escaped the folder
    // would open them and return something other than the expected error.
    outside.stored("RACE", "20261216080000", {rec("RA", "x")});
    outside.realtime("0B12", "20261216", {rec("O1", "x")});

    // How far each case's fresh link is brought before its call: not initialised, initialised, or
    // holding an open stored RACE read.
    enum State { Fresh, Ready, Opened };
    const auto stored = [](QString spec, QString from, int option = 1) {
        return [=](JVLink& l) { return openStored(l, spec, from, option); };
    };
    const auto rt = [](QString spec, QString key) { return [=](JVLink& l) { return l.JVRTOpen(spec, key); }; };
    const auto status = [](JVLink& l) { return l.JVStatus(); };
    const auto read = [](JVLink& l) {
        QByteArray b;
        QString n;
        return l.JVRead(b, kJVReadBufferSize, n);
    };
    const auto skip = [](JVLink& l) { return l.JVSkip(); };
    // A from-time that passes the check: exactly 14 ASCII digits.
    const QString ok = QStringLiteral("20261201000000");

    // Real-time specs here start with a digit (0B12) and stored specs are upper-case letters
    // (RACE). Each open refuses the other kind, as the crossed cases in this table show.
    const struct {
        const char* what;
        State state;
        std::function<int(JVLink&)> call;
        int expected;
    } cases[] = {
        {"open before init", Fresh, stored("RACE", ok), kJVNotInitialised},
        {"rt open before init", Fresh, rt("0B12", "20261216"), kJVNotInitialised},
        {"status before init", Fresh, status, kJVNotInitialised},
        {"read before init", Fresh, read, kJVNotInitialised},
        {"stored open", Ready, stored("RACE", ok), kJVOk},
        {"stored open of an empty spec", Ready, stored("YSCH", ok), kJVNoData},
        {"rt open, day key", Ready, rt("0B12", "20261216"), kJVOk},
        {"rt open, race key", Ready, rt("0B12", "202612160511"), kJVOk},
        {"spec up the tree", Ready, stored("../RACE", ok), kJVBadDataSpec},
        {"spec to outside", Ready, stored("../../outside/stored/RACE", ok), kJVBadDataSpec},
        {"spec in lower case", Ready, stored("race", ok), kJVBadDataSpec},
        {"spec with a space", Ready, stored("RACE ", ok), kJVBadDataSpec},
        {"empty spec", Ready, stored("", ok), kJVBadDataSpec},
        {"real-time spec to stored open", Ready, stored("0B12", ok), kJVBadDataSpec},
        {"stored spec to rt open", Ready, rt("RACE", "20261216"), kJVBadDataSpec},
        {"rt spec to outside", Ready, rt("../../outside/rt/0B12", "20261216"), kJVBadDataSpec},
        {"rt spec in lower case", Ready, rt("0b12", "20261216"), kJVBadDataSpec},
        {"from-time of 13 digits", Ready, stored("RACE", "2026120100000"), kJVBadFromTime},
        {"from-time of 15 digits", Ready, stored("RACE", "202612010000000"), kJVBadFromTime},
        {"from-time with a letter", Ready, stored("RACE", "2026120100000a"), kJVBadFromTime},
        {"from-time in full-width digits", Ready, stored("RACE", QStringLiteral("２０２６１２０１０００００")),
         kJVBadFromTime},
        {"empty from-time", Ready, stored("RACE", ""), kJVBadFromTime},
        {"option 0", Ready, stored("RACE", ok, 0), kJVBadOption},
        {"option 5", Ready, stored("RACE", ok, 5), kJVBadOption},
        {"key up the tree", Ready, rt("0B12", "../../x"), kJVBadKey},
        {"key to outside", Ready, rt("0B12", "../../../outside/rt/0B12/20261216"), kJVBadKey},
        {"key of 7 digits", Ready, rt("0B12", "2026121"), kJVBadKey},
        {"key of 9 digits", Ready, rt("0B12", "202612160"), kJVBadKey},
        {"key of 13 digits", Ready, rt("0B12", "2026121605111"), kJVBadKey},
        {"key with a full-width digit", Ready, rt("0B12", QStringLiteral("2026121６")), kJVBadKey},
        {"empty key", Ready, rt("0B12", ""), kJVBadKey},
        {"status without open", Ready, status, kJVNotOpen},
        {"read without open", Ready, read, kJVNotOpen},
        {"skip without open", Ready, skip, kJVNotOpen},
        {"stored open while open", Opened, stored("RACE", ok), kJVAlreadyOpen},
        {"rt open while open", Opened, rt("0B12", "20261216"), kJVAlreadyOpen},
        {"status while open", Opened, status, 0},
    };
    // Each case runs on its own new link, so no open or failure carries over to the next case.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // This link is built with the data path alone, so it has no remote folder and starts no
        // background copy.
        FolderJVLink link(dataPath());
        if (c.state != Fresh)
            link.JVInit(QStringLiteral("UNKNOWN"));
        if (c.state == Opened) {
            ASSERT_EQ(openStored(link, "RACE", ok), kJVOk);
        }
        // Every call under test returns a code; no case expects a throw.
        EXPECT_EQ(c.call(link), c.expected);
        // JVClose returns success in every state, including on a link that was never initialised
        // or never opened.
        EXPECT_EQ(link.JVClose(), kJVOk);
    }
}

// A data folder that does not exist, or an empty path, is treated as having no data rather than as
// an error. Because the open fails, the link stays not-open.
TEST_F(FolderJVLinkTest, MissingDataFolderHasNothing) {
    for (const QString& folder : {tmp.path() + QStringLiteral("/none"), QString()}) {
        SCOPED_TRACE(folder.toStdString());
        FolderJVLink link(folder);
        link.JVInit(QStringLiteral("UNKNOWN"));
        EXPECT_EQ(openStored(link, "RACE", kFromAll), kJVNoData);
        EXPECT_EQ(link.JVRTOpen("0B12", "20261216"), kJVNoData);
        EXPECT_EQ(link.JVStatus(), kJVNotOpen);
    }
}

// The RACE folder holds four served files: d at the earliest stamp, a, and two files that share
// one stamp (c with prefix RA, b with prefix SE). A YSCH file sits in another spec folder.
TEST_F(FolderJVLinkTest, OpenSelectsFilesAfterFromTimeInStampThenNameOrder) {
    data.stored("RACE", "20261201090000", {rec("RA", "a1"), rec("SE", "a2")}, "RA");
    data.stored("RACE", "20261202080000", {rec("SE", "b")}, "SE");
    data.stored("RACE", "20261202080000", {rec("RA", "c")}, "RA");
    data.stored("RACE", "20261130235959", {rec("RA", "d")}, "RA");
    data.stored("YSCH", "20261203000000", {rec("YS", "other spec")});
    // Nothing else is served: dot-files, unfinished copies, links, folders, names without a stamp.
    writeRaw(storedFile(".RA_20261205000000.jvd"), rec("RA", "dot"));
    // Files ending in .part stand for copies still being written and must not be read.
    writeRaw(storedFile(".RA_20261205000000.jvd.part"), rec("RA", "part"));
    writeRaw(storedFile("README.txt"), rec("RA", "readme"));
    // The stamp here has 13 digits, so the name does not match a 14-digit stamp.
    writeRaw(storedFile("RA_2026120500000.jvd"), rec("RA", "13 digits"));
    // The symbolic link carries a valid name and points at a real data file, yet it is still not
    // served.
    ASSERT_TRUE(QFile::link(storedFile("RA_20261130235959.jvd"), storedFile("LN_20261205000000.jvd")));
    ASSERT_TRUE(QDir().mkpath(storedFile("DIR_20261205000000.jvd")));

    const struct {
        const char* from;
        int result;
        int readCount;
        const char* last;
        QStringList reads;
    } cases[] = {
        {"00000000000000", kJVOk, 4, "20261202080000",
         {"d", "EOF", "a1", "a2", "EOF", "c", "EOF", "b", "EOF", "END"}},
        {"20261201090000", kJVOk, 2, "20261202080000", {"c", "EOF", "b", "EOF", "END"}},
        {"20261202075959", kJVOk, 2, "20261202080000", {"c", "EOF", "b", "EOF", "END"}},
        {"20261202080000", kJVNoData, 0, "", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.from);
        // The out-parameters start at sentinel values so the test proves the open writes them,
        // even on kJVNoData, where last becomes empty.
        int readCount = -9, downloadCount = -9;
        QString last = QStringLiteral("stale");
        // readCount is the number of files selected, downloadCount stays 0 with no remote folder,
        // and last is the latest selected stamp.
        EXPECT_EQ(jv.JVOpen("RACE", c.from, 1, readCount, downloadCount, last), c.result);
        EXPECT_EQ(readCount, c.readCount);
        EXPECT_EQ(downloadCount, 0);
        EXPECT_EQ(last, QString::fromLatin1(c.last));
        if (c.result == kJVOk) {
            EXPECT_EQ(readAll(jv), c.reads);
        }
        jv.JVClose();
    }

    // A from-time of 20261201000000 drops d. The name list gets one entry per record read and none
    // for end-of-file results, so the two records of the a file give its name twice.
    ASSERT_EQ(openStored(jv, "RACE", "20261201000000"), kJVOk);
    QStringList names;
    readAll(jv, &names);
    EXPECT_EQ(names, QStringList({"RA_20261201090000.jvd", "RA_20261201090000.jvd", "RA_20261202080000.jvd",
                                  "SE_20261202080000.jvd"}));
}

// This file mixes CR LF, LF alone, blank lines, a CP932 record with kanji, a line too long for a
// 6-byte buffer, and a last line with no line end.
TEST_F(FolderJVLinkTest, ReadGivesEachLineWithCrLf) {
    const QByteArray kanji = JVRecordBuilder("HN", 12).str(3, 8, QStringLiteral("有馬記念")).bytes();
    // The blank lines after RA1 and RA2 are not served as records; the reads go straight to the
    // next line.
    writeRaw(storedFile("RA_20261216080000.jvd"),
             "RA1\r\n" "\r\n" "RA2\n" "\n" + kanji + "RA333\r\n" "RA4");

    QByteArray buffer;
    QString name;
    const struct {
        int size;
        int result;
        QByteArray record;
    } reads[] = {
        {100, 5, "RA1\r\n"},
        {5, 5, "RA2\r\n"},  // a line end of LF alone comes as CR LF
        {100, 12, kanji},
        {6, kJVFileBroken, {}},  // longer than the buffer: refused, and the next one still comes
        {100, 5, "RA4\r\n"},     // the last line has no line end
        {100, kJVReadEndOfFile, {}},
        {100, kJVOk, {}},
        {100, kJVOk, {}},
    };
    // The reads in the table run in order on one open. A size of 5 exactly fits "RA2\r\n", so the
    // size limit counts the CR LF. The 7-byte "RA333\r\n" does not fit in 6 bytes.
    ASSERT_EQ(openStored(jv, "RACE", kFromAll), kJVOk);
    for (const auto& r : reads) {
        SCOPED_TRACE(r.record.toStdString());
        // After end-of-file, the end result is given again on the next read.
        EXPECT_EQ(jv.JVRead(buffer, r.size, name), r.result);
        if (r.result > 0) {
            EXPECT_EQ(buffer, r.record);
            EXPECT_EQ(name, "RA_20261216080000.jvd");
        }
    }
}

// Each record's length is 13 + (i * 37) % 1500, so lengths run from 13 to 1512 bytes in a spread
// pattern, and num(3, 9, i) makes each record unique.
TEST_F(FolderJVLinkTest, ReadCarriesRecordsAcrossBufferBoundaries) {
    // Records of every length, over a few megabytes, and one line too long for any buffer.
    QList<QByteArray> expected;
    QByteArray file;
    for (int i = 0; file.size() < 3 * 1024 * 1024; ++i) {
        if (i == 2000) {
            // The 1.5 MiB line is expected to be refused with kJVFileBroken. The empty entry marks
            // its place in the expected list.
            file += QByteArray(1536 * 1024, 'x') + "\r\n";
            expected << QByteArray();
        }
        const QByteArray r = JVRecordBuilder("SE", 13 + (i * 37) % 1500).num(3, 9, i).bytes();
        file += r;
        expected << r;
    }
    // This checks that the loop reached i == 2000 before the file passed 3 MiB; otherwise the long
    // line would never be written and its case would go untested.
    ASSERT_TRUE(expected.contains(QByteArray()));
    writeRaw(storedFile("SE_20261216080000.jvd"), file);

    ASSERT_EQ(openStored(jv, "RACE", kFromAll), kJVOk);
    QByteArray buffer;
    QString name;
    // Every record, in order, must come out whole and byte for byte, with no part joined to or
    // split from its neighbours.
    for (qsizetype i = 0; i < expected.size(); ++i) {
        const int r = jv.JVRead(buffer, kJVReadBufferSize, name);
        if (expected[i].isEmpty()) {
            ASSERT_EQ(r, kJVFileBroken) << "record " << i;
        } else {
            ASSERT_EQ(r, expected[i].size()) << "record " << i;
            ASSERT_EQ(buffer, expected[i]) << "record " << i;
        }
    }
    // Once the single file is done, the link gives end-of-file and then end.
    EXPECT_EQ(jv.JVRead(buffer, kJVReadBufferSize, name), kJVReadEndOfFile);
    EXPECT_EQ(jv.JVRead(buffer, kJVReadBufferSize, name), kJVOk);
}

// Three files are served. A skip after a1 drops a2 and that file's end-of-file, so the next read
// gives b1. A skip after c1 on the last file leads straight to END, and END repeats.
TEST_F(FolderJVLinkTest, SkipDropsTheRestOfTheFileAsTheScriptedLinkDoes) {
    data.stored("RACE", "20261216010000", {rec("RA", "a1"), rec("SE", "a2")});
    data.stored("RACE", "20261216020000", {rec("RA", "b1")});
    data.stored("RACE", "20261216030000", {rec("RA", "c1"), rec("SE", "c2")});
    ScriptedJVLink scripted;
    scripted.stored("RACE")
        .records({rec("RA", "a1"), rec("SE", "a2")})
        .eof()
        .records({rec("RA", "b1")})
        .eof()
        .records({rec("RA", "c1"), rec("SE", "c2")})
        .eof()
        .end();

    const QStringList expected = {"a1", "skip", "b1", "EOF", "c1", "skip", "END", "END"};
    // The same steps run against the folder link and the scripted link, so the folder link must
    // match the scripted sequence exactly.
    for (JVLink* link : std::initializer_list<JVLink*>{&jv, &scripted}) {
        SCOPED_TRACE(link == &jv ? "folder" : "scripted");
        link->JVInit(QStringLiteral("UNKNOWN"));
        int readCount = 0, downloadCount = 0;
        QString last;
        ASSERT_EQ(link->JVOpen("RACE", kFromAll, 1, readCount, downloadCount, last), kJVOk);
        // readCount counts files, not records: there are 3 files holding 5 records.
        EXPECT_EQ(readCount, 3);
        QStringList got;
        QByteArray buffer;
        QString name;
        for (const QString& step : expected) {
            if (step == QLatin1String("skip")) {
                EXPECT_EQ(link->JVSkip(), kJVOk);
                got << step;
                continue;
            }
            const int r = link->JVRead(buffer, kJVReadBufferSize, name);
            // A record becomes its tag as in readAll, and any other result becomes the same word
            // readAll gives it.
            got << (r > 0 ? QString::fromLatin1(buffer.mid(2, 12)).trimmed()
                          : r == kJVReadEndOfFile ? QStringLiteral("EOF") : r == 0 ? QStringLiteral("END")
                                                                              : QString::number(r));
        }
        EXPECT_EQ(got, expected);
        link->JVClose();
    }
    // The scripted link logs each call. The log shows the open's arguments as spec, from-time and
    // option, and ends with the close.
    EXPECT_EQ(scripted.calls.mid(0, 4),
              QStringList({"JVInit UNKNOWN", "JVOpen RACE 00000000000000 1", "JVRead", "JVSkip"}));
    EXPECT_EQ(scripted.calls.last(), "JVClose");
}

TEST_F(FolderJVLinkTest, RealTimeOpenServesTheKeyFolderInNameOrder) {
    // B.jvd is written before A.jvd, yet A is served first, so the order comes from the file names
    // and not from when they were written.
    data.realtime("0B12", "20261216", {rec("O1", "b")}, "B.jvd");
    data.realtime("0B12", "20261216", {rec("O1", "a1"), rec("O1", "a2")}, "A.jvd");
    data.realtime("0B30", "202612160511", {rec("O1", "race")});
    // The key folder 20261217 exists but is empty, which gives kJVNoData just as a missing key
    // folder does.
    ASSERT_TRUE(QDir().mkpath(dataPath() + "/rt/0B12/20261217"));

    const struct {
        const char* spec;
        const char* key;
        int result;
        QStringList reads;
    } cases[] = {
        {"0B12", "20261216", kJVOk, {"a1", "a2", "EOF", "b", "EOF", "END"}},
        {"0B30", "202612160511", kJVOk, {"race", "EOF", "END"}},
        {"0B12", "20261217", kJVNoData, {}},  // an empty key folder
        {"0B12", "20261218", kJVNoData, {}},  // none at all
        {"0B11", "20261216", kJVNoData, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.spec) + " " + c.key);
        EXPECT_EQ(jv.JVRTOpen(c.spec, c.key), c.result);
        if (c.result == kJVOk) {
            EXPECT_EQ(readAll(jv), c.reads);
        }
        jv.JVClose();
    }
}

TEST_F(FolderJVLinkTest, FilesOnlyOnTheRemoteSideArriveInTheBackground) {
    // The clock is fixed at 09:00 JST on the stamps' day while the background copy runs.
    FixedClock clock(Jst(2026, 12, 16, 9));
    data.stored("RACE", "20261216080000", {rec("RA", "here")});
    // The remote file with the same name as a local file is not fetched: only the 090000 file
    // counts in downloadCount, while readCount counts both files.
    remote.stored("RACE", "20261216080000", {rec("RA", "remote copy")});  // the local one is used
    remote.stored("RACE", "20261216090000", {rec("RA", "fetched")});

    int readCount = 0, downloadCount = 0;
    QString last;
    ASSERT_EQ(jv.JVOpen("RACE", kFromAll, 1, readCount, downloadCount, last), kJVOk);
    EXPECT_EQ(readCount, 2);
    EXPECT_EQ(downloadCount, 1);
    EXPECT_EQ(last, "20261216090000");
    EXPECT_EQ(jv.JVStatus(), 0);
    // The local file reads normally. The next read returns kJVDownloading as a failure code, which
    // ends readAll while the fetched file is still on its way.
    EXPECT_EQ(readAll(jv), QStringList({"here", "EOF", QString::number(kJVDownloading)}));

    // JVStatus is 0 right after the open and reaches 1, the downloadCount the open reported, once
    // the copy is in place. Reads then resume with the fetched file.
    EXPECT_TRUE(WaitUntil([&] { return jv.JVStatus() == 1; }, 60000));
    EXPECT_EQ(readAll(jv), QStringList({"fetched", "EOF", "END"}));
    // QDir::Hidden is included so a leftover temporary dot-file would show up. Only the two
    // finished files are there, under JVDataFolder's default DATA prefix.
    EXPECT_EQ(QDir(dataPath() + "/stored/RACE").entryList(QDir::Files | QDir::Hidden),
              QStringList({"DATA_20261216080000.jvd", "DATA_20261216090000.jvd"}));
    EXPECT_EQ(jv.JVClose(), kJVOk);

    // Everything is here now: a new open fetches nothing.
    ASSERT_EQ(jv.JVOpen("RACE", kFromAll, 1, readCount, downloadCount, last), kJVOk);
    EXPECT_EQ(downloadCount, 0);
    EXPECT_EQ(readAll(jv), QStringList({"here", "EOF", "fetched", "EOF", "END"}));
}

TEST_F(FolderJVLinkTest, FailedOrStoppedDownloadCopiesNothingMore) {
    FixedClock clock(Jst(2026, 12, 16, 9));
    // The path of the first remote file is kept so it can be removed while the copy is under way.
    const QString first = remote.stored("RACE", "20261216080000", {rec("RA", "a")});
    remote.stored("RACE", "20261216090000", {rec("RA", "b")});
    const auto localFiles = [&] { return QDir(dataPath() + "/stored/RACE").entryList(QDir::Files | QDir::Hidden); };

    // Closed before the first tick: the copy stops.
    ASSERT_EQ(openStored(jv, "RACE", kFromAll), kJVOk);
    jv.JVClose();
    // A condition that is always false makes WaitUntil simply wait its full 2 seconds, giving a
    // stopped copy time to show itself if it were still running.
    WaitUntil([] { return false; }, 2000);
    EXPECT_EQ(localFiles(), QStringList());

    // The server loses a file: the status fails from then on and so does its read.
    ASSERT_EQ(openStored(jv, "RACE", kFromAll), kJVOk);
    // With a remote file gone, the status settles on kJVDownloadFailed and still holds 2 seconds
    // later.
    ASSERT_TRUE(QFile::remove(first));
    EXPECT_TRUE(WaitUntil([&] { return jv.JVStatus() != 0; }, 60000));
    EXPECT_EQ(jv.JVStatus(), kJVDownloadFailed);
    WaitUntil([] { return false; }, 2000);
    EXPECT_EQ(jv.JVStatus(), kJVDownloadFailed);
    // The first read returns the same failure code, and nothing is copied into the local folder,
    // the second remote file included.
    EXPECT_EQ(readAll(jv), QStringList({QString::number(kJVDownloadFailed)}));
    EXPECT_EQ(localFiles(), QStringList());
}
