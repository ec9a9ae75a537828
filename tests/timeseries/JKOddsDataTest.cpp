// What the grids show of a sheet: texts, colours, titles, the sort, the ranks
// and the head pick.

#include "platform/settings/Settings.h"
#include "timeseries/JKOddsData.h"

#include <gtest/gtest.h>

using namespace koravel;

namespace {

// Turns a decimal text into Money by dereferencing the parse result, so each text given here has
// to parse.
Money M(const char* text) { return *Money::Parse(QString::fromLatin1(text)); }

// Maps a column letter to its grid index by scanning every column's letter; a letter that no
// column has gives -1.
int Column(const char* letter) {
    for (int c = 0; c < kJKColumns; ++c)
        if (JKLetter(c) == QLatin1String(letter))
            return c;
    return -1;
}

// A horse with all six odds present and the given stored values.
JKUmaRec Horse(const char* umaban, std::initializer_list<std::pair<int, const char*>> values = {}) {
    JKUmaRec u;
    u.Wakuban = QStringLiteral("3");
    u.Umaban = QLatin1String(umaban);
    u.Bamei = QStringLiteral("テスト");
    // All six odds (T1, F1, T2, F2, T3, F3 in Col 0 to 5) start at 5, so no column's zero-odds
    // guard fails unless a case sets an odds to 0.
    for (int i = 0; i < 6; ++i)
        u.Col[size_t(i)] = M("5");
    // The pairs are applied after the defaults and in order, so a pair can replace an odds as well
    // as a computed column.
    for (const auto& [col, value] : values)
        u.Col[size_t(col)] = M(value);
    return u;
}

// kNone is an invalid QColor and stands for a cell that keeps the grid's default colour.
const QColor kRed(255, 0, 0), kBlack(0, 0, 0), kNone;

}  // namespace

TEST(JKOddsDataTest, CellTextsAndColours) {
    const struct {
        const char* what;
        JKUmaRec horse;
        const char* column;
        const char* text;
        QColor fore, back;
    } cases[] = {
        {"0 in a signed column", Horse("01", {{jk::J, "0"}}), "J", "(0)", kRed, QColor(255, 255, 192)},
        {"0.4 is positive", Horse("01", {{jk::N, "0.4"}}), "N", "0", kBlack, QColor(192, 255, 192)},
        {"-12.5 to even", Horse("01", {{jk::R, "-12.5"}}), "R", "(12)", kRed, QColor(192, 255, 255)},
        {"13.5 to even", Horse("01", {{jk::V, "13.5"}}), "V", "14", kBlack, kNone},
        {"AD 12.5 to even", Horse("01", {{jk::AD, "12.5"}}), "AD", "12", kBlack, QColor(255, 255, 0)},
        {"a negative AE keeps its sign", Horse("01", {{jk::AE, "-3.5"}}), "AE", "-4", kBlack, QColor(255, 255, 0)},
        {"AF signed on yellow", Horse("01", {{jk::AF, "-59.7333"}}), "AF", "(60)", kRed, QColor(255, 255, 0)},
        {"Z whole number", Horse("01", {{jk::Z, "34.6667"}}), "Z", "35", kBlack, kNone},
        {"AO 12.5 away from zero", Horse("01", {{jk::AO, "12.5"}}), "AO", "13", kBlack, kNone},
        {"AS -12.5 away from zero", Horse("01", {{jk::AS, "-12.5"}}), "AS", "-13", kBlack, kNone},
        {"beyond 16 bits", Horse("01", {{jk::AD, "260000"}}), "AD", "260000", kBlack, QColor(255, 255, 0)},
        {"odds with one decimal", Horse("01", {{jk::D, "12.3"}}), "D", "12.3", kNone, kNone},
        {"no odds", Horse("01", {{jk::I, "0"}}), "I", "0.0", kNone, kNone},
        {"a failed guard leaves the cell empty", Horse("01", {{jk::F, "0"}, {jk::N, "0"}}), "N", "", kNone, kNone},
        {"frame colours on the number", Horse("01"), "B", "01", QColor(255, 255, 255), QColor(255, 0, 0)},
        {"the name keeps the defaults", Horse("01"), "C", "テスト", kNone, kNone},
        {"a mark in red", Horse("01", {{jk::H, "20"}}), "AH", "16", kRed, kNone},
        {"no mark in black", Horse("01"), "AH", "", kBlack, kNone},
        {"AK red and empty", Horse("01"), "AK", "", kRed, kNone},
        {"AM red", Horse("01"), "AM", "×", kRed, kNone},
        {"AR red", Horse("01"), "AR", "○", kRed, kNone},
        {"a mark without its guard", Horse("01", {{jk::E, "0"}}), "AM", "", kNone, kNone},
    };
    // Rounding depends on the column: J, R and AD turn -12.5 and 12.5 into 12 (halves to even),
    // while AO and AS turn them into 13 and -13. J, R and AF show a value without its minus sign,
    // in red parentheses, where AE and AS keep the sign in black.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The third argument true picks the main sheet's grid; the false call below is the search
        // window's grid, where column A keeps the default background.
        const JKCell cell = JKCellOf(c.horse, Column(c.column), true);
        EXPECT_EQ(cell.text, QString::fromUtf8(c.text));
        EXPECT_EQ(cell.fore, c.fore);
        EXPECT_EQ(cell.back, c.back);
    }
    // The search window's grid keeps A and B in the default colours.
    EXPECT_EQ(JKCellOf(Horse("01"), 0, false).back, kNone);
    // A frame number outside the table keeps the defaults.
    JKUmaRec odd = Horse("01");
    odd.Wakuban = QStringLiteral("9");
    EXPECT_EQ(JKCellOf(odd, 0, true).back, kNone);
}

