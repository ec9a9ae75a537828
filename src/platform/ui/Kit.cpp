#include "platform/ui/Kit.h"

#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <algorithm>

namespace koravel {

namespace {
template <typename W>
W* placed(W* w, const QRect& twips) {
    if (!twips.isNull())
        PlaceTwips(w, twips.left(), twips.top(), twips.width(), twips.height());
    return w;
}
}  // namespace

void SetUpFixedWindow(QWidget* w, const QString& title, int widthTwips, int heightTwips, CloseBox closeBox,
                      const QFont& font) {
    Qt::WindowFlags flags = (w->windowType() == Qt::Dialog ? Qt::Dialog : Qt::Window) | Qt::CustomizeWindowHint |
                            Qt::WindowTitleHint | Qt::MSWindowsFixedSizeDialogHint;
    if (closeBox == CloseBox::Shown)
        flags |= Qt::WindowCloseButtonHint;
    w->setWindowFlags(flags);
    w->setWindowTitle(title);
    w->setFont(font);
    w->setFixedSize(Twips(widthTwips), Twips(heightTwips));
}

void SetBackground(QWidget* w, const QColor& colour) {
    QPalette p = w->palette();
    p.setColor(QPalette::Window, colour);
    w->setPalette(p);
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
    return placed(Named(new QGroupBox(title, parent), name), twips);
}

QFrame* NewRule(QWidget* parent, const QString& name, const QColor& colour) {
    auto* f = Named(new QFrame(parent), name);
    SetBackground(f, colour);
    return f;
}

void PlaceRule(QWidget* rule, int x0, int y0, int x1, int y1) {
    const int left = Twips(std::min(x0, x1)), right = Twips(std::max(x0, x1));
    const int top = Twips(std::min(y0, y1)), bottom = Twips(std::max(y0, y1));
    rule->setGeometry(left, top, y0 == y1 ? right - left + 1 : 1, y0 == y1 ? 1 : bottom - top + 1);
}

}  // namespace koravel
