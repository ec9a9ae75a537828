/*
 * Builds the updater's window and runs one update through it. Form_Load shows the window and runs
 * Update synchronously, with the window as its UpdateView. Update calls back setMessage, advance
 * and finish, which move the label and the seven-step progress bar. While run() works, running_
 * makes closeEvent refuse every close. It is cleared before Form_Load closes the window after a
 * failed download, and it stays clear while the window waits for OK, which starts the main program
 * and closes it. The picture is drawn once in the constructor, to the label's size.
 */
#include "updater/ui/frmKoravel2vu.h"

#include "platform/ui/Kit.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QTimer>

namespace koravel {

namespace {

// The window's picture: the program's badge and an arrow down into a tray.
QPixmap updatePicture(QSize size) {
    QPixmap pm(size);
    pm.fill(Qt::white);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal w = size.width(), h = size.height();

    // The badge is 45% of the width unless 78% of the height is smaller, and it is centred
    // vertically; e.g. a 150×100 picture gets a badge of min(67.5, 78) = 67.5 square at y = 16.25.
    const qreal badge = std::min(w * 0.45, h * 0.78);
    const QRectF badgeRect(w * 0.04, (h - badge) / 2, badge, badge);
    AppIcon().paint(&p, badgeRect.toRect());

    const qreal cx = w * 0.74, top = h * 0.14, trayTop = h * 0.62;
    QPainterPath arrow;
    const qreal shaft = w * 0.07, head = w * 0.16;
    // The shaft runs from 14% of the height down to 0.2 h above trayTop, where it widens to the
    // head; the head's tip ends at trayTop (62%), just above the tray sides that start at 66%.
    arrow.moveTo(cx - shaft / 2, top);
    arrow.lineTo(cx + shaft / 2, top);
    arrow.lineTo(cx + shaft / 2, trayTop - h * 0.2);
    arrow.lineTo(cx + head / 2, trayTop - h * 0.2);
    arrow.lineTo(cx, trayTop);
    arrow.lineTo(cx - head / 2, trayTop - h * 0.2);
    arrow.lineTo(cx - shaft / 2, trayTop - h * 0.2);
    arrow.closeSubpath();
    QLinearGradient g(cx, top, cx, trayTop);
    g.setColorAt(0, QColor(64, 170, 96));
    g.setColorAt(1, QColor(20, 110, 56));
    p.fillPath(arrow, g);

    // The pen is never thinner than 2 pixels, so a small picture still shows the tray.
    QPen tray(QColor(60, 72, 96), std::max(2.0, h * 0.05), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(tray);
    const qreal tl = cx - w * 0.17, tr = cx + w * 0.17, tb = h * 0.84;
    p.drawPolyline(QPolygonF({QPointF(tl, h * 0.66), QPointF(tl, tb), QPointF(tr, tb), QPointF(tr, h * 0.66)}));
    return pm;
}

}  // namespace

frmKoravel2vu::frmKoravel2vu(QWidget* parent) : QWidget(parent, Qt::Dialog) {
    setObjectName(QStringLiteral("frmKoravel2vu"));
    SetUpFixedWindow(this, QStringLiteral("Koravel2　バージョンアップ処理"), 7725, 2970, CloseBox::Hidden);
    SetBackground(this, Qt::white);

    lblMsg = NewLabel(this, QStringLiteral("lblMsg"), {}, {300, 180, 7200, 435}, {kPGothic, 12, true});

    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    PlaceTwips(ProgressBar1, 300, 780, 7200, 315);
    // Seven steps match UpdateView::advance; with the text hidden, only the fill shows progress.
    ProgressBar1->setRange(0, 7);
    ProgressBar1->setValue(0);
    ProgressBar1->setTextVisible(false);

    Image1 = NewLabel(this, QStringLiteral("Image1"), {}, {270, 1230, 2250, 1500});
    Image1->setPixmap(updatePicture(Image1->size()));

    cmdOK = NewButton(this, QStringLiteral("cmdOK"), QStringLiteral("OK"), {5760, 2280, 1700, 490}, {kPGothic, 10, true});
    cmdOK->hide();
    connect(cmdOK, &QPushButton::clicked, this, &frmKoravel2vu::cmdOK_Click);

    // Ticks once a second while the window waits; the event loop keeps it painted.
    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(1000);

    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

Update::End frmKoravel2vu::Form_Load(const UpdateSetup& setup) {
    programFolder_ = setup.programFolder;
    cmdOK->hide();
    ProgressBar1->setRange(0, 7);
    ProgressBar1->setValue(0);
    ProgressBar1->show();
    show();
    Timer1->start();
    running_ = true;
    Update update(setup, *this);
    const Update::End end = update.run();
    // This is cleared before close(), because while it is set closeEvent ignores the close and the
    // window would stay open after a failed download.
    running_ = false;
    if (end == Update::End::DownloadFailed) {
        Timer1->stop();
        close();
    }
    return end;
}

void frmKoravel2vu::cmdOK_Click() {
    Update::StartProgram(programFolder_);
    Timer1->stop();
    close();
}

void frmKoravel2vu::setMessage(const QString& text) { lblMsg->setText(text); }

// Clamped at the maximum, so an eighth call leaves the bar at 7.
void frmKoravel2vu::advance() { ProgressBar1->setValue(std::min(ProgressBar1->value() + 1, ProgressBar1->maximum())); }

void frmKoravel2vu::finish() {
    cmdOK->show();
    ProgressBar1->setValue(0);
    ProgressBar1->hide();
}

void frmKoravel2vu::closeEvent(QCloseEvent* event) {
    // The window has no close box; while the update runs it cannot be closed.
    if (running_)
        event->ignore();
    else
        event->accept();
}

}  // namespace koravel
