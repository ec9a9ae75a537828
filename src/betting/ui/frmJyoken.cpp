/*
 * Builds combinations for the race that was current when the window opened, from a chosen pattern
 * and bet type, and adds them to gKaimeHyo. Each pattern option shows one frame: horse check boxes
 * for box, flow and formation, or from–to lists for popularity, odds and DM rank. Clicking an
 * option in one group enables only the options of the other group that fit it, and refills the
 * lists for the chosen pair. Form_Load records the race, the bet types that have odds and the
 * runners, then restores the pattern first and the bet type second. OK checks the race is
 * unchanged, saves the choices, calls the builder for the pattern, and allocates only when the
 * builder succeeds.
 */
#include "betting/ui/frmJyoken.h"

#include "betting/BetTypes.h"
#include "betting/KaimeBuild.h"
#include "betting/KaimeHyo.h"
#include "betting/ui/KaimeScreen.h"
#include "betting/OddsHyo.h"
#include "platform/settings/Settings.h"
#include "platform/ui/Kit.h"
#include "platform/prompt/MsgBox.h"
#include "shell/ui/Forms.h"
#include "shell/Globals.h"
#include "shell/ui/Handlers.h"
#include "shell/ReportError.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <algorithm>
#include <vector>

namespace koravel {

namespace {

constexpr int kWidth = 7800;
constexpr int kHeight = 9600;

// Slot 0 is empty, so the names are indexed by pattern number 1 to kPatterns, the same numbering
// frameOf and chosenPattern use.
const char* const kPatternNames[frmJyoken::kPatterns + 1] = {"", "ボックス", "流し", "人気範囲", "オッズ範囲", "フォーメーション", "DM順位範囲"};
// Popularity ranks of each bet type: its combinations with 18 runners and 8 brackets.
constexpr int kNinkiCount[kShubetuCount + 1] = {0, 18, 18, 36, 153, 153, 306, 816, 4896};

// Bet types a pattern allows.
bool patternAllows(int p, int t) {
    // Patterns 1, 2 and 5 (box, flow, formation) need a horse-combination type, 3 and 4 accept any
    // bet type, and 6 accepts only single-horse types. optPattern_Click uses this function;
    // optKachishiki_Click applies its own rules.
    switch (p) {
    case 1:
    case 2:
    case 5: return IsHorseComboType(t);
    case 3:
    case 4: return IsShubetu(t);
    case 6: return IsSingleHorseType(t);
    default: return false;
    }
}

// The stored list position; one the list cannot take falls back to the default.
void restoreIndex(QComboBox* box, const QString& key, int defaultIndex) {
    // A missing, unreadable or out-of-range stored value falls back to the default, capped at the
    // last item. For example, a stored "400" in an 18-item list with default 5 gives index 5. An
    // empty list gives min(default, -1) = -1, which leaves no current item.
    bool ok = false;
    const int stored = GetSetting(key, QString::number(defaultIndex)).trimmed().toInt(&ok);
    box->setCurrentIndex(ok && stored >= 0 && stored < box->count() ? stored : std::min(defaultIndex, box->count() - 1));
}

// The keys end in the bet type number, for example "cboNinkiFrom4", so each bet type keeps its own
// range.
void storeIndexes(const QString& from, const QString& to, int t, const QComboBox* a, const QComboBox* b) {
    SaveSetting(from + QString::number(t), QString::number(a->currentIndex()));
    SaveSetting(to + QString::number(t), QString::number(b->currentIndex()));
}

// A list's value as a whole number; 0 when the list is empty.
int listNumber(const QComboBox* box) { return box->currentText().toInt(); }

// The window's face at the sizes it uses.
const Face kOptionFace{kUIGothic, 9};
const Face kHorseFace{kUIGothic, 9.75, true};
const Face kHeadFace{kUIGothic, 11.25, true};
const Face kListFace{kUIGothic, 9.75};

// The check box starts with no caption; Form_Load gives each one its horse's mark.
QCheckBox* check(QWidget* parent, const QString& name, int left, int top) {
    return NewCheckBox(parent, name, {}, {left, top, 560, 270}, kOptionFace);
}

// The rows are 310 twips apart, starting at 530 for horse 1, so horse 18 sits at 5800.
int rowTop(int i) { return 310 * i + 220; }

// Options across their frame, each as wide as its caption, the space left shared between them.
void spreadOptions(const std::vector<QRadioButton*>& options) {
    // An empty list would have no frame to measure against.
    if (options.empty())
        return;
    // All options are assumed to share the first option's frame.
    QWidget* frame = options.front()->parentWidget();
    const int left = Twips(90), width = frame->width() - 2 * Twips(90);
    int used = 0;
    for (QRadioButton* o : options)
        used += o->sizeHint().width();
    // The leftover width is shared evenly, and the remainder of the integer division stays at the
    // right edge. For example, a width of 600 with 420 used by 6 options gives a gap of 30. When
    // the captions are wider than the frame, the gap is 0 and the options run past the edge.
    const int gap = std::max(0, (width - used) / int(options.size()));
    int x = left;
    for (QRadioButton* o : options) {
        const int w = o->sizeHint().width();
        // Each option's box takes its caption width plus the gap, so the next one starts where
        // this one ends.
        o->setGeometry(x, Twips(300), w + gap, Twips(300));
        x += w + gap;
    }
}

}  // namespace

// Every frame and widget is created up front. The three horse frames share one rectangle, and the
// three range frames share another, so optPattern_Click shows only one of them at a time.
frmJyoken::frmJyoken(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("frmJyoken"));
    SetUpFixedWindow(this, QStringLiteral("買目条件指定"), kWidth, kHeight, CloseBox::Hidden, UiFont(kUIGothic, 9));

