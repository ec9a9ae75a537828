// Each tool window's frame as the user opens it: its close box, its minimise
// and maximise buttons, whether its border lets it be resized, and the size of
// the area inside the frame.
#include "app/AppForms.h"
#include "platform/ui/Looks.h"
#include "platform/ui/Modal.h"
#include "shell/FormNames.h"
#include "tests/app/MainWindowHarness.h"
#include "tests/betting/BettingFixture.h"
#include "timeseries/ui/frmJKDataSearch.h"

#include <QAction>
#include <QDialog>
#include <QGroupBox>
#include <QMouseEvent>
#include <QRadioButton>

using namespace koravel;
using namespace koravel::test;

namespace {

// Qt WebEngine's sandbox refuses to run as root, as the tests may.
const bool kNoSandbox = qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");

enum Kind { Child, Modal, ModalOfMain };

struct FrameCase {
    const char* form;
    const char* how;  // menu action, button of the analysis screen, allocation-table cell or command
    Kind kind;
    bool closeBox;
    bool minMax;
    bool sizable;
    int width, height;  // inside the frame, twips
};

const FrameCase kCases[] = {
    {"frmEnv", "mnuEnv", Child, true, false, false, 6435, 8490},
    {"frmTimeAdj", "mnuTimeAdj", Child, true, false, false, 5505, 3405},
    {"frmMDBSaiteki", "mnuDBSaitekika", Child, false, false, false, 5145, 4395},
    {"frmAbout", "mnuVersion", Child, false, false, false, 7275, 4455},
    {"frmLoginSettei", "mnuLogin", Child, true, false, false, 6480, 4725},
    {"frmShushi", "cmdRecordShushi", Child, false, false, false, 10500, 7110},
    {"frmZandaka", "mnuZandaka", Child, false, false, false, 8600, 5700},
    {"frmNyukin", "mnuNyukin", Child, false, false, false, 5100, 3100},
    {"frmSeisan", "mnuSeisan", Child, false, false, false, 5100, 3100},
    {"frmChosei", "cmdChoseiSettei", Child, false, false, false, 5100, 3240},
    {"frmJyoken", "cmdJyoken", Child, false, false, false, 7800, 9600},
    {"frmJKDataSearch", "cmdSearch", Child, true, true, true, 15000, 9300},
    {"frmGra", "cmdGraf", Child, false, false, false, 13300, 10000},
    {"frmYoso", "cmdOddsValue", Child, false, false, false, 13300, 10000},
    {"frmKin", "lblKaimeKonyuKin", Child, false, false, false, 3600, 1260},
    {"frmMarkYoso", "cmdYosoKaime", ModalOfMain, false, false, false, 6885, 7065},
    {"frmJKSortSettei", "cmdSortSet", Modal, true, false, false, 4620, 2460},
    {"frmV7Env", "cmdV7Env", ModalOfMain, true, false, false, 10770, 7740},
    {"frmKohoUmaJyoken", "kKohoUmaCommand", ModalOfMain, true, false, false, 15300, 11000},
    {"frmWebLogin", "mnuIPATLogin", ModalOfMain, true, false, false, 12915, 10215},
};

class ToolWindowFramesTest : public ::testing::Test, protected MainWindowHarness {
protected:
    void SetUp() override {
        ASSERT_TRUE(kNoSandbox);
        prepare();
        AddRaceOneWithOdds(4, 12.5);
        RegisterAllForms();
        show();
        gNetId = QStringLiteral("AB12CD34");
        gKanyuNo = QStringLiteral("12345678");
        gAnsyoNo = QStringLiteral("1234");
        gP_ArsNo = QStringLiteral("5678");
        screen = detail(1);
        ASSERT_NE(screen, nullptr);
    }
    void TearDown() override {
        SetModalDriver({});
        gKaimeHyo.clear();
        end();
    }

