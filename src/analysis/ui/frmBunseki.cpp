/*
 * Runs the analysis window: three overlapping pages (race card, odds, time-series table) switched
 * by radio options, plus the allocation inputs and the command buttons. Most of the behaviour
 * comes from BunsekiPart objects, made from the registered makers when the window is built; step
 * runs one named hook on every part in registration order, each under its own Guard. Form_Load
 * lays out the pages, reads the stored settings and shows the current race. moveRace and the
 * rebuild methods reload everything when the race changes. SetButtonsEnabled keeps a nesting depth
 * that switches buttons off during long operations and defers a close request until the outermost
 * one ends.
 */
#include "analysis/ui/frmBunseki.h"

#include "analysis/ui/HeaderPart.h"
#include "analysis/ui/JKOddsPart.h"
#include "analysis/ui/OddsPagePart.h"
#include "analysis/ui/ShushiPart.h"
#include "analysis/ui/TohyoPart.h"
#include "analysis/ui/V7Part.h"
#include "analysis/ui/frmGra.h"
#include "analysis/ui/frmYoso.h"
#include "analysis/ui/ctlShussoHyo.h"
#include "platform/jvlink/JVLink.h"
#include "platform/num/Digits.h"
#include "platform/settings/Settings.h"
#include "platform/ui/Kit.h"
#include "platform/ui/Modal.h"
#include "platform/prompt/MsgBox.h"
#include "racedata/JVLinkFactory.h"
#include "shell/FormNames.h"
#include "shell/ui/Forms.h"
#include "shell/Globals.h"
#include "shell/ui/Handlers.h"
#include "shell/ReportError.h"
#include "timeseries/ui/frmJKSortSettei.h"
#include "timeseries/ui/frmV7Env.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTimer>
#include <QToolButton>

namespace koravel {

namespace {

// A function-local static, so registration works whatever the order of static initialisation. It
// is shared by all windows, and only makers registered before a window is constructed give that
// window a part.
std::vector<BunsekiPartMaker>& makers() {
    static std::vector<BunsekiPartMaker> m;
    return m;
}

// The buttons a long operation switches off, by name: some live on pages built by later pieces.
const char* const kSwitchedButtons[] = {
    "UpDown1", "cmdOddsShutoku", "cmdGraf", "cmdClose", "cmdTohyo", "cmdAddShitei", "cmdJyoken", "cmdKaimeClear",
    "cmdRecordShushi", "cmdSort1_0", "cmdSort1_1", "cmdSort1_2", "cmdAllselect", "cmdClear", "cmdKaimeSort1_0",
    "cmdKaimeSort1_1", "cmdCalc", "cmdLostGet", "cmdOddsValue", "cmdChoseiSettei", "cmdSearch", "cmdYosoKaime"};

// Tool windows each launcher opens.
struct Launcher {
    const char* button;
    QLatin1String form;  // a window or a command
};
// cmdLostGet and cmdRecordShushi both open frmShushi and are told apart through gLostGetMode.
// connectHandlers skips three of these entries, but available still checks all of them.
const Launcher kLaunchers[] = {
    {"cmdYosoKaime", command::frmMarkYoso}, {"cmdChoseiSettei", form::frmChosei}, {"cmdSearch", form::frmJKDataSearch},
    {"cmdJyoken", form::frmJyoken},         {"cmdRecordShushi", form::frmShushi},
    {"cmdLostGet", form::frmShushi},
    {"cmdGraf", form::frmGra},              {"cmdOddsValue", form::frmYoso},
};

}  // namespace

void RegisterBunsekiPart(BunsekiPartMaker maker) { makers().push_back(maker); }
void ClearBunsekiParts() { makers().clear(); }

frmBunseki::frmBunseki(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("frmBunseki"));
    setWindowTitle(QStringLiteral("情報分析"));
    setAutoFillBackground(true);
    setFont(UiFont(kPGothic, 9));
    // The race comes from the globals at construction, and moveRace writes a changed race number
    // back to gRaceNo.
    mRace = {gKaisaibi, gKaijyoNo, gRaceNo};

