// The window kit: rules meet where they are laid to, a fixed window keeps its kind, and a
// frame draws its border and caption around its contents, never in them.
#include "platform/ui/Kit.h"

#include <QDialog>
#include <QFrame>
#include <QGroupBox>
#include <QImage>
#include <gtest/gtest.h>
#include <memory>

namespace koravel {
namespace {

// PlaceRule takes end points in twips and gives a rule one pixel thick whose length counts both
// end pixels, so across from 100 to 1600 twips it spans Twips(1600) - Twips(100) + 1 pixels. The
// order of the ends makes no difference, and equal ends give a 1 by 1 rule.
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
    // One parent owns every rule the test makes, so they are all deleted with it.
    QWidget parent;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QFrame* rule = NewRule(&parent, QStringLiteral("rule"), Qt::black);
        PlaceRule(rule, c.x0, c.y0, c.x1, c.y1);
        EXPECT_EQ(rule->geometry(), c.expected);
    }
    // A box's rules meet: each corner pixel lies on both rules that end there.
    QFrame* top = NewRule(&parent, QStringLiteral("top"), Qt::black);
    QFrame* right = NewRule(&parent, QStringLiteral("right"), Qt::black);
    PlaceRule(top, 100, 100, 2715, 100);
    PlaceRule(right, 2715, 100, 2715, 977);
    // QRect::topRight is the last pixel column, left + width - 1, so the top rule ending at 2715
    // and the right rule starting there share their corner pixel.
    EXPECT_TRUE(top->geometry().intersects(right->geometry()));
    EXPECT_EQ(top->geometry().topRight(), right->geometry().topLeft());
}

// SetUpFixedWindow fixes the size in twips: the minimum and maximum both equal the converted size,
// there is no maximize button, and there is a close button only with CloseBox::Shown. The cases
// check that a QDialog stays a dialog and a plain widget becomes a window.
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
        // The widget has no parent, so the unique_ptr deletes it at the end of each case.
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

// Grabs the frame as an image and counts the pixels inside contentsRect that differ from the pixel
// at its centre; any such pixel means the border or the caption was drawn over the contents. The
// cases vary the face, the size, bold, letters that reach below the line, and an empty caption.
TEST(KitTest, AFrameDrawsItsBorderAndCaptionAroundItsContentsOnly) {
    const struct Case {
        const char* title;
        const char* face;
        double points;
        bool bold;
    } cases[] = {
        {"指定パターン", "MS UI Gothic", 9, false},
        {"２連単オッズからの１着、２着の期待値", "ＭＳ Ｐゴシック", 10.5, true},
        {"JV-Link設定 (gjpqy)", "ＭＳ Ｐゴシック", 9, false},
        {"", "ＭＳ Ｐゴシック", 9, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        QWidget parent;
        parent.resize(Twips(4000), Twips(1500));
        QGroupBox* frame = NewFrame(&parent, QStringLiteral("fra"), QString::fromUtf8(c.title), {100, 100, 3600, 1200});
        // contentsRect is read after this font is set, so it has to follow the caption height of
        // this font.
        frame->setFont(UiFont(QString::fromUtf8(c.face), c.points, c.bold));
        const QImage drawn = frame->grab().toImage();
        const QRect inside = frame->contentsRect();
        // Ends the case before any pixel outside the grabbed image could be read.
        ASSERT_TRUE(frame->rect().contains(inside));
        // The centre pixel stands for the background, so the contents area is expected to be
        // filled with one colour.
        const QRgb ground = drawn.pixel(inside.center());
        int strays = 0;
        for (int y = inside.top(); y <= inside.bottom(); ++y)
            for (int x = inside.left(); x <= inside.right(); ++x)
                strays += drawn.pixel(x, y) != ground;
        EXPECT_EQ(strays, 0) << "pixels of the border or caption inside the contents";
        // The border runs around the contents: left, right and below them.
        const auto drawnIn = [&](int x0, int x1, int y0, int y1) {
            for (int y = y0; y <= y1; ++y)
                for (int x = x0; x <= x1; ++x)
                    if (drawn.pixel(x, y) != ground)
                        return true;
            return false;
        };
        const int middle = inside.center().y();
        // One row through the middle of the contents, to the left and to the right of it, and one
        // column below and above it: each of these must cross a pixel of the border or the
        // caption.
        EXPECT_TRUE(drawnIn(0, inside.left() - 1, middle, middle));
        EXPECT_TRUE(drawnIn(inside.right() + 1, frame->width() - 1, middle, middle));
        EXPECT_TRUE(drawnIn(inside.center().x(), inside.center().x(), inside.bottom() + 1, frame->height() - 1));
        EXPECT_TRUE(drawnIn(inside.center().x(), inside.center().x(), 0, inside.top() - 1));
    }
}

}  // namespace
}  // namespace koravel
