/*
 * Builds and runs the environment settings window: retention days, whether trio and trifecta odds
 * are fetched, the first and third time-series odds times, and a button opening JV-Link's own
 * dialog. Load fills each number list and selects the stored value, or a default when the stored
 * text is no number of the list. Set saves every choice with one settings batch, updates the
 * globals the rest of the program reads, and closes. The main windows stay disabled from load
 * until close.
 */
#include "maintenance/ui/frmEnv.h"

#include "platform/jvlink/JVLink.h"
#include "platform/num/Digits.h"
#include "platform/settings/Settings.h"
#include "platform/ui/Kit.h"
#include "platform/prompt/MsgBox.h"
#include "racedata/JVLinkFactory.h"
#include "shell/ui/Forms.h"
#include "shell/Globals.h"
#include "shell/ui/Handlers.h"
#include "shell/ReportError.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

namespace koravel {

namespace {

// A list of numbers, twelve in sight when open.
QComboBox* list(QWidget* parent, const QString& name, const QRect& twips, const Face& face = {}) {
    // With twelve rows in sight, the 999-item retention list scrolls when it opens.
    auto* c = NewList(parent, name, twips, face);
    c->setMaxVisibleItems(12);
    return c;
}

// Items run from first to last inclusive, so item i stands for first + i; StoredListIndex and the
// save rely on that offset.
void fillNumbers(QComboBox* c, int first, int last, bool twoDigits) {
    QStringList items;
    for (int i = first; i <= last; ++i)
        items << (twoDigits ? TwoDigits(i) : QString::number(i));
    c->addItems(items);
}

}  // namespace

// Gives a list position, not a value. For 0..59, " 45 " trims to 45 and gives index 45, while
// "abc" or 75 gives the fallback 40, index 40. For retention, 2..1000 with stored 20 gives index
// 18. The fallback is not checked against the range.
int StoredListIndex(const QString& stored, int first, int last, int fallback) {
    bool ok = false;
    const int v = stored.trimmed().toInt(&ok);
    return (ok && v >= first && v <= last ? v : fallback) - first;
}

// The JV-Link object is made before the controls so that the JV-Link button always has one;
// Form_Load runs last because it fills controls that createControls made.
frmEnv::frmEnv(QWidget* parent) : QWidget(parent) {
    SetUpFixedWindow(this, QStringLiteral("環境設定"), 6435, 8490, CloseBox::Shown);
    JVLink1 = MakeJVLink();
    createControls();
    Form_Load();
}

frmEnv::~frmEnv() = default;

// Positions are in twips, relative to the parent frame; all frames share one left edge and one
// width so they line up in a column.
void frmEnv::createControls() {
    constexpr int kFrameLeft = 120;
    constexpr int kFrameWidth = 6195;

    fraSaveKikan = NewFrame(this, QStringLiteral("fraSaveKikan"), QStringLiteral("データ保存期間"), {kFrameLeft, 120, kFrameWidth, 1740});
    cboSaveKikan = list(fraSaveKikan, QStringLiteral("cboSaveKikan"), {360, 400, 1335, 420}, {kPGothic, 11.25, true});
    lblNichikan = NewLabel(fraSaveKikan, QStringLiteral("lblNichikan"), QStringLiteral("日間"), {1815, 430, 720, 360});
    lblKome2 = NewLabel(fraSaveKikan, QStringLiteral("lblKome2"), QStringLiteral("※"), {360, 1000, 240, 600});
    lblKome2->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    lblChui2 = NewLabel(fraSaveKikan, QStringLiteral("lblChui2"), {}, {600, 1000, 5400, 600});
    lblChui2->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    fraJVLink = NewFrame(this, QStringLiteral("fraJVLink"), QStringLiteral("JV-Link設定"), {kFrameLeft, 2040, kFrameWidth, 1020});
    cmdJVLink = NewButton(fraJVLink, QStringLiteral("cmdJVLink"), QStringLiteral("JV-Link設定"), {360, 400, 2100, 420});
    OnClicked(cmdJVLink, QStringLiteral("frmEnv.cmdJVLink_Click"), [this] { cmdJVLink_Click(); });

    fra3Get = NewFrame(this, QStringLiteral("fra3Get"), QStringLiteral("３連複・３連単オッズ取得設定"), {kFrameLeft, 3240, kFrameWidth, 960});
    const QString optText[] = {QStringLiteral("取得しない"), QStringLiteral("取得する")};
    // The two options share one frame, so checking one unchecks the other; index 0 is "do not
    // fetch" and index 1 is "fetch", the same as the stored "0" and "1".
    for (int i = 0; i < 2; ++i) {
        opt3Get[size_t(i)] = NewOption(fra3Get, QStringLiteral("opt3Get_%1").arg(i), optText[i], {360 + i * 2160, 420, 1920, 360});
    }

    fraJK1 = NewFrame(this, QStringLiteral("fraJK1"), QStringLiteral("時系列オッズの１回目のオッズ時刻"), {kFrameLeft, 4380, kFrameWidth, 1440});
    cboJK_HH = list(fraJK1, QStringLiteral("cboJK_HH"), {360, 420, 960, 360});
    lblJi = NewLabel(fraJK1, QStringLiteral("lblJi"), QStringLiteral("時"), {1400, 420, 360, 360});
    cboJK_MM = list(fraJK1, QStringLiteral("cboJK_MM"), {1860, 420, 960, 360});
    lblFun = NewLabel(fraJK1, QStringLiteral("lblFun"), QStringLiteral("分"), {2900, 420, 360, 360});
    lblSuisho = NewLabel(fraJK1, QStringLiteral("lblSuisho"), QStringLiteral("※推奨初期値は０９時４０分です。"),
                         {360, 930, 5400, 360});

    fraJK3 = NewFrame(this, QStringLiteral("fraJK3"), QStringLiteral("時系列オッズの３回目のオッズ時刻"), {kFrameLeft, 6000, kFrameWidth, 1020});
    lblHasso = NewLabel(fraJK3, QStringLiteral("lblHasso"), QStringLiteral("発走時刻の"), {360, 420, 1200, 360});
    cboJK_3_MM = list(fraJK3, QStringLiteral("cboJK_3_MM"), {1600, 420, 960, 360});
    lblFunMae = NewLabel(fraJK3, QStringLiteral("lblFunMae"), QStringLiteral("分前"), {2640, 420, 720, 360});

    cmdSetei = NewButton(this, QStringLiteral("cmdSetei"), QStringLiteral("設定"), {3600, 7560, 1260, 420});
    cmdClose = NewButton(this, QStringLiteral("cmdClose"), QStringLiteral("閉じる"), {4980, 7560, 1260, 420});
    // Enter presses Set.
    cmdSetei->setDefault(true);
    OnClicked(cmdSetei, QStringLiteral("frmEnv.cmdSetei_Click"), [this] { cmdSetei_Click(); });
    OnClicked(cmdClose, QStringLiteral("frmEnv.cmdClose_Click"), [this] { close(); });
}

void frmEnv::Form_Load() {
    // Outside the guard, so the main windows are held even when the load below fails part-way;
    // closeEvent enables them again.
    DisableMainForms(this);
    Guard(QStringLiteral("frmEnv.Form_Load"), [&] {
        move(0, 0);
        fillNumbers(cboSaveKikan, 2, 1000, false);
        // Any stored value but "1", a missing one included, checks "do not fetch".
        opt3Get[GetSetting(QStringLiteral("opt3Get"), QStringLiteral("0")) == QLatin1String("1") ? 1 : 0]->setChecked(true);
        // A value no list item stands for shows the default instead.
        cboSaveKikan->setCurrentIndex(StoredListIndex(QString::number(gSaveKikan), 2, 1000, 20));
        lblChui2->setText(LabelText(QStringLiteral("ディスクの空き領域、処理速度に関係しますので、") + CR +
                                    QStringLiteral("ご注意ください。")));
        fillNumbers(cboJK_HH, 0, 23, true);
        fillNumbers(cboJK_MM, 0, 59, true);
        // cmdSetei_Click stores these lists' positions, which equal the hour or minute because the
        // lists start at 0.
        cboJK_HH->setCurrentIndex(StoredListIndex(GetSetting(QStringLiteral("cboJK_HH"), QStringLiteral("9")), 0, 23, 9));
        cboJK_MM->setCurrentIndex(StoredListIndex(GetSetting(QStringLiteral("cboJK_MM"), QStringLiteral("40")), 0, 59, 40));
        fillNumbers(cboJK_3_MM, 0, 59, true);
        cboJK_3_MM->setCurrentIndex(
            StoredListIndex(GetSetting(QStringLiteral("cboJK_3_MM"), QStringLiteral("10")), 0, 59, 10));
    });
}

void frmEnv::cmdSetei_Click() {
    SettingsBatch batch;
    // With no item chosen (index -1), the stored retention and gSaveKikan stay as they were.
    if (cboSaveKikan->currentIndex() >= 0) {
        // The list starts at 2, so index 18 saves 20 days.
        const int days = cboSaveKikan->currentIndex() + 2;
        SaveSetting(QStringLiteral("cboSaveKikan"), QString::number(days));
        gSaveKikan = short(days);
    }
    const QString get3 = opt3Get[0]->isChecked() ? QStringLiteral("0") : QStringLiteral("1");
    SaveSetting(QStringLiteral("opt3Get"), get3);
    gOpt3Get = get3;
    // Each list's object name is its settings key; the stored index equals the value because these
    // lists start at 0.
    for (QComboBox* c : {cboJK_HH, cboJK_MM, cboJK_3_MM})
        if (c->currentIndex() >= 0)
            SaveSetting(c->objectName(), QString::number(c->currentIndex()));
    // The saves above are made while the batch is alive and written here, before the window
    // closes.
    batch.write();
    close();
}

// Opens JV-Link's own settings dialog through the object made in the constructor.
void frmEnv::cmdJVLink_Click() { JVLink1->JVSetUIProperties(); }

// Every way of closing, whether Set, Close or the close box, comes here and enables the main
// windows that Form_Load disabled.
void frmEnv::closeEvent(QCloseEvent* event) {
    EnableMainForms();
    event->accept();
}

}  // namespace koravel
