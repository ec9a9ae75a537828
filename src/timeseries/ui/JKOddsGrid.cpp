/*
 * A table model holds one precomputed cell per row and column of the odds grid, plus per-column
 * titles and the sort highlight. A header view draws each column as a letter strip above centred
 * multi-line titles. JKOddsGrid attaches both to a QTableView and lays a second, frozen view over
 * the left columns. The frozen view shares the model and selection model, and the two vertical
 * scroll bars drive each other so rows stay aligned. placeFrozen resizes the overlay whenever the
 * main view or its viewport is resized or shown. Rows change only through setRow or clear, which
 * emit the model signals the views repaint from.
 */
#include "timeseries/ui/JKOddsGrid.h"

#include "platform/ui/Looks.h"

#include <QEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTableView>

namespace koravel {

namespace {

constexpr int kLetterTwips = 260;
constexpr int kTitleTwips = 1000;

// Column widths in twips; AH to AL are hidden.
int widthTwips(int column) {
    if (column <= 1)
        return 300;
    if (column == 2)
        return 1600;
    if (column >= 33 && column <= 37)
        return 0;
    return 800;
}

Qt::Alignment alignment(int column) {
    if (column <= 1)
        return Qt::AlignCenter;
    if (column == 2)
        return Qt::AlignLeft | Qt::AlignVCenter;
    if (JKColAt(column) >= 0 || column <= 8)
        return Qt::AlignRight | Qt::AlignVCenter;
    return Qt::AlignCenter;  // the marks
}

const QColor kFixedBack(224, 224, 224);
const QColor kLine(160, 160, 160);

constexpr double kMinPoints = 6.5;

// Cells drawn with a narrow margin and never shortened: the frame and horse
// number columns are two digits wide, and a long name takes a smaller type.
class CellDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // The background is filled only when the model gives one. The text is never elided: the font
    // shrinks in 0.25-point steps until it fits the cell less 2 pixels on each side, stopping at
    // 6.5 points even if it still overflows. The text uses the model's alignment and goes through
    // ShownTextColour for the widget.
    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        const QVariant back = index.data(Qt::BackgroundRole);
        const QVariant fore = index.data(Qt::ForegroundRole);
        const QString text = index.data(Qt::DisplayRole).toString();
        const QRect room = option.rect.adjusted(2, 0, -2, 0);
        p->save();
        if (back.isValid())
            p->fillRect(option.rect, back.value<QColor>());
        QFont f = option.font;
        while (f.pointSizeF() > kMinPoints && QFontMetrics(f).horizontalAdvance(text) > room.width())
            f.setPointSizeF(f.pointSizeF() - 0.25);
        p->setFont(f);
        p->setPen(ShownTextColour(option.widget, fore.isValid() ? fore.value<QColor>() : option.palette.text().color()));
        p->drawText(room, index.data(Qt::TextAlignmentRole).toInt(), text);
        p->restore();
    }
};

}  // namespace

// ---- JKOddsModel ----

JKOddsModel::JKOddsModel(QObject* parent) : QAbstractTableModel(parent) {
    // Cells are stored row by row in one flat vector: row 2, column 5 is at index 2 × 45 + 5 = 95.
    cells_.resize(size_t(kJKDataRows * kJKColumns));
    for (int c = 0; c < kJKColumns; ++c)
        titles_ << JKTitle(c);
}

int JKOddsModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : kJKDataRows; }
int JKOddsModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : kJKColumns; }

// at() throws std::out_of_range for a position outside the vector, including a negative row turned
// into a huge size_t.
const JKCell& JKOddsModel::cell(int row, int column) const { return cells_.at(size_t(row * kJKColumns + column)); }

QVariant JKOddsModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid())
        return {};
    const JKCell& c = cell(index.row(), index.column());
    switch (role) {
    case Qt::DisplayRole:
        return c.text;
    case Qt::ForegroundRole:
        // An invalid colour gives an empty QVariant, so the delegate falls back to the palette's
        // text colour and no fill.
        return c.fore.isValid() ? QVariant(c.fore) : QVariant();
    case Qt::BackgroundRole:
        return c.back.isValid() ? QVariant(c.back) : QVariant();
    case Qt::TextAlignmentRole:
        return int(alignment(index.column()));
    default:
        return {};
    }
}

