/*
 * Builds the shared look of the odds page's tables and a base model for their read-only lines. The
 * view has a fixed line height, a vertical scroll bar that always shows and moves by whole rows,
 * and a styled head band; the model supplies column heads, and a subclass answers cell data
 * through lineData with a line's text, colour and column alignment. The delegate then passes each
 * cell's text colour through ShownTextColour with the widget. After rows change,
 * redrawKeepingPlace resets the model and restores the scroll value, while rowsChanged repaints a
 * range of existing rows without a reset.
 */
#include "betting/ui/BetTableView.h"

#include "platform/ui/Looks.h"

#include <QBrush>
#include <QHeaderView>
#include <QScrollBar>
#include <QStyledItemDelegate>

namespace koravel {

namespace {

// Height of every line and of the head band, in twips; placeTwips makes room for lines_ of these
// plus one for the band.
constexpr int kLineTwips = 270;

// Lines keep their colours while the table takes input and grey out when it is disabled.
class LineDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
        // The base call copies the model's ForegroundRole brush into the palette's Text colour, so
        // the colour read here is the line's own.
        QStyledItemDelegate::initStyleOption(option, index);
        option->palette.setColor(QPalette::Text, ShownTextColour(option->widget, option->palette.color(QPalette::Text)));
    }
};

}  // namespace

QColor LineColourOf(LineColour colour) {
    switch (colour) {
    case LineColour::Red: return QColor(255, 0, 0);
    case LineColour::Blue: return QColor(0, 0, 255);
    case LineColour::Black: break;
    }
    // Black, and any value outside the listed cases, draws black.
    return QColor(0, 0, 0);
}

BetTableView::BetTableView(QWidget* parent, const QString& name, const QString& scrollName, int lines)
    : QTableView(parent), lines_(lines) {
    setObjectName(name);
    // The view keeps its own scroll bar so it can carry its own object name and placeTwips can add
    // its width.
    scroll_ = new QScrollBar(Qt::Vertical, this);
    scroll_->setObjectName(scrollName);
    setVerticalScrollBar(scroll_);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Per item, the scroll value counts rows, so the value redrawKeepingPlace saves is a row
    // position.
    setVerticalScrollMode(ScrollPerItem);
    setSelectionMode(NoSelection);
    setEditTriggers(NoEditTriggers);
    setFocusPolicy(Qt::NoFocus);
    setWordWrap(false);
    setTextElideMode(Qt::ElideNone);
    setCornerButtonEnabled(false);
    setFont(UiFont(kPGothic, 9));
    // The disabled head colour is read from the palette once, here, and does not follow later
    // palette changes.
    setStyleSheet(QStringLiteral("QTableView { gridline-color: rgb(150,156,168); border: 1px solid rgb(150,156,168);"
                                 " background-color: white; }"
                                 "QHeaderView::section { background-color: rgb(36,52,84); color: white; border: 0px;"
                                 " border-right: 1px solid rgb(150,156,168); padding: 0px; }"
                                 "QHeaderView::section:disabled { color: %1; }")
                      .arg(palette().color(QPalette::Disabled, QPalette::WindowText).name()));
    setItemDelegate(new LineDelegate(this));
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // A minimum of 1 keeps the header from raising the line height to its own minimum section
    // size.
    verticalHeader()->setMinimumSectionSize(1);
    verticalHeader()->setDefaultSectionSize(Twips(kLineTwips));
    QHeaderView* heads = horizontalHeader();
    heads->setSectionResizeMode(QHeaderView::Fixed);
    heads->setMinimumSectionSize(1);
    heads->setHighlightSections(false);
    heads->setSectionsClickable(false);
    heads->setFont(UiFont(kPGothic, 8.5, true));
    heads->setFixedHeight(Twips(kLineTwips));
}

void BetTableView::placeTwips(int top, const std::vector<int>& edges) {
    // Each width is a difference of converted edges, so rounding never accumulates and the columns
    // end exactly at Twips of the last edge.
    for (size_t i = 0; i + 1 < edges.size(); ++i)
        setColumnWidth(int(i), Twips(edges[i + 1]) - Twips(edges[i]));
    const int frame = 1;
    // Width adds a 1-pixel frame on each side and the scroll bar; height, for example with 10
    // lines, is 11 x Twips(270) + 2.
    const int width = Twips(edges.back()) - Twips(edges.front()) + 2 * frame + scroll_->sizeHint().width();
    const int height = Twips(kLineTwips) * (lines_ + 1) + 2 * frame;
    setGeometry(Twips(edges.front()), Twips(top), width, height);
}

void BetTableView::redrawKeepingPlace() {
    // The value is saved before the reset, which may move it; setValue clamps to the new range, so
    // a shorter list ends at its last position.
    const int at = scroll_->value();
    if (auto* lines = qobject_cast<BetLinesModel*>(model()))
        lines->reload();
    // The scroll range follows the rows at once, not at the next layout.
    doItemsLayout();
    scroll_->setValue(at);
}

BetLinesModel::BetLinesModel(QStringList heads, std::vector<Qt::Alignment> aligns, QObject* parent)
    : QAbstractTableModel(parent), heads_(std::move(heads)), aligns_(std::move(aligns)) {}

int BetLinesModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(heads_.size()); }

QVariant BetLinesModel::headerData(int section, Qt::Orientation orientation, int role) const {
    // Only the column heads answer; the vertical header is hidden.
    if (orientation != Qt::Horizontal || section < 0 || section >= heads_.size())
        return {};
    if (role == Qt::DisplayRole)
        return heads_[section];
    if (role == Qt::TextAlignmentRole)
        return int(Qt::AlignCenter);
    return {};
}

Qt::ItemFlags BetLinesModel::flags(const QModelIndex& index) const {
    // Cells are enabled but neither selectable nor editable.
    return index.isValid() ? Qt::ItemIsEnabled : Qt::NoItemFlags;
}

void BetLinesModel::reload() {
    // The lines live outside the model, so an empty reset is enough for views to re-read the row
    // count and every cell.
    beginResetModel();
    endResetModel();
}

void BetLinesModel::rowsChanged(int first, int last) {
    // Reversed or out-of-range spans, such as (3, 2) or one past the last row, emit nothing.
    if (first >= 0 && last >= first && last < rowCount())
        emit dataChanged(index(first, 0), index(last, columnCount() - 1));
}

QVariant BetLinesModel::lineData(int column, int role, const QString& text, LineColour colour) const {
    switch (role) {
    case Qt::DisplayRole: return text;
    case Qt::ForegroundRole: return QBrush(LineColourOf(colour));
    // column must be below the number of alignments given to the constructor.
    case Qt::TextAlignmentRole: return int(aligns_[size_t(column)] | Qt::AlignVCenter);
    default: return {};
    }
}

}  // namespace koravel