    // Created in this order, which is also the order they stack in.
    createHeader();
    // Created before connectHandlers, because it finds launcher buttons by name with findChild,
    // which only sees widgets that already exist.
    createPages();
    createAllocationInputs();
    createButtons();
    // Ticks every 100 ms once Form_Load has started it, and closeEvent stops it.
    Timer1 = Named(new QTimer(this), QStringLiteral("Timer1"));
    Timer1->setInterval(100);
    connectHandlers();

    // Parts are made in registration order, and every step visits them in that order.
    for (BunsekiPartMaker make : makers())
        mParts.push_back(make());
    // Made before Form_Load, which calls JVInit on it.
    JVLink1 = MakeJVLink();
    Form_Load();
}

void frmBunseki::createHeader() {
    Frame1_0 = Named(new QFrame(this), QStringLiteral("Frame1_0"));
    Frame1_0->setFrameShape(QFrame::StyledPanel);
    PlaceTwips(Frame1_0, 75, 0, 15210, 1095);
    pctHonmei = NewLabel(Frame1_0, QStringLiteral("pctHonmei"));
    // Hidden at start; rebuildV7 hides it again before the parts check the honmei state.
    pctHonmei->hide();

    const char* const pages[] = {"出走表", "オッズ・投票", "時系列分析データ"};
    // A little wider than the design: the installed Japanese face runs wider than the original one.
    const int pageLeft[] = {90, 1140, 2640}, pageWidth[] = {975, 1455, 1785};
    for (int i = 0; i < 3; ++i) {
        optGamen[i] = NewOption(this, QStringLiteral("optGamen_%1").arg(i), QString::fromUtf8(pages[i]), {pageLeft[i], 1140, pageWidth[i], 300});
    }
    cmdSortSet = NewButton(this, QStringLiteral("cmdSortSet"), QStringLiteral("表示順設定"), {4470, 1110, 1215, 350});

    // A container holding two tool buttons, each 650 twips wide, side by side. It is switched off
    // as a whole by name, which disables both arrows.
    UpDown1 = Named(new QWidget(this), QStringLiteral("UpDown1"));
    PlaceTwips(UpDown1, 5850, 1110, 1300, 350);
    UpDown1_Up = Named(new QToolButton(UpDown1), QStringLiteral("UpDown1_Up"));
    UpDown1_Up->setArrowType(Qt::UpArrow);
    UpDown1_Up->setToolTip(QStringLiteral("前のレース"));
    UpDown1_Down = Named(new QToolButton(UpDown1), QStringLiteral("UpDown1_Down"));
    UpDown1_Down->setArrowType(Qt::DownArrow);
    UpDown1_Down->setToolTip(QStringLiteral("次のレース"));
    UpDown1_Up->setGeometry(0, 0, Twips(650), Twips(350));
    UpDown1_Down->setGeometry(Twips(650), 0, Twips(650), Twips(350));

    lblMsg = NewLabel(this, QStringLiteral("lblMsg"), {}, {7350, 1140, 7965, 285}, {kPGothic, 9, true});
}

void frmBunseki::createPages() {
    // The three pages share one place (90, 1530, 15300 by 6250 twips), and optGamen_Click shows
    // one of them at a time.
    pctShussoHyo = Named(new QWidget(this), QStringLiteral("pctShussoHyo"));
    pctShussoHyo->setAutoFillBackground(true);
    // The card sits at the page's top-left and covers only its own area.
    ShussoHyo = new ctlShussoHyo(pctShussoHyo);
    fraOdds = Named(new QFrame(this), QStringLiteral("fraOdds"));
    flxJKOddsData = Named(new QTableView(this), QStringLiteral("flxJKOddsData"));
    flxJKOddsData->horizontalHeader()->hide();
    flxJKOddsData->verticalHeader()->hide();
    for (QWidget* page : {pctShussoHyo, static_cast<QWidget*>(fraOdds), static_cast<QWidget*>(flxJKOddsData)})
        PlaceTwips(page, 90, 1530, 15300, 6250);
}

