/*
 * Tests the code that reads a race's header lines, payouts, odds lists, favourite score and ticker
 * text, using rows inserted into a test database, then checks the same data as the analysis screen
 * shows it. Small helpers turn column maps into INSERT statements keyed by a race, and each
 * table-driven test empties the tables between cases so that a case sees only its own rows. The
 * screen fixture registers only the header part, a scripted JV-Link factory and a status host. It
 * seeds races 10 and 11 and opens the form after setting the global race number.
 */
#include "analysis/ui/HeaderPart.h"
#include "analysis/RaceHeader.h"
#include "analysis/ui/frmBunseki.h"
#include "betting/OddsHyo.h"
#include "racedata/JVLinkFactory.h"
#include "shell/ui/Forms.h"
#include "shell/Globals.h"
#include "tests/support/ScriptedJVLink.h"
#include "tests/support/Fixtures.h"
#include "tests/support/TestSupport.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <gtest/gtest.h>
#include <map>

using namespace koravel;
using namespace koravel::test;

namespace {

// The race most tests use: day 20261216, racecourse code 05, race 11; kJyo is the racecourse name
// passed to the readers and set as the global name on screen.
const RaceKey kRace{QStringLiteral("20261216"), QStringLiteral("05"), QStringLiteral("11")};
const QString kJyo = QStringLiteral("東京");

using Columns = std::map<QString, QString>;

// Converts to std::string so that EXPECT_EQ compares and prints plain strings.
std::string s(const QString& text) { return text.toStdString(); }

// One row of `table` with the values given (column names are the test's own).
void insertRow(const char* table, const Columns& cols) {
    QStringList names, marks;
    QVariantList values;
    for (const auto& [name, value] : cols) {
        names << name;
        marks << QStringLiteral("?");
        values << value;
    }
    DB().execute(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                     .arg(QLatin1String(table), names.join(QStringLiteral(", ")), marks.join(QStringLiteral(", "))),
                 values);
}

// Splits the race key into the four key columns that RACE, HARAI and HASSOU_JIKOKU_CHANGE share.
Columns raceKeyColumns(const RaceKey& race) {
    return {{"Year", race.year()}, {"MonthDay", race.monthDay()}, {"JyoCD", race.kaijyoNo}, {"RaceNum", race.raceNo}};
}

// The key columns come first and the given columns overwrite them, so a case can override a key
// column; columns that are not named get the table's defaults.
void insertRace(const Columns& cols, const RaceKey& race = kRace) {
    Columns all = raceKeyColumns(race);
    for (const auto& [k, v] : cols)
        all[k] = v;
    insertRow("RACE", all);
}

void insertHarai(const Columns& cols, const RaceKey& race = kRace) {
    Columns all = raceKeyColumns(race);
    for (const auto& [k, v] : cols)
        all[k] = v;
    insertRow("HARAI", all);
}

// The odds table is keyed by the whole kaisaibi rather than Year and MonthDay; odds2 is always 0
// and shubetu is the bet type code as text.
void insertOdds(const char* shubetu, const QString& kaime, double odds, const RaceKey& race = kRace) {
    DB().execute(QStringLiteral("INSERT INTO odds (kaisaibi, kaijyoNo, raceNo, shubetu, kaime, odds1, odds2) "
                                "VALUES (?, ?, ?, ?, ?, ?, 0)"),
                 {race.kaisaibi, race.kaijyoNo, race.raceNo, QLatin1String(shubetu), kaime, odds});
}

// The tests treat the change with the larger HappyoTime as the newer one.
void insertPostChange(const QString& happyo, const QString& ji, const QString& fun, const RaceKey& race = kRace) {
    Columns c = raceKeyColumns(race);
    c[QStringLiteral("HappyoTime")] = happyo;
    c[QStringLiteral("AtoJi")] = ji;
    c[QStringLiteral("AtoFun")] = fun;
    insertRow("HASSOU_JIKOKU_CHANGE", c);
}

// Weather rows carry no race number, so one announcement serves every race of that racecourse on
// the day.
void insertWeather(const QString& jyo, const QString& happyo, const QString& id, const QString& tenko,
                   const QString& siba, const QString& dirt) {
    insertRow("TENKO_BABA", {{"Year", kRace.year()}, {"MonthDay", kRace.monthDay()}, {"JyoCD", jyo},
                             {"HappyoTime", happyo}, {"HenkoID", id}, {"AtoTenkoCD", tenko},
                             {"AtoSibaBabaCD", siba}, {"AtoDirtBabaCD", dirt}});
}

// clearRaceData empties every table the helpers write to, so that table-driven cases do not see
// each other's rows.
class RaceHeaderTest : public test::DatabaseTest {
protected:
    static void clearRaceData() {
        for (const char* t : {"RACE", "HARAI", "odds", "HASSOU_JIKOKU_CHANGE", "TENKO_BABA"})
            DB().execute(QStringLiteral("DELETE FROM %1").arg(QLatin1String(t)));
    }
};

}  // namespace

