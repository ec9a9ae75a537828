/*
 * Tests the readers that cut fixed-position fields out of a record by 1-based byte offset and byte
 * length. They cover text that is trimmed and never empty, decimal, odds and hexadecimal numbers,
 * dates in three layouts, racecourse names from two-character codes, the import caption written to
 * a label, and the match against the current day, course and race globals. Records come from
 * JVRecordBuilder, with fields placed at byte 5 or at the RA offsets 12, 20 and 26.
 */
#include "platform/Error.h"
#include "racedata/JVField.h"
#include "racedata/JVMessage.h"
#include "shell/Globals.h"
#include "tests/support/TextLabel.h"
#include "tools/sim/JVRecordBuilder.h"

#include <climits>
#include <gtest/gtest.h>

using namespace koravel;
using koravel::sim::JVRecordBuilder;

namespace {

// A 40-byte record with one field at bytes 5 to 14.
QByteArray withField(const QByteArray& bytes) { return JVRecordBuilder("XX", 40).raw(5, bytes); }
// Writes the text into the ten-byte field at byte 5; the builder's second argument is the record
// length.
QByteArray withText(const QString& text) { return JVRecordBuilder("XX", 40).str(5, 10, text); }

}  // namespace

// A blank field reads as a single space, never an empty string. Full-width blanks are trimmed like
// ASCII ones and inner blanks are kept. An ASCII apostrophe comes back as a typographic one.
TEST(JVFieldTest, TextFieldsAreTrimmedQuotedAndNeverEmpty) {
    struct Case {
        QString stored;
        QString read;
    } cases[] = {
        {QStringLiteral("ディープ"), QStringLiteral("ディープ")},
        {QStringLiteral("　　"), QStringLiteral(" ")},                // full-width blanks only
        {QString(), QStringLiteral(" ")},                            // blank
        {QStringLiteral("O'Brien"), QStringLiteral("O’Brien")},
        {QStringLiteral("　ア イ　"), QStringLiteral("ア イ")},       // inner blank kept
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored.toStdString());
        EXPECT_EQ(GetFieldStr(withText(c.stored), 5, 10), c.read);
    }
    const QByteArray rec = withText(QStringLiteral("東京"));
    EXPECT_EQ(GetFieldStr(rec, 5, 2), QStringLiteral("東"));      // bytes, not characters
    // Offsets count from 1: byte 39 with length 2 covers bytes 39 and 40. Text fields past the end
    // read as blank rather than throwing.
    EXPECT_EQ(GetFieldStr(rec, 39, 2), QStringLiteral(" "));      // reaches the final byte
    EXPECT_EQ(GetFieldStr(rec, 60, 4), QStringLiteral(" "));      // beyond the record
    EXPECT_EQ(GetFieldStr(rec, 5, 0), QStringLiteral(" "));
}

// Each field is read three ways at its exact width. Blank, dash and asterisk fields read as 0.
// Outer spaces are trimmed, but an inner space makes the field 0. "1e5" is 0 in decimal but 0x1e5
// in hex, and "A" is 10 only in hex. The odds reader matches the decimal reader in every case
// listed.
TEST(JVFieldTest, NumberFields) {
    struct Case {
        QByteArray field;
        std::int32_t lng;
        std::int32_t hex;
    } cases[] = {
        {"0123", 123, 0x123}, {"    ", 0, 0},   {"----", 0, 0},   {"****", 0, 0},   {" 12 ", 12, 0x12},
        {"A", 0, 10},         {"-0015", -15, -0x15}, {"12 3", 0, 0},  {"1e5", 0, 0x1e5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.field.toStdString());
        const QByteArray rec = withField(c.field);
        EXPECT_EQ(GetFieldLng(rec, 5, int(c.field.size())), c.lng);
        EXPECT_EQ(GetFieldOdds(rec, 5, int(c.field.size())), c.lng);
        EXPECT_EQ(GetFieldHex(rec, 5, int(c.field.size())), c.hex);
    }
    // Unlike GetFieldStr, the number readers throw when the field runs past the record: byte 39
    // with length 4 needs bytes up to 42 of 40.
    EXPECT_THROW(GetFieldLng(withField("1"), 39, 4), Error);
    EXPECT_THROW(GetFieldHex(withField("1"), 41, 1), Error);
}

// The accepted range is exactly the signed 32-bit range. 7FFFFFFF and -80000000 pass, one step
// further in either direction throws, and a value wider than 64 bits throws as well.
TEST(JVFieldTest, HexFieldsTooWideForThirtyTwoBitsAreRefused) {
    const struct {
        QByteArray field;
        bool refused;
        std::int32_t value;
    } cases[] = {
        {"7FFFFFFF", false, INT32_MAX},  {"-80000000", false, INT32_MIN}, {"80000000", true, 0},
        {"FFFFFFFF", true, 0},           {"100000000", true, 0},          {"-80000001", true, 0},
        {"FFFFFFFFFFFFFFFFFF", true, 0},  // wider than 64 bits as well
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.field.toStdString());
        const QByteArray rec = JVRecordBuilder("XX", 40).raw(5, c.field);
        if (c.refused)
            EXPECT_THROW(GetFieldHex(rec, 5, int(c.field.size())), Error);
        else
            EXPECT_EQ(GetFieldHex(rec, 5, int(c.field.size())), c.value);
    }
}