// The allocation inputs of the odds page.
void frmBunseki::createAllocationInputs() {
    auto* fraHaibun = NewFrame(fraOdds, QStringLiteral("fraHaibun"), QStringLiteral("投資方法"), {6000, 4560, 4500, 1680});
    const char* const methods[] = {"均等方式", "総額指定方式", "累損回収方式"};
    for (int i = 0; i < 3; ++i) {
        optChk2[i] = NewOption(fraHaibun, QStringLiteral("optChk2_%1").arg(i), QString::fromUtf8(methods[i]), {150, 420 + 280 * i, 1650, 280});
    }
    // The amount of the chosen method, one place for the three inputs.
    lblKin = NewLabel(fraHaibun, QStringLiteral("lblKin"), {}, {150, 1290, 1650, 330});
    // The combo and the two text boxes share one place, and optChk2_Click shows only the input of
    // the chosen method.
    cboToshiKin = NewList(fraHaibun, QStringLiteral("cboToshiKin"));
    txtToshiKin = NewTextBox(fraHaibun, QStringLiteral("txtToshiKin"));
    txtRieki = NewTextBox(fraHaibun, QStringLiteral("txtRieki"));
    for (QWidget* w : {static_cast<QWidget*>(cboToshiKin), static_cast<QWidget*>(txtToshiKin), static_cast<QWidget*>(txtRieki)})
        PlaceTwips(w, 1850, 1290, 1500, 330);
    lblY2 = NewLabel(fraHaibun, QStringLiteral("lblY2"), QStringLiteral("円"), {3400, 1290, 300, 330});
    lblLostkin = NewLabel(fraHaibun, QStringLiteral("lblLostkin"), QStringLiteral("損失金額"), {1850, 420, 1050, 300});
    txtLostKin = NewTextBox(fraHaibun, QStringLiteral("txtLostKin"), {1850, 800, 1500, 330});
    lblY1 = NewLabel(fraHaibun, QStringLiteral("lblY1"), QStringLiteral("円"), {3400, 800, 300, 330});
    cmdLostGet = NewButton(fraHaibun, QStringLiteral("cmdLostGet"), QStringLiteral("損失金取得"), {2900, 400, 1450, 330});
    for (QLineEdit* e : {txtToshiKin, txtLostKin, txtRieki})
        e->setAlignment(Qt::AlignRight);
}

void frmBunseki::createButtons() {
    cmdYosoKaime = NewButton(fraOdds, QStringLiteral("cmdYosoKaime"), QStringLiteral("予想買目"), {10620, 4620, 1460, 400});
    cmdJyoken = NewButton(fraOdds, QStringLiteral("cmdJyoken"), QStringLiteral("買目条件指定"), {12140, 4620, 1460, 400});
    cmdChoseiSettei =
        NewButton(fraOdds, QStringLiteral("cmdChoseiSettei"), QStringLiteral("調整オッズ設定"), {13660, 4620, 1460, 400});
    cmdGraf = NewButton(fraOdds, QStringLiteral("cmdGraf"), QStringLiteral("オッズGraf"), {10620, 5100, 1460, 400});
    cmdOddsValue =
        NewButton(fraOdds, QStringLiteral("cmdOddsValue"), QStringLiteral("期待値Graf"), {12140, 5100, 1460, 400});
    cmdRecordShushi =
        NewButton(fraOdds, QStringLiteral("cmdRecordShushi"), QStringLiteral("収支表"), {13660, 5100, 1460, 400});
    // Placed on the page, with its stop button, by the vote.
    cmdTohyo = NewButton(fraOdds, QStringLiteral("cmdTohyo"), QStringLiteral("IPAT馬券購入"), {10620, 5640, 4500, 520}, {kPGothic, 10.5, true});

    // These buttons sit on the window itself, so they stay visible on every page.
    cmdV7Env = NewButton(this, QStringLiteral("cmdV7Env"), QStringLiteral("V7環境設定"), {13860, 8220, 1300, 400});
    cmdSearch = NewButton(this, QStringLiteral("cmdSearch"), QStringLiteral("時系列分析データ検索"), {12330, 8760, 2865, 400});
    cmdOddsShutoku =
        NewButton(this, QStringLiteral("cmdOddsShutoku"), QStringLiteral("最新情報取得"), {12330, 9330, 1500, 490});
    cmdClose = NewButton(this, QStringLiteral("cmdClose"), QStringLiteral("閉じる"), {13860, 9330, 1300, 490});
}

