/*
 * Builds the fixed-size login settings window and keeps the choice between login sets 1 and 2 in
 * step with the globals and the stored login info. Construction places every control, then
 * Form_Load disables the main windows, ticks the option named by gLoginSetNo and fills the five
 * boxes from the globals. Ticking the other option reloads the boxes from that set's stored row.
 * The set button copies the boxes into the globals, saves the set number and the row, and closes.
 * mLoading is "1" only while Form_Load runs, and it keeps the option handler idle while the window
 * fills itself.
 */
#include "ipat/frmLoginSettei.h"

#include "ipat/LoginInfo.h"
#include "platform/settings/Settings.h"
#include "platform/ui/Looks.h"
#include "platform/ui/MsgBox.h"
#include "shell/Forms.h"
#include "shell/Globals.h"
#include "shell/ReportError.h"

#include <QCloseEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

namespace koravel {

namespace {

// A row's caption, left-aligned.
QLabel* rowLabel(QWidget* parent, const QString& name, const QString& text) {
    auto* l = Named(new QLabel(text, parent), name);
    // Centred vertically, so a caption lines up with the middle of the 360-twip box that shares
    // its top.
    l->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    return l;
}

// Twips of the window and its rows.
constexpr int kWidth = 6480;
constexpr int kHeight = 4725;
constexpr int kLabelLeft = 240;
constexpr int kLabelWidth = 1860;
// Labels run from 240 to 2100, leaving 60 twips before the boxes; the boxes end at 6240, inside
// the 6480 width.
constexpr int kBoxLeft = 2160;
constexpr int kBoxWidth = 4080;
// Row n's top is kRowTop + n·kRowStep: 1830, 2280, 2730, 3180, 3630. The last row ends at 3990,
// above the buttons' top of 4110, and each gap between rows is 450 − 360 = 90 twips.
constexpr int kRowTop = 1830;
constexpr int kRowStep = 450;
constexpr int kRowHeight = 360;

}  // namespace

frmLoginSettei::frmLoginSettei(QWidget* parent) : QWidget(parent) {
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    setWindowTitle(QStringLiteral("IPAT情報設定"));
    setFont(UiFont());
    setFixedSize(Twips(kWidth), Twips(kHeight));
    // The controls must exist before Form_Load, which ticks an option and writes into the boxes.
    createControls();
    Form_Load();
}

void frmLoginSettei::createControls() {
    fraLoginSetNo = Named(new QGroupBox(QStringLiteral("使用するログイン情報"), this), QStringLiteral("fraLoginSetNo"));
    PlaceTwips(fraLoginSetNo, 120, 120, 6240, 1560);

    const QString optText[] = {QStringLiteral("ログイン情報１"), QStringLiteral("ログイン情報２")};
    // Option i is named optLoginSetNo_1 or optLoginSetNo_2 and stands at left 240 or 2220; its
    // handler gets i + 1, the set number.
    for (int i = 0; i < 2; ++i) {
        auto* opt = Named(new QRadioButton(optText[i], fraLoginSetNo), QStringLiteral("optLoginSetNo_%1").arg(i + 1));
        PlaceTwips(opt, 240 + i * 1980, 360, 1860, 330);
        const int index = i + 1;
        connect(opt, &QRadioButton::toggled, this, [this, index](bool on) {
            // toggled fires for the option turning off as well as the one turning on, so acting
            // only on `on` keeps one switch from loading twice.
            if (on)
                optLoginSetNo_Click(index);
        });
        optLoginSetNo[size_t(i)] = opt;
    }

    lblKome = Named(new QLabel(QStringLiteral("※"), fraLoginSetNo), QStringLiteral("lblKome"));
    lblKome->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    PlaceTwips(lblKome, 240, 810, 240, 630);
    lblChui = Named(new QLabel(fraLoginSetNo), QStringLiteral("lblChui"));
    lblChui->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    PlaceTwips(lblChui, 480, 810, 5640, 630);

    // The fields are references to the member pointers, so the loop below assigns each new label
    // and box straight into its member.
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
        r.label = rowLabel(this, QLatin1String(r.labelName), r.text);
        PlaceTwips(r.label, kLabelLeft, top, kLabelWidth, kRowHeight);
        r.box = Named(new QLineEdit(this), QLatin1String(r.boxName));
        PlaceTwips(r.box, kBoxLeft, top, kBoxWidth, kRowHeight);
        r.label->setBuddy(r.box);
        top += kRowStep;
    }