    fraPattern = NewFrame(this, QStringLiteral("fraPattern"), QStringLiteral("指定パターン"), {90, 90, 7500, 700}, kOptionFace);
    for (int p = 1; p <= kPatterns; ++p) {
        auto* o = NewOption(fraPattern, QStringLiteral("optPattern_%1").arg(p), QString::fromUtf8(kPatternNames[p]), {},
                            {kUIGothic, 8.25});
        OnClicked(o, QStringLiteral("frmJyoken.optPattern_Click"), [this, p] { optPattern_Click(p); });
        optPattern[size_t(p)] = o;
    }
    fraKachishiki = NewFrame(this, QStringLiteral("fraKachishiki"), QStringLiteral("賭式"), {90, 840, 7500, 700}, kOptionFace);
    for (int t = 1; t <= kShubetuCount; ++t) {
        auto* o = NewOption(fraKachishiki, QStringLiteral("optKachishiki_%1").arg(t), KachishikiName(t), {}, kOptionFace);
        OnClicked(o, QStringLiteral("frmJyoken.optKachishiki_Click"), [this, t] { optKachishiki_Click(t); });
        optKachishiki[size_t(t)] = o;
    }
    // Skips slot 0, which is never filled. This runs only after both groups exist, because it
    // measures each caption's sizeHint.
    spreadOptions({optPattern.begin() + 1, optPattern.end()});
    spreadOptions({optKachishiki.begin() + 1, optKachishiki.end()});