TEST(JKOddsDataTest, Titles) {
    // With no times the odds columns get a short title; E and H take the first and third MMDDhhmm
    // time, split into [MM/DD] and [hh:mm] lines with \r as the line break.
    EXPECT_EQ(JKTitle(Column("D")), QStringLiteral("1回T"));
    EXPECT_EQ(JKTitle(Column("I")), QStringLiteral("3回F"));
    EXPECT_EQ(JKTitle(Column("E"), "03210930", "03221200", "03221530"), QStringLiteral("複勝\r1回\r[03/21]\r[09:30]"));
    EXPECT_EQ(JKTitle(Column("H"), "03210930", "03221200", "03221530"), QStringLiteral("単勝\r3回\r[03/22]\r[15:30]"));
    EXPECT_EQ(JKTitle(Column("A")), QStringLiteral("枠\r番"));
    EXPECT_EQ(JKTitle(Column("U")), QStringLiteral("最\r大\r差"));
    EXPECT_EQ(JKTitle(Column("Z")), QStringLiteral("100超\r(朝一)"));
    EXPECT_EQ(JKTitle(Column("AE")), QStringLiteral("複\r異\r常"));
    // AF has no title at all, an empty QString.
    EXPECT_EQ(JKTitle(Column("AF")), QString());
}

TEST(JKOddsDataTest, SortItems) {
    const struct {
        int item;
        const char* text;
        const char* letter;
    } cases[] = {
        {0, "Ｂ列(馬番)", "B"}, {1, "Ｄ列(単勝：朝一オッズ)", "D"}, {6, "Ｉ列(複勝：直前オッズ)", "I"},
        {7, "Ｊ列", "J"},       {30, "ＡＧ列", "AG"},              {31, "ＡＯ列", "AO"},
        {33, "ＡＱ列", "AQ"},    {34, "ＡＳ列", "AS"},
    };
    // Sort items do not map one to one onto columns: item 0 is B and item 1 is D, and item 30 (AG)
    // is followed by item 31 (AO), so the mark columns AH to AN and AR have no item.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.item);
        EXPECT_EQ(JKSortItemText(c.item), QString::fromUtf8(c.text));
        EXPECT_EQ(JKLetter(JKSortColumn(c.item)), QLatin1String(c.letter));
    }
    // Stored indexes the lists do not have read as the first entry.
    SaveSetting(QStringLiteral("cboSortItem"), QStringLiteral("35"));
    SaveSetting(QStringLiteral("cboSortKbn1"), QStringLiteral("1"));
    SaveSetting(QStringLiteral("cboSortKbn2"), QStringLiteral("x"));
    const JKSortOrder o = ReadJKSortOrder();
    EXPECT_EQ(o.item, 0);
    EXPECT_TRUE(o.absolute);
    EXPECT_FALSE(o.descending);
}