void frmBunseki::connectHandlers() {
    for (int i = 0; i < 3; ++i) {
        OnClicked(optGamen[i], QStringLiteral("frmBunseki.optGamen_Click"), [this, i] { optGamen_Click(i); });
        OnClicked(optChk2[i], QStringLiteral("frmBunseki.optChk2_Click"), [this, i] { optChk2_Click(i); });
    }
    OnClicked(cmdLostGet, QStringLiteral("frmBunseki.cmdLostGet_Click"), [this] {
        // Marks that frmShushi was opened to fetch the loss amount; cmdRecordShushi clears the
        // mark before opening the same window.
        gLostGetMode = QStringLiteral("1");
        showTool(form::frmShushi);
    });
    OnClicked(cmdTohyo, QStringLiteral("frmBunseki.cmdTohyo_Click"), [this] { cmdTohyo_Click(); });
    OnClicked(cmdClose, QStringLiteral("frmBunseki.cmdClose_Click"), [this] { cmdClose_Click(); });
    OnClicked(cmdGraf, QStringLiteral("frmBunseki.cmdGraf_Click"), [this] { cmdGraf_Click(); });
    OnClicked(cmdOddsValue, QStringLiteral("frmBunseki.cmdOddsValue_Click"), [this] { cmdOddsValue_Click(); });
    OnClicked(cmdSortSet, QStringLiteral("frmBunseki.cmdSortSet_Click"), [this] { cmdSortSet_Click(); });
    OnClicked(cmdV7Env, QStringLiteral("frmBunseki.cmdV7Env_Click"), [this] { cmdV7Env_Click(); });
    // Their work is guarded once more inside, between the buttons going off and on
    // again, so that the buttons come back after a failure.
    OnClicked(UpDown1_Up, QStringLiteral("frmBunseki.UpDown1_UpClick"), [this] { UpDown1_UpClick(); });
    OnClicked(UpDown1_Down, QStringLiteral("frmBunseki.UpDown1_DownClick"), [this] { UpDown1_DownClick(); });
    OnClicked(cmdOddsShutoku, QStringLiteral("frmBunseki.cmdOddsShutoku_Click"), [this] { cmdOddsShutoku_Click(); });

    for (const Launcher& l : kLaunchers) {
        const QString name = QLatin1String(l.button), form = l.form;
        // These have handlers of their own.
        if (name == QLatin1String("cmdGraf") || name == QLatin1String("cmdOddsValue") || name == QLatin1String("cmdLostGet"))
            continue;
        // A launcher button that does not exist yet is skipped without a handler.
        if (auto* b = findChild<QPushButton*>(name))
            OnClicked(b, QStringLiteral("frmBunseki.") + name + QStringLiteral("_Click"), [this, name, form] {
                if (name == QLatin1String("cmdRecordShushi"))
                    gLostGetMode.clear();
                showTool(form);
            });
    }

    // Each part's Tick runs under its own Guard, so a failing part does not stop the others
    // ticking.
    connect(Timer1, &QTimer::timeout, this, [this] {
        for (BunsekiPart* p : parts())
            Guard(QStringLiteral("frmBunseki.Timer1_Timer"), [&] { p->Tick(*this); });
    });
}

frmBunseki::~frmBunseki() = default;

// Raw pointers whose parts stay owned by mParts.
QVector<BunsekiPart*> frmBunseki::parts() const {
    QVector<BunsekiPart*> out;
    for (const auto& p : mParts)
        out.append(p.get());
    return out;
}

