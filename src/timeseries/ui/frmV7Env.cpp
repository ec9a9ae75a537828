/*
 * A dialog that edits the V7 odds times: the first odds time, and for each race a last odds time
 * given either as a fixed time of day or as hours and minutes before post. createControls builds
 * one row of lists per race in two columns, one per mode. Form_Load labels the rows and shows the
 * stored settings. The two option buttons switch which column is enabled. 設定 saves the selected
 * indices over the stored settings, and 初期値に戻す only shows the defaults. mMainFormsOff makes sure
 * EnableMainForms runs once, whether the dialog ends through done or is destroyed.
 */
#include "timeseries/ui/frmV7Env.h"

#include "platform/num/Digits.h"
#include "platform/settings/Settings.h"
#include "platform/ui/Kit.h"
#include "shell/ui/Forms.h"
#include "shell/ui/Handlers.h"
#include "shell/ReportError.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

namespace koravel {

namespace {

// Race i's row starts at kRowTop + kRowStep·(i−1); for example, race 3 starts at 900 + 720 = 1620.
// Every list and row label is 330 high.
constexpr int kRowTop = 900, kRowStep = 360, kListHeight = 330;

// Entries run from 0 to last inclusive, so twoDigits(23) gives 24 entries and the index of an
// entry equals its number. The settings rely on this: they store the index as the value.
QStringList twoDigits(int last) {
    QStringList items;
    for (int i = 0; i <= last; ++i)
        items << TwoDigits(i);
    return items;
}

QComboBox* list(QWidget* parent, const QString& name, int left, int top, int last) {
    auto* c = NewList(parent, name, {left, top, 780, kListHeight});
    c->setMaxVisibleItems(12);
    c->addItems(twoDigits(last));
    return c;
}

// A label beside the lists of a row, as high as they are.
QLabel* label(QWidget* parent, const QString& name, const QString& text, int left, int top, int width) {
    QLabel* l = NewLabel(parent, name, text, {left, top, width, kListHeight});
    l->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    return l;
}

// The number is padded to two digits with zeros, so raceNo(3) gives "[ 03R ]".
QString raceNo(int i) { return QStringLiteral("[ %1R ]").arg(i, 2, 10, QLatin1Char('0')); }

}  // namespace

frmV7Env::frmV7Env(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmV7Env"));
    SetUpFixedWindow(this, QStringLiteral("V7&頭候補の環境設定"), 10770, 7740, CloseBox::Shown);
    createControls();
    Form_Load();
}

// Main forms are re-enabled even when the dialog is destroyed without passing through done.
frmV7Env::~frmV7Env() { enableMainForms(); }

void frmV7Env::createControls() {
    fraV7_1 = NewFrame(this, QStringLiteral("fraV7_1"), QStringLiteral("V7・時系列オッズの１回目のオッズ時刻"), {120, 120, 6600, 900});
    cboV7_1_HH = list(fraV7_1, QStringLiteral("cboV7_1_HH"), 240, 390, 23);
    label(fraV7_1, QStringLiteral("lblV7_1_Ji"), QStringLiteral("時"), 1080, 390, 300);
    cboV7_1_MM = list(fraV7_1, QStringLiteral("cboV7_1_MM"), 1420, 390, 59);
    label(fraV7_1, QStringLiteral("lblV7_1_Fun"), QStringLiteral("分　時刻固定"), 2260, 390, 1800);

    cmdInit = NewButton(this, QStringLiteral("cmdInit"), QStringLiteral("初期値に戻す"), {8850, 330, 1800, 450});

    fraV7_3 = NewFrame(this, QStringLiteral("fraV7_3"), QStringLiteral("V7・時系列オッズの３回目のオッズ時刻"), {120, 1140, 10530, 5460});
    const QString options[] = {QStringLiteral("時刻固定"), QStringLiteral("発走時刻の○分前")};
    const int optionLeft[] = {240, 5160};
    for (int k = 0; k < 2; ++k) {
        // The option's index k is the value stored as V7Settings::mode: 0 is a fixed time, 1 is a
        // time before post.
        cboV7_3_Kbn[size_t(k)] =
            NewOption(fraV7_3, QStringLiteral("cboV7_3_Kbn_%1").arg(k), options[k], {optionLeft[k], 390, 2400, kListHeight});
        // k is captured by value, so each button passes its own index.
        OnClicked(cboV7_3_Kbn[size_t(k)], QStringLiteral("frmV7Env.cboV7_3_Kbn_Click"), [this, k] { cboV7_3_Kbn_Click(k); });
    }
    for (int i = 1; i <= kV7Races; ++i) {
        // Races are numbered from 1, matching their array slots; slot 0 stays null.
        const int top = kRowTop + kRowStep * (i - 1);
        const QString n = QString::number(i);
        lblRaceNo_K0[size_t(i)] = label(fraV7_3, QStringLiteral("lblRaceNo_K0_") + n, QString(), 240, top, 900);
        cboV7_3_HH_K0[size_t(i)] = list(fraV7_3, QStringLiteral("cboV7_3_HH_K0_") + n, 1140, top, 23);
        label(fraV7_3, QStringLiteral("lblJi_K0_") + n, QStringLiteral("時"), 1960, top, 300);
        cboV7_3_MM_K0[size_t(i)] = list(fraV7_3, QStringLiteral("cboV7_3_MM_K0_") + n, 2300, top, 59);
        label(fraV7_3, QStringLiteral("lblFun_K0_") + n, QStringLiteral("分　時刻固定"), 3120, top, 1800);

        lblRaceNo_K1[size_t(i)] = label(fraV7_3, QStringLiteral("lblRaceNo_K1_") + n, QString(), 5160, top, 1980);
        // The before-post hour list runs from 00 to kV7BeforeHours.
        cboV7_3_HH_K1[size_t(i)] = list(fraV7_3, QStringLiteral("cboV7_3_HH_K1_") + n, 7160, top, kV7BeforeHours);
        label(fraV7_3, QStringLiteral("lblJikan_K1_") + n, QStringLiteral("時間"), 7980, top, 480);
        cboV7_3_MM_K1[size_t(i)] = list(fraV7_3, QStringLiteral("cboV7_3_MM_K1_") + n, 8480, top, 59);
        label(fraV7_3, QStringLiteral("lblFunMae_K1_") + n, QStringLiteral("分前"), 9300, top, 600);
    }

    cmdSetei = NewButton(this, QStringLiteral("cmdSetei"), QStringLiteral("設定"), {7650, 6960, 1440, 450});
    cmdClose = NewButton(this, QStringLiteral("cmdClose"), QStringLiteral("閉じる"), {9210, 6960, 1440, 450});
    // With autoDefault off, pressing Enter in a list does not press one of these buttons as the
    // dialog's default.
    cmdSetei->setAutoDefault(false);
    cmdClose->setAutoDefault(false);
    cmdInit->setAutoDefault(false);
    OnClicked(cmdSetei, QStringLiteral("frmV7Env.cmdSetei_Click"), [this] { cmdSetei_Click(); });
    OnClicked(cmdInit, QStringLiteral("frmV7Env.cmdInit_Click"), [this] { cmdInit_Click(); });
    OnClicked(cmdClose, QStringLiteral("frmV7Env.cmdClose_Click"), [this] { cmdClose_Click(); });
}

void frmV7Env::Form_Load() {
    DisableMainForms(this);
    // The flag is set right after disabling, so enableMainForms undoes exactly this call.
    mMainFormsOff = true;
    Guard(QStringLiteral("frmV7Env.Form_Load"), [this] {
        move(0, 0);
        for (int i = 1; i <= kV7Races; ++i) {
            lblRaceNo_K0[size_t(i)]->setText(raceNo(i));
            lblRaceNo_K1[size_t(i)]->setText(raceNo(i) + QStringLiteral(" 発走時刻の"));
        }
        // A stored value that no list holds shows its default.
        showSettings(ReadV7Settings());
    });
}

void frmV7Env::showSettings(const V7Settings& s) {
    cboV7_1_HH->setCurrentIndex(s.firstHour);
    cboV7_1_MM->setCurrentIndex(s.firstMinute);
    // setChecked does not emit clicked, so the colouring and the enabling of the lists are applied
    // by calling the handler directly. s.mode must be 0 or 1 to index the pair.
    cboV7_3_Kbn[size_t(s.mode)]->setChecked(true);
    cboV7_3_Kbn_Click(s.mode);
    for (int i = 1; i <= kV7Races; ++i) {
        const size_t n = size_t(i - 1);
        // The settings arrays count from 0 while the widgets count from 1, so race 1 reads slot 0.
        cboV7_3_HH_K0[size_t(i)]->setCurrentIndex(s.fixedHour[n]);
        cboV7_3_MM_K0[size_t(i)]->setCurrentIndex(s.fixedMinute[n]);
        cboV7_3_HH_K1[size_t(i)]->setCurrentIndex(s.beforeHour[n]);
        cboV7_3_MM_K1[size_t(i)]->setCurrentIndex(s.beforeMinute[n]);
    }
}

void frmV7Env::cboV7_3_Kbn_Click(int index) {
    for (int k = 0; k < 2; ++k)
        SetTextColour(cboV7_3_Kbn[size_t(k)], k == index ? QColor(255, 0, 0) : QColor(0, 0, 0));
    for (int i = 1; i <= kV7Races; ++i) {
        // The lists of the other mode are only disabled: they keep their values, and cmdSetei
        // still stores them.
        cboV7_3_HH_K0[size_t(i)]->setEnabled(index == 0);
        cboV7_3_MM_K0[size_t(i)]->setEnabled(index == 0);
        cboV7_3_HH_K1[size_t(i)]->setEnabled(index == 1);
        cboV7_3_MM_K1[size_t(i)]->setEnabled(index == 1);
    }
}

void frmV7Env::cmdSetei_Click() {
    // A list without a choice keeps what was stored.
    V7Settings s = ReadV7Settings();
    const auto take = [](QComboBox* c, int& value) {
        if (c->currentIndex() >= 0)
            value = c->currentIndex();
    };
    take(cboV7_1_HH, s.firstHour);
    take(cboV7_1_MM, s.firstMinute);
    // If neither option is checked, the mode is 0.
    s.mode = cboV7_3_Kbn[1]->isChecked() ? 1 : 0;
    for (int i = 1; i <= kV7Races; ++i) {
        const size_t n = size_t(i - 1);
        take(cboV7_3_HH_K0[size_t(i)], s.fixedHour[n]);
        take(cboV7_3_MM_K0[size_t(i)], s.fixedMinute[n]);
        take(cboV7_3_HH_K1[size_t(i)], s.beforeHour[n]);
        take(cboV7_3_MM_K1[size_t(i)], s.beforeMinute[n]);
    }
    SettingsBatch batch;
    SaveV7Settings(s);
    batch.write();
    accept();
}

// The defaults are only shown; they are stored only if 設定 follows.
void frmV7Env::cmdInit_Click() { showSettings(DefaultV7Settings()); }

void frmV7Env::cmdClose_Click() { reject(); }

void frmV7Env::enableMainForms() {
    // Both done and the destructor call this, so the flag keeps EnableMainForms to one call.
    if (!mMainFormsOff)
        return;
    mMainFormsOff = false;
    EnableMainForms();
}

// Accept, reject and the close box all end here, so main forms come back as soon as the dialog
// closes.
void frmV7Env::done(int result) {
    enableMainForms();
    QDialog::done(result);
}

}  // namespace koravel
