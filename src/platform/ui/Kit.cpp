/*
 * Creates the named controls that the program's windows are built from, placed in twips, and sets
 * up fixed-size windows and one-pixel table rules. Frames share a single proxy style. It works out
 * a group box's caption, border and contents rectangles from the caption's tight ink box, and
 * draws the border and caption itself. Every other complex control passes straight through to the
 * application's style.
 */
#include "platform/ui/Kit.h"

#include <QApplication>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QPainter>
#include <QProxyStyle>
#include <QPushButton>
#include <QStyleOptionGroupBox>
#include <algorithm>
#include <qdrawutil.h>

namespace koravel {

namespace {
// Places `w` only when a rect is given. A default QRect, like any rect of zero width and height,
// is null, and the caller then lays the widget out later.
template <typename W>
W* placed(W* w, const QRect& twips) {
    if (!twips.isNull())
        PlaceTwips(w, twips.left(), twips.top(), twips.width(), twips.height());
    return w;
}

// Frames are laid out counting from their top-left corner with the caption inside the
// top band: the caption's ink from the top edge, the border through the middle of it,
// the contents right below it. Qt's styles draw the caption above the border and start
// the contents lower, under the controls placed near the top.
class FrameStyle : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;

    QRect subControlRect(ComplexControl cc, const QStyleOptionComplex* opt, SubControl sc, const QWidget* w) const override {
        const auto* box = qstyleoption_cast<const QStyleOptionGroupBox*>(opt);
        if (cc != CC_GroupBox || !box)
            return QProxyStyle::subControlRect(cc, opt, sc, w);
        const QRect r = opt->rect;
        const QRect ink = captionInk(*box);
        switch (sc) {
        case SC_GroupBoxLabel:
            // The label band starts kCaptionLeft pixels in from the frame's left edge. It is as
            // tall as the ink and adds kCaptionPad on each side. Without a caption the rect is
            // empty, and drawing skips it.
            return ink.isEmpty() ? QRect() : QRect(r.left() + kCaptionLeft, r.top(), ink.width() + 2 * kCaptionPad, ink.height());
        // The border's top runs through the middle of the caption band. For example, ink 12 pixels
        // high puts it 6 pixels down.
        case SC_GroupBoxFrame: return r.adjusted(0, ink.height() / 2, 0, 0);
        case SC_GroupBoxContents: {
            // Contents start below whichever is lower: the caption's bottom plus the gap, or the
            // border's inner edge plus the gap. With ink 12 high that is max(13, 9) = 13 pixels.
            // With no caption it is max(1, 3) = 3.
            const int top = std::max(ink.height() + kGap, ink.height() / 2 + kBorder + kGap);
            // The other three sides are inset by the border plus the gap, 3 pixels each.
            return r.adjusted(kBorder + kGap, top, -(kBorder + kGap), -(kBorder + kGap));
        }
        default: return QProxyStyle::subControlRect(cc, opt, sc, w);
        }
    }

    void drawComplexControl(ComplexControl cc, const QStyleOptionComplex* opt, QPainter* p, const QWidget* w) const override {
        const auto* box = qstyleoption_cast<const QStyleOptionGroupBox*>(opt);
        if (cc != CC_GroupBox || !box) {
            QProxyStyle::drawComplexControl(cc, opt, p, w);
            return;
        }
        p->save();
        const QRect frame = subControlRect(cc, opt, SC_GroupBoxFrame, w);
        // A sunken shaded rectangle one pixel wide, with no middle line.
        qDrawShadeRect(p, frame, opt->palette, true, 1, 0);
        const QRect label = subControlRect(cc, opt, SC_GroupBoxLabel, w);
        if (!label.isEmpty()) {
            // The border gives way to the caption.
            p->fillRect(label, opt->palette.window());
            const QRect ink = captionInk(*box);
            // The caption greys out when the group box is disabled.
            p->setPen(opt->palette.color(opt->state & State_Enabled ? QPalette::Normal : QPalette::Disabled, QPalette::WindowText));
            // Text is drawn from its baseline. Offsetting by the ink's left and top (the top is
            // negative, above the baseline) puts the ink's top-left corner at the label's top-left
            // plus the pad.
            p->drawText(QPoint(label.left() + kCaptionPad - ink.left(), label.top() - ink.top()), box->text);
        }
        p->restore();
    }

private:
    // These are pixels, used as they are, not twips.
    static constexpr int kCaptionLeft = 6, kCaptionPad = 2, kBorder = 2, kGap = 1;