// Failures are reported as "frmBunseki.<name>" and stop only the failing part's hook; the other
// parts still run theirs.
void frmBunseki::step(const char* name, const std::function<void(BunsekiPart&)>& body) {
    for (const auto& p : mParts)
        Guard(QStringLiteral("frmBunseki.") + QLatin1String(name), [&] { body(*p); });
}

// Refresh and vote buttons are available when any part offers them, launchers when their window or
// command is registered, and every other widget always.
bool frmBunseki::available(QWidget* w) const {
    if (w == cmdOddsShutoku)
        return std::any_of(mParts.begin(), mParts.end(), [](const auto& p) { return p->HasRefresh(); });
    if (w == cmdTohyo)
        return std::any_of(mParts.begin(), mParts.end(), [](const auto& p) { return p->HasTohyo(); });
    for (const Launcher& l : kLaunchers)
        if (w->objectName() == QLatin1String(l.button))
            return IsFormAvailable(l.form) || IsCommandAvailable(l.form);
    return true;
}

void frmBunseki::Form_Load() {
    Guard(QStringLiteral("frmBunseki.Form_Load"), [this] {
        move(0, 0);
        resize(Twips(15500), Twips(10000));
        // All pages are hidden here; optGamen_Click(0) at the end shows the race card.
        for (QWidget* page : {pctShussoHyo, static_cast<QWidget*>(fraOdds), static_cast<QWidget*>(flxJKOddsData)})
            page->hide();
        // Layout comes first, because the loads that follow fill the labels it places.
        ShussoHyo->LayoutShussoHyo();
        ShussoHyo->setRace(mRace);
        step("LayoutOddsHyo", [this](BunsekiPart& p) { p.LayoutOddsHyo(*this); });
        step("LayoutKaimeHyo", [this](BunsekiPart& p) { p.LayoutKaimeHyo(*this); });
        step("LayoutHaraiInfo", [this](BunsekiPart& p) { p.LayoutHaraiInfo(*this); });
        step("LayoutV7Hyo", [this](BunsekiPart& p) { p.LayoutV7Hyo(*this); });
        JVLink1->JVInit(QStringLiteral("UNKNOWN"));
        cboToshiKin->clear();
        // 100 entries from 100 to 10000 yen, so stored index 19 means 2000 yen.
        for (int yen = 100; yen <= 10000; yen += 100)
            cboToshiKin->addItem(QString::number(yen));
        // Read only after the combo is filled, so a stored index can be checked against its count.
        readSettings();

        showRacePages(0);
        step("LoadKaime", [this](BunsekiPart& p) { p.LoadKaime(*this); });
        step("CheckDsHonmei", [this](BunsekiPart& p) { p.CheckDsHonmei(*this); });
        step("SelectFirstBetType", [this](BunsekiPart& p) { p.SelectFirstBetType(*this); });
        // setChecked does not emit clicked, so the page switch is called directly.
        optGamen[0]->setChecked(true);
        optGamen_Click(0);
    });
    // Outside the Guard, so the buttons are enabled even if loading failed. With depth 0 it counts
    // nothing and only applies availability.
    SetButtonsEnabled(true);
    Timer1->start();
}