    fraBox = NewFrame(this, QStringLiteral("fraBox"), QStringLiteral("ボックス"), {90, 1620, 7500, 6630}, kOptionFace);
    fraNagashi = NewFrame(this, QStringLiteral("fraNagashi"), QStringLiteral("流し"), {90, 1620, 7500, 6630}, kOptionFace);
    fraChakuJyunShiteiBox = NewFrame(this, QStringLiteral("fraChakuJyunShiteiBox"), QStringLiteral("フォーメーション"),
                                     {90, 1620, 7500, 6630}, kOptionFace);
    // These heads start empty; setHeads gives them text for the chosen bet type.
    lbl1chaku = NewLabel(fraChakuJyunShiteiBox, QStringLiteral("lbl1chaku"), {}, {3700, 200, 560, 320}, kHeadFace);
    lbl2chaku = NewLabel(fraChakuJyunShiteiBox, QStringLiteral("lbl2chaku"), {}, {4300, 200, 560, 320}, kHeadFace);
    lbl3chaku = NewLabel(fraChakuJyunShiteiBox, QStringLiteral("lbl3chaku"), {}, {4900, 200, 560, 320}, kHeadFace);
    // The heads sit right above their column of check boxes.
    for (QLabel* head : {lbl1chaku, lbl2chaku, lbl3chaku})
        head->setAlignment(Qt::AlignLeft | Qt::AlignBottom);
    // Each horse number gets a row at the same top in all three horse frames, so the rows line up
    // when the frames are switched.
    for (int i = 1; i <= kUma; ++i) {
        const int top = rowTop(i);
        const QString n = QString::number(i);
        // Captures i, top and n by reference, and names the labels with the horse number, for
        // example "lblBoxUmaBan_3".
        const auto row = [&](QGroupBox* f, const char* uma, const char* bamei, std::array<QLabel*, kUma + 1>& u,
                             std::array<QLabel*, kUma + 1>& b) {
            u[size_t(i)] = NewLabel(f, QLatin1String(uma) + u'_' + n, {}, {150, top, 800, 270}, kHorseFace);
            b[size_t(i)] = NewLabel(f, QLatin1String(bamei) + u'_' + n, {}, {1000, top, 2600, 270}, kHorseFace);
        };
        row(fraBox, "lblBoxUmaBan", "lblBoxBamei", lblBoxUmaBan, lblBoxBamei);
        chkNo[size_t(i)] = check(fraBox, QStringLiteral("chkNo_") + n, 3700, top);
        row(fraNagashi, "lblNagashiUmaBan", "lblNagashiBamei", lblNagashiUmaBan, lblNagashiBamei);
        chkNagashiNo[size_t(i)] = check(fraNagashi, QStringLiteral("chkNagashiNo_") + n, 3700, top);
        row(fraChakuJyunShiteiBox, "lblChakujyunUmaBan", "lblChakujyunBamei", lblChakujyunUmaBan, lblChakujyunBamei);
        chkTNo1[size_t(i)] = check(fraChakuJyunShiteiBox, QStringLiteral("chkTNo1_") + n, 3700, top);
        chkTNo2[size_t(i)] = check(fraChakuJyunShiteiBox, QStringLiteral("chkTNo2_") + n, 4300, top);
        chkTNo3[size_t(i)] = check(fraChakuJyunShiteiBox, QStringLiteral("chkTNo3_") + n, 4900, top);
    }

    // Builds a frame holding two lists with a "～" between them. Each list shows up to 20 items
    // before scrolling.
    const auto range = [&](const char* name, const char* title, QComboBox*& from, QComboBox*& to, const char* fromName,
                           const char* toName) {
        QGroupBox* f = NewFrame(this, QLatin1String(name), QString::fromUtf8(title), {90, 1620, 3300, 800}, kOptionFace);
        from = NewList(f, QLatin1String(fromName), {90, 290, 1200, 360}, kListFace);
        to = NewList(f, QLatin1String(toName), {1900, 290, 1200, 360}, kListFace);
        for (QComboBox* c : {from, to})
            c->setMaxVisibleItems(20);
        NewLabel(f, QLatin1String(name) + QStringLiteral("_kara"), QStringLiteral("～"), {1500, 320, 300, 300}, kListFace);
        return f;
    };
    fraNinkiHani = range("fraNinkiHani", "人気範囲", cboNinkiFrom, cboNinkiTo, "cboNinkiFrom", "cboNinkiTo");
    fraOddsHani = range("fraOddsHani", "オッズ範囲", cboOddFrom, cboOddTo, "cboOddFrom", "cboOddTo");
    fraDMHani = range("fraDMHani", "DM範囲", cboDMFrom, cboDMTo, "cboDMFrom", "cboDMTo");

    cmdKaimeClear = NewButton(this, QStringLiteral("cmdKaimeClear"), QStringLiteral("配分クリア"), {2820, 8445, 1500, 500});
    cmdOK = NewButton(this, QStringLiteral("cmdOK"), QStringLiteral("OK"), {4425, 8445, 1500, 500});
    cmdClose = NewButton(this, QStringLiteral("cmdClose"), QStringLiteral("閉じる"), {6030, 8445, 1500, 500});
    OnClicked(cmdOK, QStringLiteral("frmJyoken.cmdOK_Click"), [this] { cmdOK_Click(); });
    OnClicked(cmdKaimeClear, QStringLiteral("frmJyoken.cmdKaimeClear_Click"), [this] { cmdKaimeClear_Click(); });
    OnClicked(cmdClose, QStringLiteral("frmJyoken.cmdClose_Click"), [this] { cmdClose_Click(); });
    // The window closes even when storing its choices failed.
    OnClicked(cmdClose, QStringLiteral("frmJyoken.cmdClose_Click"), [this] { close(); });

    // Runs only after every widget exists, because it hides, fills and checks them.
    Form_Load();
}

