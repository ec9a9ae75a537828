// "V7&頭候補の環境設定": what it shows, what "設定" stores, and what
// "初期値に戻す" and "閉じる" leave alone.

#include "platform/settings/Settings.h"
#include "platform/ui/Looks.h"
#include "tests/support/TestSupport.h"
#include "timeseries/ui/frmV7Env.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <gtest/gtest.h>

using namespace koravel;
using namespace koravel::test;

namespace {

// The text colours the two mode buttons take: the checked one red, the other black.
const QColor kRed(255, 0, 0), kBlack(0, 0, 0);

// Reads the colour the widget's own palette gives to window text, which is where the form's
// highlighting is checked.
QColor TextColour(const QWidget* w) { return w->palette().color(QPalette::WindowText); }

template <typename W>
W* Find(const QWidget& parent, const QString& name) {
    // A missing child fails the test without stopping it and names the object in the message, but
    // the null pointer is still returned, so the next dereference of it crashes.
    W* w = parent.findChild<W*>(name);
    EXPECT_NE(w, nullptr) << name.toStdString();
    return w;
}

// Every key the window stores, with its value.
QMap<QString, QString> StoredV7() {
    QMap<QString, QString> out;
    // Opens the INI file through SettingsFile() directly rather than through GetSetting, so the
    // test sees what was written to the file and not a value held in memory.
    QSettings store(SettingsFile(), QSettings::IniFormat);
    store.beginGroup(QStringLiteral("Settings"));
    // Only keys beginning with cboV7_ are taken, so other settings in the group never affect the
    // comparisons made with this map.
    for (const QString& key : store.childKeys())
        if (key.startsWith(QLatin1String("cboV7_")))
            out.insert(key, store.value(key).toString());
    return out;
}

class frmV7EnvTest : public ::testing::Test {
protected:
    // Every box the window raises is recorded here, and AStoredValueNoListHoldsShowsItsDefault
    // checks that shown() stays empty.
    ScriptedMsgBox boxes;  // no box is expected
};

}  // namespace

TEST_F(frmV7EnvTest, OpensOnTheDefaults) {
    frmV7Env w;
    EXPECT_EQ(w.windowTitle(), QStringLiteral("V7&頭候補の環境設定"));
    EXPECT_EQ(w.size(), QSize(Twips(10770), Twips(7740)));
    EXPECT_EQ(w.fraV7_1->title(), QStringLiteral("V7・時系列オッズの１回目のオッズ時刻"));
    EXPECT_EQ(w.fraV7_3->title(), QStringLiteral("V7・時系列オッズの３回目のオッズ時刻"));
    EXPECT_EQ(w.cboV7_3_Kbn[0]->text(), QStringLiteral("時刻固定"));
    EXPECT_EQ(w.cboV7_3_Kbn[1]->text(), QStringLiteral("発走時刻の○分前"));
    EXPECT_EQ(w.cmdInit->text(), QStringLiteral("初期値に戻す"));
    EXPECT_EQ(w.cmdSetei->text(), QStringLiteral("設定"));
    EXPECT_EQ(w.cmdClose->text(), QStringLiteral("閉じる"));
    EXPECT_EQ(Find<QLabel>(w, QStringLiteral("lblFun_K0_3"))->text(), QStringLiteral("分　時刻固定"));
    EXPECT_EQ(Find<QLabel>(w, QStringLiteral("lblJikan_K1_3"))->text(), QStringLiteral("時間"));
    EXPECT_EQ(Find<QLabel>(w, QStringLiteral("lblFunMae_K1_3"))->text(), QStringLiteral("分前"));
    EXPECT_EQ(w.lblRaceNo_K0[1]->text(), QStringLiteral("[ 01R ]"));
    EXPECT_EQ(w.lblRaceNo_K1[12]->text(), QStringLiteral("[ 12R ] 発走時刻の"));

    EXPECT_EQ(w.cboV7_1_HH->count(), 24);
    EXPECT_EQ(w.cboV7_1_MM->itemText(59), QStringLiteral("59"));
    EXPECT_EQ(w.cboV7_1_HH->currentText(), QStringLiteral("08"));
    EXPECT_EQ(w.cboV7_1_MM->currentText(), QStringLiteral("35"));
    // The before-post hour lists hold 11 entries, indexes 0 to 10, so the hours in beforeHours
    // must stay within that range.
    EXPECT_EQ(w.cboV7_3_HH_K1[1]->count(), 11);
    EXPECT_FALSE(w.cboV7_1_HH->isEditable());

    // 時刻固定 chosen in red, the before-post lists off.
    EXPECT_TRUE(w.cboV7_3_Kbn[0]->isChecked());
    EXPECT_EQ(TextColour(w.cboV7_3_Kbn[0]), kRed);
    EXPECT_EQ(TextColour(w.cboV7_3_Kbn[1]), kBlack);
    // One default per race, race i at index i - 1; with 12 entries each, these arrays match a
    // kV7Races of 12.
    const int beforeHours[] = {0, 2, 2, 0, 2, 0, 3, 1, 5, 7, 7, 4};
    const int beforeMinutes[] = {30, 0, 5, 20, 15, 30, 50, 10, 0, 30, 0, 30};
    for (int i = 1; i <= kV7Races; ++i) {
        SCOPED_TRACE(i);
        // Every list starts at 00, so the index equals the value shown. Races 1 to 5 default to
        // 08:35 and races 6 to 12 to 11:30; race 7's before-post time is 3 hours 50.
        EXPECT_EQ(w.cboV7_3_HH_K0[size_t(i)]->currentIndex(), i <= 5 ? 8 : 11);
        EXPECT_EQ(w.cboV7_3_MM_K0[size_t(i)]->currentIndex(), i <= 5 ? 35 : 30);
        EXPECT_EQ(w.cboV7_3_HH_K1[size_t(i)]->currentIndex(), beforeHours[i - 1]);
        EXPECT_EQ(w.cboV7_3_MM_K1[size_t(i)]->currentIndex(), beforeMinutes[i - 1]);
        EXPECT_TRUE(w.cboV7_3_HH_K0[size_t(i)]->isEnabled());
        EXPECT_TRUE(w.cboV7_3_MM_K0[size_t(i)]->isEnabled());
        EXPECT_FALSE(w.cboV7_3_HH_K1[size_t(i)]->isEnabled());
        EXPECT_FALSE(w.cboV7_3_MM_K1[size_t(i)]->isEnabled());
    }
    // The array index becomes a suffix of the object name, so element 3 is cboV7_3_HH_K0_3, and
    // that name is the settings key it is stored under.
    EXPECT_EQ(w.cboV7_3_HH_K0[3]->objectName(), QStringLiteral("cboV7_3_HH_K0_3"));
    EXPECT_EQ(w.cboV7_3_Kbn[1]->objectName(), QStringLiteral("cboV7_3_Kbn_1"));
}

