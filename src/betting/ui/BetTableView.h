#pragma once

#include "betting/KaimeHyo.h"

#include <QAbstractTableModel>
#include <QStringList>
#include <QTableView>
#include <vector>

class QScrollBar;

namespace koravel {

// The look both tables of the odds page share: a title band of column heads and
// a fixed number of lines of 270 twips, with the scroll bar right of the last column.
class BetTableView : public QTableView {
    Q_OBJECT
public:
    BetTableView(QWidget* parent, const QString& name, const QString& scrollName, int lines);

    // Places the view inside its parent: the title band's top left at (left, top), the
    // column edges at `edges` (twips, left to right, the first and last included).
    void placeTwips(int top, const std::vector<int>& edges);
    int lines() const { return lines_; }
    QScrollBar* scrollBar() const { return scroll_; }

    // Redraws every line, keeping the scroll position where the rows allow it.
    void redrawKeepingPlace();

private:
    QScrollBar* scroll_;
    int lines_;
};

// A model of read-only lines with fixed column heads and alignments.
class BetLinesModel : public QAbstractTableModel {
    Q_OBJECT
public:
    BetLinesModel(QStringList heads, std::vector<Qt::Alignment> aligns, QObject* parent);

    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // The lines changed (rows added, removed or rewritten).
    void reload();
    void rowsChanged(int first, int last);

protected:
    QVariant lineData(int column, int role, const QString& text, LineColour colour) const;

private:
    QStringList heads_;
    std::vector<Qt::Alignment> aligns_;
};

QColor LineColourOf(LineColour colour);

}  // namespace koravel
