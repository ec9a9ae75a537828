/*
 * Tests the candidate extraction. ReadKohoThreshold parses one condition value, and
 * ChushutsuKohoUma picks the horses of atama and himo by rows of conditions on value columns. It
 * then builds four combination lists from them. Each side holds rows indexed by column; a ticked
 * row has a threshold, a direction ijyuIka and a jyoken choosing AND or OR. A horse passes a side
 * when it passes every AND row and, if there are OR rows, at least one of them. ChushutsuKohoUma
 * records this in AtamaAnd and AtamaOr, and it refuses bad sides before changing any flag.
 */
#include "betting/KohoUma.h"

#include <gtest/gtest.h>

#include <initializer_list>

using namespace koravel;

namespace {

// Zero-pads to two digits, as horse numbers are written: 7 gives "07".
QString two(int n) { return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')); }

// Horses 1..n with every value 0.
std::vector<KohoUmaRec> horses(int n) {
    std::vector<KohoUmaRec> hyo(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        hyo[size_t(i)].Umaban = two(i + 1);
        // Frame numbers pair the horses: horses 1 and 2 are in frame 1, horses 3 and 4 in frame 2.
        hyo[size_t(i)].Wakuban = QString::number((i + 2) / 2);
        hyo[size_t(i)].Bamei = QStringLiteral("ウマ") + two(i + 1);
    }
    return hyo;
}

// Gives horse i the i-th value in column row; fewer values than horses leave the rest at 0.
void setValue(std::vector<KohoUmaRec>& hyo, int row, std::initializer_list<double> values) {
    size_t i = 0;
    for (double v : values)
        hyo[i++].Value[size_t(row)] = *Money::FromDouble(v);
}

// By default a row is ticked, has direction 0 (at or above the threshold) and jyoken 1 (an AND
// row); jyoken 0 makes it an OR row.
KohoJyokenRow row(const char* value, int ijyuIka = 0, int jyoken = 1) {
    return KohoJyokenRow{true, QString::fromUtf8(value), ijyuIka, jyoken};
}

// A side every horse passes: column D at least 0.
KohoJyokenSide everyone() {
    KohoJyokenSide s;
    s[0] = row("0");
    return s;
}

QStringList umaban(const std::vector<KohoUmaRec>& hyo, const std::vector<int>& picked) {
    QStringList out;
    for (int i : picked)
        out << hyo[size_t(i)].Umaban;
    return out;
}

// Horses chosen as heads by their own numbers, partners likewise: column D holds 1 for
// a head, column E 1 for a partner.
KohoChushutsu choose(std::vector<KohoUmaRec>& hyo, std::initializer_list<int> heads, std::initializer_list<int> partners) {
    // Horse numbers are 1-based and the vector is 0-based, so horse h sits at index h − 1.
    for (int h : heads)
        hyo[size_t(h - 1)].Value[0] = Money::FromWhole(1);
    for (int p : partners)
        hyo[size_t(p - 1)].Value[1] = Money::FromWhole(1);
    KohoJyokenSide a, b;
    a[0] = row("1");
    b[1] = row("1");
    return ChushutsuKohoUma(hyo, a, b);
}

}  // namespace

// Blank text, including a full-width space, gets one refusal. Anything but a plain decimal gets a
// second: an exponent, a separator, a lone sign or point, hex, or two numbers. Negatives get a
// third. "-0" passes as 0, surrounding spaces are trimmed, a leading plus or point is allowed and
// full-width digits read as ASCII.
TEST(KohoUmaTest, ThresholdsAreReadStrictly) {
    const struct {
        const char* text;
        const char* message;  // nullptr: accepted
        double value;
    } cases[] = {
        {"", "条件値を設定してください。", 0},
        {"   ", "条件値を設定してください。", 0},
        {"　", "条件値を設定してください。", 0},
        {"abc", "条件値には数値を設定してください。", 0},
        {"1e3", "条件値には数値を設定してください。", 0},
        {"1,000", "条件値には数値を設定してください。", 0},
        {"-", "条件値には数値を設定してください。", 0},
        {".", "条件値には数値を設定してください。", 0},
        {"1 2", "条件値には数値を設定してください。", 0},
        {"&H10", "条件値には数値を設定してください。", 0},
        {"-1", "条件値には正の数値を設定してください。", 0},
        {"-0.5", "条件値には正の数値を設定してください。", 0},
        {"0", nullptr, 0},
        {"-0", nullptr, 0},
        {" 12.5 ", nullptr, 12.5},
        {"+3", nullptr, 3},
        {".5", nullptr, 0.5},
        {"１２．５", nullptr, 12.5},
        {"99999", nullptr, 99999},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const KohoThreshold t = ReadKohoThreshold(QString::fromUtf8(c.text));
        if (c.message) {
            EXPECT_FALSE(t.value);
            EXPECT_EQ(t.refusal, QString::fromUtf8(c.message));
        } else {
            ASSERT_TRUE(t.value);
            EXPECT_EQ(*t.value, *Money::FromDouble(c.value));
            EXPECT_TRUE(t.refusal.isEmpty());
        }
    }
}

// In each case horses 1, 2 and 3 hold the threshold minus a step, the threshold and the threshold
// plus a step. Direction 0 passes at or above (02, 03), direction 1 at or below (01, 02), and
// horse 2 passes both ways. Column Z shows the comparison is signed: −5 fails ≥ 5 but passes ≤ 5.
TEST(KohoUmaTest, ARowPassesAtItsThresholdUnderBothComparisons) {
    // One AND row per column family: odds (D, I), indicators (J, Y), signed changes (Z, AE),
    // the last columns (AG, AO, AS). Horses hold the threshold minus, at and plus a step.
    const struct {
        int row;
        const char* letter;
        const char* threshold;
        double below, at, above;
    } cases[] = {
        {0, "D", "3.5", 3.4, 3.5, 3.6},   {5, "I", "12", 11.9, 12, 12.1}, {6, "J", "10", 9, 10, 11},
        {21, "Y", "0", -1, 0, 1},         {22, "Z", "5", -5, 5, 6},       {27, "AE", "20", 19, 20, 21},
        {29, "AG", "100", 99, 100, 101},  {30, "AO", "7", 6, 7, 8},       {33, "AS", "2", 1, 2, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.letter);
        // Checks that the row index maps to the sheet's column letter, e.g. row 21 to Y and row 33
        // to AS.
        EXPECT_EQ(KohoColumnLetter(c.row), QLatin1String(c.letter));
        for (int ijyuIka : {0, 1}) {
            SCOPED_TRACE(ijyuIka);
            auto hyo = horses(3);
            setValue(hyo, c.row, {c.below, c.at, c.above});
            KohoJyokenSide a;
            a[size_t(c.row)] = row(c.threshold, ijyuIka);
            const KohoChushutsu r = ChushutsuKohoUma(hyo, a, everyone());
            ASSERT_FALSE(r.refusal);
            EXPECT_EQ(umaban(hyo, r.atama), ijyuIka == 0 ? QStringList({"02", "03"}) : QStringList({"01", "02"}));
            EXPECT_EQ(hyo[1].AtamaAnd, QStringLiteral("1"));
            EXPECT_EQ(hyo[ijyuIka == 0 ? 0 : 2].AtamaAnd, QStringLiteral("0"));
            // No OR row: every horse passes the OR side.
            for (const KohoUmaRec& u : hyo)
                EXPECT_EQ(u.AtamaOr, QStringLiteral("1"));
        }
    }
}

// Traced through: J ≥ 50 or K ≥ 5 passes horses 5 and 1, and J ≥ 20 with K ≥ 3 passes horses 2 and
// 3. J ≤ 30 with (K ≥ 4 or column 8 ≥ 0) passes 1, 2 and 3, since every horse holds 0 in column 8.
// The partner side lets all five through each time.
TEST(KohoUmaTest, OrRowsAndAndRowsCombine) {
    // Horses 1..5; column J: 10 20 30 40 50; column K: 5 4 3 2 1.
    const struct {
        const char* name;
        std::vector<std::pair<int, KohoJyokenRow>> rows;
        QStringList heads;
    } cases[] = {
        {"two OR rows: either", {{6, row("50", 0, 0)}, {7, row("5", 0, 0)}}, {"01", "05"}},
        {"two AND rows: both", {{6, row("20", 0, 1)}, {7, row("3", 0, 1)}}, {"02", "03"}},
        {"AND and two OR", {{6, row("30", 1, 1)}, {7, row("4", 0, 0)}, {8, row("0", 0, 0)}}, {"01", "02", "03"}},
        {"two OR rows nobody passes", {{6, row("99", 0, 0)}, {7, row("9", 0, 0)}}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto hyo = horses(5);
        setValue(hyo, 6, {10, 20, 30, 40, 50});
        setValue(hyo, 7, {5, 4, 3, 2, 1});
        KohoJyokenSide a;
        for (const auto& [i, r] : c.rows)
            a[size_t(i)] = r;
        const KohoChushutsu r = ChushutsuKohoUma(hyo, a, everyone());
        ASSERT_FALSE(r.refusal);
        EXPECT_EQ(umaban(hyo, r.atama), c.heads);
        EXPECT_EQ(umaban(hyo, r.himo).size(), 5);
    }
}

// Side 1 is the head side and side 2 the partner side; row −1 stands for the side as a whole. A
// side needs a ticked row and zero, two or more OR rows. Of several bad rows the first is named,
// and the head side is checked first. A refusal keeps the flags and leaves every list empty.
TEST(KohoUmaTest, RefusalsNameTheSideAndRowAndLeaveTheFlags) {
    KohoJyokenSide blank, oneOr, lettersAt4, negativeAt2, unticked;
    oneOr[3] = row("1", 0, 0);
    oneOr[4] = row("1", 0, 1);
    lettersAt4[2] = row("1");
    lettersAt4[4] = row("x");
    lettersAt4[6] = row("-1");
    negativeAt2[2] = row("-2");
    unticked[5] = KohoJyokenRow{false, QStringLiteral("abc"), 0, 0};  // not ticked: not read
    const KohoJyokenSide all = everyone();
    const struct {
        const char* name;
        const KohoJyokenSide& atama;
        const KohoJyokenSide& himo;
        int side, row;
        const char* message;
    } cases[] = {
        {"no head row", blank, all, 1, -1, "頭候補の抽出条件を１つ以上設定してください。"},
        {"unticked rows count for nothing", unticked, all, 1, -1, "頭候補の抽出条件を１つ以上設定してください。"},
        {"one head OR row", oneOr, all, 1, -1, "頭候補の抽出条件「OR条件」は０個又は２個以上で設定してください。"},
        {"first bad head row", lettersAt4, all, 1, 4, "条件値には数値を設定してください。"},
        {"head rows before partner rows", negativeAt2, lettersAt4, 1, 2, "条件値には正の数値を設定してください。"},
        {"bad partner row", all, lettersAt4, 2, 4, "条件値には数値を設定してください。"},
        {"no partner row", all, blank, 2, -1, "ヒモ候補の抽出条件を１つ以上設定してください。"},
        {"one partner OR row", all, oneOr, 2, -1, "ヒモ候補の抽出条件「OR条件」は０個又は２個以上で設定してください。"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto hyo = horses(2);
        // A refusal must leave this marker untouched.
        hyo[0].AtamaAnd = QStringLiteral("kept");
        const KohoChushutsu r = ChushutsuKohoUma(hyo, c.atama, c.himo);
        ASSERT_TRUE(r.refusal);
        EXPECT_EQ(r.refusal->side, c.side);
        EXPECT_EQ(r.refusal->row, c.row);
        EXPECT_EQ(r.refusal->message, QString::fromUtf8(c.message));
        EXPECT_EQ(hyo[0].AtamaAnd, QStringLiteral("kept"));
        EXPECT_TRUE(r.atama.empty() && r.himo.empty() && r.kaime[0].isEmpty() && r.info.isEmpty());
    }
}

// In the first case, lists 0 and 1 pair each head with each other partner, smaller number first,
// each pair once: 07 with 03 appears once. List 2 pairs heads with heads, and list 3 takes three
// heads. tenkai follows the counts, not the lists. Lists 0 and 1 are marked with any head and
// partner, even when they are empty; list 2 needs two heads and list 3 three. info tells which
// side came out empty.
TEST(KohoUmaTest, CandidatesFormTheFourLists) {
    const struct {
        const char* name;
        std::initializer_list<int> heads, partners;
        QStringList lists[kKohoLists];
        bool tenkai[kKohoLists];
        const char* info;
    } cases[] = {
        {"heads 3, 7; partners 7, 11",
         {3, 7},
         {7, 11},
         {{"03=07", "03=11", "07=11"}, {"03=07", "03=11", "07=11"}, {"03=07"}, {}},
         {true, true, true, false},
         ""},
        {"a head that is also the only partner", {5}, {5}, {{}, {}, {}, {}}, {true, true, false, false}, ""},
        {"partner below the head comes first", {9}, {2, 9, 12}, {{"02=09", "09=12"}, {"02=09", "09=12"}, {}, {}},
         {true, true, false, false}, ""},
        {"three heads, no partner",
         {1, 4, 10},
         {},
         {{}, {}, {"01=04", "01=10", "04=10"}, {"01=04=10"}},
         {false, false, true, true},
         "頭候補は抽出できましたが、ヒモ候補は抽出できませんでした。"},
        {"one head, no partner", {6}, {}, {{}, {}, {}, {}}, {false, false, false, false},
         "頭候補は抽出できましたが、ヒモ候補は抽出できませんでした。"},
        {"partners only", {}, {1, 2}, {{}, {}, {}, {}}, {false, false, false, false},
         "ヒモ候補は抽出できましたが、頭候補は抽出できませんでした。"},
        {"nobody", {}, {}, {{}, {}, {}, {}}, {false, false, false, false}, "頭候補、ヒモ候補は抽出できませんでした。"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto hyo = horses(12);
        const KohoChushutsu r = choose(hyo, c.heads, c.partners);
        ASSERT_FALSE(r.refusal);
        for (int g = 0; g < kKohoLists; ++g) {
            EXPECT_EQ(r.kaime[size_t(g)], c.lists[g]) << g;
            EXPECT_EQ(r.tenkai[size_t(g)], c.tenkai[g]) << g;
        }
        EXPECT_EQ(r.info, QString::fromUtf8(c.info));
        EXPECT_EQ(int(r.atama.size()), int(c.heads.size()));
        EXPECT_EQ(int(r.himo.size()), int(c.partners.size()));
        // Every chosen head passes both its AND and its OR side.
        for (int h : c.heads)
            EXPECT_EQ(hyo[size_t(h - 1)].AtamaAnd + hyo[size_t(h - 1)].AtamaOr, QStringLiteral("11"));
    }
}

// All 18 horses pass both sides, giving 18 × 17 / 2 = 153 pairs in lists 0 to 2 and 18 × 17 × 16 /
// 6 = 816 triples in list 3, in rising order.
TEST(KohoUmaTest, EighteenHeadsAndPartnersFillTheListsToTheirBounds) {
    auto hyo = horses(18);
    const KohoChushutsu r = ChushutsuKohoUma(hyo, everyone(), everyone());
    ASSERT_FALSE(r.refusal);
    EXPECT_EQ(r.kaime[0].size(), 153);
    EXPECT_EQ(r.kaime[1].size(), 153);
    EXPECT_EQ(r.kaime[2].size(), 153);
    EXPECT_EQ(r.kaime[3].size(), 816);
    EXPECT_EQ(r.kaime[0].front(), QStringLiteral("01=02"));
    EXPECT_EQ(r.kaime[0].back(), QStringLiteral("17=18"));
    EXPECT_EQ(r.kaime[3].back(), QStringLiteral("16=17=18"));
}

// Lists 0 and 2 map to bet type 4, list 1 to 5 and list 3 to 7. The code drops the separators, so
// "03=07=11" gives "030711".
TEST(KohoUmaTest, ListsExpandIntoTheirBetTypesAndCodes) {
    const struct {
        int list, shubetu;
        const char* item;
        const char* code;
    } cases[] = {{0, 4, "03=07", "0307"}, {1, 5, "11=18", "1118"}, {2, 4, "01=02", "0102"}, {3, 7, "03=07=11", "030711"}};
    for (const auto& c : cases) {
        EXPECT_EQ(KohoListShubetu(c.list), c.shubetu);
        EXPECT_EQ(KohoKaimeCode(QLatin1String(c.item)), QLatin1String(c.code));
    }
}
