/*
 * Builds the login settings window from the shared control kit and keeps the chosen login set, the
 * globals and the stored login info in agreement. Form_Load disables the main windows, ticks the
 * option given by gLoginSetNo and fills the boxes from the globals while mLoading is true.
 * Switching options afterwards reloads the boxes from that set's stored row. The set button writes
 * the boxes to the globals and to storage under the ticked set, then closes, and closing
 * re-enables the main windows.
 */
#include "ipat/ui/frmLoginSettei.h"

#include "ipat/LoginInfo.h"
#include "platform/settings/Settings.h"
#include "platform/ui/Kit.h"
#include "platform/prompt/MsgBox.h"
#include "shell/ui/Forms.h"
#include "shell/Globals.h"
#include "shell/ui/Handlers.h"
#include "shell/ReportError.h"

#include <QCloseEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

namespace koravel {

namespace {

// Twips of the window and its rows.
constexpr int kWidth = 6480;
constexpr int kHeight = 4725;
constexpr int kLabelLeft = 240;
constexpr int kLabelWidth = 1860;
constexpr int kBoxLeft = 2160;
constexpr int kBoxWidth = 4080;
// The rows' tops are 1830, 2280, 2730, 3180 and 3630, 450 twips apart, so each 360-twip row is
// followed by a 90-twip gap. The last row ends at 3990, before the buttons at 4110.
constexpr int kRowTop = 1830;
constexpr int kRowStep = 450;
constexpr int kRowHeight = 360;

}  // namespace

frmLoginSettei::frmLoginSettei(QWidget* parent) : QWidget(parent) {
    SetUpFixedWindow(this, QStringLiteral("IPAT情報設定"), kWidth, kHeight, CloseBox::Shown);
    // Controls are created first because Form_Load writes into them.
    createControls();
    Form_Load();
}

void frmLoginSettei::createControls() {
    fraLoginSetNo = NewFrame(this, QStringLiteral("fraLoginSetNo"), QStringLiteral("使用するログイン情報"), {120, 120, 6240, 1560});

    const QString optText[] = {QStringLiteral("ログイン情報１"), QStringLiteral("ログイン情報２")};
    for (int i = 0; i < 2; ++i) {
        // The options stand at left 240 and 2220 and are named optLoginSetNo_1 and
        // optLoginSetNo_2, matching the set numbers their handlers receive.
        auto* opt = NewOption(fraLoginSetNo, QStringLiteral("optLoginSetNo_%1").arg(i + 1), optText[i], {240 + i * 1980, 360, 1860, 330});
        const int index = i + 1;
        On(opt, &QRadioButton::toggled, QStringLiteral("frmLoginSettei.optLoginSetNo_Click"), [this, index](bool on) {
            // Only the option turning on acts; the one turning off also fires toggled.
            if (on)
                optLoginSetNo_Click(index);
        });
        optLoginSetNo[size_t(i)] = opt;
    }

    lblKome = NewLabel(fraLoginSetNo, QStringLiteral("lblKome"), QStringLiteral("※"), {240, 810, 240, 630});
    lblKome->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    lblChui = NewLabel(fraLoginSetNo, QStringLiteral("lblChui"), {}, {480, 810, 5640, 630});
    lblChui->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    // Each row holds references to member pointers, so the loop fills the members themselves.
    struct Row {
        QLabel*& label;
        const char* labelName;
        QString text;
        QLineEdit*& box;
        const char* boxName;
    };
    const Row rows[] = {
        {lblNetId, "lblNetId", QStringLiteral("INET-ID"), txtNetId, "txtNetId"},
        {lblKanyuNo, "lblKanyuNo", QStringLiteral("加入者番号"), txtKanyuNo, "txtKanyuNo"},
        {lblAnsyoNo, "lblAnsyoNo", QStringLiteral("暗証番号"), txtAnsyoNo, "txtAnsyoNo"},
        {lblP_ArsNo, "lblP_ArsNo", QStringLiteral("P-ARS番号"), txtP_ArsNo, "txtP_ArsNo"},
        {lblLoginMemo, "lblLoginMemo", QStringLiteral("メモ（銀行名など）"), txtLoginMemo, "txtLoginMemo"},
    };
    int top = kRowTop;
    for (const Row& r : rows) {
        // Each caption sits at the same top as its box and is made the box's buddy.
        r.label = NewLabel(this, QLatin1String(r.labelName), r.text, {kLabelLeft, top, kLabelWidth, kRowHeight});
        r.box = NewTextBox(this, QLatin1String(r.boxName), {kBoxLeft, top, kBoxWidth, kRowHeight});
        r.label->setBuddy(r.box);
        top += kRowStep;
    }

    // The PIN shows as "*" only; a password box gives nothing to copy or drag.
    txtAnsyoNo->setEchoMode(QLineEdit::Password);
    txtAnsyoNo->setStyleSheet(QStringLiteral("QLineEdit { lineedit-password-character: 42; }"));
    txtAnsyoNo->setContextMenuPolicy(Qt::NoContextMenu);
    // These hints ask input methods not to display, store or predict the PIN.
    txtAnsyoNo->setInputMethodHints(Qt::ImhHiddenText | Qt::ImhSensitiveData | Qt::ImhNoPredictiveText);
    // Text longer than 20 characters, typed or set by fillBoxes, is cut to 20.
    txtLoginMemo->setMaxLength(20);

    cmdSetei = NewButton(this, QStringLiteral("cmdSetei"), QStringLiteral("設定"), {3600, 4110, 1260, 420});
    cmdClose = NewButton(this, QStringLiteral("cmdClose"), QStringLiteral("閉じる"), {4980, 4110, 1260, 420});
    cmdSetei->setDefault(true);
    OnClicked(cmdSetei, QStringLiteral("frmLoginSettei.cmdSetei_Click"), [this] { cmdSetei_Click(); });
    OnClicked(cmdClose, QStringLiteral("frmLoginSettei.cmdClose_Click"), [this] { cmdClose_Click(); });

    // Tab order is the two options, the five boxes from top to bottom, then the set and close
    // buttons.
    setTabOrder(optLoginSetNo[0], optLoginSetNo[1]);
    setTabOrder(optLoginSetNo[1], txtNetId);
    setTabOrder(txtNetId, txtKanyuNo);
    setTabOrder(txtKanyuNo, txtAnsyoNo);
    setTabOrder(txtAnsyoNo, txtP_ArsNo);
    setTabOrder(txtP_ArsNo, txtLoginMemo);
    setTabOrder(txtLoginMemo, cmdSetei);
    setTabOrder(cmdSetei, cmdClose);
}

void frmLoginSettei::fillBoxes(const QString& netId, const QString& kanyuNo, const QString& ansyoNo,
                               const QString& pArsNo, const QString& loginMemo) {
    txtNetId->setText(netId);
    txtKanyuNo->setText(kanyuNo);
    txtAnsyoNo->setText(ansyoNo);
    txtP_ArsNo->setText(pArsNo);
    txtLoginMemo->setText(loginMemo);
}

void frmLoginSettei::Form_Load() {
    // The main windows stay disabled until closeEvent re-enables them.
    DisableMainForms(this);
    mLoading = true;
    Guard(QStringLiteral("frmLoginSettei.Form_Load"), [&] {
        move(0, 0);
        // Any value but "2", empty included, selects set 1. The toggled signal this raises reaches
        // optLoginSetNo_Click, which returns because mLoading is set.
        optLoginSetNo[gLoginSetNo == QLatin1String("2") ? 1 : 0]->setChecked(true);
        fillBoxes(gNetId, gKanyuNo, gAnsyoNo, gP_ArsNo, gLoginMemo);
        lblChui->setText(LabelText(QStringLiteral("複数のインターネット投票の契約がある場合は、") + CR +
                                   QStringLiteral("使用するログイン情報を切り替えてください。")));
    });
    mLoading = false;
}

void frmLoginSettei::optLoginSetNo_Click(int index) {
    // This skips the reload while Form_Load is ticking the saved set.
    if (mLoading)
        return;
    LoginInfoRow row;
    // The key "1" or "2" matches the one cmdSetei_Click saves under. Loaded fields are trimmed,
    // and a set with no stored row clears all five boxes.
    if (LoadLoginInfo(QString::number(index), row))
        fillBoxes(row.netId.trimmed(), row.kanyuNo.trimmed(), row.ansyoNo.trimmed(), row.pArsNo.trimmed(),
                  row.loginMemo.trimmed());
    else
        fillBoxes({}, {}, {}, {}, {});
}

void frmLoginSettei::cmdSetei_Click() {
    // The first option ticked means set 1; anything else means set 2.
    const QString set = optLoginSetNo[0]->isChecked() ? QStringLiteral("1") : QStringLiteral("2");
    gLoginSetNo = set;
    SaveSetting(QStringLiteral("optLoginSetNo"), set);
    gNetId = txtNetId->text();
    gKanyuNo = txtKanyuNo->text();
    gAnsyoNo = txtAnsyoNo->text();
    gP_ArsNo = txtP_ArsNo->text();
    gLoginMemo = txtLoginMemo->text();
    // The globals take the boxes' text as typed, and the same values are stored for the set.
    SaveLoginInfo(set, {gNetId, gKanyuNo, gAnsyoNo, gP_ArsNo, gLoginMemo});
    // close() goes through closeEvent, so the main windows are re-enabled.
    close();
}

void frmLoginSettei::cmdClose_Click() { close(); }

// Every close is accepted; both buttons and the frame end here.
void frmLoginSettei::closeEvent(QCloseEvent* event) {
    EnableMainForms();
    event->accept();
}

}  // namespace koravel
