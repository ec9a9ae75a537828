/*
 * A small fixed window that picks the reduction applied to the adjusted odds and saves it as the
 * setting cboChoseiPer. Opening it disables the main forms, and closing it enables them again, so
 * it acts as modal for its whole life. The list index is the stored value: 0 means no adjustment
 * and n means n percent. 設定 saves the value, offers to recalculate the allocation from the latest
 * odds, redraws the current allocation screen and closes the window.
 */
#include "betting/ui/frmChosei.h"

#include "betting/KaimeHyo.h"
#include "betting/ui/KaimeScreen.h"
#include "platform/settings/Settings.h"
#include "platform/ui/Kit.h"
#include "platform/prompt/MsgBox.h"
#include "shell/ui/Forms.h"
#include "shell/ui/Handlers.h"
#include "shell/ReportError.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QPushButton>

namespace koravel {

namespace {

// Twips of the window.
constexpr int kWidth = 5100;
constexpr int kHeight = 3240;

}  // namespace

frmChosei::frmChosei(QWidget* parent) : QWidget(parent) {
    SetUpFixedWindow(this, QStringLiteral("調整ｵｯｽﾞ設定"), kWidth, kHeight, CloseBox::Hidden);

    // The texts, tops and lefts are parallel arrays. The indented lefts (480) mark lines that
    // continue the sentence above them. Each label's width fills the window less 120 twips, for
    // example 5100 - 240 - 120 = 4740.
    const QString texts[] = {QStringLiteral("調整ｵｯｽﾞを算出する場合の減少割合を設定します"),
                             QStringLiteral("※すべてのｵｯｽﾞが投票後に下方変動することは"),
                             QStringLiteral("ありませんが、全てのｵｯｽﾞに対し適用します。"),
                             QStringLiteral("総額指定方式、累損回収方式の資金配分"),
                             QStringLiteral("には調整ｵｯｽﾞが利用されます。")};
    const int tops[] = {180, 1080, 1350, 1770, 2040};
    const int lefts[] = {240, 240, 480, 240, 480};
    for (int i = 0; i < 5; ++i)
        Label[size_t(i)] =
            NewLabel(this, QStringLiteral("Label_%1").arg(i), texts[i], {lefts[i], tops[i], kWidth - lefts[i] - 120, 270});
    cboChoseiPer = NewList(this, QStringLiteral("cboChoseiPer"), {1500, 540, 2100, 345});
    cmdSetei = NewButton(this, QStringLiteral("cmdSetei"), QStringLiteral("設定"), {2280, 2580, 1260, 420});
    cmdClose = NewButton(this, QStringLiteral("cmdClose"), QStringLiteral("閉じる"), {3660, 2580, 1260, 420});
    OnClicked(cmdSetei, QStringLiteral("frmChosei.cmdSetei_Click"), [this] { cmdSetei_Click(); });
    OnClicked(cmdClose, QStringLiteral("frmChosei.cmdClose_Click"), [this] { close(); });
    // Runs last, because it fills cboChoseiPer, which must already exist.
    Form_Load();
}

void frmChosei::Form_Load() {
    // Paired with EnableMainForms in closeEvent. It sits outside the Guard, so it still happens if
    // loading fails.
    DisableMainForms(this);
    Guard(QStringLiteral("frmChosei.Form_Load"), [this] {
        move(0, 0);
        // Item 0 is "no adjustment" and item n is n percent, so the list index equals the stored
        // percentage. Restoring it with setCurrentIndex(ChoseiPer()) depends on that.
        cboChoseiPer->addItem(QStringLiteral("調整しない"));
        for (int n = 1; n <= 30; ++n)
            cboChoseiPer->addItem(QString::number(n) + QStringLiteral("% 調整する"));
        cboChoseiPer->setCurrentIndex(ChoseiPer());
    });
}

void frmChosei::cmdSetei_Click() {
    // Saved before anything is recalculated or redrawn.
    SaveSetting(QStringLiteral("cboChoseiPer"), QString::number(cboChoseiPer->currentIndex()));
    KaimeScreen* screen = CurrentKaimeScreen();
    // The question is asked only when the table has lines. Because the conditions are checked in
    // order, a "Yes" still does nothing when there is no screen or an allocation is running.
    if (!gKaimeHyo.empty() &&
        MsgBox(QStringLiteral("資金配分表の購入金額を再計算しますか？"), vbYesNo | vbQuestion, kMessageTitle) == vbYes &&
        screen && !KaimeHyoBusy(gKaimeHyo)) {
        // The latest odds are taken before the allocation is calculated again.
        TakeLatestOdds(gKaimeHyo);
        screen->CalcHaibun();
    }
    // The screen is redrawn even when recalculation was declined or skipped, so it shows the new
    // reduction.
    if (screen) {
        screen->ShowKaimeHyo();
        screen->ShowKaimeGokei();
    }
    close();
}

// Gives the main forms back on every way the window closes, including the 閉じる button.
void frmChosei::closeEvent(QCloseEvent* event) {
    EnableMainForms();
    event->accept();
}

}  // namespace koravel