// Maps pattern numbers to their frames. Other numbers give nullptr, and optPattern_Click asks only
// for 1 to kPatterns.
QGroupBox* frmJyoken::frameOf(int p) const {
    switch (p) {
    case 1: return fraBox;
    case 2: return fraNagashi;
    case 3: return fraNinkiHani;
    case 4: return fraOddsHani;
    case 5: return fraChakuJyunShiteiBox;
    case 6: return fraDMHani;
    default: return nullptr;
    }
}

// Returns the first checked option, or 0 when none is checked. Callers treat 0 as "no choice".
int frmJyoken::chosenPattern() const {
    for (int p = 1; p <= kPatterns; ++p)
        if (optPattern[size_t(p)]->isChecked())
            return p;
    return 0;
}

int frmJyoken::chosenKachishiki() const {
    for (int t = 1; t <= kShubetuCount; ++t)
        if (optKachishiki[size_t(t)]->isChecked())
            return t;
    return 0;
}

void frmJyoken::Form_Load() {
    DisableMainForms(this);
    Guard(QStringLiteral("frmJyoken.Form_Load"), [this] {
        move(0, 0);
        // The race is fixed when the window opens; cmdOK_Click compares it with the current race
        // before adding anything.
        mRace = CurrentKaimeRace();
        const RaceKey& race = mRace;
        // mOddsUmu[t] is 1 only for bet types that have odds. It gates which bet type options can
        // be enabled.
        mOddsUmu.fill(0);
        for (int t : BetTypesWithOdds(race))
            mOddsUmu[size_t(t)] = 1;

        // The lists stay empty until a fill method refills them for the chosen bet type.
        for (QComboBox* c : {cboNinkiFrom, cboNinkiTo, cboOddFrom, cboOddTo, cboDMFrom, cboDMTo})
            c->clear();
        // Every horse widget starts hidden, and the flow and formation boxes start disabled. Only
        // the runners returned by LoadJyokenUma are shown again below.
        lbl3chaku->hide();
        mShown.fill(false);
        for (int i = 1; i <= kUma; ++i) {
            for (QWidget* w : std::initializer_list<QWidget*>{lblBoxUmaBan[size_t(i)], lblBoxBamei[size_t(i)], chkNo[size_t(i)],
                                                              lblNagashiUmaBan[size_t(i)], lblNagashiBamei[size_t(i)],
                                                              chkNagashiNo[size_t(i)], lblChakujyunUmaBan[size_t(i)],
                                                              lblChakujyunBamei[size_t(i)], chkTNo1[size_t(i)], chkTNo2[size_t(i)],
                                                              chkTNo3[size_t(i)]})
                w->hide();
            for (QCheckBox* c : {chkNagashiNo[size_t(i)], chkTNo1[size_t(i)], chkTNo2[size_t(i)], chkTNo3[size_t(i)]})
                c->setEnabled(false);
        }

        const YosoMarks marks = LoadYosoMark(race);
        mUmaSuu = 0;
        // mUmaSuu counts the runners returned, while mShown is indexed by horse number and marks
        // which rows hold a runner.
        for (const JyokenUma& u : LoadJyokenUma(race, kUma)) {
            const auto n = size_t(u.umaban);
            ++mUmaSuu;
            mShown[n] = true;
            for (QLabel* l : {lblBoxUmaBan[n], lblNagashiUmaBan[n], lblChakujyunUmaBan[n]}) {
                l->setText(u.uma);
                l->show();
            }
            for (QLabel* l : {lblBoxBamei[n], lblNagashiBamei[n], lblChakujyunBamei[n]}) {
                l->setText(u.bamei);
                l->show();
            }
            // Captions carry the horse's mark. A runner with torikeshi set is shown but cannot be
            // checked.
            for (QCheckBox* c : {chkNo[n], chkNagashiNo[n], chkTNo1[n], chkTNo2[n], chkTNo3[n]}) {
                c->setText(marks[n]);
                c->setEnabled(!u.torikeshi);
                c->show();
            }
        }
        // The third column shows only for the triple types.
        for (int i = 1; i <= kUma; ++i)
            chkTNo3[size_t(i)]->hide();

        bool ok = false;
        // Defaults to pattern 3. An unreadable, out-of-range or disabled stored pattern falls back
        // to the first enabled one.
        int p = GetSetting(QStringLiteral("optPattern"), QStringLiteral("3")).trimmed().toInt(&ok);
        if (!ok || p < 1 || p > kPatterns || !optPattern[size_t(p)]->isEnabled()) {
            p = 0;
            for (int q = 1; q <= kPatterns && p == 0; ++q)
                if (optPattern[size_t(q)]->isEnabled())
                    p = q;
        }
        if (p > 0) {
            optPattern[size_t(p)]->setChecked(true);
            // setChecked does not emit clicked, so the handler is called directly to show the
            // frame and enable the bet types. It runs under Guard so an error is reported rather
            // than stopping the load.
            Guard(QStringLiteral("frmJyoken.optPattern_Click"), [&] { optPattern_Click(p); });
        }

        // The bet type is restored after the pattern, because optPattern_Click has just enabled
        // the types that pattern allows. It defaults to 6. The fallback takes the first type that
        // has odds and is enabled.
        int t = GetSetting(QStringLiteral("optKachishiki"), QStringLiteral("6")).trimmed().toInt(&ok);
        if (!ok || !IsShubetu(t) || mOddsUmu[size_t(t)] != 1) {
            t = 0;
            for (int u = 1; u <= kShubetuCount && t == 0; ++u)
                if (mOddsUmu[size_t(u)] == 1 && optKachishiki[size_t(u)]->isEnabled())
                    t = u;
        }
        if (t > 0) {
            optKachishiki[size_t(t)]->setChecked(true);
            Guard(QStringLiteral("frmJyoken.optKachishiki_Click"), [&] { optKachishiki_Click(t); });
        }
    });
}

