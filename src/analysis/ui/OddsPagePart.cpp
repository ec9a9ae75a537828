/*
 * Builds and runs the odds page: the bet-type options, the odds table over gOddsHyo, and the
 * allocation table over gKaimeHyo with its six totals. The piece is also the current KaimeScreen.
 * It registers in LayoutKaimeHyo and unregisters on Closing or destruction, so other code can ask
 * it to reallocate, redraw or name the race. Clicks run under named guards, and loads and
 * allocation run through withButtonsOff. mScreen is a QPointer, so handlers and the allocation's
 * yield see a screen that has gone. LoadKaime reads the race's stored rows, and SaveKaime writes
 * them back only after a load has succeeded.
 */
#include "analysis/ui/OddsPagePart.h"

#include "analysis/ui/TohyoPart.h"
#include "analysis/ui/frmBunseki.h"
#include "betting/KaimeBuild.h"
#include "betting/KaimeHyo.h"
#include "betting/ui/KaimeScreen.h"
#include "betting/KaimeStore.h"
#include "betting/OddsHyo.h"
#include "betting/ui/ctlKaimeHyo.h"
#include "betting/ui/ctlOddsHyo.h"
#include "platform/ui/Kit.h"
#include "platform/prompt/MsgBox.h"
#include "shell/FormNames.h"
#include "shell/ui/Forms.h"
#include "shell/ui/Handlers.h"
#include "shell/ReportError.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <algorithm>
#include <array>

namespace koravel {

namespace {

// The page's faces: its buttons, the smaller sort buttons, its bold titles and totals.
const Face kButtonFace{kPGothic, 9};
const Face kSortFace{kPGothic, 8.5};
const Face kBoldFace{kPGothic, 9, true};

// Runs `body` with the screen's buttons off, unless a longer operation has them off already.
template <typename Body>
void withButtonsOff(frmBunseki& s, Body&& body) {
    const bool own = !s.isBusy();
    if (own)
        s.SetButtonsEnabled(false);
    struct Restore {
        frmBunseki& s;
        bool own;
        ~Restore() {
            if (own)
                s.SetButtonsEnabled(true);
        }
    } restore{s, own};
    body();
}

// The totals: caption, label, in three columns of two lines.
struct Total {
    // text is a pointer to the KaimeGokei member that fills the label.
    const char* caption;
    const char* name;
    QString KaimeGokei::*text;
};
// Item i goes in column i % 3 and line i / 3, so 点数 sits above 投資金額合計.
const Total kTotals[6] = {
    {"点数", "lblKaimeSuu", &KaimeGokei::KaimeSuu},
    {"平均回収率", "lblKaisyuRitu", &KaimeGokei::KaisyuRitu},
    {"調整平均回収率", "lblChoseiKaisyuRitu", &KaimeGokei::ChoseiKaisyuRitu},
    {"投資金額合計", "lblTotalToshikin", &KaimeGokei::TotalToshikin},
    {"払戻金額合計", "lblTotalHaraimodoshi", &KaimeGokei::TotalHaraimodoshi},
    {"収支金額合計", "lblShushi", &KaimeGokei::Shushi},
};

class OddsPagePart : public BunsekiPart, public KaimeScreen {
public:
    // Unregisters only if no other screen has registered since.
    ~OddsPagePart() override {
        if (CurrentKaimeScreen() == this)
            SetKaimeScreen(nullptr);
    }

    void LayoutOddsHyo(frmBunseki& s) override;
    void LayoutKaimeHyo(frmBunseki& s) override;
    void LoadOddsHyo(frmBunseki& s, int shubetu, const QString& order) override;
    void SelectFirstBetType(frmBunseki& s) override;
    int SelectedBetType(const frmBunseki&) const override;
    void LoadKaime(frmBunseki& s) override;
    void SaveKaime(frmBunseki& s) override;
    void Closing(frmBunseki&) override {
        if (CurrentKaimeScreen() == this)
            SetKaimeScreen(nullptr);
    }

