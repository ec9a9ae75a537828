/*
 * Tests frmJyoken, which appends bet combinations to gKaimeHyo from a chosen pattern (box, wheel,
 * popularity, odds, formation or data-mining rank) and bet type. SetUp stores a six-runner race
 * with 単勝, 馬連 and ３連単 odds and marks, and makes CountingScreen the analysis screen, so that each
 * allocation and redraw is counted. It also points the settings at a temporary file. Each test
 * opens the window through open(), drives buttons, check boxes and lists by object name, presses
 * OK, and then reads the added codes, the message boxes shown and the stored settings. TearDown
 * deletes the window before it detaches the screen.
 */
#include "betting/ui/frmJyoken.h"

#include "betting/ui/BettingForms.h"
#include "betting/KaimeHyo.h"
#include "betting/ui/KaimeScreen.h"
#include "betting/OddsHyo.h"
#include "platform/settings/Settings.h"
#include "shell/ui/Forms.h"
#include "tests/betting/BettingFixture.h"
#include "tests/betting/ui/CountingScreen.h"
#include "tests/support/WindowFixtures.h"
#include "tests/support/TestSupport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <gtest/gtest.h>

#include <optional>

using namespace koravel;
using namespace koravel::test;

namespace {

// Gives the two-digit horse code, so 5 becomes "05".
QString two(int n) { return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')); }

class frmJyokenTest : public test::DatabaseWindowTest {
protected:
    void SetUp() override {
        DatabaseWindowTest::SetUp();
        gKaimeHyo.clear();
        gOddsHyo.clear();
        SetSettingsFile(folder.file(QStringLiteral("settings.ini")));
        RegisterBettingForms();
        // The window reaches the analysis screen through this global, so it must be set before any
        // window opens and reset in TearDown.
        SetKaimeScreen(&screen);
        gKaisaibi = kRaceA.kaisaibi;
        gKaijyoNo = kRaceA.kaijyoNo;
        gRaceNo = kRaceA.raceNo;
        // Six runners: 5 is excluded from the race ("2"), 6 scratched ("1").
        const struct {
            int uma;
            const char* name;
            const char* ijyo;
            const char* dm;
        } runners[] = {{1, "アオバ", "0", "02"}, {2, "ベニバナ", "0", ""},  {3, "クロユリ", "0", "01"},
                       {4, "シラユキ", "0", "04"}, {5, "モモタロウ", "2", "00"}, {6, "キンギョ", "1", ""}};
        // The fourth field of each runner is its data-mining rank. Horses 3, 1 and 4 hold the
        // codes "01", "02" and "04", horse 5 holds "00", and horses 2 and 6 hold none.
        for (const auto& r : runners)
            DB().execute(QStringLiteral("INSERT INTO UMA_RACE (Year, MonthDay, JyoCD, RaceNum, Umaban, Bamei, IJyoCD, DMJyuni) "
                                        "VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
                         {kRaceA.year(), kRaceA.monthDay(), kRaceA.kaijyoNo, kRaceA.raceNo, two(r.uma),
                          QString::fromUtf8(r.name), QLatin1String(r.ijyo), QLatin1String(r.dm)});
        // The 単勝 odds of horses 1 to 5 run from 2.5 to 6.5.
        for (int h = 1; h <= 5; ++h)
            AddOdds(kRaceA, 1, two(h), 1.5 + h);
        // 馬連 of 1..5 at 2.0, 3.0, ... in combination order; nothing with horse 6.
        int n = 0;
        // In this order 0102 gets 2.0, 0103 gets 3.0, 0104 gets 4.0, 0105 gets 5.0, 0203 gets 6.0
        // and 0204 gets 7.0, and so on up to 0405 at 11.0.
        for (int a = 1; a <= 5; ++a)
            for (int b = a + 1; b <= 5; ++b)
                AddOdds(kRaceA, 4, two(a) + two(b), 2.0 + n++);
        // All 60 ordered ３連単 triples of horses 1 to 5 are stored at 80.0.
        for (int a = 1; a <= 5; ++a)
            for (int b = 1; b <= 5; ++b)
                for (int c = 1; c <= 5; ++c)
                    if (a != b && a != c && b != c)
                        AddOdds(kRaceA, 8, two(a) + two(b) + two(c), 80.0);
        AddYosoMarks(kRaceA, {{"01", "1"}, {"03", "X"}, {"04", "2"}});
        // A popularity choice is refused while gOddsHyo is empty (see the end of
        // RefusalsAndWhatTheyStore), so one row stands in for a shown odds table.
        gOddsHyo.resize(1);  // the analysis screen shows an odds table
    }
    void TearDown() override {
        // Deleting through the QPointer does nothing when no window was opened or the window is
        // already gone.
        delete form.data();
        SetKaimeScreen(nullptr);
        gKaimeHyo.clear();
        gOddsHyo.clear();
        DatabaseWindowTest::TearDown();
    }

    frmJyoken& open() {
        // Any earlier window is deleted first, so each open() starts a new window.
        delete form.data();
        form = new frmJyoken;
        return *form;
    }
    template <typename W>
    W* find(const QString& name) const {
        W* w = form->findChild<W*>(name);
        EXPECT_TRUE(w) << name.toStdString();
        return w;
    }
    QRadioButton* pattern(int p) const { return find<QRadioButton>(QStringLiteral("optPattern_%1").arg(p)); }
    QRadioButton* type(int t) const { return find<QRadioButton>(QStringLiteral("optKachishiki_%1").arg(t)); }
    QCheckBox* box(const char* name, int i) const { return find<QCheckBox>(QLatin1String(name) + u'_' + QString::number(i)); }
    QComboBox* list(const char* name) const { return find<QComboBox>(QLatin1String(name)); }
    // Pattern 3 allows every bet type the race has odds of, and every bet type allows it.
    void choose(int p, int t) const {
        // Clicking the type again after the pattern makes the expectation below fail if the
        // pattern and the type do not allow each other.
        pattern(3)->click();
        type(t)->click();
        pattern(p)->click();
        type(t)->click();
        EXPECT_TRUE(pattern(p)->isChecked() && type(t)->isChecked());
    }
    void check(const char* name, std::initializer_list<int> horses) const {
        for (int h : horses)
            box(name, h)->click();
    }
    void ok() const { find<QPushButton>(QStringLiteral("cmdOK"))->click(); }
    static QStringList codes() {
        QStringList out;
        for (const auto& r : gKaimeHyo)
            out << r.Kaime;
        return out;
    }
    template <size_t N>
    static QStringList enabled(const std::array<QRadioButton*, N>& options, int last) {
        QStringList out;
        for (int i = 1; i <= last; ++i)
            if (options[size_t(i)]->isEnabled())
                out << QString::number(i);
        return out;
    }

    ScriptedMsgBox boxes;
    CountingScreen screen;
    QPointer<frmJyoken> form;
};

}  // namespace

TEST_F(frmJyokenTest, LoadShowsTheStartersAndRestoresTheChoices) {
    frmJyoken& f = open();
    EXPECT_EQ(f.windowTitle(), QStringLiteral("買目条件指定"));
    // Every option shows its whole caption inside its frame.
    for (QRadioButton* o : f.findChildren<QRadioButton*>()) {
        EXPECT_GE(o->width(), o->sizeHint().width()) << o->objectName().toStdString();
        EXPECT_LE(o->geometry().right(), o->parentWidget()->width()) << o->objectName().toStdString();
    }
    EXPECT_EQ(f.mUmaSuu, 6);
    // mOddsUmu is read from index 1 with one flag per bet type, and only types 1, 4 and 8 are set:
    // the types SetUp stored odds for.
    EXPECT_EQ(std::vector<int>(f.mOddsUmu.begin() + 1, f.mOddsUmu.end()), std::vector<int>({1, 0, 0, 1, 0, 0, 0, 1}));
    for (int i = 1; i <= 18; ++i) {
        SCOPED_TRACE(i);
        const bool starter = i <= 6;
        for (const char* name : {"chkNo", "chkNagashiNo", "chkTNo1", "chkTNo2"}) {
            EXPECT_EQ(!box(name, i)->isHidden(), starter) << name;
            if (starter) {
                // Horse 5 (code "2") stays enabled and only horse 6 (code "1") is disabled.
                EXPECT_EQ(box(name, i)->isEnabled(), i != 6) << name;  // only "1" disables
            }
        }
        // The default type is 単勝, and FormationColumnsFollowTheBetType shows this column only for
        // type 8.
        EXPECT_TRUE(box("chkTNo3", i)->isHidden());
    }
    EXPECT_EQ(find<QLabel>(QStringLiteral("lblBoxUmaBan_3"))->text(), QStringLiteral("03"));
    EXPECT_EQ(find<QLabel>(QStringLiteral("lblChakujyunBamei_3"))->text(), QStringLiteral("クロユリ"));
    // The V7 marks as captions; none for an unmarked horse.
    EXPECT_EQ(box("chkNo", 1)->text(), QStringLiteral("1"));
    EXPECT_EQ(box("chkTNo2", 3)->text(), QStringLiteral("X"));
    EXPECT_EQ(box("chkNagashiNo", 2)->text(), QString());
    // Pattern 3 by default; bet type 6 has no odds, so the first that has: 単勝.
    EXPECT_TRUE(pattern(3)->isChecked());
    EXPECT_TRUE(type(1)->isChecked());
    EXPECT_FALSE(f.fraNinkiHani->isHidden());
    EXPECT_TRUE(f.fraBox->isHidden());
    // With pattern 3, only the three types that have odds are enabled, and with type 1 only
    // patterns 3, 4 and 6 are enabled.
    EXPECT_EQ(enabled(f.optKachishiki, 8), QStringList({"1", "4", "8"}));
    EXPECT_EQ(enabled(f.optPattern, 6), QStringList({"3", "4", "6"}));
    EXPECT_EQ(list("cboNinkiFrom")->count(), 18);
    EXPECT_EQ(list("cboNinkiTo")->currentText(), QStringLiteral("6"));

    // Pattern and bet type limit each other.
    type(4)->click();
    pattern(1)->click();
    EXPECT_EQ(enabled(f.optKachishiki, 8), QStringList({"4", "8"}));
    type(8)->click();
    EXPECT_EQ(enabled(f.optPattern, 6), QStringList({"1", "2", "3", "4", "5"}));
    find<QPushButton>(QStringLiteral("cmdClose"))->click();
    EXPECT_EQ(GetSetting(QStringLiteral("optPattern")), QStringLiteral("1"));
    EXPECT_EQ(GetSetting(QStringLiteral("optKachishiki")), QStringLiteral("8"));

    // Type 2 has no odds, so the restore falls back to 単勝 while it keeps the stored pattern 6.
    SaveSetting(QStringLiteral("optPattern"), QStringLiteral("6"));
    SaveSetting(QStringLiteral("optKachishiki"), QStringLiteral("2"));  // no place odds
    open();
    EXPECT_TRUE(pattern(6)->isChecked());
    EXPECT_TRUE(type(1)->isChecked());
    EXPECT_EQ(list("cboDMTo")->currentText(), QStringLiteral("2"));
}

// Each case picks a pattern and type, sets the pattern's inputs, and presses OK twice.
TEST_F(frmJyokenTest, EachPatternAppendsItsCombinations) {
    open();
    const QString left = QStringLiteral("欠場馬の組み合わせは除外しました。");
    struct Case {
        const char* what;
        int pattern, type;
        std::function<void()> set;
        QStringList rows;
        QStringList warnings;
    };
    const Case cases[] = {
        {"box 馬連", 1, 4, [&] { check("chkNo", {3, 1, 2}); }, {"0102", "0103", "0203"}, {}},
        {"wheel 馬連 axis 4 with the scratched partner", 2, 4, [&] { check("chkNagashiNo", {4}); },
         {"0104", "0204", "0304", "0405"}, {left}},
        {"formation ３連単", 5, 8,
         [&] {
             // Formation 1, then {2,3}, then {2,3,4} skips every triple that repeats a horse,
             // which leaves four codes.
             check("chkTNo1", {1});
             check("chkTNo2", {2, 3});
             check("chkTNo3", {2, 3, 4});
         },
         {"010203", "010204", "010302", "010304"}, {}},
        {"popularity 1 to 3 of 馬連", 3, 4,
         [&] {
             list("cboNinkiFrom")->setCurrentIndex(0);
             list("cboNinkiTo")->setCurrentIndex(2);
         },
         {"0102", "0103", "0104"}, {}},
        {"odds 2 to 7 of 馬連, both borders", 4, 4,
         [&] {
             list("cboOddFrom")->setCurrentText(QStringLiteral("2"));
             list("cboOddTo")->setCurrentText(QStringLiteral("7"));
         },
         {"0102", "0103", "0104", "0105", "0203", "0204"}, {}},
        {"data-mining ranks 1 to 3 of 単勝", 6, 1,
         [&] {
             list("cboDMFrom")->setCurrentIndex(0);
             list("cboDMTo")->setCurrentIndex(2);
         },
         {"03", "01", "04"}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        gKaimeHyo.clear();
        boxes.clear();
        for (int i = 0; i < c.warnings.size(); ++i)
            boxes.expect();
        // Each press of OK must allocate through the screen exactly once.
        const int calcBefore = screen.calc;
        choose(c.pattern, c.type);
        c.set();
        ok();
        EXPECT_EQ(codes(), c.rows);
        EXPECT_EQ(boxes.texts(), c.warnings);
        EXPECT_EQ(screen.calc, calcBefore + 1);
        for (const auto& r : gKaimeHyo) {
            EXPECT_EQ(r.Kachishiki, KachishikiName(c.type));
            EXPECT_EQ(r.KonyuKin, QStringLiteral("100"));
        }
        // Pressed again: every combination is appended a second time, the table allocated again.
        boxes.clear();
        for (int i = 0; i < c.warnings.size(); ++i)
            boxes.expect();
        ok();
        EXPECT_EQ(codes(), c.rows + c.rows);
        EXPECT_EQ(screen.calc, calcBefore + 2);
    }
    // The settings keep the list index and not its text, under a key that ends in the bet type.
    // The odds list shows "7" at index 6.
    EXPECT_EQ(GetSetting(QStringLiteral("cboNinkiTo4")), QStringLiteral("2"));
    EXPECT_EQ(GetSetting(QStringLiteral("cboOddTo4")), QStringLiteral("6"));
    EXPECT_EQ(GetSetting(QStringLiteral("cboDMTo1")), QStringLiteral("2"));
}

TEST_F(frmJyokenTest, FormationColumnsFollowTheBetType) {
    const struct {
        int type;
        const char *first, *second, *third;
        bool thirdShown;
    } cases[] = {
        {8, "１着", "２着", "３着", true}, {4, "頭", "紐", "", false}, {6, "１着", "２着", "", false},
    };
    // Odds of type 6 are stored so that the 馬単 option is enabled for this test.
    AddOdds(kRaceA, 6, QStringLiteral("0102"), 5.0);
    open();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        choose(5, c.type);
        EXPECT_EQ(form->lbl1chaku->text(), QString::fromUtf8(c.first));
        EXPECT_EQ(form->lbl2chaku->text(), QString::fromUtf8(c.second));
        EXPECT_EQ(form->lbl3chaku->text(), QString::fromUtf8(c.third));
        EXPECT_EQ(!form->lbl3chaku->isHidden(), c.thirdShown);
        EXPECT_EQ(!box("chkTNo3", 6)->isHidden(), c.thirdShown);
        // Horse 7 is not a starter, so its third-column box stays hidden for every type.
        EXPECT_TRUE(box("chkTNo3", 7)->isHidden());
    }
}

// Every refusal shows one exclamation box titled "メッセージ", adds no row and does not allocate. The
// popularity ranks are stored even when refused, while refused odds and data-mining ranges store
// nothing.
TEST_F(frmJyokenTest, RefusalsAndWhatTheyStore) {
    open();
    struct Case {
        const char* what;
        int pattern, type;
        std::function<void()> set;
        QString message;
        bool tail;
        std::vector<std::pair<QString, QString>> stored;  // key, value ("" = absent)
    };
    const Case cases[] = {
        {"box of one horse", 1, 4, [&] { check("chkNo", {1}); }, QStringLiteral("２馬以上チェックしてください。"), false, {}},
        {"box ３連単 of two horses", 1, 8, [&] { check("chkNo", {1, 2}); }, QStringLiteral("３馬以上チェックしてください。"), false, {}},
        {"wheel of no horse", 2, 4, [] {}, QStringLiteral("馬番をチェックしてください。"), false, {}},
        {"formation of one horse", 5, 4, [&] { check("chkTNo1", {1}), check("chkTNo2", {1}); },
         QStringLiteral("正しい組合せをチェックしてください。"), false, {}},
        {"popularity end below start", 3, 4,
         [&] {
             list("cboNinkiFrom")->setCurrentIndex(4);
             list("cboNinkiTo")->setCurrentIndex(3);
         },
         QStringLiteral("人気順位の範囲指定が不正です。"), false, {{"cboNinkiFrom4", "4"}, {"cboNinkiTo4", "3"}}},
        // "10" against "9": numbers, not texts.
        {"odds 10 to 9", 4, 4,
         [&] {
             list("cboOddFrom")->setCurrentText(QStringLiteral("10"));
             list("cboOddTo")->setCurrentText(QStringLiteral("9"));
         },
         QStringLiteral("オッズの範囲指定が不正です。"), false, {{"cboOddFrom4", ""}, {"cboOddTo4", ""}}},
        {"data-mining end below start", 6, 1,
         [&] {
             list("cboDMFrom")->setCurrentIndex(10);
             list("cboDMTo")->setCurrentIndex(9);
         },
         QStringLiteral("DM順位の範囲指定が不正です。"), false, {{"cboDMFrom1", ""}, {"cboDMTo1", ""}}},
        {"data-mining ranks past the ranked horses", 6, 1,
         [&] {
             list("cboDMFrom")->setCurrentIndex(3);
             list("cboDMTo")->setCurrentIndex(4);
         },
         QStringLiteral("該当のDM予想順位の情報がありません。"), false, {{"cboDMFrom1", ""}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Unchecks every starter's boxes, so no choice from the previous case carries over.
        for (const char* name : {"chkNo", "chkNagashiNo", "chkTNo1", "chkTNo2", "chkTNo3"})
            for (int i = 1; i <= 6; ++i)
                if (box(name, i)->isChecked())
                    box(name, i)->setChecked(false);
        boxes.clear();
        boxes.expect();
        const int calcBefore = screen.calc;
        choose(c.pattern, c.type);
        c.set();
        ok();
        EXPECT_EQ(boxes.texts(), QStringList{c.message});
        EXPECT_EQ(boxes.shown().at(0).title, QStringLiteral("メッセージ"));
        EXPECT_EQ(boxes.shown().at(0).icon(), unsigned(vbExclamation));
        EXPECT_TRUE(gKaimeHyo.empty());
        EXPECT_EQ(screen.calc, calcBefore + (c.tail ? 1 : 0));
        for (const auto& [key, value] : c.stored)
            EXPECT_EQ(GetSetting(key, QStringLiteral("")), value) << key.toStdString();
    }

    // Popularity while the analysis screen's odds table is empty: refused, indexes stored.
    gOddsHyo.clear();
    boxes.clear();
    boxes.expect();
    choose(3, 8);
    list("cboNinkiTo")->setCurrentIndex(9);
    ok();
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("オッズが取得されていません。")});
    EXPECT_EQ(GetSetting(QStringLiteral("cboNinkiTo8")), QStringLiteral("9"));
}

TEST_F(frmJyokenTest, StoredIndexesTheListsCannotTakeFallBackToTheirDefaults) {
    // Indexes past a list's end, below zero or not a number must fall back to each list's default.
    const std::pair<const char*, const char*> stored[] = {
        {"cboNinkiFrom4", "153"}, {"cboNinkiTo4", "-1"}, {"cboOddFrom4", "45"}, {"cboOddTo4", "x"}, {"cboNinkiTo8", "4895"}};
    for (const auto& [k, v] : stored)
        SaveSetting(QLatin1String(k), QLatin1String(v));
    open();
    choose(3, 4);
    // The popularity lists' length follows the bet type: 153 items for 馬連 and 4896 for ３連単, so the
    // stored 153 is out of range and index 0 is taken.
    EXPECT_EQ(list("cboNinkiFrom")->count(), 153);
    EXPECT_EQ(list("cboNinkiFrom")->currentIndex(), 0);
    EXPECT_EQ(list("cboNinkiTo")->currentIndex(), 5);
    type(8)->click();
    EXPECT_EQ(list("cboNinkiTo")->count(), 4896);
    // The stored 4895 is the last index of 4896 items, so it is kept.
    EXPECT_EQ(list("cboNinkiTo")->currentText(), QStringLiteral("4896"));  // the last item is taken
    choose(4, 4);
    ASSERT_EQ(list("cboOddFrom")->count(), 45);
    EXPECT_EQ(list("cboOddFrom")->itemText(44), QStringLiteral("90000"));
    EXPECT_EQ(list("cboOddFrom")->currentText(), QStringLiteral("2"));
    EXPECT_EQ(list("cboOddTo")->currentText(), QStringLiteral("7"));
}

TEST_F(frmJyokenTest, ARaceWithoutOddsChoosesNoBetType) {
    // Race B has one runner and no odds at all.
    gRaceNo = kRaceB.raceNo;
    DB().execute(QStringLiteral("INSERT INTO UMA_RACE (Year, MonthDay, JyoCD, RaceNum, Umaban, Bamei) VALUES (?, ?, ?, ?, '01', 'A')"),
                 {kRaceB.year(), kRaceB.monthDay(), kRaceB.kaijyoNo, kRaceB.raceNo});
    SaveSetting(QStringLiteral("optPattern"), QStringLiteral("1"));
    frmJyoken& f = open();
    EXPECT_EQ(f.mUmaSuu, 1);
    EXPECT_TRUE(enabled(f.optKachishiki, 8).isEmpty());
    for (int t = 1; t <= 8; ++t)
        EXPECT_FALSE(type(t)->isChecked());
    gKaimeHyo.resize(1);
    gKaimeHyo[0].Kaime = QStringLiteral("0102");
    gKaimeHyo[0].Shubetu = 4;
    gKaimeHyo[0].KonyuOdds = gKaimeHyo[0].SaishinOdds = QStringLiteral("3");
    // OK refuses with the no-odds message, leaves the existing row untouched, and still allocates
    // and redraws the table once.
    boxes.expect();
    ok();
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("オッズが取得されていません。")});
    EXPECT_EQ(gKaimeHyo.size(), 1u);
    EXPECT_EQ(screen.calc, 1);  // the unchanged table is allocated and drawn
    EXPECT_EQ(screen.hyo, 1);
}

