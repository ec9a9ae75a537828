/*
 * Tests how the race card's rows are built from UMA_RACE: each column's display text, the vote
 * share and its bar, the frame and rank colours, the ten sort orders, the 18-row limit and the
 * failure on a value that is no number. Most tests insert runners through the fixture, load them
 * with LoadShussoRows for kRace and an order index, and compare the cells. The colour tables are
 * also checked directly through FrameColor and RankBand.
 */
#include "shell/FrameColors.h"
#include "analysis/ShussoHyo.h"
#include "platform/Error.h"
#include "shell/Globals.h"
#include "tests/support/Fixtures.h"
#include "tests/support/TestSupport.h"
#include "tests/analysis/ShussoHyoFixture.h"

#include <gtest/gtest.h>
#include <utility>
#include <vector>

using namespace koravel;
using namespace koravel::test;

namespace {

// --- columns -------------------------------------------------------------------

TEST_F(ShussoHyoTest, FormatsEachColumnAsTheCardShowsIt) {
    const struct {
        Columns cols;
        ShussoColumn column;
        QString shown;
    } cases[] = {
        // weight and its change
        {{{"BaTaijyu", " "}, {"ZogenFugo", "+"}, {"ZogenSa", "004"}}, kColBaTaijyu, ""},
        {{}, kColBaTaijyu, ""},
        {{{"BaTaijyu", "480"}, {"ZogenFugo", " "}, {"ZogenSa", " "}}, kColBaTaijyu, "480 (初)"},
        {{{"BaTaijyu", "480"}, {"ZogenFugo", " "}, {"ZogenSa", "000"}}, kColBaTaijyu, "480 (±0)"},
        {{{"BaTaijyu", "480"}, {"ZogenFugo", "+"}, {"ZogenSa", "004"}}, kColBaTaijyu, "480 (+4)"},
        {{{"BaTaijyu", "472"}, {"ZogenFugo", "-"}, {"ZogenSa", "006"}}, kColBaTaijyu, "472 (-6)"},
        {{{"BaTaijyu", "512"}, {"ZogenFugo", "+"}, {"ZogenSa", "012"}}, kColBaTaijyu, "512 (+12)"},
        // weight carried: three characters or nothing
        {{{"Futan", "570"}}, kColFutan, "57.0"},
        {{{"Futan", "545"}}, kColFutan, "54.5"},
        {{{"Futan", "57"}}, kColFutan, ""},
        {{{"Futan", " "}}, kColFutan, ""},
        // age, sex, names
        {{{"Barei", "03"}}, kColBarei, "3"},
        {{{"Barei", "10"}}, kColBarei, "10"},
        {{{"Barei", " "}}, kColBarei, ""},
        {{{"SexCD", "1"}}, kColSex, "牡♂"},
        {{{"SexCD", "2"}}, kColSex, "牝♀"},
        {{{"SexCD", "3"}}, kColSex, "セ！"},
        {{{"SexCD", "0"}}, kColSex, ""},
        {{{"Bamei", "  キタサンブラック "}}, kColBamei, "キタサンブラック"},
        {{{"KisyuRyakusyo", "武豊"}}, kColKisyuRyakusyo, "武豊"},
        {{{"ChokyosiRyakusyo", "清水久"}}, kColChokyoshiRyakusyo, "清水久"},
        // before the draw
        {{{"Wakuban", "0"}}, kColWakuban, "-"},
        {{{"Wakuban", "5"}}, kColWakuban, "5"},
        // ranks: a number, or "-" for none
        {{{"Ninki", "03"}}, kColNinki, "3"},
        {{{"Ninki", "00"}}, kColNinki, "-"},
        {{{"Ninki", " "}}, kColNinki, "-"},
        {{{"DMJyuni", "12"}}, kColDMJyuni, "12"},
        {{{"DMJyuni", "00"}}, kColDMJyuni, "-"},
        {{{"KakuteiJyuni", "01"}}, kColKakuteiJyuni, "1"},
        {{{"KakuteiJyuni", "00"}}, kColKakuteiJyuni, "-"},
        // times
        {{{"DMTime", "11234"}}, kColDMTime, "1:12:34"},
        {{{"DMTime", "00000"}}, kColDMTime, "-:--:--"},
        {{{"DMTime", " "}}, kColDMTime, "-:--:--"},
        {{{"Time", "1123"}}, kColTime, "1:12:3"},
        {{{"Time", "0000"}}, kColTime, "-:--:-"},
        {{{"Time", " "}}, kColTime, "-:--:-"},
        // remarks from the abnormality code
        {{{"IJyoCD", "1"}}, kColBiko, "出走取消"},
        {{{"IJyoCD", "6"}}, kColBiko, "落馬再騎乗"},
        {{{"IJyoCD", "0"}}, kColBiko, ""},
        {{{"IJyoCD", "9"}}, kColBiko, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.cols.empty() ? QStringLiteral("(none)").toStdString()
                                    : (c.cols.front().first + '=' + c.cols.front().second).toStdString());
        // Each case starts from an empty table with the single runner 07, so exactly one row comes
        // back, and any column not given is left unset in the database.
        clearRunners();
        addRunner(QStringLiteral("07"), c.cols);
        const QVector<ShussoRow> rows = LoadShussoRows(kRace, 0);
        ASSERT_EQ(1, rows.size());
        // Worked cases: ZogenSa "004" with sign "+" shows "+4" with the zeros dropped, and a blank
        // sign with "000" shows "±0". A blank weight shows nothing whatever the change. Futan
        // needs exactly three characters, so "570" gives "57.0". DMTime "11234" splits into
        // 1:12:34.
        EXPECT_EQ(c.shown.toStdString(), rows[0].text[c.column].toStdString());
    }
}

TEST_F(ShussoHyoTest, OddsGiveTheVoteShareAndItsBar) {
    const struct {
        const char* odds;
        const char* shown;
        const char* share;
        int barTwips;
    } cases[] = {
        {"0000", "0.0", "0.0%", 0},
        {"0015", "1.5", "50.0%", 500},
        {"0010", "1.0", "75.0%", 750},
        {"0025", "2.5", "30.0%", 300},
        {"0024", "2.4", "31.3%", 313},
        {"1234", "123.4", "0.6%", 6},
        {"----", "0.0", "0.0%", 0},
        {" ", "0.0", "0.0%", 0},
    };
    // Odds are stored in tenths, and the share is 75 / odds: "0015" is 1.5, 75 / 1.5 = 50.0%, and
    // the bar is ten twips per percent, 500. "0024" gives 31.25%, shown as "31.3%" with a 313-twip
    // bar. Text that is no number counts as 0.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.odds);
        clearRunners();
        addRunner(QStringLiteral("01"), {{"Odds", c.odds}});
        const QVector<ShussoRow> rows = LoadShussoRows(kRace, 0);
        ASSERT_EQ(1, rows.size());
        EXPECT_EQ(c.shown, rows[0].text[kColOdds].toStdString());
        EXPECT_EQ(c.share, rows[0].text[kColTokuhyoRitu].toStdString());
        EXPECT_EQ(c.barTwips, rows[0].barTwips);
        // The bar counts as shown even at zero odds and zero width.
        EXPECT_TRUE(rows[0].barShown);
    }
}

