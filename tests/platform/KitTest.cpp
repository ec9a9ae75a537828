// The window kit: rules meet where they are laid to, and a fixed window keeps its kind.
#include "platform/ui/Kit.h"

#include <QDialog>
#include <QFrame>
#include <gtest/gtest.h>
#include <memory>

namespace koravel {
namespace {

// Each expected rect converts the ends with Twips and adds one pixel to the length, so both end
// pixels are covered. Swapped ends give the same rect, and a point gives 1×1.
TEST(KitTest, ARuleCoversBothEndPixelsOnePixelThick) {
    const struct Case {
        const char* name;
        int x0, y0, x1, y1;
        QRect expected;  // in pixels
    } cases[] = {
        {"across", 100, 300, 1600, 300, QRect(Twips(100), Twips(300), Twips(1600) - Twips(100) + 1, 1)},
        {"down", 200, 100, 200, 1500, QRect(Twips(200), Twips(100), 1, Twips(1500) - Twips(100) + 1)},
        {"across, laid from its right end", 1600, 300, 100, 300,
         QRect(Twips(100), Twips(300), Twips(1600) - Twips(100) + 1, 1)},
        {"down, laid from its bottom end", 200, 1500, 200, 100,
         QRect(Twips(200), Twips(100), 1, Twips(1500) - Twips(100) + 1)},
        {"a point", 500, 500, 500, 500, QRect(Twips(500), Twips(500), 1, 1)},
    };
    QWidget parent;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each rule is a child of parent, which deletes it.
        QFrame* rule = NewRule(&parent, QStringLiteral("rule"), Qt::black);
        PlaceRule(rule, c.x0, c.y0, c.x1, c.y1);
        EXPECT_EQ(rule->geometry(), c.expected);
    }
    // A box's rules meet: each corner pixel lies on both rules that end there.
    QFrame* top = NewRule(&parent, QStringLiteral("top"), Qt::black);
    QFrame* right = NewRule(&parent, QStringLiteral("right"), Qt::black);
    PlaceRule(top, 100, 100, 2715, 100);
    PlaceRule(right, 2715, 100, 2715, 977);
    EXPECT_TRUE(top->geometry().intersects(right->geometry()));
    // The top rule's right end and the right rule's top end share one pixel, at Twips(2715),
    // Twips(100).
    EXPECT_EQ(top->geometry().topRight(), right->geometry().topLeft());
}

// A fixed window keeps the type it had (a QDialog stays Qt::Dialog), has no maximize button, and
// gets its minimum and maximum sizes set to the same Twips-converted size. It has a close button
// only with CloseBox::Shown.
TEST(KitTest, AFixedWindowKeepsItsKindAndHasItsCloseBoxOnlyWhenAsked) {
    const struct Case {
        const char* name;
        bool dialog;
        CloseBox closeBox;
        Qt::WindowType kind;
    } cases[] = {
        {"a window without a close box", false, CloseBox::Hidden, Qt::Window},
        {"a window with one", false, CloseBox::Shown, Qt::Window},
        {"a dialog with one", true, CloseBox::Shown, Qt::Dialog},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // These widgets have no parent, so the unique_ptr deletes each one after its case.
        std::unique_ptr<QWidget> w(c.dialog ? new QDialog : new QWidget);
        SetUpFixedWindow(w.get(), QStringLiteral("収支表"), 1500, 750, c.closeBox);
        EXPECT_EQ(w->windowType(), c.kind);
        EXPECT_EQ(bool(w->windowFlags() & Qt::WindowCloseButtonHint), c.closeBox == CloseBox::Shown);
        EXPECT_FALSE(w->windowFlags() & Qt::WindowMaximizeButtonHint);
        EXPECT_EQ(w->windowTitle(), QStringLiteral("収支表"));
        EXPECT_EQ(w->minimumSize(), QSize(Twips(1500), Twips(750)));
        EXPECT_EQ(w->maximumSize(), w->minimumSize());
    }
}

}  // namespace
}  // namespace koravel
