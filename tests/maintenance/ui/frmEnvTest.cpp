/*
 * Tests the settings window, frmEnv: its default values, which values it stores, and how it reads
 * stored values back. Settings go through SaveSetting/GetSetting and the ini file, plus the
 * globals gSaveKikan and gOpt3Get. SetUp installs a JVLink factory that keeps a raw pointer to the
 * ScriptedJVLink it creates, so a test can read the calls the window makes on it.
 */
#include "maintenance/ui/MaintenanceForms.h"
#include "maintenance/ui/frmEnv.h"
#include "platform/settings/Settings.h"
#include "racedata/JVLinkFactory.h"
#include "shell/FormNames.h"
#include "shell/ui/Forms.h"
#include "shell/Globals.h"
#include "tests/support/ScriptedJVLink.h"
#include "tests/support/WindowFixtures.h"
#include "tests/support/TestSupport.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <gtest/gtest.h>

namespace koravel {
namespace {

class frmEnvTest : public test::WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        RegisterMaintenanceForms();
        RegisterForm(form::frmBangumi, [] { return new QWidget; });
        // The form owns the returned object. jvlink stays null until the form asks the factory for
        // one.
        SetJVLinkFactory([this] {
            auto jv = std::make_unique<test::ScriptedJVLink>();
            jvlink = jv.get();
            return jv;
        });
    }
    void TearDown() override {
        WindowTest::TearDown();
        // The factory is cleared only after the base teardown has run.
        SetJVLinkFactory({});
    }
    frmEnv* open() {
        form = qobject_cast<frmEnv*>(ShowForm(form::frmEnv));
        EXPECT_TRUE(form);
        return form;
    }
    QComboBox* list(const char* name) const { return form->findChild<QComboBox*>(QLatin1String(name)); }
    // Lists the five values in a fixed order: days kept, the fetch choice (opt3Get[0] checked
    // means 取得しない), hour, minute, and the second minute list.
    QStringList shown() const {
        return {list("cboSaveKikan")->currentText(),
                form->opt3Get[0]->isChecked() ? QStringLiteral("取得しない") : QStringLiteral("取得する"),
                list("cboJK_HH")->currentText(), list("cboJK_MM")->currentText(), list("cboJK_3_MM")->currentText()};
    }
    // Reads the ini file directly to tell a missing key apart from a stored one.
    static bool stored(const QString& key) {
        QSettings s(SettingsFile(), QSettings::IniFormat);
        return s.contains(QStringLiteral("Settings/") + key);
    }

    test::ScriptedMsgBox boxes;
    QPointer<frmEnv> form;
    test::ScriptedJVLink* jvlink = nullptr;
};

TEST_F(frmEnvTest, OpensOnTheDefaultsWithEveryListItem) {
    QPointer<QWidget> raceList = ShowForm(form::frmBangumi);
    open();
    EXPECT_EQ(form->windowTitle(), QStringLiteral("環境設定"));
    // The defaults are 20 days, no fetch, 09:40, and 10.
    EXPECT_EQ(shown(), (QStringList{"20", "取得しない", "09", "40", "10"}));
    // The days list runs from 2 to 1000, which is 1000 - 2 + 1 = 999 items.
    EXPECT_EQ(list("cboSaveKikan")->count(), 999);
    EXPECT_EQ(list("cboSaveKikan")->itemText(0), QStringLiteral("2"));
    EXPECT_EQ(list("cboSaveKikan")->itemText(998), QStringLiteral("1000"));
    EXPECT_EQ(list("cboJK_HH")->count(), 24);
    EXPECT_EQ(list("cboJK_HH")->itemText(23), QStringLiteral("23"));
    EXPECT_EQ(list("cboJK_MM")->count(), 60);
    EXPECT_EQ(list("cboJK_3_MM")->itemText(0), QStringLiteral("00"));
    EXPECT_EQ(form->lblChui2->text(), QStringLiteral("ディスクの空き領域、処理速度に関係しますので、\nご注意ください。"));
    EXPECT_FALSE(raceList->isEnabled());
    form->cmdClose->click();
    EXPECT_TRUE(raceList->isEnabled());
}

