// A window that disables the race list and the analysis screen stays in front of
// them whatever the user clicks; opening and closing in quick succession leaves the
// window in use in front; a closed tool window hands the front back to the window
// it was opened from; and a disabled window is greyed all over.
#include "app/AppForms.h"
#include "tests/app/MainWindowHarness.h"
#include "tests/betting/BettingFixture.h"

#include <QAction>
#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QHeaderView>
#include <QRadioButton>
#include <QTableView>
#include <QTimer>
#include <QtTest/QTest>

using namespace koravel;
using namespace koravel::test;

namespace {

struct ToolCase {
    const char* form;
    const char* how;  // the button, menu item or allocation-table cell that opens it
    const char* closeButton;
    bool modal;       // a window of its own over the main window, closed while it is open
};

const ToolCase kKin{"frmKin", "lblKaimeKonyuKin", "cmdClose", false};  // "購入金額変更"
const ToolCase kJyoken{"frmJyoken", "cmdJyoken", "cmdClose", false};   // "買目条件指定"
const ToolCase kYoso{"frmYoso", "cmdOddsValue", "cmdClose", false};    // "期待値Graf"
const ToolCase kAbout{"frmAbout", "mnuVersion", "cmdOK", false};       // "バージョン情報"
const ToolCase kMarkYoso{"frmMarkYoso", "cmdYosoKaime", "cmdClose", true};  // "予想買目"

class ToolWindowFrontTest : public ::testing::Test, protected MainWindowHarness {
protected:
    void SetUp() override {
        prepare();
        AddRaceOneWithOdds(6, 15.0);
        RegisterAllForms();
        show();
    }
    void TearDown() override {
        gKaimeHyo.clear();
        end();
    }

    // Opens the window the way the user does; a modal one is closed by its own button
    // once it is up, and this returns when it has gone.
    void open(const ToolCase& c) {
        const QString how = QLatin1String(c.how);
        if (c.modal)
            QTimer::singleShot(100, [c] {
                QWidget* w = FindForm(QLatin1String(c.form));
                ASSERT_NE(w, nullptr);
                w->findChild<QPushButton*>(QLatin1String(c.closeButton))->click();
            });
        if (auto* menu = main->findChild<QAction*>(how)) {
            menu->trigger();
        } else if (how == QLatin1String("lblKaimeKonyuKin")) {
            clickKonyuKinCell();
        } else {
            auto* button = screen->findChild<QPushButton*>(how);
            ASSERT_NE(button, nullptr);
            button->click();
        }
    if (!c.modal) {
            ASSERT_NE(FindForm(QLatin1String(c.form)), nullptr);
        }
    }
    void close(const ToolCase& c) {
        QWidget* w = FindForm(QLatin1String(c.form));
        ASSERT_NE(w, nullptr);
        w->findChild<QPushButton*>(QLatin1String(c.closeButton))->click();
        EXPECT_EQ(FindForm(QLatin1String(c.form)), nullptr);
    }

    // A left click on `form` where the user sees it: the first point of a grid over it
    // that no other frame covers, through the main window as the window system delivers
    // it. A form covered all over (the race list under the analysis screen) gets the
    // click on the control under its centre, the way it comes when the form is in sight.
    void clickOn(QWidget* form) {
        const QRect r = form->rect();
        for (int y = r.top() + 4; y < r.bottom(); y += 12)
            for (int x = r.left() + 4; x < r.right(); x += 12) {
                const QPoint at = form->mapTo(main.data(), QPoint(x, y));
                QWidget* hit = main->rect().contains(at) ? main->childAt(at) : nullptr;
                if (hit && (hit == form || form->isAncestorOf(hit))) {
                    QTest::mouseClick(main->windowHandle(), Qt::LeftButton, {}, at);
                    return;
                }
            }
        QWidget* under = form->childAt(r.center());
        if (!under)
            under = form;
        QTest::mouseClick(under, Qt::LeftButton, {}, under->mapFrom(form, r.center()));
    }