TEST(JKOddsDataTest, Sort) {
    const auto sheet = [] {
        // JKUmaRec() is a blank row with an empty horse number and every column 0, so by J it
        // sorts between -1 and 3.
        return std::vector<JKUmaRec>{Horse("01", {{jk::J, "3"}}), Horse("02", {{jk::J, "-5"}}),
                                     Horse("03", {{jk::J, "3"}}), JKUmaRec(), Horse("05", {{jk::J, "-1"}})};
    };
    const struct {
        const char* what;
        JKSortOrder order;
        QStringList umaban;
    } cases[] = {
        {"by horse number; the blank at the end", {0, false, false}, {"01", "02", "03", "05", ""}},
        {"by horse number descending; the blank at the end", {0, false, true}, {"05", "03", "02", "01", ""}},
        {"J ascending; equal keys by horse number", {7, false, false}, {"02", "05", "", "01", "03"}},
        {"J descending; equal keys by horse number", {7, false, true}, {"01", "03", "", "05", "02"}},
        {"J by absolute value", {7, true, false}, {"", "05", "01", "03", "02"}},
    };
    // By horse number the blank row stays last in both directions, but by J it sorts by its value
    // 0. With absolute values 0, 1, 3, 3, 5 it leads, and the two 3s keep horse-number order even
    // when descending.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<JKUmaRec> s = sheet();
        SortJKUma(s, c.order);
        QStringList got;
        for (const JKUmaRec& u : s)
            got << u.Umaban;
        EXPECT_EQ(got, c.umaban);
    }
}

TEST(JKOddsDataTest, HeadPick) {
    // Leads AD, and V and W from below 0, with T3 at most 30.
    const auto leader = [](const char* umaban, const char* t3) {
        // AD 90 against the others' 50, and V -20 and W -30 against 5 and -1, put a leader first
        // in all three ranks; t3 sets its T3 odds.
        return Horse(umaban, {{jk::AD, "90"}, {jk::V, "-20"}, {jk::W, "-30"}, {jk::H, t3}});
    };
    const auto other = [](const char* umaban) { return Horse(umaban, {{jk::AD, "50"}, {jk::V, "5"}, {jk::W, "-1"}}); };
    const struct {
        const char* what;
        std::vector<JKUmaRec> sheet;
        const char* pick;  // "" : none
    } cases[] = {
        {"one leader", {other("01"), leader("02", "12.5"), other("03")}, "02"},
        {"T3 of 0 counts as at most 30", {other("01"), leader("02", "0"), other("03")}, "02"},
        {"T3 above 30", {other("01"), leader("02", "30.1"), other("03")}, ""},
        {"two leaders share the ranks: the lower in the display", {leader("04", "10"), other("01"), leader("02", "10")}, "02"},
        {"V not below 0", {Horse("01", {{jk::AD, "90"}, {jk::V, "0"}, {jk::W, "-30"}}), other("02")}, ""},
        {"W not the smallest", {Horse("01", {{jk::AD, "90"}, {jk::V, "-20"}, {jk::W, "-0.5"}}), other("02")}, ""},
        {"AD not the largest", {Horse("01", {{jk::AD, "40"}, {jk::V, "-20"}, {jk::W, "-30"}}), other("02")}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<JKUmaRec> s = c.sheet;
        // SetJKJyuni fills each horse's three ranks before the pick is made from the same sheet.
        SetJKJyuni(s);
        const JKAtamaKohoRec pick = PickJKAtama(s);
        // With no pick the flag is "0" and Uma[0] keeps an empty horse number and frame; a pick
        // carries the frame "3" that Horse gives every horse.
        EXPECT_EQ(pick.Flag, *c.pick ? QStringLiteral("1") : QStringLiteral("0"));
        EXPECT_EQ(pick.Uma[0].Umaban, QLatin1String(c.pick));
        EXPECT_EQ(pick.Uma[0].Wakuban, *c.pick ? QStringLiteral("3") : QString());
    }
    // Ranks: AD descending, V and W ascending, ties shared.
    std::vector<JKUmaRec> s{leader("01", "10"), other("02"), leader("03", "10")};
    SetJKJyuni(s);
    EXPECT_EQ(s[0].Jyuni, (std::array<std::int32_t, 3>{1, 1, 1}));
    EXPECT_EQ(s[1].Jyuni, (std::array<std::int32_t, 3>{3, 3, 3}));
}
