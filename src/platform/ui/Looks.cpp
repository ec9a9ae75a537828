#include "platform/ui/Looks.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <cmath>

namespace koravel {

namespace {
double logicalDpi() {
    if (const QScreen* s = QGuiApplication::primaryScreen())
        return s->logicalDotsPerInch();
    return 96.0;
}
}  // namespace

int Twips(int twips) { return int(std::lround(twips * logicalDpi() / 1440.0)); }

QRect TwipsRect(int left, int top, int width, int height) {
    return QRect(Twips(left), Twips(top), Twips(width), Twips(height));
}

void PlaceTwips(QWidget* w, int left, int top, int width, int height) {
    w->setGeometry(TwipsRect(left, top, width, height));
}

QString LabelText(const QString& text) {
    QString out = text;
    out.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return out;
}

QFont UiFont(const QString& windowsFace, double points, bool bold) {
    // Mincho faces map to the serif CJK face; every Gothic face to the sans face;
    // fixed-pitch faces keep a monospace hint.
    const bool serif = windowsFace.contains(QStringLiteral("明朝")) || windowsFace.contains(QStringLiteral("Mincho"));
    const bool fixedPitch = !serif && !windowsFace.contains(QStringLiteral("Ｐ")) && !windowsFace.contains(QStringLiteral("UI"))
                            && (windowsFace.contains(QStringLiteral("ゴシック")) || windowsFace.contains(QStringLiteral("Gothic")));
    QFont f(serif ? QStringLiteral("Noto Serif CJK JP") : fixedPitch ? QStringLiteral("Noto Sans Mono CJK JP")
                                                                    : QStringLiteral("Noto Sans CJK JP"));
    f.setStyleHint(serif ? QFont::Serif : fixedPitch ? QFont::Monospace : QFont::SansSerif);
    f.setPointSizeF(points);
    f.setBold(bold);
    return f;
}

}  // namespace koravel