// Only horizontal sections answer. The sorted column's letter is white on red when descending and
// white on blue when ascending. kTitleRole gives the title text, whose lines are separated by '\r'
// and split by paintSection.
QVariant JKOddsModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || section < 0 || section >= kJKColumns)
        return {};
    const bool sorted = section == sortColumn_;
    switch (role) {
    case Qt::DisplayRole:
        return JKLetter(section);
    case kTitleRole:
        return titles_.at(section);
    case Qt::ForegroundRole:
        return sorted ? QVariant(QColor(255, 255, 255)) : QVariant();
    case Qt::BackgroundRole:
        return sorted ? QVariant(descending_ ? QColor(255, 0, 0) : QColor(0, 0, 255)) : QVariant();
    default:
        return {};
    }
}

void JKOddsModel::clear() {
    // Titles go back to their plain form without odds times, and the sort mark is dropped with the
    // cells. The header notice follows the reset so header views repaint the titles and colours.
    beginResetModel();
    std::fill(cells_.begin(), cells_.end(), JKCell{});
    for (int c = 0; c < kJKColumns; ++c)
        titles_[c] = JKTitle(c);
    sortColumn_ = -1;
    descending_ = false;
    endResetModel();
    emit headerDataChanged(Qt::Horizontal, 0, kJKColumns - 1);
}

void JKOddsModel::setTimes(const QString& t1, const QString& t2, const QString& t3) {
    // Only columns 3 to 8, the six odds D to I, carry the odds times in their titles.
    for (int c = 3; c <= 8; ++c)
        titles_[c] = JKTitle(c, t1, t2, t3);
    emit headerDataChanged(Qt::Horizontal, 3, 8);
}

void JKOddsModel::setRow(int row, const JKUmaRec& uma, bool frameColours) {
    // Each cell is recomputed from the element by JKCellOf, and one dataChanged covers the whole
    // row. A row outside the model throws from at().
    for (int c = 0; c < kJKColumns; ++c)
        cells_.at(size_t(row * kJKColumns + c)) = JKCellOf(uma, c, frameColours);
    emit dataChanged(index(row, 0), index(row, kJKColumns - 1));
}

void JKOddsModel::setSortColumn(int column, bool descending) {
    // A column of -1, as clear sets it, highlights nothing, since no section equals it.
    sortColumn_ = column;
    descending_ = descending;
    emit headerDataChanged(Qt::Horizontal, 0, kJKColumns - 1);
}

// ---- JKHeaderView ----

JKHeaderView::JKHeaderView(int letterTwips, int titleTwips, QWidget* parent)
    : QHeaderView(Qt::Horizontal, parent), letterHeight_(Twips(letterTwips)), titleHeight_(Twips(titleTwips)) {
    // Sections are fixed and not clickable, and a minimum size of 0 lets zero-width columns stay
    // hidden. The strip and title heights are converted from twips once, here.
    setSectionsClickable(false);
    setHighlightSections(false);
    setMinimumSectionSize(0);
    setSectionResizeMode(QHeaderView::Fixed);
}

QSize JKHeaderView::sizeHint() const {
    QSize s = QHeaderView::sizeHint();
    // The height is always the letter strip plus the title area, whatever the font gives.
    s.setHeight(letterHeight_ + titleHeight_);
    return s;
}

void JKHeaderView::paintSection(QPainter* p, const QRect& rect, int logicalIndex) const {
    if (!rect.isValid() || !model())
        return;
    p->save();
    const QRect letter(rect.left(), rect.top(), rect.width(), letterHeight_);
    const QRect title(rect.left(), rect.top() + letterHeight_, rect.width(), rect.height() - letterHeight_);

    const QVariant back = model()->headerData(logicalIndex, Qt::Horizontal, Qt::BackgroundRole);
    const QVariant fore = model()->headerData(logicalIndex, Qt::Horizontal, Qt::ForegroundRole);
    // The whole section is painted grey first, and then only the letter strip takes the sort
    // colour.
    p->fillRect(rect, kFixedBack);
    if (back.isValid())
        p->fillRect(letter, back.value<QColor>());
    p->setPen(ShownTextColour(this, fore.isValid() ? fore.value<QColor>() : QColor(0, 0, 0)));
    p->setFont(font());
    p->drawText(letter, Qt::AlignCenter, model()->headerData(logicalIndex, Qt::Horizontal, Qt::DisplayRole).toString());

    // Title lines, centred; packed closer when they would not fit.
    p->setPen(ShownTextColour(this, QColor(0, 0, 0)));
    const QStringList lines =
        model()->headerData(logicalIndex, Qt::Horizontal, JKOddsModel::kTitleRole).toString().split(QLatin1Char('\r'));
    const QFontMetrics fm(font());
    // Lines get at most the font height each, packed tighter when they would not fit. Example: a
    // 60-pixel title area, 4 lines and an 18-pixel font give a step of 15 and no top offset.
    const int step = lines.isEmpty() ? 0 : std::min(fm.height(), title.height() / int(lines.size()));
    int y = title.top() + (title.height() - step * int(lines.size())) / 2;
    for (const QString& line : lines) {
        p->drawText(QRect(title.left(), y, title.width(), step), Qt::AlignHCenter | Qt::AlignVCenter, line);
        y += step;
    }

    // The lines are drawn under the letter strip and along the right and bottom edges of the
    // section.
    p->setPen(kLine);
    p->drawLine(rect.left(), letter.bottom(), rect.right(), letter.bottom());
    p->drawLine(rect.right(), rect.top(), rect.right(), rect.bottom());
    p->drawLine(rect.left(), rect.bottom(), rect.right(), rect.bottom());
    p->restore();
}