TEST_F(RaceHeaderTest, DeadlineIsTwoMinutesBeforeThePostTimeOnRealTimes) {
    const struct {
        const char* name;
        const char* hassoTime;
        const char* changeJi;  // nullptr: no post-time change
        const char* changeFun;
        const char* shimekiri;
        const char* hasso;
        const char* line1;
    } cases[] = {
        {"15:00", "1500", nullptr, nullptr, "20261216145800", "20261216150000", "電投締切 [１４：５８] 発走時刻 [１５：００]"},
        {"15:01", "1501", nullptr, nullptr, "20261216145900", "20261216150100", "電投締切 [１４：５９] 発走時刻 [１５：０１]"},
        {"15:25", "1525", nullptr, nullptr, "20261216152300", "20261216152500", "電投締切 [１５：２３] 発走時刻 [１５：２５]"},
        {"a newer change overrides the race's post time", "1500", "15", "40", "20261216153800", "20261216154000",
         "電投締切 [１５：３８] 発走時刻 [１５：４０]"},
        {"a change without a race post time", " ", "10", "05", "20261216100300", "20261216100500",
         "電投締切 [１０：０３] 発走時刻 [１０：０５]"},
        {"no post time", " ", nullptr, nullptr, "", "20261216000000", ""},
        {"a post time that is no time of day", "2460", nullptr, nullptr, "", "20261216000000", ""},
        {"00:00: the deadline is on the day before", "0000", nullptr, nullptr, "20261215235800", "20261216000000",
         "電投締切 [２３：５８] 発走時刻 [００：００]"},
        {"00:01", "0001", nullptr, nullptr, "20261215235900", "20261216000100", "電投締切 [２３：５９] 発走時刻 [００：０１]"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        clearRaceData();
        insertRace({{"HassoTime", QLatin1String(c.hassoTime)}});
        if (c.changeJi) {
            // The older change is inserted first, so the case shows that the newer announcement
            // wins: the race row's 1500 becomes 15:40.
            insertPostChange(QStringLiteral("12160900"), QStringLiteral("14"), QStringLiteral("50"));  // an older change
            insertPostChange(QStringLiteral("12161100"), QLatin1String(c.changeJi), QLatin1String(c.changeFun));
        }
        // A RACE row exists in every case, so found stays true even when no time can be read.
        const RaceHeader h = ReadRaceHeader(kRace, kJyo);
        EXPECT_TRUE(h.found);
        EXPECT_EQ(s(h.shimekiriTime), c.shimekiri);
        EXPECT_EQ(s(h.hassoTime), c.hasso);
        EXPECT_EQ(s(h.lines[1]), c.line1);
    }
}

// Race 01 has a HARAI row but no RACE row.
TEST_F(RaceHeaderTest, RaceWithoutRaceRowShowsOnlyRacecourseAndNumber) {
    const RaceKey first{kRace.kaisaibi, kRace.kaijyoNo, QStringLiteral("01")};
    insertHarai({{"PayTansyoUmaban1", "04"}, {"PayTansyoPay1", "000000350"}}, first);
    const RaceHeader h = ReadRaceHeader(first, kJyo);
    EXPECT_FALSE(h.found);
    EXPECT_EQ(s(h.lines[0]), "東京 １Ｒ ");
    for (int i = 1; i < 6; ++i)
        EXPECT_TRUE(h.lines[i].isEmpty()) << i;
    EXPECT_EQ(s(h.shimekiriTime), "");
    EXPECT_EQ(s(h.hassoTime), "");
    // The payout panel is still filled.
    const HaraiInfo pay = ReadHaraiInfo(first);
    EXPECT_TRUE(pay.kakutei);
    EXPECT_EQ(s(pay.cells[0][0].kumi), "04");
    EXPECT_EQ(s(pay.cells[0][0].kin), "350 ");
}

TEST_F(RaceHeaderTest, HeaderLinesFromTheCodeLists) {
    const struct {
        const char* name;
        Columns cols;
        int line;
        const char* shown;
    } cases[] = {
        {"named graded race", {{"Hondai", "有馬記念"}, {"GradeCD", "A"}}, 0, "2026年12月16日 東京　１１Ｒ 有馬記念（Ｇ１）"},
        {"named race without grade", {{"Hondai", "ベテルギウスＳ"}, {"GradeCD", " "}}, 0, "2026年12月16日 東京　１１Ｒ ベテルギウスＳ"},
        {"jump grade", {{"Hondai", "中山大障害"}, {"GradeCD", "F"}}, 0, "2026年12月16日 東京　１１Ｒ 中山大障害（Ｊ・Ｇ１）"},
        {"blank name: kind, condition and symbol that are listed",
         {{"Hondai", " "}, {"GradeCD", "E"}, {"SyubetuCD", "13"}, {"JyokenCD5", "005"}, {"KigoCD", "999"}},
         0,
         "2026年12月16日 東京　１１Ｒ（特別競走） サラ系３歳以上 １勝クラス"},
        {"track, distance, runners", {{"TrackCD", "17"}, {"Kyori", "2500"}, {"TorokuTosu", "08"}}, 2, "芝・右　2500m 8頭"},
        {"a track not in the list leaves line 2 empty", {{"TrackCD", "99"}, {"Kyori", "2500"}, {"TorokuTosu", "16"}}, 2, ""},
        {"prizes that are not zero, in 10,000 yen",
         {{"Honsyokin1", "05000000"}, {"Honsyokin2", "02000000"}, {"Honsyokin3", "00000000"}, {"Honsyokin4", "01300000"},
          {"Honsyokin5", " "}},
         3,
         "本賞金：50,000万円 、 20,000万円 、 13,000万円 "},
        {"all added prizes zero",
         {{"Fukasyokin1", "00000000"}, {"Fukasyokin2", "00000000"}, {"Fukasyokin3", "00000000"},
          {"Fukasyokin4", "00000000"}, {"Fukasyokin5", "00000000"}},
         4,
         "付加賞金：なし"},
        {"added prizes", {{"Fukasyokin1", "00000000"}, {"Fukasyokin2", "00001200"}, {"Fukasyokin3", "00000600"}}, 4,
         "付加賞金：12万円 、 6万円 "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        clearRaceData();
        insertRace(c.cols);
        EXPECT_EQ(s(ReadRaceHeader(kRace, kJyo).lines[c.line]), c.shown);
    }
}

// Four announcements at racecourse 05 on this day, one after the 15:25 post time, and one at
// racecourse 06. In the fallback case the 12161300 row has a blank weather code, so the weather
// comes from 12161200 (code 3, shown as 雨), while its going codes 2 and 3 give 稍重 and 重. With a
// 1230 post time only 0900 and 1200 count: the weather comes from 1200 and the goings come from
// 0900, because 1200's are blank. When the race row gives one going, the other is not filled in.
TEST_F(RaceHeaderTest, WeatherAndGoingFallBackToTheNewestAnnouncementUpToThePostTime) {
    insertWeather(QStringLiteral("05"), QStringLiteral("12160900"), QStringLiteral("1"), QStringLiteral("2"),
                  QStringLiteral("1"), QStringLiteral("1"));
    insertWeather(QStringLiteral("05"), QStringLiteral("12161200"), QStringLiteral("2"), QStringLiteral("3"),
                  QStringLiteral(" "), QStringLiteral(" "));
    insertWeather(QStringLiteral("05"), QStringLiteral("12161300"), QStringLiteral("3"), QStringLiteral(" "),
                  QStringLiteral("2"), QStringLiteral("3"));
    // After the post time, and at another racecourse: never taken.
    insertWeather(QStringLiteral("05"), QStringLiteral("12161600"), QStringLiteral("1"), QStringLiteral("5"),
                  QStringLiteral("4"), QStringLiteral("4"));
    insertWeather(QStringLiteral("06"), QStringLiteral("12161400"), QStringLiteral("1"), QStringLiteral("6"),
                  QStringLiteral("4"), QStringLiteral("4"));
    const struct {
        const char* name;
        const char* tenko;
        const char* siba;
        const char* dirt;
        const char* hasso;
        const char* shown;
    } cases[] = {
        {"announced in the race row", "1", "1", "0", "1525", "天候：晴　馬場状態(芝)：良　"},
        {"weather from the newest weather announcement", "0", "1", "0", "1525", "天候：雨　馬場状態(芝)：良　"},
        {"blank codes: weather and both goings", " ", " ", " ", "1525", "天候：雨　馬場状態(芝)：稍重　馬場状態(ダート)：重"},
        {"one going given: the goings stay", "0", "0", "2", "1525", "天候：雨　馬場状態(ダート)：稍重"},
        {"an earlier post time takes earlier announcements", "0", "0", "0", "1230",
         "天候：雨　馬場状態(芝)：良　馬場状態(ダート)：良"},
        {"before every announcement", "0", "0", "0", "0850", ""},
        {"no post time", "0", "0", "0", " ", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Only RACE is cleared, so the weather announcements above stay in place for every case.
        DB().execute(QStringLiteral("DELETE FROM RACE"));
        insertRace({{"TenkoCD", QLatin1String(c.tenko)}, {"SibaBabaCD", QLatin1String(c.siba)},
                    {"DirtBabaCD", QLatin1String(c.dirt)}, {"HassoTime", QLatin1String(c.hasso)}});
        EXPECT_EQ(s(ReadRaceHeader(kRace, kJyo).lines[5]), c.shown);
    }
}

// One HARAI row covers every bet type. Types 1 to 8 are 単勝 to ３連単 in the order of the columns
// below.
TEST_F(RaceHeaderTest, PayoutPanelShowsEveryCombinationFormat) {
    insertHarai({
        // 単勝: a special payout hides the stored payouts.
        {"TokubaraiFlag1", "1"}, {"PayTansyoUmaban1", "03"}, {"PayTansyoPay1", "000000230"},
        // 複勝 with an empty marker and a blank in between.
        {"PayFukusyoUmaban1", "03"}, {"PayFukusyoPay1", "000000120"}, {"PayFukusyoUmaban2", "00"},
        {"PayFukusyoPay2", "000000000"}, {"PayFukusyoUmaban3", "12"}, {"PayFukusyoPay3", "000001530"},
        {"PayFukusyoUmaban4", " "}, {"PayFukusyoUmaban5", "07"}, {"PayFukusyoPay5", "000000100"},
        {"PayWakurenKumi1", "26"}, {"PayWakurenPay1", "000002340"},
        {"PayUmarenKumi1", "0312"}, {"PayUmarenPay1", "000012340"},
        {"PayWideKumi1", "0312"}, {"PayWidePay1", "000003450"}, {"PayWideKumi2", "0000"},
        {"PayWideKumi3", "0712"}, {"PayWidePay3", "000000980"},
        {"PayUmatanKumi1", "1203"}, {"PayUmatanPay1", "000024560"},
        {"PaySanrenpukuKumi1", "030712"}, {"PaySanrenpukuPay1", "000045670"},
        {"PaySanrentanKumi1", "120307"}, {"PaySanrentanPay1", "001234560"},
        {"PaySanrentanKumi2", "000000"}, {"PaySanrentanPay2", "000000000"},
    });
    // The only non-empty cells, as type and row, both 1-based. With the special payout flag, 単勝
    // row 1 shows 特払:70 and no combination. A 複勝 marker of 00 or blank leaves its row empty, while
    // row 5 still shows at row 5. Combinations are split into pairs of digits, except 枠連, which
    // splits single digits (26 becomes 2-6).
    const struct {
        int type, row;
        const char* kumi;
        const char* kin;
    } filled[] = {
        {1, 1, "", "特払:70 "},
        {2, 1, "03", "120 "}, {2, 3, "12", "1,530 "}, {2, 5, "07", "100 "},
        {3, 1, "2-6", "2,340 "},
        {4, 1, "03-12", "12,340 "},
        {5, 1, "03-12", "3,450 "}, {5, 3, "07-12", "980 "},
        {6, 1, "12-03", "24,560 "},
        {7, 1, "03-07-12", "45,670 "},
        {8, 1, "12-03-07", "1,234,560 "},
    };
    const HaraiInfo info = ReadHaraiInfo(kRace);
    EXPECT_TRUE(info.kakutei);
    EXPECT_EQ(s(info.title), " 払戻情報");
    // Every other cell must have an empty combination and an empty amount, which catches values
    // shown in the wrong row or type.
    for (int t = 1; t <= kHaraiTypes; ++t)
        for (int i = 1; i <= kHaraiRows; ++i) {
            SCOPED_TRACE(s(HaraiHead(t)) + " row " + std::to_string(i));
            const char* kumi = "";
            const char* kin = "";
            for (const auto& f : filled)
                if (f.type == t && f.row == i) {
                    kumi = f.kumi;
                    kin = f.kin;
                }
            EXPECT_EQ(s(info.cells[t - 1][i - 1].kumi), kumi);
            EXPECT_EQ(s(info.cells[t - 1][i - 1].kin), kin);
        }
}

// Refunded horses are listed in ascending order as N番. Frames are named only when some horse is
// refunded, and same-frame flags follow the frames with 同枠. A flag of 0 (HenkanUma13) names
// nothing.
TEST_F(RaceHeaderTest, PayoutTitleNamesTheRefunds) {
    const struct {
        const char* name;
        Columns cols;
        const char* title;
    } cases[] = {
        {"no refund", {}, " 払戻情報"},
        {"horses 3 and 12, frame 2",
         {{"HenkanUma3", "1"}, {"HenkanUma12", "1"}, {"HenkanUma13", "0"}, {"HenkanWaku2", "1"}},
         " 払戻情報　返還馬番:3番、12番　返還枠番:2枠"},
        {"a frame without a horse is not named", {{"HenkanWaku2", "1"}}, " 払戻情報"},
        {"frames, then same-frame combinations",
         {{"HenkanUma5", "1"}, {"HenkanWaku4", "1"}, {"HenkanDoWaku2", "1"}, {"HenkanWaku1", "1"}},
         " 払戻情報　返還馬番:5番　返還枠番:1枠、4枠、2枠同枠"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DB().execute(QStringLiteral("DELETE FROM HARAI"));
        insertHarai(c.cols);
        EXPECT_EQ(s(ReadHaraiInfo(kRace).title), c.title);
    }
    // With no HARAI row the payout is not final (kakutei false) and the title stays plain.
    DB().execute(QStringLiteral("DELETE FROM HARAI"));
    const HaraiInfo none = ReadHaraiInfo(kRace);
    EXPECT_FALSE(none.kakutei);
    EXPECT_EQ(s(none.title), " 払戻情報");
}

// Types 1 to 3 have odds rows for race 11; a 0.0 odds still counts. The type 4 row belongs to race
// 10 and is ignored.
TEST_F(RaceHeaderTest, BetTypesWithOddsAreThoseWithOddsRowsOfTheRace) {
    insertOdds("1", QStringLiteral("01"), 2.5);
    insertOdds("2", QStringLiteral("01"), 1.2);
    insertOdds("3", QStringLiteral("12"), 0.0);
    insertOdds("4", QStringLiteral("0102"), 8.0, {kRace.kaisaibi, kRace.kaijyoNo, QStringLiteral("10")});
    EXPECT_EQ(BetTypesWithOdds(kRace), (QVector<int>{1, 2, 3}));
}

// lead is kTickerLead full-width spaces put before each warning. The deadline warning starts when
// the panel is empty and the deadline is 5 minutes or less away; 15:17:59 is too early. Each call
// with a non-empty panel drops its first character. From the deadline, or from 2 minutes before
// the post time when there is no deadline, the post-time warning is used instead. After the post
// time the panel is emptied. The zone of the clock does not matter, only the instant.
TEST_F(RaceHeaderTest, TickerScrollsTheWarningOfItsWindow) {
    const QString shimekiri = QStringLiteral("20261216152300"), hasso = QStringLiteral("20261216152500");
    const QString lead(kTickerLead, QChar(0x3000));
    const QString deadlineText = lead + kShimekiriWarning, postText = lead + kHassoWarning;
    const struct {
        const char* name;
        QDateTime now;
        QString shimekiri, hasso, panel, shown;
    } cases[] = {
        {"4 minutes before the deadline", Jst(2026, 12, 16, 15, 19), shimekiri, hasso, "", deadlineText},
        {"scrolls by one character", Jst(2026, 12, 16, 15, 19, 0), shimekiri, hasso, deadlineText, deadlineText.mid(1)},
        {"its last character goes", Jst(2026, 12, 16, 15, 20), shimekiri, hasso, "。", ""},
        {"more than 5 minutes before", Jst(2026, 12, 16, 15, 17, 59), shimekiri, hasso, "", ""},
        {"at the deadline the post-time window", Jst(2026, 12, 16, 15, 23), shimekiri, hasso, "", postText},
        {"30 seconds after the deadline", Jst(2026, 12, 16, 15, 23, 30), shimekiri, hasso, "", postText},
        {"a deadline text still scrolling runs out", Jst(2026, 12, 16, 15, 23, 30), shimekiri, hasso,
         deadlineText.right(5), deadlineText.right(4)},
        {"after the post time", Jst(2026, 12, 16, 15, 25, 30), shimekiri, hasso, postText.mid(40), ""},
        {"a window across the hour", Jst(2026, 12, 16, 14, 56), "20261216150000", "20261216150200", "", deadlineText},
        {"a window across midnight", Jst(2026, 12, 15, 23, 55), "20261215235800", "20261216000000", "", deadlineText},
        {"the time of another zone", Jst(2026, 12, 16, 15, 19).toUTC(), shimekiri, hasso, "", deadlineText},
        {"no deadline: only the post time warns", Jst(2026, 12, 16, 15, 20), "", hasso, "", ""},
        {"no deadline, 2 minutes before the post time", Jst(2026, 12, 16, 15, 23), "", hasso, "", postText},
        {"no race", Jst(2026, 12, 16, 15, 23), "", "", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(s(TickerText(c.panel, c.now, c.shimekiri, c.hasso)), s(c.shown));
    }

    // A text scrolls out after its length in ticks and starts again on the next.
    const struct {
        QDateTime now;
        int ticks;
    } runs[] = {{Jst(2026, 12, 16, 15, 19), 114}, {Jst(2026, 12, 16, 15, 23, 30), 102}};
    for (const auto& r : runs) {
        QString panel;
        int shown = 0;
        for (panel = TickerText(panel, r.now, shimekiri, hasso); !panel.isEmpty();
             panel = TickerText(panel, r.now, shimekiri, hasso))
            ++shown;
        EXPECT_EQ(shown, r.ticks);
        EXPECT_FALSE(TickerText(panel, r.now, shimekiri, hasso).isEmpty());
    }
}

// Rows are sorted by ascending odds, and ties are broken by combination: 02 comes before 03
// although 03 was inserted first. Rows at 0 or below come last, a negative odds is returned as 0,
// and those rows are also ordered by combination.
TEST_F(RaceHeaderTest, OddsListsPutRowsWithoutOddsLast) {
    insertOdds("1", QStringLiteral("03"), 4.0);
    insertOdds("1", QStringLiteral("05"), -1.0);
    insertOdds("1", QStringLiteral("01"), 0.0);
    insertOdds("1", QStringLiteral("02"), 4.0);
    insertOdds("1", QStringLiteral("04"), 1.5);
    QStringList order;
    for (const OddsEntry& e : ReadOddsList(kRace, QStringLiteral("1")))
        order << e.kaime + QLatin1Char(' ') + QString::number(e.odds);
    EXPECT_EQ(order, (QStringList{"04 1.5", "02 4", "03 4", "01 0", "05 0"}));
}

namespace {

// Numbers the horses 01, 02, … in list order, zero-padded to two digits.
QVector<OddsEntry> winList(std::initializer_list<double> odds) {
    QVector<OddsEntry> out;
    int horse = 0;
    for (double o : odds)
        out.append({QStringLiteral("%1").arg(++horse, 2, 10, QLatin1Char('0')), o});
    return out;
}

}  // namespace

TEST_F(RaceHeaderTest, FavouriteScoreOfTheWinList) {
    const QVector<OddsEntry> quiet{{QStringLiteral("0102"), 2.0}};  // no horse twice: adds nothing
    const struct {
        const char* name;
        QVector<OddsEntry> win;
        int score;
    } cases[] = {
        {"gaps 2.0, 1.33, 1.75, 1.71, 1.67", winList({1.5, 3.0, 4.0, 7.0, 12.0, 20.0}), 4},
        {"only the first five gaps count", winList({1.5, 3.0, 4.0, 7.0, 12.0, 20.0, 40.0}), 4},
        {"exactly 1.6", winList({2.5, 4.0}), 1},
        {"1.6 after rounding to four places", winList({3.0, 4.8}), 1},
        {"just below 1.6", winList({2.5, 3.999}), 0},
        {"no odds after odds", winList({2.0, 0.0, 0.0}), 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(DsHonmeiScore(c.win, quiet), c.score);
    }
    // An empty win list or an empty quinella list gives -1 rather than 0.
    EXPECT_EQ(DsHonmeiScore({}, quiet), -1);
    EXPECT_EQ(DsHonmeiScore(winList({1.5, 3.0}), {}), -1);
}

// flat has a single win gap of 2.1 / 2.0 = 1.05, which scores nothing, so each score here comes
// from the quinella list alone.
TEST_F(RaceHeaderTest, FavouriteScoreOfTheQuinellaList) {
    const QVector<OddsEntry> flat = winList({2.0, 2.1});  // no win gap
    auto list = [](std::initializer_list<std::pair<const char*, double>> rows) {
        QVector<OddsEntry> out;
        for (const auto& [kaime, odds] : rows)
            out.append({QLatin1String(kaime), odds});
        return out;
    };
    const struct {
        const char* name;
        QVector<OddsEntry> quinella;
        int score;
    } cases[] = {
        // Axis 01 (met twice first), partners 02 and 03, their pair 0203 at 8.0: the second row
        // of 01 gains 5.0 / 3.0 and 8.0 / 5.0 (exactly 1.6), the third to fifth their gaps.
        {"axis with every gap",
         list({{"0102", 3.0}, {"0103", 5.0}, {"0203", 8.0}, {"0104", 13.0}, {"0105", 21.0}, {"0106", 34.0}, {"0607", 60.0}}),
         5},
        {"the last row of the list adds nothing",
         list({{"0102", 3.0}, {"0103", 5.0}, {"0203", 8.0}, {"0104", 13.0}, {"0105", 21.0}, {"0106", 34.0}}), 4},
        {"the partners' pair just below 1.6",
         list({{"0102", 3.0}, {"0103", 5.0}, {"0203", 7.99}, {"0104", 13.0}, {"0105", 21.0}, {"0106", 34.0}, {"0607", 60.0}}),
         4},
        {"a gap that is 1.6 only after rounding", list({{"0102", 3.0}, {"0103", 4.8}, {"0203", 9.0}, {"0405", 50.0}}), 2},
        {"no pair of the partners: the first row has nothing to compare",
         list({{"0102", 3.0}, {"0103", 5.0}, {"0104", 13.0}, {"0506", 40.0}}), 2},
        // 03 reaches two as the first horse of 0304, before 04 does as its second.
        {"the first horse of a row counts first",
         list({{"0203", 2.0}, {"0104", 3.0}, {"0304", 5.0}, {"0204", 8.0}, {"0305", 13.0}, {"0910", 99.0}}), 3},
        {"no horse twice", list({{"0102", 3.0}, {"0304", 8.0}, {"0506", 20.0}}), 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(DsHonmeiScore(flat, c.quinella), c.score);
    }
}

// CheckDsHonmei reads both lists from the database. The sorted win odds that are not zero, 1.5, 3,
// 4, 7, 12 and 20, score 4 as in the win list test. 6.4 / 4.0 = 1.6 brings the score to 5 and
// shows the indicator, while 6.3 / 4.0 = 1.575 does not.
TEST_F(RaceHeaderTest, FavouriteIndicatorNeedsAScoreAboveFour) {
    // Win gaps score 4 (stored out of order, with a runner without odds); the quinella gap
    // 0203 / 0103 decides.
    const double win[] = {12.0, 1.5, 20.0, 0.0, 4.0, 3.0, 7.0};
    for (int i = 0; i < 7; ++i)
        insertOdds("1", QStringLiteral("%1").arg(i + 1, 2, 10, QLatin1Char('0')), win[i]);
    const struct {
        double pair;
        bool shown;
    } cases[] = {{6.4, true}, {6.3, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pair);
        // Only the quinella rows are replaced, so the win rows stay the same in every case.
        DB().execute(QStringLiteral("DELETE FROM odds WHERE shubetu = '4'"));
        insertOdds("4", QStringLiteral("0102"), 3.0);
        insertOdds("4", QStringLiteral("0103"), 4.0);
        insertOdds("4", QStringLiteral("0203"), c.pair);
        insertOdds("4", QStringLiteral("0910"), 50.0);
        EXPECT_EQ(CheckDsHonmei(kRace), c.shown);
    }
    // Without quinella rows the indicator is not shown.
    DB().execute(QStringLiteral("DELETE FROM odds WHERE shubetu = '4'"));
    EXPECT_FALSE(CheckDsHonmei(kRace));
}

// ---- On the screen ----

namespace {

// The main window's status panel.
class StatusHost : public FormHost {
public:
    void adoptForm(QWidget*) override {}
    void raiseForm(QWidget*) override {}
    void setStatusText(const QString& text) override { panel = text; }
    void endProgram() override {}
    QString panel = QStringLiteral("(untouched)");
};

class HeaderScreenTest : public RaceHeaderTest {
protected:
    // Clears the form and part registries so that the header part is the only part. Each seeded
    // race gets a graded header, a post time, weather codes, a 単勝 payout whose horse number is the
    // race number, a 馬連 payout and a single win odds row.
    void SetUp() override {
        RaceHeaderTest::SetUp();
        UnregisterForms();
        ClearBunsekiParts();
        RegisterBunsekiPart(MakeHeaderPart);
        SetJVLinkFactory([] { return std::make_unique<ScriptedJVLink>(); });
        SetFormHost(&host);
        gKaisaibi = kRace.kaisaibi;
        gKaijyoNo = kRace.kaijyoNo;
        gKaijyoName = kJyo;
        seedRace(QStringLiteral("10"), QStringLiteral("1500"), QStringLiteral("ウインターＳ"));
        seedRace(QStringLiteral("11"), QStringLiteral("1525"), QStringLiteral("有馬記念"));
    }
    // The QPointer is null when no form was opened or the form is already destroyed, and deleting
    // null does nothing. The registries and the factory are reset so that later tests start clean.
    void TearDown() override {
        delete screen.data();
        ClearBunsekiParts();
        SetJVLinkFactory({});
        UnregisterForms();
        RaceHeaderTest::TearDown();
    }
    static void seedRace(const QString& raceNo, const QString& post, const QString& name) {
        const RaceKey race{kRace.kaisaibi, kRace.kaijyoNo, raceNo};
        insertRace({{"Hondai", name}, {"GradeCD", "A"}, {"HassoTime", post}, {"TenkoCD", "1"}, {"SibaBabaCD", "1"},
                    {"DirtBabaCD", "0"}},
                   race);
        insertHarai({{"PayTansyoUmaban1", raceNo}, {"PayTansyoPay1", "000000450"}, {"PayUmarenKumi1", "0107"},
                     {"PayUmarenPay1", "000001230"}},
                    race);
        insertOdds("1", QStringLiteral("01"), 2.0, race);
    }
    // The global race number is set before construction because the tests expect the form to open
    // on that race.
    frmBunseki& open(const char* raceNo) {
        gRaceNo = QLatin1String(raceNo);
        screen = new frmBunseki;
        return *screen;
    }
    // findChild returns null when there is no label of that name, so text() expects the label to
    // exist.
    QLabel* find(const QString& name) const { return screen->findChild<QLabel*>(name); }
    QString text(const QString& name) const { return find(name)->text(); }

    ScriptedMsgBox boxes;
    StatusHost host;
    QPointer<frmBunseki> screen;
};

}  // namespace

// With only one win odds row the favourite badge stays hidden. The seeded payout shows 11 and 450
// in the 単勝 row, 01-07 in the 馬連 row, and the final-result badge is visible. The deadline and post
// times are also copied into globals.
TEST_F(HeaderScreenTest, ShowsTheRaceItOpensWith) {
    frmBunseki& sc = open("11");
    EXPECT_EQ(s(text("lblRaceInfo_0")), "2026年12月16日 東京　１１Ｒ 有馬記念（Ｇ１）");
    EXPECT_EQ(s(text("lblRaceInfo_1")), "電投締切 [１５：２３] 発走時刻 [１５：２５]");
    EXPECT_EQ(s(text("lblRaceInfo_5")), "天候：晴　馬場状態(芝)：良　");
    EXPECT_EQ(s(gShimekiriTime), "20261216152300");
    EXPECT_EQ(s(gHassoTime), "20261216152500");
    EXPECT_TRUE(find(QStringLiteral("pctKakutei"))->isVisibleTo(&sc));
    EXPECT_FALSE(find(QStringLiteral("pctDsHonmei"))->isVisibleTo(&sc));
    EXPECT_EQ(s(text("lblKekka1_1")), "11");
    EXPECT_EQ(s(text("lblKekka1Kin_1")), "450 ");
    EXPECT_EQ(s(text("lblKekka4_1")), "01-07");
    EXPECT_EQ(s(text("lblHaraiInfo_0")), " 払戻情報");
    EXPECT_EQ(s(text("lblHaraiInfo_7")), "３連複");
    EXPECT_TRUE(sc.cmdOddsShutoku->isEnabled());
    EXPECT_TRUE(boxes.shown().empty());
}

// Each case hides one table while the screen moves from race 10 to 11. Exactly one message box
// must appear, and the part that read the hidden table must be emptied rather than keep race 10's
// values. Every other part must show race 11. Hiding HASSOU_JIKOKU_CHANGE also clears the global
// deadline, and hiding HARAI hides the final-result badge.
TEST_F(HeaderScreenTest, AFailingPartLeavesNothingOfThePreviousRace) {
    const struct {
        const char* table;
        const char* emptied;  // a label that must be empty afterwards
        bool deadlineKept;
        bool payoutKept;
    } cases[] = {
        {"HARAI", "lblKekka1_1", true, false},
        {"HASSOU_JIKOKU_CHANGE", "lblRaceInfo_1", false, true},
        {"CODE_TABLE", "lblRaceInfo_5", true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.table);
        // Each case opens a new form on race 10, so the labels start out filled.
        delete screen.data();
        frmBunseki& sc = open("10");
        ASSERT_FALSE(text(QLatin1String(c.emptied)).isEmpty());
        // The table is out of reach while the next race is built.
        DB().execute(QStringLiteral("ALTER TABLE %1 RENAME TO away").arg(QLatin1String(c.table)));
        boxes.clear();
        boxes.expect();
        sc.UpDown1_Down->click();
        ASSERT_EQ(sc.race().raceNo, QStringLiteral("11"));
        EXPECT_EQ(boxes.shown().size(), 1u);
        EXPECT_EQ(s(text(QLatin1String(c.emptied))), "");
        // The race moved on in every part that could still be read.
        EXPECT_EQ(s(text("lblRaceInfo_0")), "2026年12月16日 東京　１１Ｒ 有馬記念（Ｇ１）");
        EXPECT_EQ(s(gShimekiriTime), c.deadlineKept ? "20261216152300" : "");
        EXPECT_EQ(s(text("lblKekka1_1")), c.payoutKept ? "11" : "");
        EXPECT_EQ(find(QStringLiteral("pctKakutei"))->isVisibleTo(&sc), c.payoutKept);
        EXPECT_TRUE(sc.cmdClose->isEnabled());
        // The table is renamed back so that the next case and TearDown see the usual schema.
        DB().execute(QStringLiteral("ALTER TABLE away RENAME TO %1").arg(QLatin1String(c.table)));
    }
}

// The radio buttons are created by the test with the names the header part looks for. Type 1 has
// odds from the seed, and types 2 and 3 are added, so only the first three are enabled after the
// rebuild. The checked fifth option stays checked even though it is disabled.
TEST_F(HeaderScreenTest, BetTypeOptionsFollowTheOdds) {
    frmBunseki& sc = open("11");
    QVector<QRadioButton*> options;
    for (int n = 1; n <= 8; ++n) {
        auto* o = new QRadioButton(sc.fraOdds);
        o->setObjectName(QStringLiteral("optKachishiki_%1").arg(n));
        options << o;
    }
    options[4]->setChecked(true);
    for (const char* type : {"2", "3"})
        insertOdds(type, QStringLiteral("01"), 1.5);
    sc.RebuildRace();
    for (int n = 1; n <= 8; ++n)
        EXPECT_EQ(options[n - 1]->isEnabled(), n <= 3) << n;
    EXPECT_TRUE(options[4]->isChecked());  // the selection stays
}

// These are the same numbers as in the indicator test: the win gaps score 4 and 0203 at 6.4 makes
// 5, so the badge shows. At 6.3 it hides after RebuildRace.
TEST_F(HeaderScreenTest, FavouriteBadgeFollowsTheOdds) {
    const double win[] = {1.5, 3.0, 4.0, 7.0, 12.0, 20.0};
    DB().execute(QStringLiteral("DELETE FROM odds"));
    for (int i = 0; i < 6; ++i)
        insertOdds("1", QStringLiteral("%1").arg(i + 1, 2, 10, QLatin1Char('0')), win[i]);
    for (const auto& [kaime, odds] : {std::pair{"0102", 3.0}, {"0103", 4.0}, {"0203", 6.4}, {"0910", 50.0}})
        insertOdds("4", QLatin1String(kaime), odds);
    frmBunseki& sc = open("11");
    EXPECT_TRUE(find(QStringLiteral("pctDsHonmei"))->isVisibleTo(&sc));
    DB().execute(QStringLiteral("UPDATE odds SET odds1 = 6.3 WHERE kaime = '0203'"));
    sc.RebuildRace();
    EXPECT_FALSE(find(QStringLiteral("pctDsHonmei"))->isVisibleTo(&sc));
}

// The clock is 4 minutes before race 11's 15:23 deadline, so the first tick writes the whole
// deadline text and the second drops one character. At 15:26, after the post time, the panel is
// emptied, and at 15:24, inside the post-time window, text comes back. Closing the form empties
// the panel.
TEST_F(HeaderScreenTest, TickerWritesTheStatusPanelAndClosingEmptiesIt) {
    FixedClock clock(Jst(2026, 12, 16, 15, 19));
    frmBunseki& sc = open("11");
    auto tick = [&] {
        for (BunsekiPart* p : sc.parts())
            p->Tick(sc);
    };
    tick();
    EXPECT_EQ(s(host.panel), s(QString(kTickerLead, QChar(0x3000)) + kShimekiriWarning));
    tick();
    EXPECT_EQ(host.panel.size(), kTickerLead + kShimekiriWarning.size() - 1);
    clock.set(Jst(2026, 12, 16, 15, 26));
    tick();
    EXPECT_EQ(s(host.panel), "");
    clock.set(Jst(2026, 12, 16, 15, 24));
    tick();
    EXPECT_FALSE(host.panel.isEmpty());
    sc.close();
    EXPECT_EQ(s(host.panel), "");
}
