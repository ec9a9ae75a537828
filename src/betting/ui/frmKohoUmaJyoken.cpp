/*
 * A modal dialog that picks head candidates (side 1) and partner candidates (side 2) from
 * gKohoUmaHyo using ticked threshold conditions, up to kKohoRows per side. It shows the candidates
 * in two 18-line columns coloured by frame and lists their combinations in kKohoLists groups.
 * Form_Load restores every condition row from settings. cmdOK_Click passes both sides to
 * ChushutsuKohoUma and then either marks the refused threshold red or shows the results.
 * cmdTenkai_Click appends one list's codes to the allocation table, with odds of the race taken at
 * Load. Settings are saved on done(), or in closeEvent when the dialog is hidden.
 */
#include "betting/ui/frmKohoUmaJyoken.h"

#include "betting/BetTypes.h"
#include "betting/KaimeBuild.h"
#include "betting/KaimeHyo.h"
#include "betting/ui/KaimeScreen.h"
#include "betting/MarkYoso.h"
#include "platform/num/Digits.h"
#include "platform/settings/Settings.h"
#include "platform/ui/Kit.h"
#include "platform/ui/Modal.h"
#include "platform/prompt/MsgBox.h"
#include "shell/ui/Forms.h"
#include "shell/FrameColors.h"
#include "shell/Globals.h"
#include "shell/ui/Handlers.h"
#include "shell/ReportError.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

