/*
 * Builds the frameless splash window: a fixed-size black widget with two white, centred labels,
 * the version near the top right and a message line along the bottom. A night-course picture is
 * painted under them entirely in paintEvent. The constructor moves the window to the centre of the
 * primary screen and calls DoEvents before returning. ShowMessage only replaces the bottom label's
 * text.
 */
#include "app/frmStart.h"

#include "platform/sys/Clock.h"
#include "platform/ui/Kit.h"
#include "shell/Globals.h"

#include <QGuiApplication>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>

namespace koravel {

frmStart::frmStart(QWidget* parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint) {
    setObjectName(QStringLiteral("frmStart"));
    // The window is 5970 by 4170 twips, turned into pixels by Twips; the label rectangles below
    // are placed inside that area.
    setFixedSize(Twips(5970), Twips(4170));
    SetBackground(this, Qt::black);

    lblVersion = NewLabel(this, QStringLiteral("lblVersion"), VersionText(), {4305, 720, 1500, 195});
    lblVersion->setAlignment(Qt::AlignCenter);
    lblVersion->setFont(UiFont(kPGothic, 9));
    lblVersion->setStyleSheet(QStringLiteral("color: white; background: transparent;"));

    lblMsg = NewLabel(this, QStringLiteral("lblMsg"), QString(), {240, 3750, 5490, 240});
    lblMsg->setAlignment(Qt::AlignCenter);
    lblMsg->setFont(UiFont(kPGothic, 9));
    lblMsg->setStyleSheet(QStringLiteral("color: white; background: transparent;"));

    // Subtracting the two centres moves the window so that its middle sits on the middle of the
    // available screen area; with no primary screen, the window stays where Qt puts it.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    DoEvents();
}

void frmStart::ShowMessage(const QString& text) { lblMsg->setText(text); }

void frmStart::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The sky, turf and rail scale with r, so they follow the widget size; the text boxes and the
    // rule use fixed twip positions.
    const QRectF r = rect();

    // The picture: a night course under lights, the title over it.
    QLinearGradient sky(r.topLeft(), r.bottomLeft());
    sky.setColorAt(0.0, QColor(4, 10, 28));
    sky.setColorAt(0.62, QColor(10, 34, 60));
    sky.setColorAt(1.0, QColor(0, 0, 0));
    p.fillRect(r, sky);

    // The turf is the area under one cubic curve, from 80% of the height at the left edge to 74%
    // at the right, closed along the bottom edge.
    QPainterPath turf;
    turf.moveTo(0, r.height() * 0.80);
    turf.cubicTo(r.width() * 0.30, r.height() * 0.62, r.width() * 0.70, r.height() * 0.66, r.width(), r.height() * 0.74);
    turf.lineTo(r.width(), r.height());
    turf.lineTo(0, r.height());
    turf.closeSubpath();
    QLinearGradient green(0, r.height() * 0.62, 0, r.height());
    green.setColorAt(0, QColor(22, 104, 52));
    green.setColorAt(1, QColor(6, 40, 18));
    p.fillPath(turf, green);

    // The rail is the turf curve moved down by about 4 to 5% of the height, drawn with a
    // semi-transparent white pen 30 twips wide.
    p.setPen(QPen(QColor(240, 240, 240, 200), Twips(30)));
    QPainterPath rail;
    rail.moveTo(0, r.height() * 0.84);
    rail.cubicTo(r.width() * 0.30, r.height() * 0.67, r.width() * 0.70, r.height() * 0.71, r.width(), r.height() * 0.79);
    p.drawPath(rail);

    QFont title = UiFont(QStringLiteral("Arial"), 30, true);
    title.setItalic(true);
    p.setFont(title);
    p.setPen(QColor(236, 196, 84));
    // The title box starts 360 twips from the left and is 720 twips narrower than the window, so
    // it ends 360 twips before the right edge.
    p.drawText(QRectF(Twips(360), Twips(1300), r.width() - Twips(720), Twips(900)), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("Koravel2"));
    p.setFont(UiFont(kPGothic, 11, true));
    p.setPen(QColor(230, 236, 245));
    p.drawText(QRectF(Twips(400), Twips(2200), r.width() - Twips(720), Twips(400)), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("競馬データ分析・投票支援システム"));

    // The red rule under the version.
    p.setPen(QPen(BgrColor(0x000000FF), 1));
    // The one-pixel line runs from 4560 to 5630 twips across, at 960 twips down.
    p.drawLine(QPointF(Twips(4560), Twips(960)), QPointF(Twips(5630), Twips(960)));
}

}  // namespace koravel