TEST_F(frmV7EnvTest, SeteiStoresEveryListAndTheMode) {
    {
        // The window lives only inside this block, so the file is read and a second window is
        // opened after it is gone.
        frmV7Env w;
        // Clicking the second mode moves the red colour to it and turns the enabled state of both
        // list sets around for every race.
        w.cboV7_3_Kbn[1]->click();
        EXPECT_EQ(TextColour(w.cboV7_3_Kbn[1]), kRed);
        EXPECT_EQ(TextColour(w.cboV7_3_Kbn[0]), kBlack);
        EXPECT_FALSE(w.cboV7_3_HH_K0[6]->isEnabled());
        EXPECT_TRUE(w.cboV7_3_MM_K1[6]->isEnabled());
        w.cboV7_1_HH->setCurrentIndex(9);
        w.cboV7_3_MM_K1[12]->setCurrentIndex(45);
        w.cmdSetei->click();
        EXPECT_EQ(w.result(), int(QDialog::Accepted));
    }
    const QMap<QString, QString> stored = StoredV7();
    // Three single keys (the mode and the first odds hour and minute), plus four lists for each of
    // the 12 races, give 3 + 48 = 51 keys.
    EXPECT_EQ(stored.size(), 3 + 4 * 12);
    EXPECT_EQ(stored.value(QStringLiteral("cboV7_3_KBN")), QStringLiteral("1"));
    EXPECT_EQ(stored.value(QStringLiteral("cboV7_1_HH")), QStringLiteral("9"));
    EXPECT_EQ(stored.value(QStringLiteral("cboV7_1_MM")), QStringLiteral("35"));
    // The disabled fixed-time lists are stored unchanged.
    EXPECT_EQ(stored.value(QStringLiteral("cboV7_3_HH_K0_6")), QStringLiteral("11"));
    EXPECT_EQ(stored.value(QStringLiteral("cboV7_3_MM_K0_1")), QStringLiteral("35"));
    // Race 10's default before-post hour is beforeHours[9] = 7, stored even though it was never
    // touched.
    EXPECT_EQ(stored.value(QStringLiteral("cboV7_3_HH_K1_10")), QStringLiteral("7"));
    EXPECT_EQ(stored.value(QStringLiteral("cboV7_3_MM_K1_12")), QStringLiteral("45"));

    // The next opening shows what is stored.
    frmV7Env again;
    EXPECT_TRUE(again.cboV7_3_Kbn[1]->isChecked());
    EXPECT_TRUE(again.cboV7_3_HH_K1[1]->isEnabled());
    EXPECT_FALSE(again.cboV7_3_HH_K0[1]->isEnabled());
    EXPECT_EQ(again.cboV7_1_HH->currentText(), QStringLiteral("09"));
    EXPECT_EQ(again.cboV7_3_MM_K1[12]->currentText(), QStringLiteral("45"));
}

