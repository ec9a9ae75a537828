// Every window that stores its settings on closing or on OK, opened inside the main
// window the way the user opens it: its stores reach the settings file in one write,
// and the window shows them again when it is opened again.
#include "app/AppForms.h"
#include "platform/settings/Settings.h"
#include "platform/ui/Modal.h"
#include "shell/FormNames.h"
#include "tests/app/MainWindowHarness.h"
#include "tests/support/FileWrites.h"
#include "tests/timeseries/JKFixture.h"
#include "timeseries/KohoUmaHyo.h"
#include "timeseries/ui/frmJKDataSearch.h"

#include <QAction>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QRadioButton>
#include <functional>

using namespace koravel;
using namespace koravel::test;

namespace {

template <typename W>
W* child(QWidget& form, const char* name) {
    auto* w = form.findChild<W*>(QLatin1String(name));
    EXPECT_NE(w, nullptr) << name;
    return w;
}

// The last position of a list, a value no window starts with.
void pickLast(QWidget& form, const char* name) {
    if (auto* c = child<QComboBox>(form, name))
        c->setCurrentIndex(c->count() - 1);
}
QString last(QWidget& form, const char* name) {
    auto* c = child<QComboBox>(form, name);
    return c && c->currentIndex() == c->count() - 1 ? QString::number(c->count() - 1) : QStringLiteral("(not last)");
}
// `value` when the option is chosen.
QString chosen(QWidget& form, const char* name, const char* value) {
    auto* o = child<QRadioButton>(form, name);
    return o && o->isChecked() ? QLatin1String(value) : QStringLiteral("(not chosen)");
}

struct Closing {
    const char* form;
    const char* how;     // menu item or screen button that opens it; "kohoUma": the search window's "候補馬抽出"
    std::function<void(QWidget&)> change;
    const char* button;  // closes it storing its settings
    const char* key;     // one of its settings
    std::function<QString(QWidget&)> value;  // what the change makes of it, read from the window
};

const Closing kClosings[] = {
    {"frmKohoUmaJyoken", "kohoUma", [](QWidget& f) { child<QLineEdit>(f, "txtValue2_33")->setText(QStringLiteral("8.5")); },
     "cmdClose", "txtValue2(33)", [](QWidget& f) { return child<QLineEdit>(f, "txtValue2_33")->text(); }},
    // Before the allocation table has rows: with rows it asks whether to allocate again.
    {"frmChosei", "cmdChoseiSettei", [](QWidget& f) { pickLast(f, "cboChoseiPer"); }, "cmdSetei", "cboChoseiPer",
     [](QWidget& f) { return last(f, "cboChoseiPer"); }},
    {"frmJyoken", "cmdJyoken",
     [](QWidget& f) {
         child<QRadioButton>(f, "optPattern_4")->click();
         child<QRadioButton>(f, "optKachishiki_4")->click();
         child<QComboBox>(f, "cboOddFrom")->setCurrentIndex(0);
         pickLast(f, "cboOddTo");
     },
     "cmdOK", "cboOddTo4", [](QWidget& f) { return last(f, "cboOddTo"); }},
    {"frmJyoken", "cmdJyoken", [](QWidget& f) { child<QRadioButton>(f, "optPattern_2")->click(); }, "cmdClose", "optPattern",
     [](QWidget& f) { return chosen(f, "optPattern_2", "2"); }},
    {"frmV7Env", "cmdV7Env", [](QWidget& f) { pickLast(f, "cboV7_3_MM_K1_12"); }, "cmdSetei", "cboV7_3_MM_K1_12",
     [](QWidget& f) { return last(f, "cboV7_3_MM_K1_12"); }},
    {"frmJKSortSettei", "cmdSortSet", [](QWidget& f) { pickLast(f, "cboSortKbn2"); }, "cmdSetei", "cboSortKbn2",
     [](QWidget& f) { return last(f, "cboSortKbn2"); }},
    {"frmShushi", "cmdRecordShushi", [](QWidget& f) { pickLast(f, "cboShushiNo"); }, "cmdClose", "ShushiNo",
     [](QWidget& f) { return QString::number(child<QComboBox>(f, "cboShushiNo")->currentIndex() + 1); }},
    {"frmEnv", "mnuEnv", [](QWidget& f) { pickLast(f, "cboJK_3_MM"); }, "cmdSetei", "cboJK_3_MM",
     [](QWidget& f) { return last(f, "cboJK_3_MM"); }},
    {"frmLoginSettei", "mnuLogin", [](QWidget& f) { child<QRadioButton>(f, "optLoginSetNo_2")->click(); }, "cmdSetei",
     "optLoginSetNo", [](QWidget& f) { return chosen(f, "optLoginSetNo_2", "2"); }},
    {"frmBunseki", "", [](QWidget& f) { child<QLineEdit>(f, "txtToshiKin")->setText(QStringLiteral("3500")); }, "cmdClose",
     "txtToshiKin", [](QWidget& f) { return child<QLineEdit>(f, "txtToshiKin")->text(); }},
};

class SettingsWritesTest : public ::testing::Test, protected MainWindowHarness {
protected:
    void SetUp() override {
        prepare();
        SetSettingsFile(folder.file(QStringLiteral("Koravel2.ini")));
        AddListedJKRace();
        AddOdds(RaceKey{kListedJKRace.kaisaibi, kListedJKRace.kaijyoNo, kListedJKRace.raceNo}, 4, QStringLiteral("0102"), 5.0);
        RegisterAllForms();
        SetModalDriver([this](QDialog& d) {
            d.show();
            if (drive)
                drive(d);
            if (d.isVisible())
                d.reject();
            return d.result();
        });
        show();
        screen = detail(1);
        ASSERT_NE(screen, nullptr);
    }
    void TearDown() override {
        SetModalDriver({});
        gKaimeHyo.clear();
        gKohoUmaHyo.clear();
        end();
    }

