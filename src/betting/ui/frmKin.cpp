/*
 * A fixed window for changing the purchase amount of one allocation-table row. Form_Load disables
 * the main forms, fills the list with 100 to 30000 yen in steps of 100, and preselects gKonyuKin.
 * OK writes the chosen amount to gKonyuKin and to the row at gKaimeIndex, recomputes that row's
 * payout and redraws the current betting screen. Closing by either button goes through closeEvent,
 * which re-enables the main forms.
 */
#include "betting/ui/frmKin.h"

#include "betting/KaimeHyo.h"
#include "betting/ui/KaimeScreen.h"
#include "platform/ui/Kit.h"
#include "platform/prompt/MsgBox.h"
#include "shell/ui/Forms.h"
#include "shell/ui/Handlers.h"
#include "shell/ReportError.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>

namespace koravel {

namespace {

constexpr int kWidth = 3600;
constexpr int kHeight = 1260;

}  // namespace

frmKin::frmKin(QWidget* parent) : QWidget(parent) {
    SetUpFixedWindow(this, QStringLiteral("購入金額変更"), kWidth, kHeight, CloseBox::Hidden);
    SetBackground(this, BgrColor(0xFFC0C0));

    lblKingaku = NewLabel(this, QStringLiteral("lblKingaku"), QStringLiteral("購入金"), {240, 240, 720, 330});
    cboKingaku = NewList(this, QStringLiteral("cboKingaku"), {1020, 225, 1500, 345});
    cmdOK = NewButton(this, QStringLiteral("cmdOK"), QStringLiteral("OK"), {960, 720, 1200, 390});
    cmdClose = NewButton(this, QStringLiteral("cmdClose"), QStringLiteral("閉じる"), {2280, 720, 1200, 390});
    OnClicked(cmdOK, QStringLiteral("frmKin.cmdOK_Click"), [this] { cmdOK_Click(); });
    OnClicked(cmdClose, QStringLiteral("frmKin.cmdClose_Click"), [this] { close(); });
    Form_Load();
}

void frmKin::Form_Load() {
    DisableMainForms(this);
    Guard(QStringLiteral("frmKin.Form_Load"), [this] {
        move(Twips(7700), Twips(5700));
        for (int yen = 100; yen <= 30000; yen += 100)
            cboKingaku->addItem(QString::number(yen));
        // The row's amount when it is one of the items; no choice otherwise.
        cboKingaku->setCurrentIndex(-1);
        // Item i holds 100 * (i + 1) yen, so index 4 is 500. An amount that is not a multiple of
        // 100, or is above 30000, matches no item and leaves the list with no choice.
        for (int i = 0; i < cboKingaku->count(); ++i)
            if (Money::FromWhole(100 * (i + 1)) == gKonyuKin)
                cboKingaku->setCurrentIndex(i);
    });
}

void frmKin::cmdOK_Click() {
    // With no choice, OK refuses rather than guess an amount.
    if (cboKingaku->currentIndex() < 0) {
        MsgBox(QStringLiteral("金額を選択してください"), vbOKOnly | vbCritical, kMessageTitle);
        return;
    }
    // Maps the index back to yen by the same rule as the fill, so index 2 gives 300.
    const Money amount = Money::FromWhole(100 * (cboKingaku->currentIndex() + 1));
    gKonyuKin = amount;
    // gKaimeIndex is 1-based. An index outside the table still updates gKonyuKin but changes no
    // row.
    if (gKaimeIndex >= 1 && gKaimeIndex <= int(gKaimeHyo.size())) {
        KaimeHyoRec& row = gKaimeHyo[size_t(gKaimeIndex - 1)];
        row.KonyuKin = amount.toString();
        // The payout is recomputed from the row's unit payout so that it follows the new amount.
        row.Haraimodoshi = HaraimodoshiOf(row.HaraiTanka, amount);
    }
    if (KaimeScreen* screen = CurrentKaimeScreen()) {
        screen->ShowKaimeHyo();
        screen->ShowKaimeGokei();
    }
    close();
}

// Both OK and 閉じる end in close(), so this pairs with the DisableMainForms of Form_Load.
void frmKin::closeEvent(QCloseEvent* event) {
    EnableMainForms();
    event->accept();
}

}  // namespace koravel
