// The analysis screen as the user sees it: no control of a page lies over another.
#include "tests/app/MainWindowHarness.h"
#include "betting/ui/BettingForms.h"
#include "ipat/ui/IpatForms.h"
#include "tests/support/Layout.h"

#include <QProgressBar>
#include <QRadioButton>

using namespace koravel;
using namespace koravel::test;

namespace {

// Each test starts a main window with one meeting day and every form group registered, so the
// detail screen has real pages to lay out; prepare() comes first and show() last.
class ScreenLayoutTest : public ::testing::Test, protected MainWindowHarness {
protected:
    void SetUp() override {
        prepare();
        AddMeetingDay(QStringLiteral("05"));
        RegisterRaceDataForms();
        RegisterBettingForms();
        RegisterAnalysisForms();
        RegisterIpatForms();
        show();
    }
    void TearDown() override { end(); }
};

TEST_F(ScreenLayoutTest, NoControlOfAPageLiesOverAnother) {
    screen = detail(1);
    ASSERT_NE(screen, nullptr);
    // The three page options are clicked one after another, so the overlap check runs separately
    // for each visible page rather than once for all controls at the same time.
    for (int page = 0; page < 3; ++page) {
        screen->optGamen[size_t(page)]->click();
        // What a vote shows, too.
        for (QProgressBar* bar : screen->findChildren<QProgressBar*>())
            bar->setVisible(bar->parentWidget()->isVisibleTo(screen));
        // The progress bars were just shown wherever their page is visible, so a bar shown during
        // a vote counts in the check; each overlapping pair comes back as text, and the failure
        // message names the page.
        const QStringList found = ControlsOverEachOther(screen);
        EXPECT_TRUE(found.isEmpty()) << "page " << page << ": " << found.join(QStringLiteral("; ")).toStdString();
    }
}

}  // namespace