    // Opens the window the user's way and works it with `work`; modal windows are
    // worked while they are up.
    void open(const Closing& c, const std::function<void(QWidget&)>& work) {
        const QString how = QLatin1String(c.how);
        drive = [&](QDialog& d) {
            if (d.objectName() == QLatin1String(c.form))
                work(d);
        };
        if (how.isEmpty()) {
            if (!screen)
                screen = detail(1);
            ASSERT_NE(screen, nullptr);
        } else if (auto* menu = main->findChild<QAction*>(how)) {
            menu->trigger();
        } else if (how == QLatin1String("kohoUma")) {
            screen->cmdSearch->click();
            auto* search = qobject_cast<frmJKDataSearch*>(FindForm(form::frmJKDataSearch));
            ASSERT_NE(search, nullptr);
            search->cmdJyken->click();
            search->close();
        } else {
            auto* button = screen->findChild<QPushButton*>(how);
            ASSERT_NE(button, nullptr);
            button->click();
        }
        drive = {};
        // A window inside the main window is worked once it is open.
        if (QWidget* form = FindForm(QLatin1String(c.form)); form && form->isVisible())
            work(*form);
    }

    std::function<void(QDialog&)> drive;
};

TEST_F(SettingsWritesTest, EachWindowStoresItsSettingsInOneWriteAndShowsThemWhenOpenedAgain) {
    const QString file = SettingsFile();
    for (const Closing& c : kClosings) {
        SCOPED_TRACE(std::string(c.form) + " " + c.button);
        QString want;
        int writes = -1;
        open(c, [&](QWidget& form) {
            c.change(form);
            want = c.value(form);
            FileWrites count(file);
            ASSERT_TRUE(count.watching());
            child<QPushButton>(form, c.button)->click();
            writes = count.take();
        });
        EXPECT_EQ(writes, 1);
        EXPECT_FALSE(want.isEmpty());
        EXPECT_EQ(SettingsInFile(file).value(QLatin1String(c.key)), want);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (QLatin1String(c.button) != QLatin1String("cmdOK")) {
            EXPECT_EQ(FindForm(QLatin1String(c.form)), nullptr);
        }
        EXPECT_TRUE(boxes.shown().empty()) << boxes.texts().join(u'|').toStdString();

        // Opened again, it shows what it stored.
        QString shown;
        open(c, [&](QWidget& form) {
            shown = c.value(form);
            form.close();
        });
        EXPECT_EQ(shown, want);
        boxes.clear();
    }
}

}  // namespace
