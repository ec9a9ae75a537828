#pragma once

#include <QColor>
#include <QFont>
#include <QIcon>
#include <QRect>
#include <QString>

class QWidget;

namespace koravel {

// Twips (1/1440 inch) to pixels at the screen's logical dpi.
int Twips(int twips);
QRect TwipsRect(int left, int top, int width, int height);
// Places a widget by twips inside its parent.
void PlaceTwips(QWidget* w, int left, int top, int width, int height);

// The widget with its objectName, the name the program and its tests find it by.
template <typename W>
W* Named(W* w, const QString& name) {
    w->setObjectName(name);
    return w;
}

// A colour written as &H00BBGGRR& (blue, green, red from the high byte down).
inline QColor BgrColor(unsigned bgr) { return QColor(bgr & 0xff, (bgr >> 8) & 0xff, (bgr >> 16) & 0xff); }

// The text colour of a label or a button's caption.
void SetTextColour(QWidget* w, const QColor& colour);
// The colour a text meant to be `colour` is drawn in on `w`: the style's grey while `w`
// is disabled, for texts drawn in colours of their own (table cells, painted headings).
QColor ShownTextColour(const QWidget* w, const QColor& colour);

// The program's icon: a gold "K2" on navy, drawn rather than shipped.
QIcon AppIcon();

// Box and label texts join their lines with CR; a label shows them as line breaks.
QString LabelText(const QString& text);

// The Windows faces the windows are drawn in.
inline const QString kPGothic = QStringLiteral("ＭＳ Ｐゴシック");
inline const QString kUIGothic = QStringLiteral("MS UI Gothic");
inline const QString kGothic = QStringLiteral("ＭＳ ゴシック");

// A Windows font face mapped to an installed face that has the Japanese glyphs.
// `points` is the face's size in points.
QFont UiFont(const QString& windowsFace = kPGothic, double points = 9,
             bool bold = false);

}  // namespace koravel
