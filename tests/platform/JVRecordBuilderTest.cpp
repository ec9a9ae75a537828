/*
 * These tests pin down JVRecordBuilder and JVDataFolder, which build the test data FolderJVLink
 * reads. A record has a fixed byte length: two type bytes, fields placed by 1-based byte position
 * and byte width, and CR LF in its last two bytes. Text is converted to CP932, so widths count
 * bytes, not characters. JVDataFolder writes lists of records into .jvd files under stored/<spec>/
 * and rt/<spec>/<key>/.
 */
#include "platform/text/Cp932.h"
#include "tools/sim/JVRecordBuilder.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <stdexcept>

using namespace koravel;
using koravel::sim::JVDataFolder;
using koravel::sim::JVRecordBuilder;

namespace {

// Expected bytes come from the same CP932 converter, so the tests check placement rather than
// encoding.
QByteArray sjis(const char* utf8) { return ToCp932(QString::fromUtf8(utf8)); }

QByteArray readFile(const QString& path) {
    QFile f(path);
    // A marker replaces a missing file so the failure shows as a content mismatch.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(missing)");
}

}  // namespace

TEST(JVRecordBuilderTest, FieldsGoByBytePosition) {
    const struct {
        const char* what;
        std::function<QByteArray()> build;
        QByteArray expected;
    } cases[] = {
        {"blank record", [] { return JVRecordBuilder("RA", 8).bytes(); }, "RA    \r\n"},
        {"text padded with spaces", [] { return JVRecordBuilder("SE", 10).str(3, 4, "ab").bytes(); },
         "SEab    \r\n"},
        {"a kanji takes two bytes and moves the next field by two",
         [] { return JVRecordBuilder("SE", 12).str(3, 2, QStringLiteral("有")).num(5, 3, 7).str(8, 2, "x").bytes(); },
         "SE" + sjis("有") + "007x  \r\n"},
        {"a full field of kanji",
         [] { return JVRecordBuilder("SE", 8).str(3, 4, QStringLiteral("有馬")).bytes(); },
         "SE" + sjis("有馬") + "\r\n"},
        {"half-width katakana take one byte",
         [] { return JVRecordBuilder("SE", 8).str(3, 4, QStringLiteral("ｱｲ")).bytes(); },
         "SE" + sjis("ｱｲ") + "  \r\n"},
        {"numbers padded with zeros", [] { return JVRecordBuilder("O1", 12).num(3, 5, 42).num(9, 2, 0).bytes(); },
         "O100042 00\r\n"},
        {"a later field overwrites", [] { return JVRecordBuilder("O1", 8).num(3, 4, 1234).str(4, 2, "").bytes(); },
         "O11  4\r\n"},
        {"raw bytes, also over the line end", [] { return JVRecordBuilder("HR", 6).raw(3, "\x82\xa0XY").bytes(); },
         "HR\x82\xa0XY"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.build(), c.expected);
    }
}

// num(8, 2) on a 10-byte record reaches byte 9, the CR, so str and num must end before the line
// end. raw(10, "ab") would reach byte 11, past the record. Each case throws std::invalid_argument.
TEST(JVRecordBuilderTest, FieldThatDoesNotFitThrows) {
    const struct {
        const char* what;
        std::function<void()> build;
    } cases[] = {
        {"text longer than its field", [] { JVRecordBuilder("SE", 20).str(3, 3, "abcd"); }},
        {"kanji counted in bytes", [] { JVRecordBuilder("SE", 20).str(3, 3, QStringLiteral("有馬")); }},
        {"number with too many digits", [] { JVRecordBuilder("SE", 20).num(3, 2, 100); }},
        {"negative number", [] { JVRecordBuilder("SE", 20).num(3, 2, -1); }},
        {"position 0", [] { JVRecordBuilder("SE", 20).str(0, 1, "a"); }},
        {"field over the line end", [] { JVRecordBuilder("SE", 10).num(8, 2, 1); }},
        {"raw past the end", [] { JVRecordBuilder("SE", 10).raw(10, "ab"); }},
        {"type of one byte", [] { JVRecordBuilder("S", 10); }},
        {"too short for type and line end", [] { JVRecordBuilder("SE", 3); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_THROW(c.build(), std::invalid_argument);
    }
}

TEST(JVRecordBuilderTest, DataFolderWritesFilesWhereTheLinkLooks) {
    QTemporaryDir tmp;
    JVDataFolder folder(tmp.path());
    const QByteArray a = JVRecordBuilder("RA", 8).bytes();
    const QByteArray b = JVRecordBuilder("SE", 6).bytes();

    // The stored file name is <prefix>_<stamp>.jvd, and its content is the records joined in
    // order.
    const QString stored = folder.stored("RACE", "20261216080000", {a, b}, "RA");
    EXPECT_EQ(stored, tmp.path() + "/stored/RACE/RA_20261216080000.jvd");
    EXPECT_EQ(readFile(stored), a + b);
    // With no prefix given, DATA is used.
    EXPECT_EQ(folder.stored("RACE", "20261216090000", {}), tmp.path() + "/stored/RACE/DATA_20261216090000.jvd");

    // A real-time file defaults to <spec>_<key>.jvd inside the key folder.
    const QString rt = folder.realtime("0B12", "20261216", {b});
    EXPECT_EQ(rt, tmp.path() + "/rt/0B12/20261216/0B12_20261216.jvd");
    // Writing X.jvd in the same key folder leaves the default-named file as it was.
    EXPECT_EQ(readFile(folder.realtime("0B12", "20261216", {a}, "X.jvd")), a);
    EXPECT_EQ(readFile(rt), b);

    // Nothing left under a temporary name.
    EXPECT_EQ(QDir(tmp.path() + "/stored/RACE").entryList(QDir::Files | QDir::Hidden).size(), 2);
    // A 13-digit stamp is refused.
    EXPECT_THROW(folder.stored("RACE", "2026121608000", {a}), std::invalid_argument);
}