// ---- JKOddsGrid ----

JKOddsGrid::JKOddsGrid(QTableView* view, int rowTwips) : QObject(view), view_(view) {
    // JKOddsGrid is a child of the view, so it is deleted with the view; the model is owned by
    // JKOddsGrid.
    model_ = new JKOddsModel(this);
    view->setModel(model_);
    view->setHorizontalHeader(new JKHeaderView(kLetterTwips, kTitleTwips, view));
    shape(view, rowTwips);

    // The frozen view is a child of the main view and draws over its viewport's left part, showing
    // only the first kJKFixedColumns columns. It takes no focus and has no scroll bars of its own.
    frozen_ = new QTableView(view);
    frozen_->setObjectName(view->objectName() + QStringLiteral("_fixed"));
    frozen_->setModel(model_);
    frozen_->setHorizontalHeader(new JKHeaderView(kLetterTwips, kTitleTwips, frozen_));
    shape(frozen_, rowTwips);
    frozen_->setSelectionModel(view->selectionModel());
    for (int c = kJKFixedColumns; c < kJKColumns; ++c)
        frozen_->setColumnHidden(c, true);
    frozen_->setFocusPolicy(Qt::NoFocus);
    frozen_->setFrameShape(QFrame::NoFrame);
    frozen_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    frozen_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view->viewport()->stackUnder(frozen_);

    // The two connections drive each other both ways without a loop, because QAbstractSlider emits
    // valueChanged only when the value actually changes.
    connect(frozen_->verticalScrollBar(), &QAbstractSlider::valueChanged, view->verticalScrollBar(),
            &QAbstractSlider::setValue);
    connect(view->verticalScrollBar(), &QAbstractSlider::valueChanged, frozen_->verticalScrollBar(),
            &QAbstractSlider::setValue);
    // Both the view and its viewport are watched, since either can change size without the other.
    view->installEventFilter(this);
    view->viewport()->installEventFilter(this);
    placeFrozen();
    frozen_->show();
}

void JKOddsGrid::shape(QTableView* v, int rowTwips) {
    // Rows have a fixed height converted from twips, and the vertical header is hidden.
    v->verticalHeader()->hide();
    v->verticalHeader()->setMinimumSectionSize(1);
    v->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    v->verticalHeader()->setDefaultSectionSize(Twips(rowTwips));
    v->horizontalHeader()->setFont(v->font());
    v->horizontalHeader()->show();
    for (int c = 0; c < kJKColumns; ++c) {
        if (widthTwips(c) == 0)
            v->setColumnHidden(c, true);
        else
            v->setColumnWidth(c, Twips(widthTwips(c)));
    }
    // The delegate is parented to the view, so each view owns its own delegate.
    v->setItemDelegate(new CellDelegate(v));
    v->setEditTriggers(QAbstractItemView::NoEditTriggers);
    v->setSelectionMode(QAbstractItemView::NoSelection);  // the colours are the content
    v->setWordWrap(false);
    v->setCornerButtonEnabled(false);
    v->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    v->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
}

void JKOddsGrid::placeFrozen() {
    if (!view_)
        return;
    // Hidden columns report a width of 0, so only the visible fixed columns count toward the
    // overlay's width.
    int width = 0;
    for (int c = 0; c < kJKFixedColumns; ++c)
        width += view_->columnWidth(c);
    const int frame = view_->frameWidth();
    // The overlay starts inside the frame and is tall enough for the header plus the viewport. Its
    // own header therefore covers the left part of the main header.
    frozen_->setGeometry(frame, frame, width, view_->viewport()->height() + view_->horizontalHeader()->height());
}

bool JKOddsGrid::eventFilter(QObject* watched, QEvent* event) {
    if (view_ && (watched == view_ || watched == view_->viewport()) &&
        (event->type() == QEvent::Resize || event->type() == QEvent::Show))
        placeFrozen();
    // Handing the event on to the base class keeps the resize and show events reaching the view.
    return QObject::eventFilter(watched, event);
}

}  // namespace koravel