namespace koravel {

namespace {

constexpr int kWidth = 15300;
constexpr int kHeight = 11000;
const QString kClearQuestion = QStringLiteral("資金配分表には、すでに買目がありますが、一旦クリアしますか？");
const QColor kFocusColour = BgrColor(0xC0FFC0);
const QColor kWhite(255, 255, 255);
const QColor kRed(255, 0, 0);
const QColor kBlack(0, 0, 0);
// Captions by list index g, in the same order as lstKaime, cmdTenkai and the g passed to
// cmdTenkai_Click.
const char* const kListCaptions[kKohoLists] = {"馬連", "ワイド", "馬連BOX(頭)", "３連複BOX(頭)"};

// Builds a setting name from the prefix, side and row, so ("chk", 2, 5) gives "chk2(5)".
QString key(const char* name, int side, int i) {
    return QLatin1String(name) + QString::number(side) + u'(' + QString::number(i) + u')';
}

// The stored list position; one the list cannot take falls back to the default 0.
int storedIndex(const QString& key, const QComboBox* box) {
    bool ok = false;
    const int stored = GetSetting(key, QStringLiteral("0")).trimmed().toInt(&ok);
    // A non-number, a negative value, or 7 for a two-item list all give 0.
    return ok && stored >= 0 && stored < box->count() ? stored : 0;
}

void setBase(QLineEdit* box, const QColor& colour) {
    QPalette p = box->palette();
    p.setColor(QPalette::Base, colour);
    box->setPalette(p);
}

// The application's button colour, used as the background of an empty candidate cell.
QColor buttonFace() { return QApplication::palette().color(QPalette::Button); }

}  // namespace

frmKohoUmaJyoken::frmKohoUmaJyoken(QWidget* owner) : QDialog(owner) {
    setObjectName(QStringLiteral("frmKohoUmaJyoken"));
    // The title names the race; Form_Load sets it.
    SetUpFixedWindow(this, QString(), kWidth, kHeight, CloseBox::Shown);
    setModal(true);

    NewLabel(this, QStringLiteral("lblAtamaJyoken"), QStringLiteral("頭候補抽出条件"), {150, 70, 4300, 270});
    NewLabel(this, QStringLiteral("lblHimoJyoken"), QStringLiteral("ヒモ候補抽出条件"), {4650, 70, 4300, 270});
    for (int side = 1; side <= 2; ++side) {
        auto& chk = side == 1 ? chk1 : chk2;
        auto& txt = side == 1 ? txtValue1 : txtValue2;
        auto& ijyu = side == 1 ? cboIjyuIka1 : cboIjyuIka2;
        auto& kind = side == 1 ? cboJyoken1 : cboJyoken2;
        const int left = side == 1 ? 150 : 4650;
        for (int i = 0; i < kKohoRows; ++i) {
            const int top = 360 + 290 * i;
            const QString n = QString::number(side) + u'_' + QString::number(i);
            // Each row's caption names its sheet column through KohoColumnLetter(i). The captured
            // side and row tell chk_Click which controls to update.
            auto* c = NewCheckBox(this, QStringLiteral("chk") + n, KohoColumnLetter(i) + QStringLiteral("列の絶対値が"), {left, top, 1600, 270});
            OnClicked(c, QStringLiteral("frmKohoUmaJyoken.chk_Click"), [this, side, i] { chk_Click(side, i); });
            auto* t = NewTextBox(this, QStringLiteral("txtValue") + n, {left + 1700, top, 600, 270});
            t->setMaxLength(5);
            t->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            // The dialog filters its own threshold boxes, so eventFilter can colour them on focus
            // changes.
            t->installEventFilter(this);
            auto* a = NewList(this, QStringLiteral("cboIjyuIka") + n, {left + 2400, top, 750, 270});
            a->addItems({QStringLiteral("以上"), QStringLiteral("以下")});
            auto* k = NewList(this, QStringLiteral("cboJyoken") + n);
            k->addItems({QStringLiteral("OR条件"), QStringLiteral("AND条件")});
            // The kind's caption needs a little more than its column's width at this size.
            PlaceTwips(k, left + 3250, top, 1150, 270);
            for (QComboBox* box : {a, k})
                box->setFont(UiFont(kPGothic, 8.25));
            chk[size_t(i)] = c;
            txt[size_t(i)] = t;
            ijyu[size_t(i)] = a;
            kind[size_t(i)] = k;
        }
    }

    for (int side = 1; side <= 2; ++side) {
        auto& lines = side == 1 ? lblUmaban1 : lblUmaban2;
        auto& cells = side == 1 ? lblBackUmaban1 : lblBackUmaban2;
        const int cellLeft = side == 1 ? 9100 : 12000;
        for (int j = 1; j <= kLines; ++j) {
            QLabel* cell =
                NewLabel(this, QStringLiteral("lblBackUmaban%1_%2").arg(side).arg(j), {}, {cellLeft, 50 + 300 * j, 2700, 300});
            cell->setAutoFillBackground(true);
            cells[size_t(j)] = cell;
        }
        // Twenty horizontal rules (k 0 to 19) bound the caption line and the 18 horse lines. Two
        // verticals close the grid from 50 down to 50 + 300 * 19.
        for (int k = 0; k <= 19; ++k)
            PlaceRule(NewRule(this, {}, kBlack), cellLeft, 50 + 300 * k, cellLeft + 2700, 50 + 300 * k);
        for (int x : {cellLeft, cellLeft + 2700})
            PlaceRule(NewRule(this, {}, kBlack), x, 50, x, 50 + 300 * 19);
        (side == 1 ? lblKohoUmaban1 : lblKohoUmaban2) =
            NewLabel(this, QStringLiteral("lblKohoUmaban%1").arg(side),
                     side == 1 ? QStringLiteral("頭候補") : QStringLiteral("ヒモ候補"), {cellLeft + 50, 100, 2600, 240});
        for (int j = 1; j <= kLines; ++j)
            lines[size_t(j)] =
                NewLabel(this, QStringLiteral("lblUmaban%1_%2").arg(side).arg(j), {}, {cellLeft + 50, 100 + 300 * j, 2600, 240});
    }

    for (int g = 0; g < kKohoLists; ++g) {
        const int left = 9100 + 1500 * g;
        lblKaime[size_t(g)] =
            NewLabel(this, QStringLiteral("lblKaime_%1").arg(g), QString::fromUtf8(kListCaptions[g]), {left, 6000, 1400, 270});
        auto* list = Named(new QListWidget(this), QStringLiteral("lstKaime_%1").arg(g));
        PlaceTwips(list, left, 6300, 1400, 3000);
        lstKaime[size_t(g)] = list;
        auto* b = NewButton(this, QStringLiteral("cmdTenkai_%1").arg(g), QStringLiteral("配分表に展開"), {left, 9400, 1400, 300});
        // Each list's expand button stays disabled until an extraction marks that list as
        // expandable.
        b->setEnabled(false);
        OnClicked(b, QStringLiteral("frmKohoUmaJyoken.cmdTenkai_Click"), [this, g] { cmdTenkai_Click(g); });
        cmdTenkai[size_t(g)] = b;
    }
    cmdOK = NewButton(this, QStringLiteral("cmdOK"), QStringLiteral("抽出実行"), {10600, 10150, 1900, 500});
    cmdClose = NewButton(this, QStringLiteral("cmdClose"), QStringLiteral("閉じる"), {12700, 10150, 1900, 500});
    // No button is auto-default, so pressing Enter in a threshold box clicks none of them.
    for (QPushButton* b : {cmdOK, cmdClose})
        b->setAutoDefault(false);
    for (QPushButton* b : cmdTenkai)
        b->setAutoDefault(false);
    OnClicked(cmdOK, QStringLiteral("frmKohoUmaJyoken.cmdOK_Click"), [this] { cmdOK_Click(); });
    OnClicked(cmdClose, QStringLiteral("frmKohoUmaJyoken.cmdClose_Click"), [this] { close(); });

    Form_Load();
}

void frmKohoUmaJyoken::Form_Load() {
    Guard(QStringLiteral("frmKohoUmaJyoken.Form_Load"), [this] {
        move(0, 0);
        mRace = CurrentKaimeRace();
        // gKaisaibi is read by position as year (0–3), month (4–5) and day (6–7). The race number
        // comes from gRaceNo, not from mRace.
        setWindowTitle(QStringLiteral("候補馬抽出　[ ") + gKaisaibi.mid(0, 4) + QStringLiteral("年") + gKaisaibi.mid(4, 2) +
                       QStringLiteral("月") + gKaisaibi.mid(6, 2) + QStringLiteral("日") + u' ' + gKaijyoName + u' ' +
                       gRaceNo + QStringLiteral("Ｒ ]"));
        // Starts with empty candidate columns and lists, and with every expand button disabled.
        clearResult();
        for (int side = 1; side <= 2; ++side)
            for (int i = 0; i < kKohoRows; ++i) {
                QCheckBox* c = (side == 1 ? chk1 : chk2)[size_t(i)];
                QLineEdit* t = (side == 1 ? txtValue1 : txtValue2)[size_t(i)];
                QComboBox* a = (side == 1 ? cboIjyuIka1 : cboIjyuIka2)[size_t(i)];
                QComboBox* k = (side == 1 ? cboJyoken1 : cboJyoken2)[size_t(i)];
                // Only a stored "1" ticks the box; any other value, or a missing one, leaves it
                // unticked.
                c->setChecked(GetSetting(key("chk", side, i), QStringLiteral("0")).trimmed() == QLatin1String("1"));
                const QString value = GetSetting(key("txtValue", side, i), QString());
                // A stored value longer than the box's 5-character limit is dropped, not
                // truncated.
                t->setText(value.size() <= t->maxLength() ? value : QString());
                setBase(t, kWhite);
                a->setCurrentIndex(storedIndex(key("cboIjyuIka", side, i), a));
                k->setCurrentIndex(storedIndex(key("cboJyoken", side, i), k));
                // Called for each restored row so that the enabled state and caption colour follow
                // the restored tick.
                chk_Click(side, i);
            }
    });
}

void frmKohoUmaJyoken::chk_Click(int side, int i) {
    // A ticked row gets a red caption and enabled inputs; an unticked row gets a black caption and
    // disabled inputs.
    const bool on = (side == 1 ? chk1 : chk2)[size_t(i)]->isChecked();
    SetTextColour((side == 1 ? chk1 : chk2)[size_t(i)], on ? kRed : kBlack);
    (side == 1 ? txtValue1 : txtValue2)[size_t(i)]->setEnabled(on);
    (side == 1 ? cboIjyuIka1 : cboIjyuIka2)[size_t(i)]->setEnabled(on);
    (side == 1 ? cboJyoken1 : cboJyoken2)[size_t(i)]->setEnabled(on);
}

bool frmKohoUmaJyoken::eventFilter(QObject* watched, QEvent* event) {
    // A refused threshold stays red, through the warning and after it, until an
    // extraction finds it valid.
    if (auto* box = qobject_cast<QLineEdit*>(watched); box && box->palette().color(QPalette::Base) != kRed) {
        // Focus-in makes the box green and focus-out makes it white. The event still goes on to
        // QDialog, so the filter never swallows it.
        if (event->type() == QEvent::FocusIn)
            setBase(box, kFocusColour);
        else if (event->type() == QEvent::FocusOut)
            setBase(box, kWhite);
    }
    return QDialog::eventFilter(watched, event);
}

void frmKohoUmaJyoken::clearResult() {
    for (auto* cells : {&lblBackUmaban1, &lblBackUmaban2})
        for (int j = 1; j <= kLines; ++j)
            SetBackground((*cells)[size_t(j)], buttonFace());
    for (auto* lines : {&lblUmaban1, &lblUmaban2})
        for (int j = 1; j <= kLines; ++j)
            (*lines)[size_t(j)]->clear();
    for (int g = 0; g < kKohoLists; ++g) {
        lstKaime[size_t(g)]->clear();
        cmdTenkai[size_t(g)]->setEnabled(false);
    }
}

// Copies the controls as they stand. ijyuIka is 0 for 以上 and 1 for 以下; jyoken is 0 for OR and 1
// for AND, following the item order set in the constructor.
KohoJyokenSide frmKohoUmaJyoken::readSide(int side) const {
    KohoJyokenSide rows;
    for (int i = 0; i < kKohoRows; ++i) {
        KohoJyokenRow& r = rows[size_t(i)];
        r.checked = (side == 1 ? chk1 : chk2)[size_t(i)]->isChecked();
        r.value = (side == 1 ? txtValue1 : txtValue2)[size_t(i)]->text();
        r.ijyuIka = (side == 1 ? cboIjyuIka1 : cboIjyuIka2)[size_t(i)]->currentIndex();
        r.jyoken = (side == 1 ? cboJyoken1 : cboJyoken2)[size_t(i)]->currentIndex();
    }
    return rows;
}

void frmKohoUmaJyoken::showCandidates(int side, const std::vector<int>& horses) {
    auto& lines = side == 1 ? lblUmaban1 : lblUmaban2;
    auto& cells = side == 1 ? lblBackUmaban1 : lblBackUmaban2;
    // j counts lines from 1. Only the first kLines horses are shown, so a result of 20 horses
    // fills 18 lines and drops the last two.
    int j = 0;
    for (int h : horses) {
        if (++j > kLines)
            break;
        // Each entry of horses is used as an index straight into gKohoUmaHyo.
        const KohoUmaRec& uma = gKohoUmaHyo[size_t(h)];
        QColor back = kWhite, text = kBlack;
        // FrameColor replaces the white and black defaults with the colours of the horse's frame
        // number.
        FrameColor(uma.Wakuban.trimmed(), back, text);
        lines[size_t(j)]->setText(WideDigits(uma.Umaban) + QStringLiteral("：") + uma.Bamei);
        SetTextColour(lines[size_t(j)], text);
        SetBackground(cells[size_t(j)], back);
    }
}

void frmKohoUmaJyoken::cmdOK_Click() {
    // Clearing first means that a refused extraction leaves no results from an earlier one.
    clearResult();
    const KohoJyokenSide atama = readSide(1), himo = readSide(2);
    const KohoChushutsu r = ChushutsuKohoUma(gKohoUmaHyo, atama, himo);

    // The ticked thresholds read before a refusal, or all of them, turn white again.
    for (int side = 1; side <= 2; ++side)
        for (int i = 0; i < kKohoRows; ++i) {
            // Example: a refusal at side 1, row 3 whitens rows 0 to 2 of side 1 and nothing on
            // side 2. A refusal with row -1 whitens every row of its own side and of any earlier
            // side.
            if (r.refusal && (side > r.refusal->side || (side == r.refusal->side && r.refusal->row >= 0 && i >= r.refusal->row)))
                break;
            // Only ticked rows are whitened; unticked rows keep their colour.
            if ((side == 1 ? atama : himo)[size_t(i)].checked)
                setBase((side == 1 ? txtValue1 : txtValue2)[size_t(i)], kWhite);
        }
    if (r.refusal) {
        // A row of -1 means the refusal belongs to no single box, so only the message is shown.
        if (r.refusal->row >= 0) {
            QLineEdit* box = (r.refusal->side == 1 ? txtValue1 : txtValue2)[size_t(r.refusal->row)];
            box->setFocus();
            // Once red, the box keeps that colour through later focus changes, because eventFilter
            // skips red boxes.
            setBase(box, kRed);
        }
        Warn(r.refusal->message);
        return;
    }

    showCandidates(1, r.atama);
    showCandidates(2, r.himo);
    for (int g = 0; g < kKohoLists; ++g) {
        lstKaime[size_t(g)]->addItems(r.kaime[size_t(g)]);
        // Each expand button is enabled only when the extraction set r.tenkai for that list.
        cmdTenkai[size_t(g)]->setEnabled(r.tenkai[size_t(g)]);
    }
    // The information message comes after the results are on screen.
    if (!r.info.isEmpty())
        MsgBox(r.info, vbOKOnly | vbInformation, kMessageTitle);
}

void frmKohoUmaJyoken::cmdTenkai_Click(int g) {
    // A running allocation lets window events run: nothing is added under it.
    if (KaimeHyoBusy(gKaimeHyo))
        return;
    // The candidates are horses of the searched race; the table is the screen's.
    if (!(gKohoUmaRace == mRace)) {
        Warn(QStringLiteral("時系列分析データ検索のレースと分析画面のレースが異なるため、買目を展開しませんでした。"));
        return;
    }
    // Clearing is offered only when the table has rows. Answering No keeps them, and the new codes
    // are appended after them.
    if (!gKaimeHyo.empty() && MsgBox(kClearQuestion, vbYesNo | vbQuestion, kMessageTitle) == vbYes)
        ClearKaimeHyo(gKaimeHyo);
    const int shubetu = KohoListShubetu(g);
    const KaimeOdds odds = LoadKaimeOdds(mRace, shubetu, KaimeOrder::Kaime);
    if (odds.empty()) {
        Warn(kMsgNoOdds);
        // Nothing is appended, but the table is redrawn so that a clearing just done shows on
        // screen.
        ShowKaime();
        return;
    }
    QListWidget* list = lstKaime[size_t(g)];
    std::vector<QString> codes;
    codes.reserve(size_t(list->count()));
    // Each list line is turned back into a combination code by KohoKaimeCode, keeping the list's
    // order.
    for (int i = 0; i < list->count(); ++i)
        codes.push_back(KohoKaimeCode(list->item(i)->text()));
    // A true result is answered with kMsgKetsujyo before the table is allocated and redrawn.
    if (AppendKaimeCodes(gKaimeHyo, shubetu, KachishikiName(shubetu), codes, odds))
        Warn(kMsgKetsujyo);
    AllocateAndShowKaime();
}

void frmKohoUmaJyoken::saveSettings() {
    // Errors are reported under the Form_Unload name. All the writes go into one SettingsBatch and
    // are written out together at the end.
    Guard(QStringLiteral("frmKohoUmaJyoken.Form_Unload"), [this] {
        SettingsBatch batch;
        for (int side = 1; side <= 2; ++side)
            for (int i = 0; i < kKohoRows; ++i) {
                SaveSetting(key("chk", side, i),
                            (side == 1 ? chk1 : chk2)[size_t(i)]->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
                SaveSetting(key("txtValue", side, i), (side == 1 ? txtValue1 : txtValue2)[size_t(i)]->text());
                SaveSetting(key("cboIjyuIka", side, i),
                            QString::number((side == 1 ? cboIjyuIka1 : cboIjyuIka2)[size_t(i)]->currentIndex()));
                SaveSetting(key("cboJyoken", side, i),
                            QString::number((side == 1 ? cboJyoken1 : cboJyoken2)[size_t(i)]->currentIndex()));
            }
        batch.write();
    });
}

void frmKohoUmaJyoken::done(int result) {
    // Closing the shown dialog, whether by 閉じる, the close box or Escape, reaches this through
    // QDialog's reject, so settings are saved once per closing.
    saveSettings();
    QDialog::done(result);
}

void frmKohoUmaJyoken::closeEvent(QCloseEvent* event) {
    // A dialog that is not shown ends here without passing through done().
    if (!isVisible())
        saveSettings();
    QDialog::closeEvent(event);
}

void ShowKohoUmaJyoken() {
    // The dialog lives only for this call, so each opening builds a new one, and Form_Load rereads
    // the settings and the race.
    frmKohoUmaJyoken dialog(MainWindow());
    ShowModal(dialog);
}

}  // namespace koravel
