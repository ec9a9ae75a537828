#pragma once

#include <QColor>
#include <QFont>
#include <QRect>
#include <QString>

#include "platform/ui/Looks.h"

class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QPushButton;
class QWidget;

namespace koravel {

// Whether a fixed window's title bar has a close box; without one it closes by its buttons.
enum class CloseBox { Shown, Hidden };

// A window of fixed size, the way the program's windows are: a title bar, no resizing
// or maximising, the given face. A dialog stays a dialog; any other widget becomes a
// window of its own. Sizes are in twips.
void SetUpFixedWindow(QWidget* w, const QString& title, int widthTwips, int heightTwips, CloseBox closeBox,
                      const QFont& font = UiFont());

// `w` drawn on a solid background of `colour`.
void SetBackground(QWidget* w, const QColor& colour);

// The controls every window builds, each named, and placed when `twips` (left, top,
// width, height) is given; without it the window places them itself later.
// A label's text is always plain: whatever it shows is never read as markup.
QLabel* NewLabel(QWidget* parent, const QString& name, const QString& text = {}, const QRect& twips = {});
QPushButton* NewButton(QWidget* parent, const QString& name, const QString& caption, const QRect& twips = {});
// A drop-down list to choose from (not editable).
QComboBox* NewList(QWidget* parent, const QString& name, const QRect& twips = {});
// A titled frame around a group of controls, placed inside it counting from its top-left
// corner: the caption sits in the top band, the controls below it clear of the border.
QGroupBox* NewFrame(QWidget* parent, const QString& name, const QString& title, const QRect& twips = {});
// A solid bar of `colour`: a rule of a table, laid by PlaceRule.
QFrame* NewRule(QWidget* parent, const QString& name, const QColor& colour);
// `rule` laid one pixel thick from the twips point (x0, y0) across or down to (x1, y1),
// the pixels of both ends included, so that rules meeting at a point overlap there.
void PlaceRule(QWidget* rule, int x0, int y0, int x1, int y1);

}  // namespace koravel