    // The keyboard is in the frame of `form`.
    bool hasKeyboard(const QWidget* form) const {
        const QWidget* focus = QApplication::focusWidget();
        const QMdiSubWindow* frame = frameOf(form);
        return focus && frame && (focus == frame || frame->isAncestorOf(focus));
    }

    // The shown frames from the bottom to the front, as one text.
    std::string order() const { return stacking().join(QStringLiteral(", ")).toStdString(); }

    bool mainFormsEnabled() const { return raceList->isEnabled() && (!screen || screen->isEnabled()); }
};

// Pixels of `w` as drawn now that lie within a small distance of `colour`.
int PixelsOf(QWidget* w, const QColor& colour) {
    const QImage image = w->grab().toImage();
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor p = image.pixelColor(x, y);
            if (std::abs(p.red() - colour.red()) + std::abs(p.green() - colour.green()) +
                    std::abs(p.blue() - colour.blue()) < 60)
                ++n;
        }
    return n;
}

}  // namespace

TEST_F(ToolWindowFrontTest, AnythingDoneToADisabledWindowLeavesTheToolWindowInFront) {
    struct Case {
        ToolCase tool;
        bool withScreen;  // opened with the analysis screen open, else over the race list alone
    } cases[] = {{kKin, true}, {kJyoken, true}, {kYoso, true}, {kAbout, true}, {kAbout, false}};
    // What the user does to the disabled windows: a click on each, or the main window's
    // keys for the next and previous window.
    const std::vector<std::pair<const char*, std::function<void()>>> pokes = {
        {"click on the analysis screen", [&] { clickOn(screen); }},
        {"click on the race list", [&] { clickOn(raceList); }},
        {"next window", [&] { main->mdiArea->activateNextSubWindow(); }},
        {"previous window", [&] { main->mdiArea->activatePreviousSubWindow(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.tool.form) + (c.withScreen ? " over the analysis screen" : " over the race list"));
        const QString form = QLatin1String(c.tool.form);
        QStringList below{QStringLiteral("frmBangumi")};
        if (c.withScreen) {
            screen = detail(1);
            ASSERT_NE(screen, nullptr);
            below << QStringLiteral("frmBunseki");
        }
        open(c.tool);
        ASSERT_NE(FindForm(form), nullptr);
        EXPECT_EQ(order(), (below + QStringList{form}).join(QStringLiteral(", ")).toStdString());
        EXPECT_EQ(activeForm().toStdString(), c.tool.form);
        EXPECT_FALSE(mainFormsEnabled());

        for (const auto& [what, poke] : pokes) {
            if (!c.withScreen && QLatin1String(what) == QLatin1String("click on the analysis screen"))
                continue;
            SCOPED_TRACE(what);
            poke();
            PauseReal(50);
            // Nothing comes up from below, not even under the tool window.
            EXPECT_EQ(order(), (below + QStringList{form}).join(QStringLiteral(", ")).toStdString());
            EXPECT_EQ(activeForm().toStdString(), c.tool.form);
            EXPECT_TRUE(hasKeyboard(FindForm(form)));
            EXPECT_FALSE(raceList->isEnabled());
            EXPECT_TRUE(FindForm(form)->isEnabled());
        }

        // Closed, it hands the front back to the window it was opened from, enabled.
        close(c.tool);
        EXPECT_EQ(order(), below.join(QStringLiteral(", ")).toStdString());
        EXPECT_EQ(activeForm().toStdString(), below.last().toStdString());
        EXPECT_TRUE(hasKeyboard(below.last() == QLatin1String("frmBunseki") ? static_cast<QWidget*>(screen)
                                                                             : static_cast<QWidget*>(raceList)));
        EXPECT_TRUE(mainFormsEnabled());
        if (c.withScreen) {
            screen->cmdClose->click();
            EXPECT_EQ(order(), "frmBangumi");
        }
    }
    EXPECT_TRUE(boxes.shown().empty());
}

TEST_F(ToolWindowFrontTest, QuickOpenCloseOpenLeavesTheWindowInUseInFront) {
    const struct Case {
        ToolCase first, then;
    } cases[] = {{kMarkYoso, kJyoken}, {kMarkYoso, kKin}, {kJyoken, kYoso}, {kKin, kJyoken}, {kYoso, kKin}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.first.form) + " then " + c.then.form);
        screen = detail(1);
        ASSERT_NE(screen, nullptr);
        const QStringList below{QStringLiteral("frmBangumi"), QStringLiteral("frmBunseki")};
        const QStringList withTool = below + QStringList{QLatin1String(c.then.form)};
        // Each step at once after the one before, as fast as the user can click.
        open(c.first);
        if (!c.first.modal)
            close(c.first);
        open(c.then);
        ASSERT_NE(FindForm(QLatin1String(c.then.form)), nullptr);
        EXPECT_EQ(order(), withTool.join(QStringLiteral(", ")).toStdString());
        EXPECT_EQ(activeForm().toStdString(), c.then.form);
        // Whatever the window system still had to say about the first window has arrived.
        PauseReal(300);
        EXPECT_EQ(order(), withTool.join(QStringLiteral(", ")).toStdString());
        EXPECT_EQ(activeForm().toStdString(), c.then.form);
        EXPECT_FALSE(mainFormsEnabled());

        close(c.then);
        PauseReal(100);
        EXPECT_EQ(order(), below.join(QStringLiteral(", ")).toStdString());
        EXPECT_EQ(activeForm().toStdString(), "frmBunseki");
        EXPECT_TRUE(mainFormsEnabled());
        screen->cmdClose->click();
    }
    EXPECT_TRUE(boxes.shown().empty());
}

