/*
 * A modal dialog that lists the quinella, exacta or trio combinations that YosoKaimeOf derives
 * from gV7Hyo. It shows up to 56 rows in four columns of 14, each row as up to three horse boxes
 * in frame colours separated by a symbol. The chosen kind's option is shown in red. ShowYosoKaime
 * redraws the list and refills mYosoKaime, which cmdTenkai_Click appends to the allocation table
 * with odds of the race taken at Load. The close box is hidden and Escape is ignored, so the
 * window closes through 閉じる.
 */
#include "betting/ui/frmMarkYoso.h"

#include "betting/KaimeBuild.h"
#include "betting/KaimeHyo.h"
#include "betting/ui/KaimeScreen.h"
#include "betting/MarkYoso.h"
#include "platform/ui/Kit.h"
#include "platform/ui/Modal.h"
#include "platform/prompt/MsgBox.h"
#include "shell/FormNames.h"
#include "shell/ui/Forms.h"
#include "shell/FrameColors.h"
#include "shell/Globals.h"
#include "shell/ui/Handlers.h"
#include "shell/ReportError.h"
#include "timeseries/V7.h"

#include <QCloseEvent>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

namespace koravel {

namespace {

constexpr int kWidth = 6885;
constexpr int kHeight = 7065;
const char* const kKindNames[kYosoKinds] = {"馬連", "馬単", "３連複"};
const QColor kRed(255, 0, 0);
const QColor kBlack(0, 0, 0);

// A cell of the list, hidden until it shows a combination; a horse's cell is a box in its frame's colours.
QLabel* listLabel(QWidget* parent, const char* name, int r, const QRect& twips, bool horse) {
    QLabel* l = NewLabel(parent, QLatin1String(name) + u'_' + QString::number(r), {}, twips, {kPGothic, 11.25, true});
    l->setAlignment(Qt::AlignCenter);
    if (horse) {
        l->setFrameShape(QFrame::Box);
        l->setLineWidth(1);
        l->setAutoFillBackground(true);
    }
    l->hide();
    return l;
}

void setFrameColours(QLabel* l, const QString& waku) {
    QColor back(255, 255, 255), fore(0, 0, 0);
    // Frame "0" is coloured as frame 1.
    FrameColor(waku == QLatin1String("0") ? QStringLiteral("1") : waku, back, fore);
    SetBackground(l, back);
    SetTextColour(l, fore);
}

}  // namespace

frmMarkYoso::frmMarkYoso(QWidget* owner) : QDialog(owner) {
    setObjectName(QStringLiteral("frmMarkYoso"));
    // The title names the race; Form_Load sets it.
    SetUpFixedWindow(this, QString(), kWidth, kHeight, CloseBox::Hidden, UiFont(kPGothic, 9));
    setModal(true);

    for (int k = 0; k < kYosoKinds; ++k) {
        auto* o = NewOption(this, QStringLiteral("optYosoKachishiki_%1").arg(k), QString::fromUtf8(kKindNames[k]),
                            {210 + 1650 * k, 120, 1400, 300}, {kPGothic, 9.75, true});
        OnClicked(o, QStringLiteral("frmMarkYoso.optYosoKachishiki_Click"), [this, k] { optYosoKachishiki_Click(k); });
        optYosoKachishiki[size_t(k)] = o;
    }
    for (int r = 1; r <= kRows; ++r) {
        // Maps row r to column c and line q. For example, r = 15 gives c = 1, q = 0, the top of
        // the second column at x = 1860; r = 56 gives c = 3, q = 13.
        const int c = (r - 1) / 14, q = (r - 1) % 14;
        const int x = 210 + 1650 * c, y = 510 + 360 * q;
        lblKaime1Chaku[size_t(r)] = listLabel(this, "lblKaime1Chaku", r, {x, y, 345, 300}, true);
        lblKigo1[size_t(r)] = listLabel(this, "lblKigo1", r, {x + 360, y + 30, 225, 255}, false);
        lblKaime2Chaku[size_t(r)] = listLabel(this, "lblKaime2Chaku", r, {x + 570, y, 345, 300}, true);
        lblKigo2[size_t(r)] = listLabel(this, "lblKigo2", r, {x + 930, y + 30, 225, 255}, false);
        lblKaime3Chaku[size_t(r)] = listLabel(this, "lblKaime3Chaku", r, {x + 1140, y, 345, 300}, true);
    }

    cmdKaimeClear = NewButton(this, QStringLiteral("cmdKaimeClear"), QStringLiteral("配分表クリア"), {2130, 6300, 1500, 500});
    cmdTenkai = NewButton(this, QStringLiteral("cmdTenkai"), QStringLiteral("配分表に展開"), {3690, 6300, 1500, 500});
    cmdClose = NewButton(this, QStringLiteral("cmdClose"), QStringLiteral("閉じる"), {5250, 6300, 1500, 500});
    OnClicked(cmdKaimeClear, QStringLiteral("frmMarkYoso.cmdKaimeClear_Click"), [this] { cmdKaimeClear_Click(); });
    OnClicked(cmdTenkai, QStringLiteral("frmMarkYoso.cmdTenkai_Click"), [this] { cmdTenkai_Click(); });
    OnClicked(cmdClose, QStringLiteral("frmMarkYoso.cmdClose_Click"), [this] { cmdClose_Click(); });

    Form_Load();
}

void frmMarkYoso::Form_Load() {
    Guard(QStringLiteral("frmMarkYoso.Form_Load"), [this] {
        move(0, 0);
        mRace = CurrentKaimeRace();
        const QString gap = QStringLiteral(" \u3000");
        // The title names the race from mRace, the same race whose odds cmdTenkai_Click loads.
        setWindowTitle(QStringLiteral("予想買目展開") + gap + gKaijyoName + gap + mRace.raceNo + u'R');
        optYosoKachishiki[0]->setChecked(true);
        for (int k = 0; k < kYosoKinds; ++k)
            SetTextColour(optYosoKachishiki[size_t(k)], k == 0 ? kRed : kBlack);
        // Shows the list for kind 0, matching the option just checked.
        ShowYosoKaime(0);
    });
}

int frmMarkYoso::chosenKind() const {
    for (int k = 0; k < kYosoKinds; ++k)
        if (optYosoKachishiki[size_t(k)]->isChecked())
            return k;
    // If no option is checked, kind 0 is used.
    return 0;
}

void frmMarkYoso::ShowYosoKaime(int kind) {
    // Every cell is cleared and hidden first, so a shorter list leaves no rows from the previous
    // kind on screen.
    for (int r = 1; r <= kRows; ++r)
        for (QLabel* l : {lblKaime1Chaku[size_t(r)], lblKigo1[size_t(r)], lblKaime2Chaku[size_t(r)], lblKigo2[size_t(r)],
                          lblKaime3Chaku[size_t(r)]}) {
            l->clear();
            l->hide();
        }
    mYosoKaime.clear();
    const std::vector<YosoKaimeRow> rows = YosoKaimeOf(kind, gV7Hyo);
    for (size_t i = 0; i < rows.size(); ++i) {
        const YosoKaimeRow& row = rows[i];
        const size_t r = i + 1;
        // mYosoKaime keeps the same order and count as the rows shown, and cmdTenkai_Click appends
        // exactly these codes.
        mYosoKaime.push_back(row.Kaime);
        QLabel* const horses[3] = {lblKaime1Chaku[r], lblKaime2Chaku[r], lblKaime3Chaku[r]};
        QLabel* const kigo[2] = {lblKigo1[r], lblKigo2[r]};
        // At most three horses are shown. Symbol cell h - 1 sits between horses h - 1 and h, so a
        // two-horse row shows horse, symbol, horse, and the third-place cells stay hidden.
        for (size_t h = 0; h < row.Umaban.size() && h < 3; ++h) {
            horses[h]->setText(row.Umaban[h]);
            setFrameColours(horses[h], row.Wakuban[h]);
            horses[h]->show();
            if (h > 0) {
                kigo[h - 1]->setText(row.Kigo);
                kigo[h - 1]->show();
            }
        }
    }
}

void frmMarkYoso::optYosoKachishiki_Click(int kind) {
    for (int k = 0; k < kYosoKinds; ++k)
        SetTextColour(optYosoKachishiki[size_t(k)], kBlack);
    SetTextColour(optYosoKachishiki[size_t(kind)], kRed);
    ShowYosoKaime(kind);
}

void frmMarkYoso::cmdTenkai_Click() {
    // A running allocation lets window events run: nothing is added under it.
    if (KaimeHyoBusy(gKaimeHyo))
        return;
    const int kind = chosenKind();
    const int shubetu = YosoShubetu(kind);
    // The option's caption serves as the bet-type name of the appended rows and of the no-odds
    // warning.
    const QString name = optYosoKachishiki[size_t(kind)]->text();
    const KaimeOdds odds = LoadKaimeOdds(mRace, shubetu, KaimeOrder::Kaime);
    if (odds.empty()) {
        Warn(name + kMsgYosoNoOdds);
        return;
    }
    // Here the warning about missing codes comes after the table has been allocated and redrawn.
    const bool missing = AppendKaimeCodes(gKaimeHyo, shubetu, name, mYosoKaime, odds);
    AllocateAndShowKaime();
    if (missing)
        Warn(kMsgKetsujyo);
}

void frmMarkYoso::cmdKaimeClear_Click() { ClearAndShowKaime(); }

void frmMarkYoso::cmdClose_Click() { close(); }

void frmMarkYoso::closeEvent(QCloseEvent* event) {
    // Modal, it locks the other windows while it is open and leaves their states alone.
    event->accept();
}

// Escape does not close it: "閉じる" does.
void frmMarkYoso::reject() {}

void ShowMarkYoso() {
    auto* dialog = new frmMarkYoso(MainWindow());
    // The window is registered under form::frmMarkYoso before it is shown modally.
    TrackForm(dialog, form::frmMarkYoso);
    ShowModal(*dialog);
}

}  // namespace koravel