    // The PIN shows as "*" only; a password box gives nothing to copy or drag.
    txtAnsyoNo->setEchoMode(QLineEdit::Password);
    txtAnsyoNo->setStyleSheet(QStringLiteral("QLineEdit { lineedit-password-character: 42; }"));
    txtAnsyoNo->setContextMenuPolicy(Qt::NoContextMenu);
    // These hints ask input methods not to show, remember or predict what is typed into the PIN
    // box.
    txtAnsyoNo->setInputMethodHints(Qt::ImhHiddenText | Qt::ImhSensitiveData | Qt::ImhNoPredictiveText);
    // The limit also applies to text set by fillBoxes, which Qt truncates to 20 characters.
    txtLoginMemo->setMaxLength(20);

    cmdSetei = Named(new QPushButton(QStringLiteral("設定"), this), QStringLiteral("cmdSetei"));
    PlaceTwips(cmdSetei, 3600, 4110, 1260, 420);
    cmdClose = Named(new QPushButton(QStringLiteral("閉じる"), this), QStringLiteral("cmdClose"));
    PlaceTwips(cmdClose, 4980, 4110, 1260, 420);
    cmdSetei->setDefault(true);
    connect(cmdSetei, &QPushButton::clicked, this, [this] { cmdSetei_Click(); });
    connect(cmdClose, &QPushButton::clicked, this, [this] { cmdClose_Click(); });

    // Tab walks the two options, then the five boxes from top to bottom, then the set and close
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
    // This pairs with EnableMainForms in closeEvent: the main windows stay disabled until this
    // window closes.
    DisableMainForms(this);
    mLoading = QStringLiteral("1");
    Guard(QStringLiteral("frmLoginSettei.Form_Load"), [&] {
        move(0, 0);
        // Any gLoginSetNo other than "2", empty included, ticks set 1. The toggle this fires is
        // turned away by the mLoading check.
        optLoginSetNo[gLoginSetNo == QLatin1String("2") ? 1 : 0]->setChecked(true);
        // The boxes come from the globals, so the window shows the credentials in use now rather
        // than a fresh read of storage.
        fillBoxes(gNetId, gKanyuNo, gAnsyoNo, gP_ArsNo, gLoginMemo);
        lblChui->setText(LabelText(QStringLiteral("複数のインターネット投票の契約がある場合は、") + CR +
                                   QStringLiteral("使用するログイン情報を切り替えてください。")));
    });
    mLoading = QStringLiteral("0");
}

void frmLoginSettei::optLoginSetNo_Click(int index) {
    if (mLoading == QLatin1String("1"))
        return;
    Guard(QStringLiteral("frmLoginSettei.optLoginSetNo_Click"), [&] {
        LoginInfoRow row;
        // QString::number gives "1" or "2", the same key cmdSetei_Click saves under. Stored values
        // are trimmed when loaded, and a set with nothing stored empties every box.
        if (LoadLoginInfo(QString::number(index), row))
            fillBoxes(row.netId.trimmed(), row.kanyuNo.trimmed(), row.ansyoNo.trimmed(), row.pArsNo.trimmed(),
                      row.loginMemo.trimmed());
        else
            fillBoxes({}, {}, {}, {}, {});
    });
}

void frmLoginSettei::cmdSetei_Click() {
    Guard(QStringLiteral("frmLoginSettei.cmdSetei_Click"), [&] {
        // Set 2 is used whenever the first option is not ticked.
        const QString set = optLoginSetNo[0]->isChecked() ? QStringLiteral("1") : QStringLiteral("2");
        gLoginSetNo = set;
        SaveSetting(QStringLiteral("optLoginSetNo"), set);
        gNetId = txtNetId->text();
        gKanyuNo = txtKanyuNo->text();
        gAnsyoNo = txtAnsyoNo->text();
        gP_ArsNo = txtP_ArsNo->text();
        gLoginMemo = txtLoginMemo->text();
        // The box texts go to the globals untrimmed and are then stored under the chosen set; the
        // setting saved above records which set is in use.
        SaveLoginInfo(set, {gNetId, gKanyuNo, gAnsyoNo, gP_ArsNo, gLoginMemo});
        // close() runs closeEvent, which re-enables the main windows.
        close();
    });
}

void frmLoginSettei::cmdClose_Click() { close(); }

// Every close is accepted, whether it comes from a button or from the frame.
void frmLoginSettei::closeEvent(QCloseEvent* event) {
    EnableMainForms();
    event->accept();
}

}  // namespace koravel
