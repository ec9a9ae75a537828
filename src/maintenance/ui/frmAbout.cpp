/*
 * Builds the fixed-size version window: two labels that load fills with the program title and the
 * version text, and an OK button drawn as a picture. Loading disables the main windows and closing
 * enables them again, so they stay held while this window is open. The OK button only closes the
 * window, which takes that same path.
 */
#include "maintenance/ui/frmAbout.h"

#include "platform/ui/Kit.h"
#include "shell/ui/Forms.h"
#include "shell/Globals.h"
#include "shell/ui/Handlers.h"
#include "shell/ReportError.h"

#include <QCloseEvent>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>

namespace koravel {

namespace {

// The OK button's picture: a raised plate with "OK" on it.
QPixmap okPicture(const QSize& size) {
    // Drawn at twice the button's size and marked with that ratio, so the picture stays sharp on
    // dense screens while the painter keeps working in the button's own units.
    const qreal dpr = 2.0;
    QPixmap pm(size * dpr);
    pm.setDevicePixelRatio(dpr);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    // Inset one unit on each side so the 1.5-wide border is not cut off at the picture's edge.
    const QRectF r(1, 1, size.width() - 2, size.height() - 2);
    QLinearGradient g(r.topLeft(), r.bottomLeft());
    g.setColorAt(0, QColor(70, 110, 170));
    g.setColorAt(1, QColor(16, 40, 80));
    p.setBrush(g);
    p.setPen(QPen(QColor(236, 196, 84), 1.5));
    p.drawRoundedRect(r, 5, 5);
    QFont f = UiFont(kPGothic, 11, true);
    p.setFont(f);
    p.setPen(Qt::white);
    p.drawText(r, Qt::AlignCenter, QStringLiteral("OK"));
    return pm;
}

}  // namespace

frmAbout::frmAbout(QWidget* parent) : QWidget(parent) {
    SetUpFixedWindow(this, kAppTitle + QStringLiteral("のﾊﾞｰｼﾞｮﾝ情報"), 7275, 4455, CloseBox::Hidden);
    SetBackground(this, Qt::white);

    lblTitle = NewLabel(this, QStringLiteral("lblTitle"), {}, {213, 300, 2130, 180});
    lblVersion = NewLabel(this, QStringLiteral("lblVersion"), {}, {213, 540, 2130, 180});

    cmdOK = NewButton(this, QStringLiteral("cmdOK"), {}, {5340, 3780, 1700, 490});
    cmdOK->setFlat(true);
    cmdOK->setIcon(QIcon(okPicture(cmdOK->size())));
    cmdOK->setIconSize(cmdOK->size());
    cmdOK->setAccessibleName(QStringLiteral("OK"));
    cmdOK->setDefault(true);
    OnClicked(cmdOK, QStringLiteral("frmAbout.cmdOK_Click"), [this] { close(); });

    Form_Load();
}

void frmAbout::Form_Load() {
    DisableMainForms(this);
    Guard(QStringLiteral("frmAbout.Form_Load"), [&] {
        move(0, 0);
        lblVersion->setText(VersionText());
        lblTitle->setText(kAppTitle);
    });
}

void frmAbout::closeEvent(QCloseEvent* event) {
    EnableMainForms();
    event->accept();
}

}  // namespace koravel