// The clear button empties the table without allocating, and close keeps the table empty.
TEST_F(frmJyokenTest, ClearThenCloseLeavesAnEmptyTable) {
    open();
    choose(1, 4);
    check("chkNo", {1, 2});
    ok();
    ASSERT_EQ(gKaimeHyo.size(), 1u);
    find<QPushButton>(QStringLiteral("cmdKaimeClear"))->click();
    EXPECT_TRUE(gKaimeHyo.empty());
    EXPECT_EQ(screen.calc, 1);  // no reallocation
    EXPECT_EQ(screen.gokei, 2);
    find<QPushButton>(QStringLiteral("cmdClose"))->click();
    EXPECT_TRUE(gKaimeHyo.empty());
}

// The screen names kRaceA while the date and race globals point elsewhere. The combinations are
// still built from kRaceA's runners.
TEST_F(frmJyokenTest, BuildsForTheRaceOfTheTableWhateverDayTheRaceListShows) {
    screen.race = kRaceA;
    gKaisaibi = QStringLiteral("20260329");
    frmJyoken& f = open();
    EXPECT_EQ(f.mUmaSuu, 6);
    choose(1, 4);
    check("chkNo", {1, 2});
    gRaceNo = kRaceB.raceNo;
    ok();
    EXPECT_EQ(codes(), QStringList{QStringLiteral("0102")});
}

// The race is checked at OK against the race the window opened for. A change refuses with a
// message, and returning to kRaceA makes the same choice work.
TEST_F(frmJyokenTest, AddsNothingOnceTheScreenShowsAnotherRace) {
    screen.race = kRaceA;
    open();
    choose(1, 4);
    check("chkNo", {1, 2});
    screen.race = kRaceB;  // the screen's arrows, while another tool window let them work
    boxes.expect();
    ok();
    EXPECT_TRUE(gKaimeHyo.empty());
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown()[0].text, QStringLiteral("分析画面のレースが変わったため、買目を追加しませんでした。\r"
                                                   "買目条件指定を開き直してください。"));
    screen.race = kRaceA;  // back on its race, the same choice is added
    ok();
    EXPECT_EQ(codes(), QStringList{QStringLiteral("0102")});
}