TEST_F(frmV7EnvTest, InitAndCloseStoreNothing) {
    SaveSetting(QStringLiteral("cboV7_1_HH"), QStringLiteral("10"));
    SaveSetting(QStringLiteral("cboV7_3_KBN"), QStringLiteral("1"));
    SaveSetting(QStringLiteral("cboV7_3_HH_K0_2"), QStringLiteral("13"));
    const QMap<QString, QString> before = StoredV7();
    {
        frmV7Env w;
        EXPECT_EQ(w.cboV7_1_HH->currentIndex(), 10);
        EXPECT_EQ(w.cboV7_3_HH_K0[2]->currentIndex(), 13);
        // Init puts the defaults back on screen only. Race 7's before-post minute returns to
        // beforeMinutes[6] = 50.
        w.cmdInit->click();
        EXPECT_EQ(w.cboV7_1_HH->currentIndex(), 8);
        EXPECT_EQ(w.cboV7_1_MM->currentIndex(), 35);
        EXPECT_TRUE(w.cboV7_3_Kbn[0]->isChecked());
        EXPECT_TRUE(w.cboV7_3_HH_K0[2]->isEnabled());
        EXPECT_FALSE(w.cboV7_3_HH_K1[2]->isEnabled());
        EXPECT_EQ(w.cboV7_3_HH_K0[2]->currentIndex(), 8);
        EXPECT_EQ(w.cboV7_3_MM_K1[7]->currentIndex(), 50);
        w.cmdClose->click();
        EXPECT_EQ(w.result(), int(QDialog::Rejected));
    }
    // The stored keys are identical to those before the window opened, so neither Init nor Close
    // wrote anything.
    EXPECT_EQ(StoredV7(), before);
}

TEST_F(frmV7EnvTest, AStoredValueNoListHoldsShowsItsDefault) {
    // Every value except the last lies outside its list: minute 60 is past 59, mode 2 matches
    // neither button, hour 11 is past the before-post list's 0 to 10, and "abc" is not a number.
    const struct {
        const char* key;
        const char* value;
    } stored[] = {{"cboV7_1_MM", "60"}, {"cboV7_3_KBN", "2"}, {"cboV7_3_HH_K1_4", "11"}, {"cboV7_3_MM_K0_9", "abc"},
                  {"cboV7_3_HH_K0_12", "5"}};
    for (const auto& s : stored)
        SaveSetting(QLatin1String(s.key), QLatin1String(s.value));
    frmV7Env w;  // no error box
    EXPECT_TRUE(boxes.shown().empty());
    EXPECT_EQ(w.cboV7_1_MM->currentIndex(), 35);
    EXPECT_TRUE(w.cboV7_3_Kbn[0]->isChecked());
    // The out-of-range 11 falls back to race 4's default before-post hour, beforeHours[3] = 0.
    EXPECT_EQ(w.cboV7_3_HH_K1[4]->currentIndex(), 0);
    // Race 9 shows its fixed-time default minute, 30, in place of "abc".
    EXPECT_EQ(w.cboV7_3_MM_K0[9]->currentIndex(), 30);
    EXPECT_EQ(w.cboV7_3_HH_K0[12]->currentIndex(), 5);  // a value the list holds is kept
    // Setei then writes the shown defaults over the bad values: mode 0, minute 35, hour 0.
    w.cmdSetei->click();
    EXPECT_EQ(GetSetting(QStringLiteral("cboV7_1_MM")), QStringLiteral("35"));
    EXPECT_EQ(GetSetting(QStringLiteral("cboV7_3_KBN")), QStringLiteral("0"));
    EXPECT_EQ(GetSetting(QStringLiteral("cboV7_3_HH_K1_4")), QStringLiteral("0"));
}