// The third argument selects the layout: 0 reads yyyymmdd, 3 reads mmddhhmm with the year taken
// from the date given, and 2 reads hhmm. Example: "05251540" with 2008-01-01 gives 2008-05-25
// 15:40. A month of 13 gives an invalid result rather than a throw.
TEST(JVFieldTest, DatesByKind) {
    const QByteArray rec = withField("20080525");
    EXPECT_EQ(GetFieldDate(rec, 5, 0).date(), QDate(2008, 5, 25));
    EXPECT_FALSE(GetFieldDate(withField("20081325"), 5, 0).isValid());
    EXPECT_EQ(GetFieldDate(withField("05251540"), 5, 3, QDate(2008, 1, 1)), QDateTime(QDate(2008, 5, 25), QTime(15, 40)));
    EXPECT_EQ(GetFieldDate(withField("1540"), 5, 2).time(), QTime(15, 40));
}

// 30, 44 and 61 all read as 地方, while 62, 99, a blank and the non-digit code A0 read as その他.
TEST(JVFieldTest, RacecourseNames) {
    struct Case {
        const char* code;
        const char* name;
    } cases[] = {{"01", "札幌"}, {"05", "東京"}, {"10", "小倉"}, {"30", "地方"}, {"44", "地方"},
                 {"61", "地方"}, {"62", "その他"}, {"99", "その他"}, {" ", "その他"}, {"A0", "その他"}};
    for (const auto& c : cases)
        EXPECT_EQ(GetJyoName(QLatin1String(c.code)), QString::fromUtf8(c.name)) << c.code;
}

// The caption is the given text, a space, the day as yyyy/mm/dd, then the course name and the race
// number with R, joined by colons. Passing true as the fourth argument stops after the day.
TEST(JVFieldTest, CaptionNamesDayCourseAndRace) {
    const QByteArray rec = JVRecordBuilder("RA", 40).num(12, 8, 20080525).str(20, 2, QStringLiteral("05")).str(26, 2, QStringLiteral("11"));
    koravel::test::TextLabel label;
    ShowImportCaption(&label, QStringLiteral("レース詳細取得処理中(RA)"), rec);
    EXPECT_EQ(label.text(), QStringLiteral("レース詳細取得処理中(RA) 2008/05/25:東京:11R"));
    ShowImportCaption(&label, QStringLiteral("天候馬場取得処理中"), rec, true);
    EXPECT_EQ(label.text(), QStringLiteral("天候馬場取得処理中 2008/05/25"));
    ShowImportCaption(nullptr, QStringLiteral("x"), rec);  // no label, nothing shown

    // A day field that is not a date shows no day.
    const struct {
        const char* field;
        const char* shown;
    } days[] = {{"00010101", "0001/01/01"}, {"20240229", "2024/02/29"}, {"20230229", ""}, {"20081305", ""},
                {"00000101", ""},           {"2008 525", ""},           {"        ", ""}, {"2008052A", ""}};
    // Only real calendar dates are shown: year 0001 passes but 0000 does not, and 29 February
    // passes only in a leap year. A rejected day still leaves the space after the text.
    for (const auto& d : days) {
        SCOPED_TRACE(d.field);
        ShowImportCaption(&label, QStringLiteral("t"), JVRecordBuilder("RA", 40).str(12, 8, QLatin1String(d.field)), true);
        EXPECT_EQ(label.text(), QStringLiteral("t ") + QLatin1String(d.shown));
    }
}

// The second argument true compares only the day. Otherwise gKaijyoNo and gRaceNo must also match
// the record, and empty values for both match any course and race. Example: course 06 against the
// record's 05 fails the whole match but passes the day-only match.
TEST(JVFieldTest, CurrentRaceFilter) {
    ResetGlobals();
    const QByteArray rec = JVRecordBuilder("RA", 40).num(12, 8, 20261216).str(20, 2, QStringLiteral("05")).str(26, 2, QStringLiteral("11"));
    struct Case {
        const char* day;
        const char* jyo;
        const char* race;
        bool whole;
        bool dayOnly;
    } cases[] = {
        {"20261216", "", "", true, true},     {"20261216", "05", "11", true, true},
        {"20261216", "06", "", false, true},  {"20261216", "05", "12", false, true},
        {"20261215", "", "", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.day) + "/" + c.jyo + "/" + c.race);
        gKaisaibi = QLatin1String(c.day);
        gKaijyoNo = QLatin1String(c.jyo);
        gRaceNo = QLatin1String(c.race);
        EXPECT_EQ(IsCurrentRace(rec), c.whole);
        EXPECT_EQ(IsCurrentRace(rec, true), c.dayOnly);
    }
    // Resets again so the globals set here cannot reach later tests.
    ResetGlobals();
}
