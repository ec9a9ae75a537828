/*
 * Shows the odds table as a read-only model over an OddsHyo held by reference, and lets the mouse
 * change the selection marks in that same table. The model builds each line for the bet type last
 * given by ShowOddsHyo. A press on the 選 column edits the table, refreshes only the rows it
 * touched and emits sentakuChanged.
 */
#include "betting/ui/ctlOddsHyo.h"

#include <QMouseEvent>
#include <QScrollBar>

namespace koravel {

OddsHyoModel::OddsHyoModel(const OddsHyo& table, QObject* parent)
    : BetLinesModel({QStringLiteral("No"), QStringLiteral("選"), QStringLiteral("買目"), QStringLiteral("最新ｵｯｽﾞ"),
                     QStringLiteral("払戻金"), QStringLiteral("V7印")},
                    {Qt::AlignRight, Qt::AlignHCenter, Qt::AlignHCenter, Qt::AlignRight, Qt::AlignRight, Qt::AlignHCenter},
                    parent),
      table_(table) {}

int OddsHyoModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(table_.size()); }

QVariant OddsHyoModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= int(table_.size()))
        return {};
    // Each cell rebuilds its line from the row and the current bet type.
    const OddsHyoLine line = OddsHyoLineOf(table_[size_t(index.row())], index.row(), shubetu_);
    const QString* texts[ColCount] = {&line.No, &line.Sentaku, &line.Kaime, &line.Odds, &line.Haraimodoshi, &line.Mark};
    return lineData(index.column(), role, *texts[index.column()], line.colour);
}

ctlOddsHyo::ctlOddsHyo(OddsHyo& table, QWidget* parent)
    : BetTableView(parent, QStringLiteral("OddsHyo"), QStringLiteral("VScrollOdds"), kLines),
      table_(table),
      model_(new OddsHyoModel(table, this)) {
    setModel(model_);
}

void ctlOddsHyo::LayoutOddsHyo() { placeTwips(500, {1000, 1440, 1780, 2770, 3760, 4700, 5340}); }

void ctlOddsHyo::ShowOddsHyo(int shubetu) {
    model_->setShubetu(shubetu);
    redrawKeepingPlace();
    // The view returns to the top after the redraw, so a newly chosen bet type starts from its
    // first row.
    scrollBar()->setValue(0);
}

void ctlOddsHyo::redraw() { redrawKeepingPlace(); }

void ctlOddsHyo::mousePressEvent(QMouseEvent* event) {
    // Presses outside a cell or off the 選 column are dropped. They are never passed on to
    // QTableView::mousePressEvent.
    const QModelIndex at = indexAt(event->position().toPoint());
    if (!at.isValid() || at.column() != OddsHyoModel::ColSentaku)
        return;
    const int row = at.row();
    if (event->button() == Qt::LeftButton) {
        ToggleSentaku(table_, row);
        model_->rowsChanged(row, row);
    } else if (event->button() == Qt::RightButton) {
        // The right button acts only on a row that is not selected yet.
        if (table_[size_t(row)].Sentaku != kSentakuOff)
            return;
        // The first row to refresh is found before SelectUpwards runs, because afterwards those
        // rows are no longer off. For example, with rows 3 to 5 off and row 2 on, a right press on
        // row 5 gives top 3, so rows 3 to 5 are redrawn.
        int top = row;
        while (top > 0 && table_[size_t(top - 1)].Sentaku == kSentakuOff)
            --top;
        SelectUpwards(table_, row);
        model_->rowsChanged(top, row);
    } else {
        // Any other button changes nothing and emits nothing.
        return;
    }
    emit sentakuChanged();
}

}  // namespace koravel
