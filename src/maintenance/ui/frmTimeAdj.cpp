/*
 * Sets the computer's clock from a time server chosen in a list, with one SNTP exchange per click.
 * The constructor builds the controls and the SntpExchange, connects its replied and sendFailed
 * signals to the two handlers, and calls Form_Load, which locks the main forms and lists the
 * servers from the install settings. cmdGetTime_Click sends to the current row. The reply handler
 * parses the datagram, closes the exchange and either sets the clock or reports why not.
 * closeEvent closes the exchange and unlocks the main forms.
 */
#include "maintenance/ui/frmTimeAdj.h"

#include "platform/net/Sntp.h"
#include "platform/settings/Settings.h"
#include "platform/sys/SystemClock.h"
#include "platform/ui/Kit.h"
#include "platform/prompt/MsgBox.h"
#include "shell/ui/Forms.h"
#include "shell/Globals.h"
#include "shell/ui/Handlers.h"
#include "shell/ReportError.h"

#include <QCloseEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>

namespace koravel {

frmTimeAdj::frmTimeAdj(QWidget* parent) : QWidget(parent) {
    SetUpFixedWindow(this, QStringLiteral("日付＆時間調整"), 5505, 3405, CloseBox::Shown);

    lblServer = NewLabel(this, QStringLiteral("lblServer"), QStringLiteral("サーバー"), {240, 270, 960, 300}, {kPGothic, 9, true});
    lblServer->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    lstServer = Named(new QListWidget(this), QStringLiteral("lstServer"));
    PlaceTwips(lstServer, 1200, 240, 4065, 1815);
    lblMess = NewLabel(this, QStringLiteral("lblMess"), {}, {240, 2130, 5025, 540});
    cmdGetTime = NewButton(this, QStringLiteral("cmdGetTime"), QStringLiteral("調整開始"), {2625, 2790, 1260, 420});
    cmdClose = NewButton(this, QStringLiteral("cmdClose"), QStringLiteral("閉じる"), {4005, 2790, 1260, 420});
    cmdGetTime->setDefault(true);

    wscSmtpSock = new SntpExchange(this);
    wscSmtpSock->setObjectName(QStringLiteral("wscSmtpSock"));
    OnClicked(cmdGetTime, QStringLiteral("frmTimeAdj.cmdGetTime_Click"), [this] { cmdGetTime_Click(); });
    OnClicked(cmdClose, QStringLiteral("frmTimeAdj.cmdClose_Click"), [this] { close(); });
    On(wscSmtpSock, &SntpExchange::replied, QStringLiteral("frmTimeAdj.wscSmtpSock_DataArrival"), [this](const QByteArray& d) { wscSmtpSock_DataArrival(d); });
    On(wscSmtpSock, &SntpExchange::sendFailed, QStringLiteral("frmTimeAdj.wscSmtpSock_Error"), [this] { wscSmtpSock_Error(); });

    Form_Load();
}

void frmTimeAdj::Form_Load() {
    DisableMainForms(this);
    Guard(QStringLiteral("frmTimeAdj.Form_Load"), [&] {
        move(0, 0);
        // When the settings list no servers, no row is selected, and a click then passes an empty
        // string to ParseSntpServer.
        lstServer->addItems(InstallSettings::load(gAppPath).timeServers);
        if (lstServer->count() > 0)
            lstServer->setCurrentRow(0);
    });
}

void frmTimeAdj::cmdGetTime_Click() {
    const QListWidgetItem* item = lstServer->currentItem();
    wscSmtpSock->send(ParseSntpServer(item ? item->text() : QString()));
}

void frmTimeAdj::wscSmtpSock_Error() {
    // The exchange is closed before the message is shown; a failed send changes neither the label
    // nor the clock.
    wscSmtpSock->close();
    MsgBox(QStringLiteral("サーバーへの接続に失敗しました。"), vbOKOnly | vbCritical, kMessageTitle);
}

void frmTimeAdj::wscSmtpSock_DataArrival(const QByteArray& datagram) {
    const SntpReply reply = ParseSntpReply(datagram);
    // The exchange is closed whether or not the reply is good, so every click starts a fresh
    // exchange.
    wscSmtpSock->close();
    // A bad reply leaves the clock untouched; the reason goes both to the label and to Warn.
    if (reply.fault != SntpFault::None) {
        const QString text = QStringLiteral("サーバーの応答が正しくないため、") + CR + QStringLiteral("時刻を調整しませんでした。");
        lblMess->setText(LabelText(text));
        Warn(text);
        return;
    }
    try {
        TheSystemClockSetter().setUtc(reply.utc);
    } catch (const Error& e) {
        // Only the permission error is handled here; every other Error is rethrown to the caller.
        if (e.number() != kErrPermission)
            throw;
        MsgBox(QStringLiteral("セキュリティーの関係上、このソフトで時刻調整できません。") + CR +
                   QStringLiteral("コントロールパネルで時刻の調整をお願いします。"),
               vbOKOnly | vbInformation, kMessageTitle);
        // Returning here leaves lblMess as it was, since no time was set.
        return;
    }
    const QListWidgetItem* item = lstServer->currentItem();
    // The server named is whichever row is current when the reply arrives, not necessarily the one
    // the request was sent to.
    const QString text = QStringLiteral("日付＆時間を") + JapanTimeText(reply.utc) + QStringLiteral("に") +
                         QStringLiteral("\r\n") + (item ? item->text() : QString()) + QStringLiteral("と同期しました");
    lblMess->setText(LabelText(text));
    MsgBox(text, vbOKOnly | vbInformation, kMessageTitle);
}

void frmTimeAdj::closeEvent(QCloseEvent* event) {
    // The close is always accepted: the exchange is closed first, then the main forms are
    // unlocked.
    wscSmtpSock->close();
    EnableMainForms();
    event->accept();
}

}  // namespace koravel
