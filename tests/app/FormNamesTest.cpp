/*
 * Checks that the form and command name constants match what RegisterAllForms registers, in both
 * directions, and that every main-window menu item is enabled once everything is registered. setOf
 * turns either a constant array or a returned list into a set. sorted turns each set difference
 * into a sorted list, so a failure prints the stray names in a fixed order.
 */
#include "app/AppForms.h"
#include "shell/FormNames.h"
#include "shell/ui/Forms.h"
#include "shell/Windows.h"
#include "tests/app/MainWindowHarness.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QSet>
#include <gtest/gtest.h>

using namespace koravel;
using namespace koravel::test;

namespace {

// The windows the registry makes and the commands it runs, by their constants.
const QLatin1String kForms[] = {
    form::frmBangumi,     form::frmJKDataSearch, form::frmChosei,   form::frmKin,        form::frmJyoken,
    form::frmBunseki,     form::frmGra,          form::frmYoso,     form::frmLoginSettei, form::frmShushi,
    form::frmZandaka,     form::frmNyukin,       form::frmSeisan,   form::frmEnv,        form::frmMDBSaiteki,
    form::frmTimeAdj,     form::frmAbout,
};
// Names that the registry runs as commands rather than opening as windows.
const QLatin1String kCommands[] = {
    command::IPATLogin,   command::ShowChat,    command::OpenSupport,
    command::frmMarkYoso, command::frmKohoUmaJyoken,
};

// N is deduced from the array, so each constant table is taken whole without a separate count.
template <std::size_t N>
QSet<QString> setOf(const QLatin1String (&names)[N]) {
    QSet<QString> out;
    for (QLatin1String n : names)
        out.insert(n);
    return out;
}

QSet<QString> setOf(const QStringList& names) { return QSet<QString>(names.begin(), names.end()); }

QStringList sorted(QSet<QString> names) {
    QStringList out(names.begin(), names.end());
    out.sort();
    return out;
}

class FormNamesTest : public ::testing::Test, protected MainWindowHarness {
protected:
    void SetUp() override {
        prepare();
        // Everything is registered before show(), because the menus check the registry when the
        // main window is built.
        RegisterAllForms();
    }
    void TearDown() override { end(); }
};

}  // namespace

TEST_F(FormNamesTest, EveryNameIsRegisteredAndEveryRegistrationHasAName) {
    struct Case {
        const char* what;
        QSet<QString> named;
        QSet<QString> registered;
    } cases[] = {
        {"windows", setOf(kForms), setOf(RegisteredFormNames())},
        {"commands", setOf(kCommands), setOf(RegisteredCommandNames())},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Constants with no registration.
        EXPECT_EQ(sorted(c.named - c.registered), QStringList()) << "named, but nobody registers them";
        // Registrations with no constant.
        EXPECT_EQ(sorted(c.registered - c.named), QStringList()) << "registered under a name with no constant";
    }
}

TEST_F(FormNamesTest, EveryMenuItemOpensSomething) {
    show();
    int items = 0;
    for (QAction* top : main->menuBar()->actions())
        for (QAction* item : top->menu()->actions()) {
            SCOPED_TRACE(item->objectName().toStdString());
            EXPECT_TRUE(item->isEnabled()) << "its window or command is not registered";
            ++items;
        }
    // Guards against the loop passing with nothing checked when the menu bar is empty.
    EXPECT_GT(items, 0);
}