    bool CalcHaibun() override;
    void ShowKaimeGokei() override;
    void ShowKaimeHyo() override;
    // Once the screen is gone, the base class supplies the race.
    RaceKey KaimeRace() const override { return mScreen ? mScreen->race() : KaimeScreen::KaimeRace(); }

private:
    void optKachishiki_Click(int index);
    void cmdSort1_Click(int index);
    void cmdAddShitei_Click();
    void cmdCalc_Click();
    void cmdKaimeClear_Click();
    void cmdKaimeSort1_Click(int index);
    void cmdDel_Click(int row);
    void lblKaimeKonyuKin_Click(int row);
    HaibunInputs inputs() const;

    QPointer<frmBunseki> mScreen;
    int mOddsShubetu = 1;     // the bet type of the odds table's rows
    QString mKaimeSort;       // "1" by purchase odds, "2" by bet type, "" after a clear
    bool mKaimeLoaded = false;  // the race's stored rows have been read into the table
    QString mSkipText;        // the message label's text about rows left out

    std::array<QRadioButton*, kShubetuCount + 1> optKachishiki{};  // 1 .. 8
    std::array<QPushButton*, 3> cmdSort1{};
    QPushButton* cmdAllselect = nullptr;
    QPushButton* cmdClear = nullptr;
    QPushButton* cmdAddShitei = nullptr;
    QPushButton* cmdCalc = nullptr;
    QPushButton* cmdKaimeClear = nullptr;
    std::array<QPushButton*, 2> cmdKaimeSort1{};
    ctlOddsHyo* OddsHyo = nullptr;
    ctlKaimeHyo* KaimeHyo = nullptr;
    std::array<QLabel*, 6> lblTotals{};
};

void OddsPagePart::LayoutOddsHyo(frmBunseki& s) {
    mScreen = &s;
    QWidget* page = s.fraOdds;
    // The screen asks this hook whether the odds table is empty; it reads the global table.
    s.oddsTableEmpty = [] { return gOddsHyo.empty(); };

    NewLabel(page, QStringLiteral("lblOddsHyo"), QStringLiteral("【オッズ表】"), {1000, 120, 1200, 300}, kBoldFace);

    // The bet types down the left; a group of their own, apart from the page's other options.
    auto* types = Named(new QWidget(page), QStringLiteral("fraKachishiki"));
    PlaceTwips(types, 30, 500, 950, 345 * kShubetuCount);
    for (int t = 1; t <= kShubetuCount; ++t) {
        auto* o = NewOption(types, QStringLiteral("optKachishiki_%1").arg(t), KachishikiName(t), {30, 345 * (t - 1), 920, 300});
        // Each option loads its own bet type's table in order "2".
        OnClicked(o, QStringLiteral("frmBunseki.optKachishiki_Click"), [this, t] { optKachishiki_Click(t); });
        optKachishiki[size_t(t)] = o;
    }

    const char* const sorts[] = {"▼買目順", "▼オッズ順", "▼V7印順"};
    // Button i asks for order i + 1, so ▼オッズ順 gives "2", the same order the options load.
    const int sortLeft[] = {2250, 3340, 4430}, sortWidth[] = {1040, 1040, 1040};
    for (int i = 0; i < 3; ++i) {
        cmdSort1[size_t(i)] = NewButton(page, QStringLiteral("cmdSort1_%1").arg(i), QString::fromUtf8(sorts[i]),
                                        {sortLeft[i], 90, sortWidth[i], 360}, kSortFace);
        OnClicked(cmdSort1[size_t(i)], QStringLiteral("frmBunseki.cmdSort1_Click"), [this, i] { cmdSort1_Click(i); });
    }

    OddsHyo = new ctlOddsHyo(gOddsHyo, page);
    OddsHyo->LayoutOddsHyo();

    cmdAllselect = NewButton(page, QStringLiteral("cmdAllselect"), QStringLiteral("全選択"), {1000, 5760, 1100, 380}, kButtonFace);
    cmdClear = NewButton(page, QStringLiteral("cmdClear"), QStringLiteral("□選択クリア"), {2160, 5760, 1500, 380}, kButtonFace);
    cmdAddShitei =
        NewButton(page, QStringLiteral("cmdAddShitei"), QStringLiteral("選択買目追加"), {3780, 5760, 1830, 380}, kButtonFace);
    // The selection lives in gOddsHyo, so the view is redrawn after every change.
    OnClicked(cmdAllselect, QStringLiteral("frmBunseki.cmdAllselect_Click"), [this] {
        SetAllSentaku(gOddsHyo, true);
        OddsHyo->redraw();
    });
    OnClicked(cmdClear, QStringLiteral("frmBunseki.cmdClear_Click"), [this] {
        SetAllSentaku(gOddsHyo, false);
        OddsHyo->redraw();
    });
    OnClicked(cmdAddShitei, QStringLiteral("frmBunseki.cmdAddShitei_Click"), [this] { cmdAddShitei_Click(); });
}

void OddsPagePart::LayoutKaimeHyo(frmBunseki& s) {
    mScreen = &s;
    QWidget* page = s.fraOdds;
    // Registering here lets allocation code started elsewhere redraw this page.
    SetKaimeScreen(this);

    NewLabel(page, QStringLiteral("lblKaimeHyo"), QStringLiteral("【資金配分表】"), {6000, 120, 1700, 300}, kBoldFace);

    cmdKaimeSort1[0] =
        NewButton(page, QStringLiteral("cmdKaimeSort1_0"), QStringLiteral("▼オッズ順"), {8000, 90, 1150, 360}, kSortFace);
    cmdKaimeSort1[1] =
        NewButton(page, QStringLiteral("cmdKaimeSort1_1"), QStringLiteral("▼買目順"), {9210, 90, 1150, 360}, kSortFace);
    cmdCalc = NewButton(page, QStringLiteral("cmdCalc"), QStringLiteral("購入金再計算"), {10540, 90, 1500, 360}, kButtonFace);
    cmdKaimeClear =
        NewButton(page, QStringLiteral("cmdKaimeClear"), QStringLiteral("配分表クリア"), {12100, 90, 1500, 360}, kButtonFace);
    for (int i = 0; i < 2; ++i)
        OnClicked(cmdKaimeSort1[size_t(i)], QStringLiteral("frmBunseki.cmdKaimeSort1_Click"), [this, i] { cmdKaimeSort1_Click(i); });
    OnClicked(cmdCalc, QStringLiteral("frmBunseki.cmdCalc_Click"), [this] { cmdCalc_Click(); });
    OnClicked(cmdKaimeClear, QStringLiteral("frmBunseki.cmdKaimeClear_Click"), [this] { cmdKaimeClear_Click(); });

    KaimeHyo = new ctlKaimeHyo(gKaimeHyo, page);
    KaimeHyo->LayoutKaimeHyo();
    On(KaimeHyo, &ctlKaimeHyo::cmdDelClicked, QStringLiteral("frmBunseki.cmdDel_Click"), [this](int row) { cmdDel_Click(row); });
    On(KaimeHyo, &ctlKaimeHyo::lblKaimeKonyuKinClicked, QStringLiteral("frmBunseki.lblKaimeKonyuKin_Click"),
       [this](int row) { lblKaimeKonyuKin_Click(row); });

    // The totals under the table.
    auto* box = Named(new QFrame(page), QStringLiteral("fraGokei"));
    box->setFrameShape(QFrame::StyledPanel);
    PlaceTwips(box, 6000, 3840, 8760, 660);
    const int lefts[] = {6060, 8980, 11900};
    for (int i = 0; i < 6; ++i) {
        // For example, item 4 goes at left 8980 and top 4185.
        const int left = lefts[i % 3], top = 3885 + 300 * (i / 3);
        NewLabel(page, QStringLiteral("lblGokeiTitle_%1").arg(i), QString::fromUtf8(kTotals[i].caption),
                 {left, top, 1440, 270});
        QLabel* value = NewLabel(page, QLatin1String(kTotals[i].name), {}, {left + 1440, top, 1280, 270}, kBoldFace);
        value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        lblTotals[size_t(i)] = value;
    }
    // The totals show the table's current content as soon as the labels exist.
    ShowKaimeGokei();
}

void OddsPagePart::LoadOddsHyo(frmBunseki& s, int shubetu, const QString& order) {
    // The type is stored before the load, so rows added later carry the type last asked for.
    mOddsShubetu = shubetu;
    struct Redraw {
        ctlOddsHyo* view;
        int shubetu;
        // The table is redrawn on leaving, even when the load throws, so the view matches what
        // gOddsHyo holds.
        ~Redraw() {
            if (view)
                view->ShowOddsHyo(shubetu);
        }
    } redraw{OddsHyo, shubetu};
    koravel::LoadOddsHyo(gOddsHyo, s.race(), shubetu, order);
}

void OddsPagePart::SelectFirstBetType(frmBunseki&) {
    if (!optKachishiki[1])
        return;
    optKachishiki[1]->setChecked(true);
    // Runs the handler directly, under the click's guard name, so bet type 1 loads even if the
    // option was already checked.
    Guard(QStringLiteral("frmBunseki.optKachishiki_Click"), [this] { optKachishiki_Click(1); });
}

int OddsPagePart::SelectedBetType(const frmBunseki&) const {
    for (int t = 1; t <= kShubetuCount; ++t)
        if (optKachishiki[size_t(t)] && optKachishiki[size_t(t)]->isChecked())
            return t;
    // Returns 0 when no option is checked or the options were never built.
    return 0;
}

void OddsPagePart::optKachishiki_Click(int index) {
    if (!mScreen)
        return;
    withButtonsOff(*mScreen, [&] {
        LoadOddsHyo(*mScreen, index, QStringLiteral("2"));
    });
}

void OddsPagePart::cmdSort1_Click(int index) {
    if (!mScreen)
        return;
    // Sorting needs a bet type; with none checked the click does nothing.
    const int shubetu = SelectedBetType(*mScreen);
    if (shubetu == 0)
        return;
    withButtonsOff(*mScreen, [&] {
        LoadOddsHyo(*mScreen, shubetu, QString::number(index + 1));
    });
}

HaibunInputs OddsPagePart::inputs() const {
    HaibunInputs in;
    // The method is the index of the last checked of the three options, or -1 when none is
    // checked.
    in.method = -1;
    for (int i = 0; i < 3; ++i)
        if (mScreen->optChk2[size_t(i)]->isChecked())
            in.method = i;
    // The unit is read only when the combo has a selection.
    if (mScreen->cboToshiKin->currentIndex() >= 0)
        in.unit = ParseYenText(mScreen->cboToshiKin->currentText());
    in.toshiKin = mScreen->txtToshiKin->text();
    in.lostKin = mScreen->txtLostKin->text();
    in.rieki = mScreen->txtRieki->text();
    in.choseiPer = ChoseiPer();
    return in;
}

bool OddsPagePart::CalcHaibun() {
    // Refuses while the table is busy or once the screen is gone, and returns false.
    if (!mScreen || KaimeHyoBusy(gKaimeHyo))
        return false;
    frmBunseki& s = *mScreen;
    HaibunHooks hooks;
    hooks.warn = Warn;
    // Between steps, the allocation shows the amounts so far and lets events run. It then takes
    // the lost amount, profit and adjustment from the live controls, so edits made during the run
    // count. The total, unit and method stay as they were when it started.
    hooks.yield = [this](HaibunInputs& in) {
        if (KaimeHyo)
            KaimeHyo->ShowAmounts();
        QCoreApplication::processEvents();
        // The screen may have closed while events ran, so the controls are not read after that.
        if (!mScreen)
            return;
        const HaibunInputs now = inputs();
        in.lostKin = now.lostKin;
        in.rieki = now.rieki;
        in.choseiPer = now.choseiPer;
    };
    HaibunResult result;
    withButtonsOff(s, [&] { result = koravel::CalcHaibun(gKaimeHyo, inputs(), hooks); });
    // s was bound before the run, so mScreen is checked again before writing back.
    if (mScreen && result.toshiKinText)
        s.txtToshiKin->setText(*result.toshiKinText);
    // When the allocation fell back to a default unit, the combo shows its first entry.
    if (mScreen && result.unitDefaulted)
        s.cboToshiKin->setCurrentIndex(0);
    return result.ran;
}

void OddsPagePart::ShowKaimeGokei() {
    const KaimeGokei g = KaimeGokeiOf(gKaimeHyo, ChoseiPer());
    for (int i = 0; i < 6; ++i)
        if (lblTotals[size_t(i)])
            lblTotals[size_t(i)]->setText(g.*kTotals[i].text);
}

void OddsPagePart::ShowKaimeHyo() {
    if (KaimeHyo)
        KaimeHyo->ShowKaimeHyo();
}

void OddsPagePart::cmdAddShitei_Click() {
    if (KaimeHyoBusy(gKaimeHyo))
        return;
    // With nothing selected, the user is warned and the table is left unchanged.
    if (std::none_of(gOddsHyo.begin(), gOddsHyo.end(), [](const OddsHyoRec& r) { return r.Sentaku == kSentakuOn; })) {
        Warn(QStringLiteral("オッズ表の買目を選択してください。"));
        return;
    }
    KaimeAppender appender(gKaimeHyo);
    for (const OddsHyoRec& r : gOddsHyo)
        if (r.Sentaku == kSentakuOn)
            appender.AppendRow(mOddsShubetu, KachishikiName(mOddsShubetu), r);
    CalcHaibun();
    ShowKaimeGokei();
    ShowKaimeHyo();
    // The selection is cleared after the rows are added, so a second click does not add them
    // again.
    SetAllSentaku(gOddsHyo, false);
    OddsHyo->redraw();
}

void OddsPagePart::cmdCalc_Click() {
    if (KaimeHyoBusy(gKaimeHyo))
        return;
    // Fresh odds are taken into the rows before the amounts are worked out again.
    TakeLatestOdds(gKaimeHyo);
    CalcHaibun();
    ShowKaimeGokei();
    ShowKaimeHyo();
}

void OddsPagePart::cmdKaimeClear_Click() {
    // When the clear does not go ahead, the sort and view are left as they were.
    if (!ClearKaimeHyo(gKaimeHyo))
        return;
    // An empty sort tells the next load that no sort was chosen.
    mKaimeSort.clear();
    ShowKaimeGokei();
    ShowKaimeHyo();
}

void OddsPagePart::cmdKaimeSort1_Click(int index) {
    if (gKaimeHyo.empty())
        return;
    // The sort is remembered only when the sort ran.
    if (!(index == 0 ? SortKaimeByOdds(gKaimeHyo) : SortKaimeByKaime(gKaimeHyo)))
        return;
    mKaimeSort = index == 0 ? QStringLiteral("1") : QStringLiteral("2");
    ShowKaimeHyo();
}

void OddsPagePart::cmdDel_Click(int row) {
    // A vote reads the rows by number: a row taken out under it would make it skip the next.
    if (row < 0 || row >= int(gKaimeHyo.size()) || TohyoRunning())
        return;
    gKaimeHyo.erase(gKaimeHyo.begin() + row);
    ShowKaimeGokei();
    ShowKaimeHyo();
}

void OddsPagePart::lblKaimeKonyuKin_Click(int row) {
    // The amount of a row stays as the running allocation sets it.
    if (row < 0 || row >= int(gKaimeHyo.size()) || KaimeHyoBusy(gKaimeHyo))
        return;
    // gKaimeIndex counts from 1. An amount that cannot be parsed opens the form with an empty
    // Money.
    gKaimeIndex = short(row + 1);
    gKonyuKin = Money::Parse(gKaimeHyo[size_t(row)].KonyuKin).value_or(Money());
    ShowForm(form::frmKin);
}

void OddsPagePart::LoadKaime(frmBunseki& s) {
    // The flag drops first, so after a failed load SaveKaime cannot write the table over the
    // race's stored rows.
    mKaimeLoaded = false;
    int skipped = 0;
    try {
        skipped = koravel::LoadKaime(s.race(), gKaimeHyo, mKaimeSort);
    } catch (...) {
        // Nothing of the race shown before stays in view.
        ShowKaimeHyo();
        ShowKaimeGokei();
        throw;
    }
    mKaimeLoaded = true;
    ShowKaimeHyo();
    ShowKaimeGokei();
    // Only a skip message of this page's own is taken back; another part's message stays.
    if (!mSkipText.isEmpty() && s.lblMsg->text() == mSkipText)
        s.lblMsg->clear();
    mSkipText.clear();
    if (skipped > 0) {
        mSkipText = QStringLiteral("保存されていた買目のうち %1 件は読み込めないため除きました").arg(skipped);
        s.lblMsg->setText(mSkipText);
    }
}

void OddsPagePart::SaveKaime(frmBunseki& s) {
    // Until the race's stored rows have been read, the table holds nothing of this race.
    if (!mKaimeLoaded)
        return;
    koravel::SaveKaime(s.race(), gKaimeHyo);
}

}  // namespace

std::unique_ptr<BunsekiPart> MakeOddsPagePart() { return std::make_unique<OddsPagePart>(); }

}  // namespace koravel