    // The caption's ink, relative to its baseline; empty without a caption.
    static QRect captionInk(const QStyleOptionGroupBox& box) {
        return box.text.isEmpty() ? QRect() : box.fontMetrics.tightBoundingRect(box.text);
    }
};

// One frame style for all frames, over the program's own style; it lives as long as the program.
QStyle* frameStyle() {
    // Created on the first call from whatever application style is set then, and never deleted.
    static QStyle* const style = new FrameStyle(QApplication::style()->name());
    return style;
}

}  // namespace

void SetUpFixedWindow(QWidget* w, const QString& title, int widthTwips, int heightTwips, CloseBox closeBox,
                      const QFont& font) {
    // A dialog keeps its dialog type, and anything else becomes a top-level window.
    // CustomizeWindowHint with only the title hint leaves out the minimise and maximise buttons.
    Qt::WindowFlags flags = (w->windowType() == Qt::Dialog ? Qt::Dialog : Qt::Window) | Qt::CustomizeWindowHint |
                            Qt::WindowTitleHint | Qt::MSWindowsFixedSizeDialogHint;
    if (closeBox == CloseBox::Shown)
        flags |= Qt::WindowCloseButtonHint;
    w->setWindowFlags(flags);
    w->setWindowTitle(title);
    w->setFont(font);
    // The twips are converted to pixels and fixed as both minimum and maximum size.
    w->setFixedSize(Twips(widthTwips), Twips(heightTwips));
}

void SetBackground(QWidget* w, const QColor& colour) {
    QPalette p = w->palette();
    p.setColor(QPalette::Window, colour);
    w->setPalette(p);
    // Without autoFillBackground the palette's Window colour would not be painted behind the
    // widget.
    w->setAutoFillBackground(true);
}

QLabel* NewLabel(QWidget* parent, const QString& name, const QString& text, const QRect& twips) {
    auto* l = Named(new QLabel(text, parent), name);
    l->setTextFormat(Qt::PlainText);
    return placed(l, twips);
}

QPushButton* NewButton(QWidget* parent, const QString& name, const QString& caption, const QRect& twips) {
    return placed(Named(new QPushButton(caption, parent), name), twips);
}

QComboBox* NewList(QWidget* parent, const QString& name, const QRect& twips) {
    return placed(Named(new QComboBox(parent), name), twips);
}

QGroupBox* NewFrame(QWidget* parent, const QString& name, const QString& title, const QRect& twips) {
    auto* f = Named(new QGroupBox(title, parent), name);
    // Every frame shares the one style object. QWidget::setStyle does not take ownership, so the
    // style must outlive all frames, which the static ensures.
    f->setStyle(frameStyle());
    return placed(f, twips);
}

QFrame* NewRule(QWidget* parent, const QString& name, const QColor& colour) {
    auto* f = Named(new QFrame(parent), name);
    SetBackground(f, colour);
    return f;
}

void PlaceRule(QWidget* rule, int x0, int y0, int x1, int y1) {
    // Ends are sorted, so the two points may be given in either order.
    const int left = Twips(std::min(x0, x1)), right = Twips(std::max(x0, x1));
    const int top = Twips(std::min(y0, y1)), bottom = Twips(std::max(y0, y1));
    // When y0 equals y1 the rule runs across; any other pair is laid down at the smaller x. The +1
    // includes the pixels at both ends. For example, 0 to 1440 twips at 96 dpi gives a rule 97
    // pixels long.
    rule->setGeometry(left, top, y0 == y1 ? right - left + 1 : 1, y0 == y1 ? 1 : bottom - top + 1);
}

}  // namespace koravel
