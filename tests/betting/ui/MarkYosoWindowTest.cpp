// The mark-based combinations window over the real main window, opened from the
// analysis screen.
#include "betting/ui/BettingForms.h"
#include "betting/KaimeHyo.h"
#include "betting/ui/frmMarkYoso.h"
#include "ipat/ui/IpatForms.h"
#include "platform/ui/Modal.h"
#include "shell/FormNames.h"
#include "tests/app/MainWindowHarness.h"
#include "tests/betting/BettingFixture.h"
#include "timeseries/ui/TimeSeriesForms.h"
#include "timeseries/V7.h"

#include <QDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <gtest/gtest.h>

using namespace koravel;
using namespace koravel::test;

namespace {

// Runs against the real main window, opens the analysis screen of race 1, and opens frmMarkYoso
// from its cmdYosoKaime button.
class MarkYosoWindowTest : public ::testing::Test, protected MainWindowHarness {
protected:
    // Stores a meeting of two races and 馬連 odds for three pairs of race 01, then registers every
    // form family before the main window is shown.
    void SetUp() override {
        prepare();
        AddMeetingDay(QStringLiteral("06"), 2);
        const RaceKey race{QStringLiteral("20261216"), QStringLiteral("06"), QStringLiteral("01")};
        for (const char* kaime : {"0307", "0309", "0709"})
            AddOdds(race, 4, QLatin1String(kaime), 8.5);
        RegisterRaceDataForms();
        RegisterTimeSeriesForms();
        RegisterBettingForms();
        RegisterAnalysisForms();
        RegisterIpatForms();
        show();
        ASSERT_EQ(raceList->raceList().size(), 2);
    }
    // The modal driver is dropped first, so no later dialog runs a test lambda that refers to
    // destroyed locals.
    void TearDown() override {
        SetModalDriver({});
        gKaimeHyo.clear();
        gV7Hyo.clear();
        end();
    }
    // Finds the open window by its form name; the result is null once the window has closed.
    frmMarkYoso* window() const { return qobject_cast<frmMarkYoso*>(FindForm(form::frmMarkYoso)); }
};

TEST_F(MarkYosoWindowTest, OpensFromTheAnalysisScreenExpandsClosesAndOpensAgain) {
    screen = detail(1);
    ASSERT_NE(screen, nullptr);
    // The screen computed no V7 marks (no snapshots): picks as a computation leaves them.
    gV7Hyo = {{QStringLiteral("5"), QStringLiteral("09"), 1, {}, {}},
              {QStringLiteral("2"), QStringLiteral("03"), 2, {}, {}},
              {QStringLiteral("4"), QStringLiteral("07"), 3, {}, {}}};
    QPushButton* launcher = screen->findChild<QPushButton*>(QStringLiteral("cmdYosoKaime"));
    ASSERT_NE(launcher, nullptr);
    ASSERT_TRUE(launcher->isEnabled());

    // The second round checks that the window opens again after its close and adds the same three
    // rows.
    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE(round);
        gKaimeHyo.clear();
        QPointer<frmMarkYoso> f;
        // The driver runs when the window is shown modally. It checks the window, expands and
        // closes it, and returns the dialog's result as the modal call would.
        SetModalDriver([&](QDialog& d) {
            // Modal over the main window, known by name while it is open.
            f = window();
            EXPECT_EQ(f.data(), &d);
            // Without the window there is nothing to drive, and the result is still returned so
            // that the launcher's click comes back.
            if (!f)
                return d.result();
            d.show();
            EXPECT_TRUE(f->isModal());
            EXPECT_EQ(f->parentWidget(), main.data());
            EXPECT_EQ(frameOf(f), nullptr);
            EXPECT_TRUE(f->windowTitle().startsWith(QStringLiteral("予想買目展開 \u3000")));
            EXPECT_TRUE(f->windowTitle().endsWith(QStringLiteral(" \u300001R")));
            // It leaves the other windows' states alone: being modal locks them.
            EXPECT_TRUE(screen->isEnabled());
            EXPECT_TRUE(raceList->isEnabled());
            // The picks listed above are 09, 03 and 07. Their pairs come as first with second,
            // first with third and second with third, each written with the lower number first.
            EXPECT_EQ(f->mYosoKaime, (std::vector<QString>{"0309", "0709", "0307"}));

            // Expanding adds the three rows to gKaimeHyo without a message box, and the screen's
            // count label shows the new total.
            f->cmdTenkai->click();
            EXPECT_TRUE(boxes.shown().empty());
            EXPECT_EQ(gKaimeHyo.size(), 3u);
            EXPECT_EQ(screen->findChild<QLabel*>(QStringLiteral("lblKaimeSuu"))->text(), QStringLiteral("3 点"));

            QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            QCoreApplication::sendEvent(f, &escape);
            EXPECT_TRUE(f->isVisible());  // only "閉じる" closes it
            EXPECT_EQ(window(), f.data());
            f->cmdClose->click();
            EXPECT_EQ(window(), nullptr);
            return d.result();
        });
        launcher->click();
        SetModalDriver({});
        ASSERT_EQ(gKaimeHyo.size(), 3u);
        EXPECT_EQ(gKaimeHyo[2].Kaime, QStringLiteral("0307"));
        // The closed window must no longer exist after the modal call has returned.
        EXPECT_TRUE(gone(f, QStringLiteral("frmMarkYoso")));
        EXPECT_TRUE(screen->isEnabled());
        EXPECT_TRUE(raceList->isEnabled());
    }
}

}  // namespace
