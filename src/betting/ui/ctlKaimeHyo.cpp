/*
 * Shows the allocation table as a read-only list model over a KaimeHyo held by reference, so each
 * drawn cell reads the table's current rows rather than a copy. The view passes clicks on the
 * delete and amount columns out as 0-based row signals. ShowKaimeHyo pushes the adjusted-odds
 * setting into the model before redrawing. ShowAmounts refreshes values in place and lays the
 * lines out again only when the row count changed.
 */
#include "betting/ui/ctlKaimeHyo.h"

#include "platform/ui/Looks.h"
#include "shell/ui/Handlers.h"

#include <QBrush>
#include <QHeaderView>

namespace koravel {

namespace {

// The delete button's face (&H8080FF).
const QColor kDelBack = BgrColor(0x8080FF);

}  // namespace

// Headers and alignments are listed in Column order, ten of each. The table is kept by reference,
// so it must outlive the model.
KaimeHyoModel::KaimeHyoModel(const KaimeHyo& table, QObject* parent)
    : BetLinesModel({QStringLiteral("No"), QStringLiteral("賭式"), QStringLiteral("買目"), QStringLiteral("削"),
                     QStringLiteral("購入ｵｯｽﾞ"), QStringLiteral("調整ｵｯｽﾞ"), QStringLiteral("最新ｵｯｽﾞ"),
                     QStringLiteral("変動"), QStringLiteral("購入金"), QStringLiteral("払戻金")},
                    {Qt::AlignRight, Qt::AlignHCenter, Qt::AlignHCenter, Qt::AlignHCenter, Qt::AlignRight, Qt::AlignRight,
                     Qt::AlignRight, Qt::AlignHCenter, Qt::AlignRight, Qt::AlignRight},
                    parent),
      table_(table) {}

// An index with a valid parent has no rows, which keeps the model a flat list.
int KaimeHyoModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(table_.size()); }

QVariant KaimeHyoModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= int(table_.size()))
        return {};
    // The delete column shows the same "×" on its own face for every row. It returns before the
    // line is built, so its text never comes from KaimeHyoLineOf.
    if (index.column() == ColDel) {
        if (role == Qt::BackgroundRole)
            return QBrush(kDelBack);
        return lineData(ColDel, role, QStringLiteral("×"), LineColour::Black);
    }
    // The whole line is rebuilt for each cell asked for, using the reduction last given to
    // setChoseiPer.
    const KaimeHyoLine line = KaimeHyoLineOf(table_[size_t(index.row())], index.row(), choseiPer_);
    // The slots follow Column order. The ColDel slot is null, but that column has already returned
    // above, so it is never dereferenced.
    const QString* texts[ColCount] = {&line.No,        &line.Kachishiki,  &line.Kaime,       nullptr,
                                      &line.KonyuOdds, &line.ChoseiOdds,  &line.SaishinOdds, &line.OddsHendo,
                                      &line.KonyuKin,  &line.Haraimodoshi};
    return lineData(index.column(), role, *texts[index.column()], line.colour);
}

ctlKaimeHyo::ctlKaimeHyo(const KaimeHyo& table, QWidget* parent)
    : BetTableView(parent, QStringLiteral("KaimeHyo"), QStringLiteral("VScrollKaime"), kLines),
      model_(new KaimeHyoModel(table, this)) {
    setModel(model_);
    // Clicks on any other column send nothing.
    On(this, &QTableView::clicked, QStringLiteral("ctlKaimeHyo.KaimeHyo_Click"), [this](const QModelIndex& at) {
        if (at.column() == KaimeHyoModel::ColDel)
            emit cmdDelClicked(at.row());
        else if (at.column() == KaimeHyoModel::ColKonyuKin)
            emit lblKaimeKonyuKinClicked(at.row());
    });
}

void ctlKaimeHyo::LayoutKaimeHyo() {
    placeTwips(500, {6000, 6440, 7080, 8070, 8410, 9400, 10390, 11380, 12020, 12960, 14500});
}

void ctlKaimeHyo::ShowKaimeHyo() {
    // The setting is stored in the model first, so the redrawn lines use the current reduction.
    model_->setChoseiPer(ChoseiPer());
    redrawKeepingPlace();
}

void ctlKaimeHyo::ShowAmounts() {
    const int rows = model_->rowCount();
    // When the header already has one section per row, only values changed, so every row from 0 to
    // rows - 1 is refreshed without a new layout.
    if (verticalHeader()->count() != rows)
        redrawKeepingPlace();
    else
        model_->rowsChanged(0, rows - 1);
}

}  // namespace koravel