TEST_F(ToolWindowFrontTest, ADisabledWindowGreysItsColouredCaptionsToo) {
    screen = detail(1);
    ASSERT_NE(screen, nullptr);
    screen->optGamen[1]->click();  // its caption red, the others black
    QList<QWidget*> coloured = {screen->optGamen[0], screen->optGamen[1], screen->optGamen[2],
                                screen->findChild<QLabel*>(QStringLiteral("lblRaceInfo_0")),
                                screen->findChild<QLabel*>(QStringLiteral("lblRaceInfo_1"))};
    for (QWidget* option : raceList->optJyoCD)
        if (option->isVisible())
            coloured << option;
    coloured.removeAll(nullptr);
    // The colour each caption has while its window takes input.
    std::vector<QColor> colours;
    for (QWidget* w : coloured) {
        colours.push_back(w->palette().color(QPalette::Active, QPalette::WindowText));
        SCOPED_TRACE(w->objectName().toStdString());
        EXPECT_GT(PixelsOf(w, colours.back()), 0);
    }
    open(kJyoken);
    ASSERT_FALSE(mainFormsEnabled());
    for (size_t i = 0; i < colours.size(); ++i) {
        SCOPED_TRACE(coloured[int(i)]->objectName().toStdString());
        if (colours[i] != QColor(0, 0, 0)) {
            EXPECT_EQ(PixelsOf(coloured[int(i)], colours[i]), 0);
        }
    }
    // The tables' lines and headings grey out too: no text is left in black or white.
    for (QTableView* table : screen->findChildren<QTableView*>())
        if (table->isVisible()) {
            SCOPED_TRACE(table->objectName().toStdString());
            EXPECT_EQ(PixelsOf(table, QColor(0, 0, 0)), 0);
            EXPECT_EQ(PixelsOf(table->horizontalHeader(), QColor(255, 255, 255)), 0);
        }
    // No control of either window keeps a text colour of its own when disabled.
    for (QWidget* window : {static_cast<QWidget*>(screen), static_cast<QWidget*>(raceList)})
        for (QWidget* w : window->findChildren<QWidget*>()) {
            const QPalette style = QApplication::palette(w);
            for (const QPalette::ColorRole role : {QPalette::WindowText, QPalette::ButtonText, QPalette::Text}) {
                EXPECT_EQ(w->palette().color(QPalette::Disabled, role), style.color(QPalette::Disabled, role))
                    << w->objectName().toStdString() << " role " << int(role);
            }
        }
    close(kJyoken);
}
