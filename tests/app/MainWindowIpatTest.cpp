// The IPAT windows as the main window's menu "IPAT機能" opens them.
#include "app/MDIfrmMain.h"
#include "ipat/ui/IpatForms.h"
#include "ipat/ui/frmNyukin.h"
#include "ipat/ui/frmWebLogin.h"
#include "ipat/ui/frmZandaka.h"
#include "platform/ui/Modal.h"
#include "shell/FormNames.h"
#include "shell/ui/Forms.h"
#include "shell/Globals.h"
#include "tests/app/MainWindowHarness.h"
#include "tools/sim/IpatSite.h"

#include <QAction>
#include <QCoreApplication>
#include <QEvent>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <gtest/gtest.h>

using namespace koravel;

namespace {

// Qt WebEngine's sandbox refuses to run as root, as the tests may.
const bool kNoSandbox = qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");

// SetUp starts the simulated site, and it must be listening before WriteIpatIni, because the
// origins written come from the site. The IPAT windows are registered before show() so the menu
// actions start enabled.
class IpatMenuTest : public ::testing::Test, protected test::MainWindowHarness {
protected:
    void SetUp() override {
        // qputenv returns true on success. The variable is set during static initialisation,
        // before any WebEngine view exists.
        ASSERT_TRUE(kNoSandbox);
        prepare();
        RegisterIpatForms();
        site = std::make_unique<sim::IpatSite>(test::SiteTls());
        site->setCredentials({"AB12CD34", "12345678", "1234", "5678"});
        ASSERT_TRUE(site->listen());
        test::WriteIpatIni(folder, site->origin(), site->accountOrigin());
        show();
        test::SetTestAccount();
    }
    void TearDown() override {
        // Drops the modal driver, whose lambda captures a test's locals, so it cannot run after
        // that test ends.
        SetModalDriver({});
        end();
    }
    QAction* action(const char* name) { return main->findChild<QAction*>(QLatin1String(name)); }
    // True only when the form sits in a frame of the main window and that frame is visible.
    bool inMainWindow(QWidget* form) { return frameOf(form) && frameOf(form)->isVisible(); }

    std::unique_ptr<sim::IpatSite> site;
};

// Each account window opens in one new frame. A second trigger returns the same window without
// adding a frame, and Close removes both the window and the frame. The reopened windows then carry
// out a balance query, a deposit and a settlement against the simulated site.
TEST_F(IpatMenuTest, AccountWindowsOpenInsideTheMainWindowCloseAndOpenAgain) {
    clock.set(test::Jst(2026, 12, 19, 10, 0, 0));
    struct Item {
        const char* menu;
        const char* form;
        const char* caption;
    } items[] = {
        {"mnuZandaka", "frmZandaka", "残高照会"},
        {"mnuNyukin", "frmNyukin", "入金指示"},
        {"mnuSeisan", "frmSeisan", "精算指示"},
    };
    for (const Item& item : items) {
        SCOPED_TRACE(item.menu);
        ASSERT_TRUE(action(item.menu)->isEnabled());
        const qsizetype frames = main->mdiArea->subWindowList().size();  // the windows reopened before stay
        action(item.menu)->trigger();
        QPointer<QWidget> first = FindForm(QLatin1String(item.form));
        ASSERT_NE(first, nullptr);
        EXPECT_EQ(first->windowTitle(), QString::fromUtf8(item.caption));
        EXPECT_TRUE(inMainWindow(first));
        action(item.menu)->trigger();
        EXPECT_EQ(FindForm(QLatin1String(item.form)), first.data());
        EXPECT_EQ(main->mdiArea->subWindowList().size(), frames + 1);

        first->findChild<QPushButton*>(QStringLiteral("cmdClose"))->click();
        // Close deletes the window later, so deferred deletes must be delivered before the
        // registry and frame count show it gone.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(FindForm(QLatin1String(item.form)), nullptr);
        EXPECT_EQ(main->mdiArea->subWindowList().size(), frames);

        action(item.menu)->trigger();
        QWidget* again = FindForm(QLatin1String(item.form));
        ASSERT_NE(again, nullptr);
        EXPECT_TRUE(inMainWindow(again));
    }
    // A run in the reopened windows, against the site.
    auto* zandaka = qobject_cast<frmZandaka*>(FindForm(form::frmZandaka));
    ASSERT_NE(zandaka, nullptr);
    zandaka->cmdRefresh->click();
    // The balance as the site reports it, formatted with thousands separators and the yen sign.
    EXPECT_EQ(zandaka->lblInfoValue[0]->text(), QStringLiteral("123,456 円"));
    auto* nyukin = qobject_cast<frmNyukin*>(FindForm(form::frmNyukin));
    ASSERT_NE(nyukin, nullptr);
    // The deposit ends with one message box, and the site records a single deposit of 10000.
    boxes.expect();
    nyukin->cmdNyukin->click();
    ASSERT_EQ(boxes.texts().size(), 1);
    EXPECT_EQ(site->deposits(), QList<qint64>{10000});
    auto* seisan = qobject_cast<frmSeisan*>(FindForm(form::frmSeisan));
    ASSERT_NE(seisan, nullptr);
    seisan->cmdSeisan->click();
    EXPECT_EQ(site->settlements(), 1);
    EXPECT_TRUE(site->problems().isEmpty()) << site->problems().join(QLatin1Char('\n')).toStdString();
    // Closes every window still registered through its own Close button; the registry must then be
    // empty.
    for (QWidget* w : LoadedForms())
        w->findChild<QPushButton*>(QStringLiteral("cmdClose"))->click();
    EXPECT_TRUE(LoadedForms().isEmpty());
}

// The modal driver stands in for running the dialog. It shows the login window, waits up to 60 s
// of real time for the first activation and the login to finish, notes whether the page shows the
// menu text, and closes the window. Each opening makes one more request to the site's root.
TEST_F(IpatMenuTest, WebLoginOpensModalOverTheMainWindowEachTime) {
    ASSERT_TRUE(action("mnuIPATLogin")->isEnabled());
    for (int opening = 1; opening <= 2; ++opening) {
        SCOPED_TRACE(opening);
        bool onMenu = false;
        QWidget* owner = nullptr;
        SetModalDriver([&](QDialog& d) {
            auto& w = dynamic_cast<frmWebLogin&>(d);
            owner = w.parentWidget();
            w.setModal(true);
            w.show();
            w.activateWindow();
            test::WaitReal([&] { return !w.mFirstActivate && !w.loginRunning(); }, 60000);
            onMenu = w.WebBrowser2->isVisible() &&
                     w.WebBrowser2->document().bodyText().contains(QStringLiteral("IPATメニュー"));
            w.cmdClose->click();
            return w.result();
        });
        action("mnuIPATLogin")->trigger();
        // The dialog must be owned by the main window.
        EXPECT_EQ(owner, main.data());
        EXPECT_TRUE(onMenu);
        EXPECT_EQ(site->requestsTo(QStringLiteral("/")).size(), opening);
    }
    EXPECT_TRUE(boxes.shown().empty());
    EXPECT_TRUE(site->problems().isEmpty()) << site->problems().join(QLatin1Char('\n')).toStdString();
}

}  // namespace