void frmBunseki::readSettings() {
    // A stored value the control cannot take falls back to its default.
    auto flag = [](const char* key, bool def) {
        const QString v = GetSetting(QLatin1String(key), def ? QStringLiteral("True") : QStringLiteral("False"));
        if (v.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
            return true;
        if (v.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0)
            return false;
        return def;
    };
    // The last method stored as true wins: True, False, True selects method 2. When none is true,
    // method 0 is used.
    const bool chosen[] = {flag("optChk2_0", true), flag("optChk2_1", false), flag("optChk2_2", false)};
    int method = 0;
    for (int i = 0; i < 3; ++i)
        if (chosen[i])
            method = i;
    if (std::count(std::begin(chosen), std::end(chosen), true) == 0)
        method = 0;
    optChk2[method]->setChecked(true);
    // click() emits clicked, which runs optChk2_Click to show the chosen method's inputs and
    // caption.
    optChk2[method]->click();

    bool ok = false;
    const int index = GetSetting(QStringLiteral("cboToshiKin"), QStringLiteral("0")).toInt(&ok);
    // A non-number or an index outside the list selects entry 0 (100 yen).
    cboToshiKin->setCurrentIndex(ok && index >= 0 && index < cboToshiKin->count() ? index : 0);
    txtToshiKin->setText(GetSetting(QStringLiteral("txtToshiKin"), QStringLiteral("2000")));
    txtLostKin->setText(GetSetting(QStringLiteral("txtLostKin"), QStringLiteral("0")));
    txtRieki->setText(GetSetting(QStringLiteral("txtRieki"), QStringLiteral("2000")));
}

void frmBunseki::writeSettings() {
    SettingsBatch batch;
    // The combo's index is stored, not its amount; readSettings maps it back.
    SaveSetting(QStringLiteral("cboToshiKin"), QString::number(cboToshiKin->currentIndex()));
    SaveSetting(QStringLiteral("txtToshiKin"), txtToshiKin->text());
    SaveSetting(QStringLiteral("txtLostKin"), txtLostKin->text());
    SaveSetting(QStringLiteral("txtRieki"), txtRieki->text());
    for (int i = 0; i < 3; ++i)
        SaveSetting(QStringLiteral("optChk2_%1").arg(i),
                    optChk2[i]->isChecked() ? QStringLiteral("True") : QStringLiteral("False"));
    batch.write();
}

void frmBunseki::closeEvent(QCloseEvent* e) {
    // A long operation is still using the screen: close once it has ended.
    if (isBusy()) {
        // SetButtonsEnabled closes the window when the outermost operation ends.
        mCloseWhenDone = true;
        lblMsg->setText(QStringLiteral("処理が終わりしだい画面を閉じます"));
        e->ignore();
        return;
    }
    // Guards the saving against running twice if a close reaches here again after the first
    // accepted one.
    if (!mClosed) {
        mClosed = true;
        // The timer is stopped first, so no Tick runs while the parts save and close.
        Timer1->stop();
        Guard(QStringLiteral("frmBunseki.Form_QueryUnload"), [this] { writeSettings(); });
        step("SaveKaime", [this](BunsekiPart& p) { p.SaveKaime(*this); });
        step("Closing", [this](BunsekiPart& p) { p.Closing(*this); });
    }
    e->accept();
}

// Method 0 uses the unit-amount combo, method 1 the total amount, and method 2 the profit target
// together with the loss inputs and the loss-fetch button.
void frmBunseki::optChk2_Click(int index) {
    // Which inputs each method uses, and the caption of its amount.
    static const char* const captions[] = {"馬券１単位の金額", "投資総額", "利益予定金額"};
    for (int i = 0; i < 3; ++i)
        SetTextColour(optChk2[i], i == index ? QColor(255, 0, 0) : QColor(0, 0, 0));
    const bool recovery = index == 2;
    for (QWidget* w : {static_cast<QWidget*>(lblLostkin), static_cast<QWidget*>(txtLostKin),
                       static_cast<QWidget*>(cmdLostGet), static_cast<QWidget*>(lblY1)})
        w->setVisible(recovery);
    lblKin->setText(QString::fromUtf8(captions[index]));
    cboToshiKin->setVisible(index == 0);
    txtToshiKin->setVisible(index == 1);
    txtRieki->setVisible(recovery);
}

void frmBunseki::optGamen_Click(int index) {
    QWidget* pages[] = {pctShussoHyo, fraOdds, flxJKOddsData};
    for (int i = 0; i < 3; ++i) {
        SetTextColour(optGamen[i], i == index ? QColor(255, 0, 0) : QColor(0, 0, 0));
        pages[i]->setVisible(i == index);
    }
    // Display-order settings belong only to the time-series page.
    cmdSortSet->setVisible(index == 2);
}

// For example, off, off gives depth 2; the first on leaves depth 1 and the buttons stay off, and
// the second on brings it to 0 and switches them on.
void frmBunseki::SetButtonsEnabled(bool enabled) {
    // Operations nest (the bet-type change inside a rebuild): the buttons come
    // back when the outermost one ends. An end without a start counts nothing.
    if (!enabled)
        ++mBusyDepth;
    else if (mBusyDepth > 0)
        --mBusyDepth;
    enabled = mBusyDepth == 0;
    for (const char* name : kSwitchedButtons)
        if (auto* w = findChild<QWidget*>(QLatin1String(name)))
            w->setEnabled(enabled && available(w));
    // Launchers outside the switched set (their windows may not be part of this build).
    for (QWidget* w : {static_cast<QWidget*>(cmdV7Env), static_cast<QWidget*>(cmdSortSet)})
        w->setEnabled(available(w));
    if (enabled && mCloseWhenDone)
        QTimer::singleShot(0, this, [this] { close(); });
}

void frmBunseki::rebuildV7() {
    // The honmei state is reset before the parts recheck it.
    mHonmeiFlag = QStringLiteral("-");
    pctHonmei->hide();
    step("CheckHonmei", [this](BunsekiPart& p) { p.CheckHonmei(*this); });
    step("CalcV7", [this](BunsekiPart& p) { p.CalcV7(*this); });
    step("ShowAtamaKoho", [this](BunsekiPart& p) { p.ShowAtamaKoho(*this); });
}

// The largest bet type any part reports, or 0 when none is selected.
int frmBunseki::selectedBetType() const {
    int betType = 0;
    for (const auto& p : mParts)
        betType = std::max(betType, p->SelectedBetType(*this));
    return betType;
}

void frmBunseki::showRacePages(int sortOrder) {
    step("ShowRaceInfo", [this](BunsekiPart& p) { p.ShowRaceInfo(*this); });
    showJKOddsData();
    rebuildV7();
    ShussoHyo->LoadShussoHyo(sortOrder);
}

void frmBunseki::showJKOddsData() {
    // Painting is held off while the parts fill the table, so it is redrawn once at the end.
    flxJKOddsData->setUpdatesEnabled(false);
    step("ShowJKOddsData", [this](BunsekiPart& p) { p.ShowJKOddsData(*this); });
    flxJKOddsData->setUpdatesEnabled(true);
}

void frmBunseki::loadOddsTable() {
    // Nothing is loaded while no bet type is selected (0).
    if (const int betType = selectedBetType(); betType > 0)
        step("LoadOddsHyo", [&](BunsekiPart& p) { p.LoadOddsHyo(*this, betType, QStringLiteral("2")); });
}

void frmBunseki::RebuildRace() {
    ShussoHyo->setRace(mRace);
    loadOddsTable();
    // The card keeps the sort order the user has selected.
    showRacePages(ShussoHyo->selectedSort());
    step("LoadKaime", [this](BunsekiPart& p) { p.LoadKaime(*this); });
    step("CheckDsHonmei", [this](BunsekiPart& p) { p.CheckDsHonmei(*this); });
}

void frmBunseki::RebuildAfterRefresh() {
    ShussoHyo->setRace(mRace);
    showRacePages(ShussoHyo->selectedSort());
    // The allocation table is saved and loaded again after a refresh, and the odds table is
    // reloaded last.
    step("SaveKaime", [this](BunsekiPart& p) { p.SaveKaime(*this); });
    step("LoadKaime", [this](BunsekiPart& p) { p.LoadKaime(*this); });
    step("CheckDsHonmei", [this](BunsekiPart& p) { p.CheckDsHonmei(*this); });
    loadOddsTable();
}

void frmBunseki::UpDown1_UpClick() {
    // Going up needs no check: the number < 1 test in moveRace stops at race 1.
    moveRace("UpDown1_UpClick", -1, [](int, const QString&) { return true; });
}

void frmBunseki::UpDown1_DownClick() {
    // Going down stops after race 12 or when the RACE table has no such race. kaisaibi is split
    // into a year (its first 4 characters) and a month-day (the next 4).
    moveRace("UpDown1_DownClick", 1, [this](int number, const QString& next) {
        return number <= 12 &&
               DB().scalar(QStringLiteral("SELECT count(*) AS CNT FROM RACE WHERE Year = ? AND MonthDay = ? "
                                          "AND JyoCD = ? AND RaceNum = ?"),
                           {mRace.kaisaibi.left(4), mRace.kaisaibi.mid(4, 4), mRace.kaijyoNo, next})
                       .toInt() != 0;
    });
}

void frmBunseki::moveRace(const char* handler, int by,
                          const std::function<bool(int number, const QString& raceNo)>& exists) {
    // A race change is ignored while another operation is running.
    if (isBusy())
        return;
    SetButtonsEnabled(false);
    Guard(QStringLiteral("frmBunseki.") + QLatin1String(handler), [&] {
        // The allocation table of the race shown is stored even when there is no race to go to.
        step("SaveKaime", [this](BunsekiPart& p) { p.SaveKaime(*this); });
        // Race "05" moved down gives 6, and "06" is looked up. A race number that is not a number
        // reads as 0.
        const int number = mRace.raceNo.toInt() + by;
        const QString next = TwoDigits(number);
        if (number < 1 || !exists(number, next))
            return;
        mRace.raceNo = next;
        gRaceNo = next;
        RebuildRace();
    });
    SetButtonsEnabled(true);
}

// Only the first part that offers a refresh runs it.
void frmBunseki::cmdOddsShutoku_Click() {
    if (isBusy())
        return;
    for (const auto& p : mParts)
        if (p->HasRefresh()) {
            p->Refresh(*this);
            return;
        }
}

// Only the first part that offers voting handles it.
void frmBunseki::cmdTohyo_Click() {
    for (const auto& p : mParts)
        if (p->HasTohyo()) {
            p->Tohyo(*this);
            return;
        }
}

void frmBunseki::cmdClose_Click() { close(); }

void frmBunseki::cmdSortSet_Click() {
    frmJKSortSettei dialog(this);
    ShowModal(dialog);
    // Reloads the table so the sort settings just edited take effect.
    showJKOddsData();
}

void frmBunseki::cmdV7Env_Click() {
    {
        // Scoped so that the dialog is destroyed before the table and V7 are rebuilt.
        frmV7Env dialog(MainWindow());
        ShowModal(dialog);
    }
    showJKOddsData();
    rebuildV7();
}

void frmBunseki::showTool(const QString& form) {
    // A modal window opens through its command and returns once it has closed.
    if (IsFormAvailable(form))
        ShowForm(form);
    else
        RunCommand(form);
}

void frmBunseki::cmdGraf_Click() {
    // Both graph buttons refuse to open while no odds have been fetched.
    if (oddsTableEmpty()) {
        Warn(QStringLiteral("オッズが取得されていません。"));
        return;
    }
    showTool(form::frmGra);
}

void frmBunseki::cmdOddsValue_Click() {
    if (oddsTableEmpty()) {
        Warn(QStringLiteral("オッズが取得されていません。"));
        return;
    }
    showTool(form::frmYoso);
}

// Must run before any frmBunseki is built, since the window only creates the parts already
// registered. The order of registration here is the order in which the parts run each step.
void RegisterAnalysisForms() {
    RegisterForm(form::frmBunseki, [] { return new frmBunseki; });
    RegisterForm(form::frmGra, [] { return new frmGra; });
    RegisterForm(form::frmYoso, [] { return new frmYoso; });
    RegisterBunsekiPart(MakeHeaderPart);
    RegisterBunsekiPart(MakeJKOddsPart);
    RegisterBunsekiPart(MakeV7Part);
    RegisterBunsekiPart(MakeOddsPagePart);
    RegisterBunsekiPart(MakeShushiPart);
    RegisterTohyoPart();
}

}  // namespace koravel