// The lists are disabled while they are refilled and enabled again afterwards, even when they are
// left empty. They hold ranks 1 to kNinkiCount[t], for example 153 items for type 4, and default
// to ranks 1 and 6 (indexes 0 and 5).
void frmJyoken::fillNinki(int t) {
    cboNinkiFrom->setEnabled(false);
    cboNinkiTo->setEnabled(false);
    cboNinkiFrom->clear();
    cboNinkiTo->clear();
    if (IsShubetu(t)) {
        QStringList items;
        items.reserve(kNinkiCount[t]);
        for (int i = 1; i <= kNinkiCount[t]; ++i)
            items << QString::number(i);
        cboNinkiFrom->addItems(items);
        cboNinkiTo->addItems(items);
        restoreIndex(cboNinkiFrom, QStringLiteral("cboNinkiFrom%1").arg(t), 0);
        restoreIndex(cboNinkiTo, QStringLiteral("cboNinkiTo%1").arg(t), 5);
    }
    cboNinkiFrom->setEnabled(true);
    cboNinkiTo->setEnabled(true);
}

// The lists hold 1–9, 10–90, 100–900, 1000–9000 and 10000–90000, 45 values in all. The defaults
// are index 1 ("2") and index 6 ("7"). An invalid bet type leaves both lists empty.
void frmJyoken::fillOdds(int t) {
    cboOddFrom->clear();
    cboOddTo->clear();
    if (!IsShubetu(t))
        return;
    QStringList items;
    for (int scale = 1, i = 1; i <= 5; ++i, scale *= 10)
        for (int j = 1; j <= 9; ++j)
            items << QString::number(j * scale);
    cboOddFrom->addItems(items);
    cboOddTo->addItems(items);
    restoreIndex(cboOddFrom, QStringLiteral("cboOddFrom%1").arg(t), 1);
    restoreIndex(cboOddTo, QStringLiteral("cboOddTo%1").arg(t), 6);
}

// Only single-horse types get ranks, 1 to kUma, defaulting to ranks 1 and 2. Other types leave the
// lists empty but enabled.
void frmJyoken::fillDM(int t) {
    cboDMFrom->setEnabled(false);
    cboDMTo->setEnabled(false);
    cboDMFrom->clear();
    cboDMTo->clear();
    if (IsSingleHorseType(t)) {
        QStringList items;
        for (int i = 1; i <= kUma; ++i)
            items << QString::number(i);
        cboDMFrom->addItems(items);
        cboDMTo->addItems(items);
        restoreIndex(cboDMFrom, QStringLiteral("cboDMFrom%1").arg(t), 0);
        restoreIndex(cboDMTo, QStringLiteral("cboDMTo%1").arg(t), 1);
    }
    cboDMFrom->setEnabled(true);
    cboDMTo->setEnabled(true);
}

