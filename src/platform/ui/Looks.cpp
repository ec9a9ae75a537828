/*
 * Converts twips to pixels at the primary screen's logical dpi, and supplies the text colours,
 * icon, label text and fonts that the windows share. Each conversion reads the dpi again, so sizes
 * follow the primary screen as it is at the time of the call. A font is chosen by looking for
 * words in a Windows Japanese face name and mapping them to a Noto CJK family.
 */
#include "platform/ui/Looks.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <QWidget>
#include <cmath>

namespace koravel {

namespace {
double logicalDpi() {
    if (const QScreen* s = QGuiApplication::primaryScreen())
        return s->logicalDotsPerInch();
    // Falls back to 96 dpi when there is no primary screen.
    return 96.0;
}
}  // namespace

// Rounds to the nearest pixel. At 96 dpi, 1440 twips is 96 pixels, 15 twips is one pixel and 120
// twips is 8. TwipsRect rounds each value on its own, so its width is not the difference of its
// rounded edges.
int Twips(int twips) { return int(std::lround(twips * logicalDpi() / 1440.0)); }

QRect TwipsRect(int left, int top, int width, int height) {
    return QRect(Twips(left), Twips(top), Twips(width), Twips(height));
}

void PlaceTwips(QWidget* w, int left, int top, int width, int height) {
    w->setGeometry(TwipsRect(left, top, width, height));
}

void SetTextColour(QWidget* w, const QColor& colour) {
    QPalette p = w->palette();
    // The disabled group is left to the style, so a disabled window greys these captions as well.
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        p.setColor(group, QPalette::WindowText, colour);
        p.setColor(group, QPalette::ButtonText, colour);
    }
    w->setPalette(p);
}

QColor ShownTextColour(const QWidget* w, const QColor& colour) {
    // A null widget counts as enabled and gets `colour` back.
    return w && !w->isEnabled() ? w->palette().color(QPalette::Disabled, QPalette::WindowText) : colour;
}

QIcon AppIcon() {
    QIcon icon;
    // Draws one pixmap per size so the icon stays sharp at each. The pen is one pixel wide at 16
    // and 24 and grows to 4 at 64. The corner radius is a sixth of the side.
    for (int size : {16, 24, 32, 48, 64}) {
        QPixmap pm(size, size);
        pm.fill(Qt::transparent);
        QPainter p(&pm);
        p.setRenderHint(QPainter::Antialiasing);
        p.setBrush(QColor(16, 40, 80));
        p.setPen(QPen(QColor(236, 196, 84), std::max(1, size / 16)));
        p.drawRoundedRect(QRectF(0.5, 0.5, size - 1, size - 1), size / 6.0, size / 6.0);
        QFont f(QStringLiteral("Noto Sans CJK JP"));
        // The text is nine sixteenths of the side high, for example 9 pixels on the 16-pixel icon.
        f.setPixelSize(size * 9 / 16);
        f.setBold(true);
        p.setFont(f);
        p.setPen(QColor(236, 196, 84));
        p.drawText(QRect(0, 0, size, size), Qt::AlignCenter, QStringLiteral("K2"));
        // The painter is ended before the pixmap is added, so the drawing is complete.
        p.end();
        icon.addPixmap(pm);
    }
    return icon;
}

QString LabelText(const QString& text) {
    QString out = text;
    // CRLF is replaced first, so each pair becomes one line break rather than two.
    out.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return out;
}

QFont UiFont(const QString& windowsFace, double points, bool bold) {
    // Mincho faces map to the serif CJK face; every Gothic face to the sans face;
    // fixed-pitch faces keep a monospace hint.
    const bool serif = windowsFace.contains(QStringLiteral("明朝")) || windowsFace.contains(QStringLiteral("Mincho"));
    // Fixed pitch means a Gothic face without the full-width Ｐ and without "UI". So ＭＳ ゴシック is
    // monospace, while ＭＳ Ｐゴシック and MS UI Gothic get the proportional sans face, as does any
    // unrecognised face.
    const bool fixedPitch = !serif && !windowsFace.contains(QStringLiteral("Ｐ")) && !windowsFace.contains(QStringLiteral("UI"))
                            && (windowsFace.contains(QStringLiteral("ゴシック")) || windowsFace.contains(QStringLiteral("Gothic")));
    QFont f(serif ? QStringLiteral("Noto Serif CJK JP") : fixedPitch ? QStringLiteral("Noto Sans Mono CJK JP")
                                                                    : QStringLiteral("Noto Sans CJK JP"));
    // The hint lets Qt substitute a face of the same kind when the named family is not installed.
    f.setStyleHint(serif ? QFont::Serif : fixedPitch ? QFont::Monospace : QFont::SansSerif);
    f.setPointSizeF(points);
    f.setBold(bold);
    return f;
}

}  // namespace koravel