// --- colours -------------------------------------------------------------------

TEST(FrameColorsTest, FrameColourTable) {
    const struct {
        const char* frame;
        bool known;
        QColor back, text;
    } cases[] = {
        {"0", true, kWhite, kBlack},          {"1", true, kWhite, kBlack},
        {"2", true, kBlack, kWhite},          {"3", true, kRed, kWhite},
        {"4", true, kBlue, kWhite},           {"5", true, kYellow, kBlack},
        {"6", true, QColor(0, 128, 0), kWhite}, {"7", true, QColor(255, 128, 0), kBlack},
        {"8", true, QColor(255, 128, 128), kBlack},
        {"9", false, {}, {}},                 {"", false, {}, {}},
        {" ", false, {}, {}},                 {"01", false, {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.frame);
        // The out-parameters start at colours no case uses, so a false result is checked to leave
        // both untouched.
        QColor back(1, 2, 3), text(4, 5, 6);
        // Only the single characters 0 to 8 are in the table: "01" is not read as 1, and 0 and 1
        // both give black on white.
        EXPECT_EQ(c.known, FrameColor(QString::fromLatin1(c.frame), back, text));
        EXPECT_EQ(c.known ? c.back : QColor(1, 2, 3), back);
        EXPECT_EQ(c.known ? c.text : QColor(4, 5, 6), text);
    }
}

TEST(FrameColorsTest, RankBandTable) {
    const struct {
        int value;
        bool band;
        QColor back, text;
    } cases[] = {
        {0, false, {}, kBlack},  {1, true, kRed, kWhite},     {2, true, kBlue, kWhite},
        {3, true, kBlue, kWhite}, {4, true, kYellow, kBlack}, {6, true, kYellow, kBlack},
        {7, false, {}, kBlack},  {18, false, {}, kBlack},    {-1, false, {}, kBlack},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        QColor back(1, 2, 3), text(4, 5, 6);
        // Ranks 1, 2–3 and 4–6 get red, blue and yellow bands. Any other value gets no band and
        // leaves the back colour alone, but the text colour is still set to black.
        EXPECT_EQ(c.band, RankBand(c.value, back, text));
        EXPECT_EQ(c.band ? c.back : QColor(1, 2, 3), back);
        EXPECT_EQ(c.text, text);
    }
}

TEST_F(ShussoHyoTest, RowsCarryFrameColoursAndRankBands) {
    // Horse 00 is the placeholder before the draw and sorts first, so it is rows[0]; its DMJyuni
    // of 07 falls outside every band.
    addRunner(QStringLiteral("00"), {{"Wakuban", "0"}, {"Ninki", "00"}, {"DMJyuni", "07"}, {"KakuteiJyuni", "00"}});
    addRunner(QStringLiteral("05"), {{"Wakuban", "3"}, {"Ninki", "03"}, {"DMJyuni", "1"}, {"KakuteiJyuni", "05"}});
    const QVector<ShussoRow> rows = LoadShussoRows(kRace, 0);
    ASSERT_EQ(2, rows.size());

    // Before the draw: "-" on white with black text, no bands.
    const ShussoRow& drawn = rows[0];
    EXPECT_EQ("-", drawn.text[kColWakuban].toStdString());
    EXPECT_EQ("-", drawn.text[kColUmaban].toStdString());
    // The frame and horse-number cells are filled even for the placeholder, white with black text,
    // while its rank cells stay transparent.
    for (const ShussoCell* cell : {&drawn.wakuban, &drawn.umaban}) {
        EXPECT_TRUE(cell->opaque);
        EXPECT_EQ(kWhite, cell->back);
        EXPECT_EQ(kBlack, cell->text);
    }
    for (const ShussoCell* cell : {&drawn.ninki, &drawn.dmJyuni, &drawn.kakuteiJyuni}) {
        EXPECT_FALSE(cell->opaque);
        EXPECT_EQ(kBlack, cell->text);
    }

    const ShussoRow& r = rows[1];
    EXPECT_EQ(kRed, r.wakuban.back);
    // Frame 3 gives red with white text, and the horse-number cell takes the same text colour.
    EXPECT_EQ(kWhite, r.umaban.text);
    EXPECT_TRUE(r.ninki.opaque);
    EXPECT_EQ(kBlue, r.ninki.back);
    EXPECT_EQ(kWhite, r.ninki.text);
    EXPECT_EQ(kRed, r.dmJyuni.back);  // "1" as the prediction import writes it
    EXPECT_EQ(kYellow, r.kakuteiJyuni.back);
    EXPECT_EQ(kBlack, r.kakuteiJyuni.text);
}

TEST_F(ShussoHyoTest, FrameOutsideTheTableLeavesTheColoursAlone) {
    // A blank frame is not in the table, so the cell stays transparent and the horse number's text
    // colour stays an unset, invalid QColor.
    addRunner(QStringLiteral("01"), {{"Wakuban", " "}});
    const QVector<ShussoRow> rows = LoadShussoRows(kRace, 0);
    ASSERT_EQ(1, rows.size());
    EXPECT_FALSE(rows[0].wakuban.opaque);
    EXPECT_FALSE(rows[0].umaban.text.isValid());
}

// --- sort orders ---------------------------------------------------------------

TEST_F(ShussoHyoTest, TenSortOrdersCompareTheStoredText) {
    struct Runner {
        const char *umaban, *bamei, *weight, *age, *sex, *futan, *trainer, *odds, *ninki, *dmTime, *place;
    };
    const Runner runners[] = {
        {"06", "ディープ", "490", "04", "1", "570", "安田", "0090", "04", "13500", "04"},
        {"05", "キタサン", "466", "06", "2", "540", "清水", "0100", "03", " ", "02"},
        {"04", "ゴールド", "470", "03", "1", "580", "池江", "0000", "00", "13476", "00"},
        {"03", "アイネス", "500", "04", "3", "550", "加藤", "0015", "01", "13512", "01"},
        {"02", "アーモンド", "452", "03", "1", "570", "国枝", "0150", "05", "00000", "00"},
        {"01", "ホウオウ", "480", "05", "2", "560", "矢作", "0032", "02", "13498", "03"},
    };
    for (const Runner& r : runners)
        addRunner(QString::fromLatin1(r.umaban),
                  {{"Bamei", QString::fromUtf8(r.bamei)}, {"BaTaijyu", r.weight}, {"Barei", r.age},
                   {"SexCD", r.sex}, {"Futan", r.futan}, {"ChokyosiRyakusyo", QString::fromUtf8(r.trainer)},
                   {"Odds", r.odds}, {"Ninki", r.ninki}, {"DMTime", r.dmTime}, {"KakuteiJyuni", r.place}});
    // Runners of another race, of the same day a year before, and of another racecourse.
    addRunner(QStringLiteral("07"), {{"Bamei", "アアア"}}, {kRace.kaisaibi, kRace.kaijyoNo, QStringLiteral("10")});
    addRunner(QStringLiteral("08"), {{"Bamei", "アアア"}}, {QStringLiteral("20251220"), kRace.kaijyoNo, kRace.raceNo});
    addRunner(QStringLiteral("09"), {{"Bamei", "アアア"}}, {kRace.kaisaibi, QStringLiteral("05"), kRace.raceNo});

    // Age as a worked case: horses 02 and 04 are "03", 03 and 06 are "04", then 01 is "05" and 05
    // is "06", with equal ages in horse-number order.
    const char* const expected[kShussoSortOrders] = {
        "01 02 03 04 05 06",  // horse number
        "03 02 05 04 06 01",  // name: アイ before アー
        "02 05 04 01 06 03",  // weight
        "02 04 03 06 01 05",  // age, then horse number
        "02 04 06 01 05 03",  // sex
        "05 03 01 02 06 04",  // weight carried
        "03 02 06 04 05 01",  // trainer
        "04 03 01 05 06 02",  // popularity, "00" first (not the odds)
        "05 02 04 01 06 03",  // predicted time: blank, then "00000"
        "03 05 01 06 02 04",  // finishers in place order, then "00" by horse number
    };
    // Indices 0 to 9 cover the orders; index 10 is rejected, as the last test checks.
    for (int order = 0; order < kShussoSortOrders; ++order) {
        SCOPED_TRACE(order);
        EXPECT_EQ(expected[order], umabans(LoadShussoRows(kRace, order)).join(' ').toStdString());
    }
}

TEST_F(ShussoHyoTest, PlaceholderRowComesFirstInHorseNumberOrder) {
    addRunner(QStringLiteral("03"), {});
    addRunner(QStringLiteral("00"), {});
    addRunner(QStringLiteral("01"), {});
    // Horse 00 shows as "-" and leads the horse-number order, whatever order the rows were
    // inserted in.
    EXPECT_EQ("- 01 03", umabans(LoadShussoRows(kRace, 0)).join(' ').toStdString());
}

TEST_F(ShussoHyoTest, TakesTheFirst18InTheChosenOrder) {
    // 20 runners whose names run backwards to their numbers.
    for (int n = 1; n <= 20; ++n)
        addRunner(QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')),
                  {{"Bamei", QStringLiteral("馬%1").arg(99 - n)}});
    // Order 1 sorts by name. Horse n is named 馬(99 − n), so horse 20 (馬79) comes first, the 18th
    // is horse 3 (馬81), and horses 1 and 2 are cut off.
    const QStringList byName = umabans(LoadShussoRows(kRace, 1));
    ASSERT_EQ(18, byName.size());
    EXPECT_EQ("20", byName.front().toStdString());
    EXPECT_EQ("03", byName.back().toStdString());
}

TEST_F(ShussoHyoTest, ValueThatIsNoNumberFails) {
    addRunner(QStringLiteral("01"), {{"Barei", "03"}});
    addRunner(QStringLiteral("02"), {{"Barei", "X"}});
    QStringList handed;
    try {
        // Rows reach the callback one at a time, so runner 01 has already been handed over when
        // runner 02's age "X" raises the error.
        ReadShussoRows(kRace, 0, [&](const ShussoRow& r) { handed << r.text[kColUmaban]; });
        FAIL() << "no failure";
    } catch (const Error& e) {
        EXPECT_EQ(13, e.number());
    }
    EXPECT_EQ(QStringList{QStringLiteral("01")}, handed);
    // An order index past the last of the ten also throws.
    EXPECT_THROW(LoadShussoRows(kRace, 10), Error);
}

}  // namespace
