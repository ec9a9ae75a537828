#pragma once

// The time-series grid: a table model of 18 data rows and the columns A to AS
// under two title rows (the letters and the column titles, drawn by the
// header), with the columns A to I frozen at the left.

#include "timeseries/JKOddsData.h"

#include <QAbstractTableModel>
#include <QHeaderView>
#include <QPointer>
#include <QTableView>
#include <vector>

namespace koravel {

class JKOddsModel : public QAbstractTableModel {
    Q_OBJECT
public:
    // Header data: Qt::DisplayRole is the letter of row 0, kTitleRole the
    // title of row 1 (lines joined by CR); the colours are those of the letter.
    static constexpr int kTitleRole = Qt::UserRole + 1;

    explicit JKOddsModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    // Empty rows, the generic titles, no sort mark.
    void clear();
    // The titles of D to I with the odds times.
    void setTimes(const QString& t1, const QString& t2, const QString& t3);
    // Data row `row` (0 to 17) shows `uma`.
    void setRow(int row, const JKUmaRec& uma, bool frameColours);
    // The letter of `column` shows the sort: white on blue ascending, on red descending.
    void setSortColumn(int column, bool descending);

    const JKCell& cell(int row, int column) const;

private:
    std::vector<JKCell> cells_;  // kJKDataRows x kJKColumns
    QStringList titles_;
    int sortColumn_ = -1;
    bool descending_ = false;
};

// Draws the two title rows above the columns.
class JKHeaderView : public QHeaderView {
    Q_OBJECT
public:
    JKHeaderView(int letterTwips, int titleTwips, QWidget* parent);
    QSize sizeHint() const override;

protected:
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;

private:
    int letterHeight_;
    int titleHeight_;
};

// Lays a table view out as the time-series grid over its own model: column
// widths, row heights (data rows `rowTwips` high), the title rows and a view
// over the frozen columns that scrolls with it vertically.
class JKOddsGrid : public QObject {
    Q_OBJECT
public:
    JKOddsGrid(QTableView* view, int rowTwips);
    JKOddsModel& model() { return *model_; }
    QTableView* view() const { return view_; }
    QTableView* frozen() const { return frozen_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void shape(QTableView* v, int rowTwips);
    void placeFrozen();

    QPointer<QTableView> view_;
    QTableView* frozen_;
    JKOddsModel* model_;
};

}  // namespace koravel