    // Opens the window the way the user does.
    void open(const FrameCase& c) {
        const QString how = QLatin1String(c.how);
        if (auto* menu = main->findChild<QAction*>(how)) {
            menu->trigger();
        } else if (how == QLatin1String("lblKaimeKonyuKin")) {
            clickKonyuKinCell();
        } else if (how == QLatin1String("kKohoUmaCommand")) {
            ASSERT_TRUE(RunCommand(command::frmKohoUmaJyoken));  // what the search window's "候補馬抽出" runs
        } else {
            auto* button = screen->findChild<QPushButton*>(how);
            ASSERT_NE(button, nullptr);
            button->click();
        }
    }

    // Presses the frame's bottom right corner and drags it by `by`: the size it is left with.
    static QSize dragged(QMdiSubWindow* frame, QPoint by) {
        const QPoint corner(frame->width() - 2, frame->height() - 2);
        const QPoint to = corner + by;
        const auto send = [&](QEvent::Type t, QPoint at, Qt::MouseButton b, Qt::MouseButtons held) {
            QMouseEvent e(t, at, frame->mapToGlobal(at), b, held, Qt::NoModifier);
            QCoreApplication::sendEvent(frame, &e);
        };
        send(QEvent::MouseMove, corner, Qt::NoButton, Qt::NoButton);
        send(QEvent::MouseButtonPress, corner, Qt::LeftButton, Qt::LeftButton);
        send(QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton);
        send(QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
        return frame->size();
    }
    // Closes a window opened in the main window: by its close box, else by its button.
    static void close(const FrameCase& c, QWidget* form, QMdiSubWindow* frame) {
        if (c.closeBox) {
            frame->close();
            return;
        }
        auto* button = form->findChild<QPushButton*>(QStringLiteral("cmdClose"));
        if (!button)
            button = form->findChild<QPushButton*>(QStringLiteral("cmdOK"));
        ASSERT_NE(button, nullptr);
        button->click();
    }
    // What the race list and the analysis screen show of the window-enabling rule.
    bool mainFormsEnabled() const { return raceList->isEnabled() && screen->isEnabled(); }
};

TEST_F(ToolWindowFramesTest, EachWindowHasTheFrameItIsDescribedWith) {
    for (const FrameCase& c : kCases) {
        SCOPED_TRACE(c.form);
        const QSize inside(Twips(c.width), Twips(c.height));
        bool modal = false;
        SetModalDriver([&](QDialog& d) {
            // A window of its own: the flags are what the desktop's frame is asked for.
            modal = true;
            const Qt::WindowFlags f = d.windowFlags();
            EXPECT_EQ(d.objectName(), QLatin1String(c.form));
            EXPECT_TRUE(d.isWindow());
            if (c.kind == ModalOfMain) {
                EXPECT_EQ(d.parentWidget(), main.data());
            }
            EXPECT_EQ(bool(f & Qt::WindowCloseButtonHint), c.closeBox);
            EXPECT_EQ(bool(f & Qt::WindowMinimizeButtonHint), c.minMax);
            EXPECT_EQ(bool(f & Qt::WindowMaximizeButtonHint), c.minMax);
            EXPECT_EQ(bool(f & Qt::MSWindowsFixedSizeDialogHint), !c.sizable);
            EXPECT_EQ(d.minimumSize() == d.maximumSize(), !c.sizable);
            EXPECT_EQ(d.size(), inside);
            d.close();
            return d.result();
        });
        open(c);
        SetModalDriver({});
        if (c.kind != Child) {
            EXPECT_TRUE(modal);
            EXPECT_EQ(FindForm(QLatin1String(c.form)), nullptr);
            EXPECT_TRUE(mainFormsEnabled());
            continue;
        }
        EXPECT_FALSE(modal);
        QPointer<QWidget> form = FindForm(QLatin1String(c.form));
        ASSERT_NE(form, nullptr);
        QMdiSubWindow* frame = frameOf(form);
        ASSERT_NE(frame, nullptr);
        EXPECT_FALSE(mainFormsEnabled());
        const Qt::WindowFlags f = frame->windowFlags();
        // The close box is drawn with the system menu and goes with it.
        EXPECT_EQ(bool(f & Qt::WindowCloseButtonHint), c.closeBox);
        EXPECT_EQ(bool(f & Qt::WindowSystemMenuHint), c.closeBox);
        EXPECT_EQ(bool(f & Qt::WindowMinimizeButtonHint), c.minMax);
        EXPECT_EQ(bool(f & Qt::WindowMaximizeButtonHint), c.minMax);
        // The size is the area inside the frame; a fixed border does not give way to the mouse.
        EXPECT_EQ(form->size(), inside);
        EXPECT_EQ(frame->contentsRect().size(), inside);
        const QSize before = frame->size();
        const QSize wider = dragged(frame, QPoint(60, 40));
        const QSize narrower = dragged(frame, QPoint(-60, -40));
        if (c.sizable) {
            EXPECT_TRUE(wider != before || narrower != wider);
        } else {
            EXPECT_EQ(wider, before);
            EXPECT_EQ(narrower, before);
        }

        // A close box closes the window through its own closing steps; without one, its button does.
        if (c.closeBox) {
            frame->close();
        } else {
            auto* button = form->findChild<QPushButton*>(QStringLiteral("cmdClose"));
            if (!button)
                button = form->findChild<QPushButton*>(QStringLiteral("cmdOK"));
            ASSERT_NE(button, nullptr);
            button->click();
        }
        EXPECT_TRUE(gone(form, QLatin1String(c.form)));
        EXPECT_EQ(frames(), QStringList({"frmBangumi", "frmBunseki"}));
        EXPECT_TRUE(mainFormsEnabled());
    }
    EXPECT_TRUE(boxes.shown().empty());
}

// Every control inside a frame of `form` lies inside the frame's border, below its
// caption; gives whether `form` has a frame.
bool ExpectInsideTheirFrames(const QWidget& form) {
    const auto text = [](const QRect& r) { return QStringLiteral("(%1, %2) %3 x %4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height()).toStdString(); };
    const QList<QGroupBox*> frames = form.findChildren<QGroupBox*>();
    for (const QGroupBox* frame : frames) {
        const QRect inside = frame->contentsRect();
        for (const QWidget* c : frame->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            EXPECT_TRUE(inside.contains(c->geometry()))
                << form.objectName().toStdString() << ": " << c->objectName().toStdString() << " at " << text(c->geometry())
                << " is not inside " << frame->objectName().toStdString() << "'s " << text(inside);
    }
    return !frames.isEmpty();
}

TEST_F(ToolWindowFramesTest, EveryControlInAFrameLiesInsideItsBorderBelowItsCaption) {
    QStringList withFrames;
    for (const QWidget* form : {static_cast<QWidget*>(raceList.data()), static_cast<QWidget*>(screen.data())})
        if (ExpectInsideTheirFrames(*form))
            withFrames << form->objectName();
    for (const FrameCase& c : kCases) {
        SCOPED_TRACE(c.form);
        SetModalDriver([&](QDialog& d) {
            if (ExpectInsideTheirFrames(d))
                withFrames << d.objectName();
            d.close();
            return d.result();
        });
        open(c);
        SetModalDriver({});
        if (c.kind != Child)
            continue;
        QPointer<QWidget> form = FindForm(QLatin1String(c.form));
        ASSERT_NE(form, nullptr);
        if (ExpectInsideTheirFrames(*form))
            withFrames << form->objectName();
        close(c, form, frameOf(form));
        EXPECT_TRUE(gone(form, QLatin1String(c.form)));
    }
    EXPECT_EQ(withFrames, QStringList({"frmBangumi", "frmBunseki", "frmEnv", "frmLoginSettei", "frmJyoken", "frmYoso", "frmV7Env"}));
    EXPECT_TRUE(boxes.shown().empty());
}

}  // namespace
