// Every column of every imported row against the record layout it is cut
// from. The fixture and the expected values come from one table per record
// type, written from the JV-Data formats independently of the importers:
// a wrong position or length anywhere, or a column out of order, fails.

#include "racedata/JVImporters.h"
#include "tests/racedata/ImportFixture.h"

#include <functional>

using namespace koravel;
using namespace koravel::test;

namespace {

struct Field {
    // pos counts bytes the same way the builder does, with the record type at byte 1; len is the
    // field's width in bytes.
    QString column;
    int pos;
    int len;
    QString sample;  // empty: a text filling the field that differs from its neighbours'
    QString stored;  // empty: the sample
};
using Fields = std::vector<Field>;

// Byte p of a generated sample; neighbouring bytes always differ.
QString Generated(int pos, int len) {
    // Each position maps to one of 62 characters in turn, so a field's text depends on where it
    // starts, and adjacent fields continue the run without a repeat. Generated(28, 1) is "S" and
    // Generated(29, 4) is "TUVW", so a field read one byte off shows a different text.
    static const char kChars[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    QString s;
    for (int i = 0; i < len; ++i)
        s += QLatin1Char(kChars[(pos + i) % 62]);
    return s;
}
QString Sample(const Field& f) { return f.sample.isEmpty() ? Generated(f.pos, f.len) : f.sample; }
// Sample is what is written and Stored is what the column must hold. They differ where the
// importer changes the text: Fukudai loses its full-width spaces, a Kakko of one space is stored
// as one space, and Bamei's ' is stored as ’.
QString Stored(const Field& f) { return f.stored.isEmpty() ? Sample(f) : f.stored; }

// Appends count fields named name1 to name<count>, each len bytes wide and step bytes apart.
// Series(f, "JyokenCD", 623, 3, 3, 5) puts JyokenCD1 at 623 and JyokenCD5 at 635, ending at 637,
// just before JyokenName at 638.
void Series(Fields& f, const QString& name, int start, int step, int len, int count) {
    for (int n = 1; n <= count; ++n)
        f.push_back({name + QString::number(n), start + step * (n - 1), len});
}

// The race key header, with fixed samples so the importers find a valid key. The order of the
// fields is also the order the table's columns must have, since the test compares column i with
// field i.
Fields RaceHeader(const char* type) {
    return {{"RecordSpec", 1, 2, type}, {"DataKubun", 3, 1, "7"}, {"MakeDate", 4, 8, "20080523"},
            {"Year", 12, 4, "2008"},    {"MonthDay", 16, 4, "0525"}, {"JyoCD", 20, 2, "05"},
            {"Kaiji", 22, 2, "02"},     {"Nichiji", 24, 2, "12"},  {"RaceNum", 26, 2, "11"}};
}

// RACE columns in order; each group starts where the one before it ends, so a wrong length
// anywhere shifts every later field.
Fields RA() {
    Fields f = RaceHeader("RA");
    f.insert(f.end(), {{"YoubiCD", 28, 1},
                       {"TokuNum", 29, 4},
                       {"Hondai", 33, 60, "東京優駿"},
                       {"Fukudai", 93, 60, QString::fromUtf8("　日本ダービー　"), "日本ダービー"},
                       {"Kakko", 153, 60, " ", " "},
                       {"HondaiEng", 213, 120, "Tokyo Yushun"},
                       {"FukudaiEng", 333, 120},
                       {"KakkoEng", 453, 120},
                       {"Ryakusyo10", 573, 20},
                       {"Ryakusyo6", 593, 12},
                       {"Ryakusyo3", 605, 6},
                       {"kubun", 611, 1},
                       {"Nkai", 612, 3},
                       {"GradeCD", 615, 1},
                       {"GradeCDBefore", 616, 1},
                       {"SyubetuCD", 617, 2},
                       {"KigoCD", 619, 3},
                       {"JyuryoCD", 622, 1}});
    Series(f, "JyokenCD", 623, 3, 3, 5);
    f.insert(f.end(), {{"JyokenName", 638, 60},
                       {"Kyori", 698, 4, "2400"},
                       {"KyoriBefore", 702, 4},
                       {"TrackCD", 706, 2},
                       {"TrackCDBefore", 708, 2},
                       {"CourseKubunCD", 710, 2},
                       {"CourseKubunCDBefore", 712, 2}});
    // Seven 8-byte Honsyokin fields fill 714 to 769; then 5 × 8 bytes from 770, 5 × 8 from 810 and
    // 3 × 8 from 850 bring HassoTime to 874.
    Series(f, "Honsyokin", 714, 8, 8, 7);
    Series(f, "HonsyokinBefore", 770, 8, 8, 5);
    Series(f, "Fukasyokin", 810, 8, 8, 5);
    Series(f, "FukasyokinBefore", 850, 8, 8, 3);
    f.insert(f.end(), {{"HassoTime", 874, 4, "1540"},
                       {"HassoTimeBefore", 878, 4},
                       {"TorokuTosu", 882, 2},
                       {"SyussoTosu", 884, 2},
                       {"NyusenTosu", 886, 2},
                       {"TenkoCD", 888, 1},
                       {"SibaBabaCD", 889, 1},
                       {"DirtBabaCD", 890, 1}});
    // 25 lap times of 3 bytes run from 891 to 965, just before SyogaiMileTime at 966.
    Series(f, "LapTime", 891, 3, 3, 25);
    f.insert(f.end(), {{"SyogaiMileTime", 966, 4},
                       {"HaronTimeS3", 970, 3},
                       {"HaronTimeS4", 973, 3},
                       {"HaronTimeL3", 976, 3},
                       {"HaronTimeL4", 979, 3}});
    // Four corner groups of 72 bytes each (1 + 1 + 70): Corner1 is at 982 and Jyuni4 ends at 1269,
    // just before RecordUpKubun.
    for (int n = 1; n <= 4; ++n) {
        const int b = 982 + 72 * (n - 1);
        f.push_back({QStringLiteral("Corner%1").arg(n), b, 1});
        f.push_back({QStringLiteral("Syukaisu%1").arg(n), b + 1, 1});
        f.push_back({QStringLiteral("Jyuni%1").arg(n), b + 2, 70});
    }
    f.push_back({"RecordUpKubun", 1270, 1});
    return f;
}

Fields SE() {
    Fields f = RaceHeader("SE");
    f.insert(f.end(), {{"Wakuban", 28, 1, "4"},
                       {"Umaban", 29, 2, "07"},
                       {"KettoNum", 31, 10},
                       {"Bamei", 41, 36, "ウオッカ'ズ", "ウオッカ’ズ"},
                       {"UmaKigoCD", 77, 2},
                       {"SexCD", 79, 1},
                       {"HinsyuCD", 80, 1},
                       {"KeiroCD", 81, 2},
                       {"Barei", 83, 2},
                       {"TozaiCD", 85, 1},
                       {"ChokyosiCode", 86, 5},
                       {"ChokyosiRyakusyo", 91, 8, "角居"},
                       {"BanusiCode", 99, 6},
                       {"BanusiName", 105, 64},
                       {"Fukusyoku", 169, 60},
                       {"reserved1", 229, 60},
                       {"Futan", 289, 3},
                       {"FutanBefore", 292, 3},
                       {"Blinker", 295, 1},
                       {"reserved2", 296, 1},
                       {"KisyuCode", 297, 5},
                       {"KisyuCodeBefore", 302, 5},
                       {"KisyuRyakusyo", 307, 8},
                       {"KisyuRyakusyoBefore", 315, 8},
                       {"MinaraiCD", 323, 1},
                       {"MinaraiCDBefore", 324, 1},
                       {"BaTaijyu", 325, 3},
                       {"ZogenFugo", 328, 1},
                       {"ZogenSa", 329, 3},
                       {"IJyoCD", 332, 1},
                       {"NyusenJyuni", 333, 2, "01"},
                       {"KakuteiJyuni", 335, 2, "03"},
                       {"DochakuKubun", 337, 1},
                       {"DochakuTosu", 338, 1},
                       {"Time", 339, 4},
                       {"ChakusaCD", 343, 3},
                       {"ChakusaCDP", 346, 3},
                       {"ChakusaCDPP", 349, 3}});
    for (int n = 1; n <= 4; ++n)
        f.push_back({QStringLiteral("Jyuni%1c").arg(n), 352 + 2 * (n - 1), 2});
    f.insert(f.end(), {{"Odds", 360, 4, "0123"},
                       {"Ninki", 364, 2},
                       {"Honsyokin", 366, 8},
                       {"Fukasyokin", 374, 8},
                       {"reserved3", 382, 3},
                       {"reserved4", 385, 3},
                       {"HaronTimeL4", 388, 3},
                       {"HaronTimeL3", 391, 3}});
    // Three groups of 46 bytes, a 10-byte number and a 36-byte name each: Bamei3 starts at 496 and
    // ends at 531, just before TimeDiff at 532.
    for (int n = 1; n <= 3; ++n) {
        f.push_back({QStringLiteral("KettoNum%1").arg(n), 394 + 46 * (n - 1), 10});
        f.push_back({QStringLiteral("Bamei%1").arg(n), 404 + 46 * (n - 1), 36});
    }
    f.insert(f.end(), {{"TimeDiff", 532, 4},
                       {"RecordUpKubun", 536, 1},
                       {"DMKubun", 537, 1},
                       {"DMTime", 538, 5},
                       {"DMGosaP", 543, 4},
                       {"DMGosaM", 547, 4},
                       {"DMJyuni", 551, 2, "05"},
                       {"KyakusituKubun", 553, 1}});
    return f;
}

Fields HR() {
    Fields f = RaceHeader("HR");
    // DataKubun is sampled as 9, a digit that PayoutDataKindIsReadAsAHexDigit shows stored
    // unchanged.
    f[1] = {"DataKubun", 3, 1, "9"};
    f.insert(f.end(), {{"TorokuTosu", 28, 2}, {"SyussoTosu", 30, 2}});
    // Three groups of nine one-byte flags start at 32, 41 and 50, but only slots 1 to 5 and 7 to 9
    // are columns; slot 6 (bytes 37, 46 and 55) belongs to no field and keeps the fill mark.
    for (const auto& [name, start] : {std::pair{"FuseirituFlag", 32}, {"TokubaraiFlag", 41}, {"HenkanFlag", 50}})
        for (int k : {1, 2, 3, 4, 5, 7, 8, 9})
            f.push_back({QLatin1String(name) + QString::number(k), start + k - 1, 1});
    // 28 + 8 + 8 one-byte flags cover 59 to 102, so Tansyo payouts start at 103.
    Series(f, "HenkanUma", 59, 1, 1, 28);
    Series(f, "HenkanWaku", 87, 1, 1, 8);
    Series(f, "HenkanDoWaku", 95, 1, 1, 8);
    // An entry is kumi bytes of combination, 9 bytes of payout and ninki bytes of popularity, with
    // names such as PayTansyoUmaban1, PayTansyoPay1 and PayTansyoNinki1. Tansyo entries are 2 + 9
    // + 2 = 13 bytes, so three of them run from 103 to 141 and Fukusyo starts at 142.
    const auto pay = [&](const QString& name, const QString& first, int start, int count, int kumi, int ninki) {
        const int size = kumi + 9 + ninki;
        for (int n = 1; n <= count; ++n) {
            const int b = start + size * (n - 1);
            f.push_back({QStringLiteral("Pay%1%2%3").arg(name, first).arg(n), b, kumi});
            f.push_back({QStringLiteral("Pay%1Pay%2").arg(name).arg(n), b + kumi, 9});
            f.push_back({QStringLiteral("Pay%1Ninki%2").arg(name).arg(n), b + kumi + 9, ninki});
        }
    };
    pay("Tansyo", "Umaban", 103, 3, 2, 2);
    pay("Fukusyo", "Umaban", 142, 5, 2, 2);
    pay("Wakuren", "Kumi", 207, 3, 2, 2);
    pay("Umaren", "Kumi", 246, 3, 4, 3);
    pay("Wide", "Kumi", 294, 7, 4, 3);
    // Wide's seven 16-byte entries end at 405, so 406 to 453 belong to no column. Umatan's six
    // entries then reach 549, and Sanrentan's six 19-byte entries end at 717.
    pay("Umatan", "Kumi", 454, 6, 4, 3);
    pay("Sanrenpuku", "Kumi", 550, 3, 6, 3);
    pay("Sanrentan", "Kumi", 604, 6, 6, 4);
    return f;
}

Fields H1() {
    // H1 has no columns for the record type, the data kind or the meeting. The totals interleave
    // two series in column order: the odd ones, HyoTotal1 to HyoTotal13, run from 28800 in 11-byte
    // steps and end at 28876, and the even ones start right after at 28877.
    Fields f = {{"Year", 12, 4, "2008"}, {"MonthDay", 16, 4, "0525"}, {"JyoCD", 20, 2, "05"}, {"RaceNum", 26, 2, "11"}};
    Series(f, "HatubaiFlag", 32, 1, 1, 7);
    for (int k = 1; k <= 7; ++k) {
        f.push_back({QStringLiteral("HyoTotal%1").arg(2 * k - 1), 28800 + 11 * (k - 1), 11});
        f.push_back({QStringLiteral("HyoTotal%1").arg(2 * k), 28877 + 11 * (k - 1), 11});
    }
    return f;
}

Fields H6() {
    return {{"Year", 12, 4, "2008"},   {"MonthDay", 16, 4, "0525"}, {"JyoCD", 20, 2, "05"},
            {"RaceNum", 26, 2, "11"},  {"HatubaiFlag1", 32, 1},     {"HyoTotal1", 102867, 11},
            {"HyoTotal2", 102878, 11}};
}

Fields YS() { return {{"Year", 12, 4, "2008"}, {"MonthDay", 16, 4, "0525"}, {"JyoCD", 20, 2, "05"}, {"YoubiCD", 26, 1}}; }

Fields WE() {
    Fields f = RaceHeader("WE");
    // HappyoTime then starts at 26, the byte RaceNum would hold.
    f.pop_back();  // a racecourse's day, no race
    f.insert(f.end(), {{"HappyoTime", 26, 8, "05251020"},
                       {"HenkoID", 34, 1},
                       {"AtoTenkoCD", 35, 1},
                       {"AtoSibaBabaCD", 36, 1},
                       {"AtoDirtBabaCD", 37, 1},
                       {"MaeTenkoCD", 38, 1},
                       {"MaeSibaBabaCD", 39, 1},
                       {"MaeDirtBabaCD", 40, 1}});
    return f;
}

Fields TC() {
    Fields f = RaceHeader("TC");
    f.insert(f.end(), {{"HappyoTime", 28, 8, "05251410"},
                       {"AtoJi", 36, 2, "15"},
                       {"AtoFun", 38, 2, "50"},
                       {"MaeJi", 40, 2, "15"},
                       {"MaeFun", 42, 2, "40"}});
    return f;
}

// Ties a record type and length to the table it fills, its field table and the importer under
// test.
struct Layout {
    const char* type;
    int length;
    const char* table;
    Fields (*fields)();
    void (*import)(const QByteArray&, JVMessage*);
};

class ImportLayoutTest : public ImportTest {};

}  // namespace

// Each record is filled with '#' and then has every field's sample written over it. One import
// must leave exactly one row whose columns match the field table one by one in name and stored
// value, so a column cut from reserved bytes shows '#'. The eight layouts write eight different
// tables, so each table holds only its own record's row.
TEST_F(ImportLayoutTest, EveryFieldLandsInItsColumn) {
    const Layout layouts[] = {
        {"RA", 1272, "RACE", RA, ImportRA},     {"SE", 555, "UMA_RACE", SE, ImportSE},
        {"HR", 719, "HARAI", HR, ImportHR},     {"H1", 28955, "HYOSU", H1, ImportH1},
        {"H6", 102890, "HYOSU2", H6, ImportH6}, {"YS", 382, "SCHEDULE", YS, ImportYS},
        {"WE", 42, "TENKO_BABA", WE, ImportWE}, {"TC", 45, "HASSOU_JIKOKU_CHANGE", TC, ImportTC},
    };
    for (const Layout& l : layouts) {
        SCOPED_TRACE(l.type);
        const Fields fields = l.fields();
        // Bytes outside every field (reserved ones) hold a mark no column may show.
        sim::JVRecordBuilder b(l.type, l.length);
        // length - 4 bytes from byte 3 leave the record type in bytes 1 and 2 and the last two
        // bytes as the builder made them.
        b.raw(3, QByteArray(l.length - 4, '#'));
        for (const Field& f : fields)
            b.str(f.pos, f.len, Sample(f));
        l.import(b.bytes(), nullptr);

        Recordset rs = DB().query(QStringLiteral("SELECT * FROM ") + QLatin1String(l.table));
        ASSERT_TRUE(rs.next());
        // A column count equal to the field count means the table has no column that the field
        // table leaves out.
        ASSERT_EQ(rs.columnCount(), int(fields.size()));
        for (int i = 0; i < rs.columnCount(); ++i) {
            const Field& f = fields[size_t(i)];
            EXPECT_EQ(rs.columnName(i), f.column) << "column " << i + 1;
            EXPECT_EQ(rs.str(i), Stored(f)) << f.column.toStdString() << " at " << f.pos;
        }
        // A second row would mean the importer split one record.
        EXPECT_FALSE(rs.next());
    }
}

// The payout's DataKubun byte is read as a hexadecimal digit: "A" is stored as 10, and a blank as
// 0.
TEST_F(ImportLayoutTest, PayoutDataKindIsReadAsAHexDigit) {
    const struct {
        QString byte;
        QString stored;
    } cases[] = {{"9", "9"}, {"0", "0"}, {"A", "10"}, {" ", "0"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.byte.toStdString());
        DB().execute(QStringLiteral("DELETE FROM HARAI"));
        ImportHR(RaceRecord("HR", 719).str(3, 1, c.byte), nullptr);
        EXPECT_EQ(Rows(QStringLiteral("SELECT DataKubun FROM HARAI")), QList<QStringList>{{c.stored}});
    }
}