TEST_F(frmEnvTest, StoresEachControlAndReadsItBack) {
    open();
    list("cboSaveKikan")->setCurrentIndex(998);
    form->opt3Get[1]->setChecked(true);
    list("cboJK_HH")->setCurrentIndex(23);
    list("cboJK_MM")->setCurrentIndex(59);
    list("cboJK_3_MM")->setCurrentIndex(0);
    // Storing also hides the form and schedules its deletion. sendPostedEvents runs that deletion
    // now, so the QPointer goes null.
    form->cmdSetei->click();

    EXPECT_FALSE(form->isVisible());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(form.isNull());
    EXPECT_TRUE(boxes.shown().empty());
    EXPECT_EQ(GetSetting("cboSaveKikan"), QStringLiteral("1000"));
    EXPECT_EQ(GetSetting("opt3Get"), QStringLiteral("1"));
    EXPECT_EQ(GetSetting("cboJK_HH"), QStringLiteral("23"));
    EXPECT_EQ(GetSetting("cboJK_MM"), QStringLiteral("59"));
    // Minutes are stored as numbers: item "00" at index 0 is saved as "0", and the list shows "00"
    // again when the form reopens.
    EXPECT_EQ(GetSetting("cboJK_3_MM"), QStringLiteral("0"));
    EXPECT_EQ(gSaveKikan, 1000);
    EXPECT_EQ(gOpt3Get, QStringLiteral("1"));

    open();
    EXPECT_EQ(shown(), (QStringList{"1000", "取得する", "23", "59", "00"}));
    form->opt3Get[0]->setChecked(true);
    form->cmdSetei->click();
    EXPECT_EQ(GetSetting("opt3Get"), QStringLiteral("0"));
    EXPECT_EQ(gOpt3Get, QStringLiteral("0"));
}

TEST_F(frmEnvTest, CloseStoresNothing) {
    open();
    list("cboSaveKikan")->setCurrentIndex(0);
    list("cboJK_HH")->setCurrentIndex(1);
    form->opt3Get[1]->setChecked(true);
    form->cmdClose->click();
    for (const QString key : {"cboSaveKikan", "opt3Get", "cboJK_HH", "cboJK_MM", "cboJK_3_MM"})
        EXPECT_FALSE(stored(key)) << key.toStdString();
    // gSaveKikan keeps its earlier value of 20.
    EXPECT_EQ(gSaveKikan, 20);
}

TEST_F(frmEnvTest, AStoredValueNoItemStandsForShowsTheDefault) {
    struct Case {
        short days;
        const char* opt3;
        const char* hh;
        const char* mm;
        const char* mm3;
    };
    // Each case uses values no list item stands for: out of range (1, 1001, 24, 60, -1), empty, or
    // non-numeric. The days come from gSaveKikan rather than from a setting. All of them fall back
    // to the defaults without a message box.
    const Case cases[] = {
        {1, "2", "24", "60", "-1"},
        {1001, "", "abc", "", "60"},
        {-20, "x", "-1", "4 0", "ten"},
    };
    for (const Case& c : cases) {
        gSaveKikan = c.days;
        SaveSetting("opt3Get", QLatin1String(c.opt3));
        SaveSetting("cboJK_HH", QLatin1String(c.hh));
        SaveSetting("cboJK_MM", QLatin1String(c.mm));
        SaveSetting("cboJK_3_MM", QLatin1String(c.mm3));
        open();
        EXPECT_EQ(shown(), (QStringList{"20", "取得しない", "09", "40", "10"})) << c.hh;
        form->cmdClose->click();
    }
    EXPECT_TRUE(boxes.shown().empty());
}

TEST_F(frmEnvTest, OnlyAChosenListItemIsStored) {
    open();
    // Index -1 means nothing is chosen in the list.
    list("cboJK_HH")->setCurrentIndex(-1);
    list("cboJK_3_MM")->setCurrentIndex(-1);
    form->cmdSetei->click();
    EXPECT_FALSE(stored("cboJK_HH"));
    EXPECT_FALSE(stored("cboJK_3_MM"));
    // The lists left alone are still stored, with their default values.
    EXPECT_EQ(GetSetting("cboJK_MM"), QStringLiteral("40"));
    EXPECT_EQ(GetSetting("cboSaveKikan"), QStringLiteral("20"));
}

TEST_F(frmEnvTest, TheJVLinkButtonOpensTheComponentsOwnDialog) {
    open();
    ASSERT_TRUE(jvlink);
    form->cmdJVLink->click();
    // The button makes exactly one call on the component.
    EXPECT_EQ(jvlink->calls, QStringList{QStringLiteral("JVSetUIProperties")});
}

}  // namespace
}  // namespace koravel
