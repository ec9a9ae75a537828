/*
 * Builds a fixed-size dialog with a white background that holds only the message label, sized and
 * placed in twips and centred on the primary screen when there is one.
 */
#include "updater/frmKoravel2vu.h"

#include "platform/ui/Looks.h"

#include <QGuiApplication>
#include <QLabel>
#include <QScreen>

namespace koravel {

frmKoravel2vu::frmKoravel2vu(QWidget* parent)
    : QWidget(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
    setObjectName(QStringLiteral("frmKoravel2vu"));
    setWindowTitle(QStringLiteral("Koravel2　バージョンアップ処理"));
    setFixedSize(Twips(7725), Twips(2970));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);

    lblMsg = new QLabel(this);
    lblMsg->setObjectName(QStringLiteral("lblMsg"));
    PlaceTwips(lblMsg, 300, 180, 7200, 435);
    lblMsg->setFont(UiFont(QStringLiteral("ＭＳ Ｐゴシック"), 12, true));

    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

}  // namespace koravel
