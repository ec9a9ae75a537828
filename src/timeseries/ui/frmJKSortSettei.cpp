/*
 * A dialog that chooses how the time-series grid is sorted: by which item, by plain or absolute
 * value, and in which direction. Form_Load fills the three lists and selects the index stored for
 * each one. 設定 saves the selected indices and accepts; 閉じる rejects without writing anything. Each
 * list is stored under a key equal to its object name.
 */
#include "timeseries/ui/frmJKSortSettei.h"

#include "platform/settings/Settings.h"
#include "platform/ui/Kit.h"
#include "shell/ui/Handlers.h"
#include "shell/ReportError.h"
#include "timeseries/JKOddsData.h"

#include <QComboBox>
#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>

namespace koravel {

namespace {

// A stored list index the list does not have selects the first entry.
void select(QComboBox* list, const char* key) {
    bool ok = false;
    // A missing key reads as "0", and the text is trimmed before parsing. For example, " 2 "
    // selects index 2, "5" in a two-entry list selects 0, and "abc" fails toInt and selects 0.
    const int index = GetSetting(QLatin1String(key), QStringLiteral("0")).trimmed().toInt(&ok);
    list->setCurrentIndex(ok && index >= 0 && index < list->count() ? index : 0);
}

}  // namespace

frmJKSortSettei::frmJKSortSettei(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmJKSortSettei"));
    SetUpFixedWindow(this, QStringLiteral("表示順設定"), 4620, 2460, CloseBox::Shown);

    const QFont listFont = UiFont(kGothic, 11.25, true);
    cboSortItem = NewList(this, QStringLiteral("cboSortItem"));
    cboSortKbn1 = NewList(this, QStringLiteral("cboSortKbn1"));
    cboSortKbn2 = NewList(this, QStringLiteral("cboSortKbn2"));
    // The lists are stacked 480 apart from 180, giving tops of 180, 660 and 1140; each is 390
    // high, which leaves a gap of 90.
    int top = 180;
    for (QComboBox* list : {cboSortItem, cboSortKbn1, cboSortKbn2}) {
        list->setFont(listFont);
        list->setMaxVisibleItems(18);
        PlaceTwips(list, 240, top, 4140, 390);
        top += 480;
    }
    cmdSetei = NewButton(this, QStringLiteral("cmdSetei"), QStringLiteral("設定"), {1020, 1740, 1200, 450});
    cmdClose = NewButton(this, QStringLiteral("cmdClose"), QStringLiteral("閉じる"), {2400, 1740, 1200, 450});
    OnClicked(cmdSetei, QStringLiteral("frmJKSortSettei.cmdSetei_Click"), [this] { cmdSetei_Click(); });
    OnClicked(cmdClose, QStringLiteral("frmJKSortSettei.cmdClose_Click"), [this] { cmdClose_Click(); });

    // The dialog is centred in the primary screen's available area, using the size
    // SetUpFixedWindow gave it. With no primary screen it stays where it was placed.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        move(area.center() - QPoint(width() / 2, height() / 2));
    }
    Guard(QStringLiteral("frmJKSortSettei.Form_Load"), [this] { Form_Load(); });
}

void frmJKSortSettei::Form_Load() {
    // The item list holds kJKSortItems entries, so a stored index at or beyond that count falls
    // back to the first entry.
    for (int i = 0; i < kJKSortItems; ++i)
        cboSortItem->addItem(JKSortItemText(i));
    cboSortKbn1->addItems({QStringLiteral("数値"), QStringLiteral("絶対値")});
    cboSortKbn2->addItems({QStringLiteral("昇順"), QStringLiteral("降順")});
    select(cboSortItem, "cboSortItem");
    select(cboSortKbn1, "cboSortKbn1");
    select(cboSortKbn2, "cboSortKbn2");
}

void frmJKSortSettei::cmdSetei_Click() {
    const struct {
        QComboBox* list;
        const char* key;
    } lists[] = {{cboSortItem, "cboSortItem"}, {cboSortKbn1, "cboSortKbn1"}, {cboSortKbn2, "cboSortKbn2"}};
    SettingsBatch batch;
    // A list with no selection has index −1 and is skipped, so its stored value stays as it was.
    for (const auto& l : lists)
        if (l.list->currentIndex() >= 0)
            SaveSetting(QLatin1String(l.key), QString::number(l.list->currentIndex()));
    batch.write();
    // Accept comes only after the batch is written.
    accept();
}

void frmJKSortSettei::cmdClose_Click() { reject(); }

}  // namespace koravel