// Types 4 and 5 head their two columns 頭 and 紐, type 6 uses 着順 heads, and types 7 and 8 add a
// third head. Any other type returns early, so the heads keep their previous text.
void frmJyoken::setHeads(int t) {
    const char* heads[3] = {"", "", ""};
    switch (t) {
    case 4:
    case 5: heads[0] = "頭", heads[1] = "紐"; break;
    case 6: heads[0] = "１着", heads[1] = "２着"; break;
    case 7: heads[0] = "頭", heads[1] = "紐", heads[2] = "紐"; break;
    case 8: heads[0] = "１着", heads[1] = "２着", heads[2] = "３着"; break;
    default: return;
    }
    lbl1chaku->setText(QString::fromUtf8(heads[0]));
    lbl2chaku->setText(QString::fromUtf8(heads[1]));
    lbl3chaku->setText(QString::fromUtf8(heads[2]));
}

// A row with no runner stays hidden even when the column is shown.
void frmJyoken::showThirdColumn(bool shown) {
    lbl3chaku->setVisible(shown);
    for (int i = 1; i <= kUma; ++i)
        chkTNo3[size_t(i)]->setVisible(shown && mShown[size_t(i)]);
}

// Shows only the frame of pattern p. Bet types are enabled only when the pattern allows them and
// they have odds. The lists or columns are then refreshed for whichever bet type is checked; with
// none checked, t is 0 and the range lists end up empty.
void frmJyoken::optPattern_Click(int p) {
    for (int q = 1; q <= kPatterns; ++q)
        frameOf(q)->setVisible(q == p);
    for (int t = 1; t <= kShubetuCount; ++t)
        optKachishiki[size_t(t)]->setEnabled(patternAllows(p, t) && mOddsUmu[size_t(t)] == 1);
    const int t = chosenKachishiki();
    switch (p) {
    case 3: fillNinki(t); break;
    case 4: fillOdds(t); break;
    case 6: fillDM(t); break;
    case 5:
        if (IsHorseComboType(t)) {
            showThirdColumn(IsTripleType(t));
            setHeads(t);
        }
        break;
    default: break;
    }
}

void frmJyoken::optKachishiki_Click(int t) {
    // The bet types stay off while the lists refill, and come back whatever happens.
    fraKachishiki->setEnabled(false);
    // The scope guard re-enables the frame on every way out of this function, including an
    // exception.
    const auto enable = qScopeGuard([this] { fraKachishiki->setEnabled(true); });
    for (int p = 1; p <= kPatterns; ++p) {
        bool allowed = false;
        // Single-horse types allow patterns 3, 4 and 6, frame types allow 3 and 4, and every other
        // type allows patterns 1 to 5.
        if (IsSingleHorseType(t))
            allowed = p == 3 || p == 4 || p == 6;
        else if (IsFrameType(t))
            allowed = p == 3 || p == 4;
        else
            allowed = p >= 1 && p <= 5;
        optPattern[size_t(p)]->setEnabled(allowed);
    }
    setHeads(t);
    // Only the chosen pattern's controls are refreshed. DM ranks are filled only for single-horse
    // types, and formation only toggles its third column.
    const int p = chosenPattern();
    if (p == 3)
        fillNinki(t);
    else if (p == 4)
        fillOdds(t);
    else if (p == 6 && IsSingleHorseType(t))
        fillDM(t);
    else if (p == 5)
        showThirdColumn(IsTripleType(t));
}

void frmJyoken::cmdOK_Click() {
    // A running allocation lets window events run: nothing is added under it.
    if (KaimeHyoBusy(gKaimeHyo))
        return;
    // The screen may have moved to another race since this window was opened for its
    // race: the combinations chosen here would go into the other race's table.
    if (!(CurrentKaimeRace() == mRace)) {
        Warn(QStringLiteral("分析画面のレースが変わったため、買目を追加しませんでした。") + CR +
             QStringLiteral("買目条件指定を開き直してください。"));
        return;
    }
    const int p = chosenPattern();
    const int t = chosenKachishiki();
    // batch.write() runs on every path past the race check, including failed builds, so the
    // choices made here are kept.
    SettingsBatch batch;
    if (p > 0)
        SaveSetting(QStringLiteral("optPattern"), QString::number(p));
    if (t > 0)
        SaveSetting(QStringLiteral("optKachishiki"), QString::number(t));
    const RaceKey& race = mRace;
    // The bet type's name is the option's caption, or an empty string when no type is chosen.
    const QString name = t > 0 ? optKachishiki[size_t(t)]->text() : QString();

    KaimeBuildInput in;
    in.shubetu = t;
    in.kachishiki = name;
    in.umaSuu = mUmaSuu;
    // Collects, in ascending order, the horse numbers whose row holds a runner and whose box is
    // checked.
    const auto checked = [this](const std::array<QCheckBox*, kUma + 1>& boxes) {
        std::vector<int> horses;
        for (int i = 1; i <= mUmaSuu && i <= kUma; ++i)
            if (mShown[size_t(i)] && boxes[size_t(i)]->isChecked())
                horses.push_back(i);
        return horses;
    };

    // true means the builder added combinations, which allocates the table and redraws it
    // afterwards.
    bool tail = true;
    switch (p) {
    case 1:
        in.horses = checked(chkNo);
        tail = MakeBoxKaime(gKaimeHyo, race, in, Warn);
        break;
    case 2:
        in.horses = checked(chkNagashiNo);
        tail = MakeNagashiKaime(gKaimeHyo, race, in, Warn);
        break;
    case 3:
        // The popularity range is stored before building, whatever the builder then returns.
        if (t > 0)
            storeIndexes(QStringLiteral("cboNinkiFrom"), QStringLiteral("cboNinkiTo"), t, cboNinkiFrom, cboNinkiTo);
        tail = MakeNinkiKaime(gKaimeHyo, race, t, name, listNumber(cboNinkiFrom), listNumber(cboNinkiTo), gOddsHyo.empty(), Warn);
        break;
    case 4: {
        // An odds value that does not parse ends the build with no combinations and no warning.
        const auto from = Money::Parse(cboOddFrom->currentText());
        const auto to = Money::Parse(cboOddTo->currentText());
        if (!from || !to) {
            tail = false;
            break;
        }
        // Equal bounds are accepted; only a reversed range is refused.
        if (*to < *from) {
            Warn(QStringLiteral("オッズの範囲指定が不正です。"));
            tail = false;
            break;
        }
        storeIndexes(QStringLiteral("cboOddFrom"), QStringLiteral("cboOddTo"), t, cboOddFrom, cboOddTo);
        tail = MakeOddsKaime(gKaimeHyo, race, t, name, *from, *to, Warn);
        break;
    }
    case 5:
        // The third column is cleared for non-triple types, so boxes checked while it was shown
        // earlier do not count.
        in.columns = {checked(chkTNo1), checked(chkTNo2), checked(chkTNo3)};
        // The third column takes part only while it is shown.
        if (!IsTripleType(t))
            in.columns[2].clear();
        tail = MakeChakujyunKaime(gKaimeHyo, race, in, Warn);
        break;
    case 6:
        // DM ranks apply only to single-horse types.
        if (!IsSingleHorseType(t)) {
            tail = false;
            break;
        }
        tail = MakeDMKaime(gKaimeHyo, race, t, name, listNumber(cboDMFrom), listNumber(cboDMTo), Warn);
        // Unlike the other ranges, the DM range is stored only when the build succeeded.
        if (tail)
            storeIndexes(QStringLiteral("cboDMFrom"), QStringLiteral("cboDMTo"), t, cboDMFrom, cboDMTo);
        break;
    // No pattern chosen means nothing is added.
    default: tail = false; break;
    }
    batch.write();
    if (tail)
        AllocateAndShowKaime();
}

// Passes straight to ClearAndShowKaime.
void frmJyoken::cmdKaimeClear_Click() { ClearAndShowKaime(); }

// Saves the pattern and bet type so the next open restores them. The window itself is closed by
// the second handler connected to cmdClose.
void frmJyoken::cmdClose_Click() {
    SettingsBatch batch;
    if (const int p = chosenPattern(); p > 0)
        SaveSetting(QStringLiteral("optPattern"), QString::number(p));
    if (const int t = chosenKachishiki(); t > 0)
        SaveSetting(QStringLiteral("optKachishiki"), QString::number(t));
    batch.write();
}

// Gives back the main forms that Form_Load disabled.
void frmJyoken::closeEvent(QCloseEvent* event) {
    EnableMainForms();
    event->accept();
}

}  // namespace koravel
