/*
 * Builds and fills the race-card grid: fixed tables of column and colour-cell descriptors, each
 * holding a pointer to a per-row label array member, drive label creation in the constructor,
 * placement in LayoutShussoHyo, and clearing and filling of rows. The constructor must run before
 * LayoutShussoHyo, which places every part in twips and sets captions and fonts. LoadShussoHyo
 * clears all rows, then fills them one by one from ReadShussoRows for the race set with setRace.
 * Each sort option reloads the card with its own index as the sort order. Row arrays are indexed
 * from 1, and index 0 stays null.
 */
#include "analysis/ui/ctlShussoHyo.h"

#include "platform/ui/Kit.h"
#include "shell/ui/Handlers.h"
#include "shell/ReportError.h"

#include <QFontMetrics>
#include <QFrame>
#include <QLabel>
#include <QRadioButton>

namespace koravel {

namespace {

// Name under which Guard reports a failure of LoadShussoHyo.
const QString kSource = QStringLiteral("frmBunseki.LoadShussoHyo");
// Fonts shrink from these sizes in 0.25-point steps and stop at kMinPoints, so a 9-point row text
// can shrink at most 12 times.
constexpr double kRowPoints = 9;
constexpr double kHeaderPoints = 8;
constexpr double kMinPoints = 6;

// Card area and grid, in twips.
constexpr int kLeft = 90, kRight = 11860, kTop = 100, kTitleBottom = 1050, kBottom = 6090;
// Row i starts at 770 + 280 * i: row 1 starts at 1050, which is kTitleBottom, and with 18 rows row
// 19 would start at 6090, which is kBottom.
constexpr int kRowTop = 770, kRowHeight = 280;
// One vertical rule per entry. Each column's text starts 50 twips right of its rule and ends 50
// twips before the next one: 430 gives left 480, and 770 - 480 - 50 gives width 240.
constexpr int kLinesX[] = {90, 430, 770, 2670, 3570, 3910, 4410, 5310, 5810, 6710,
                           7360, 7760, 8860, 9260, 9910, 10810, 11210, 11860};
// Options are centred over their column: umaban at 480 with width 240 puts the option at 480 +
// (240 - 220) / 2 = 490.
constexpr int kOptionTop = 750, kOptionSize = 220;
// The bar starts 50 twips below its row's top (820 versus 770), and at 180 twips high it leaves 50
// twips below it in the 280-twip row.
constexpr int kBarTop = 820, kBarHeight = 180;

const QColor kTitleBack(36, 52, 84);
const QColor kBodyBack(255, 255, 255);
const QColor kLineColour(150, 156, 168);
const QColor kBarColour(176, 196, 222);

// Ties a ShussoColumn to its per-row label array through a pointer to member, with the object-name
// prefix, the geometry in twips, the header caption and the row-text alignment.
struct Column {
    ShussoColumn column;
    ctlShussoHyo::RowLabels ctlShussoHyo::*labels;
    const char* name;
    int left, width;
    const char* header;
    Qt::Alignment align;
};

constexpr Qt::Alignment kCentre = Qt::AlignHCenter | Qt::AlignVCenter;
constexpr Qt::Alignment kLeftAl = Qt::AlignLeft | Qt::AlignVCenter;
constexpr Qt::Alignment kRightAl = Qt::AlignRight | Qt::AlignVCenter;

// Entries must stay in ShussoColumn order, because cellLabel indexes this table directly by column
// number. Captions containing a line break wrap to two lines and are shrunk by fitBox.
const Column kColumns[kShussoColumns] = {
    {kColWakuban, &ctlShussoHyo::lblWakuban, "lblWakuban", 140, 240, "枠番", kCentre},
    {kColUmaban, &ctlShussoHyo::lblUmaban, "lblUmaban", 480, 240, "馬番", kCentre},
    {kColBamei, &ctlShussoHyo::lbBamei, "lbBamei", 820, 1800, "馬名", kLeftAl},
    {kColBaTaijyu, &ctlShussoHyo::lbBaTaijyu, "lbBaTaijyu", 2720, 800, "馬体重\n(増減)", kCentre},
    {kColBarei, &ctlShussoHyo::lbBarei, "lbBarei", 3620, 240, "馬齢", kCentre},
    {kColSex, &ctlShussoHyo::lblSex, "lblSex", 3960, 400, "性別", kCentre},
    {kColKisyuRyakusyo, &ctlShussoHyo::lblKisyuRyakusyo, "lblKisyuRyakusyo", 4460, 800, "騎手名", kLeftAl},
    {kColFutan, &ctlShussoHyo::lblFutan, "lblFutan", 5360, 400, "負担\n重量", kCentre},
    {kColChokyoshiRyakusyo, &ctlShussoHyo::lblChokyoshiRyakusyo, "lblChokyoshiRyakusyo", 5860, 800, "調教師",
     kLeftAl},
    {kColOdds, &ctlShussoHyo::lblOdds, "lblOdds", 6760, 550, "単勝\nオッズ", kRightAl},
    {kColNinki, &ctlShussoHyo::lblNinki, "lblNinki", 7410, 300, "人気", kCentre},
    {kColTokuhyoRitu, &ctlShussoHyo::lblTokuhyoRitu, "lblTokuhyoRitu", 7810, 1000, "得票率", kRightAl},
    {kColDMJyuni, &ctlShussoHyo::lblDMJyuni, "lblDMJyuni", 8910, 300, "DM\n予", kCentre},
    {kColDMTime, &ctlShussoHyo::lblDMTime, "lblDMTime", 9310, 550, "DM\n予Time", kCentre},
    {kColBiko, &ctlShussoHyo::lblBiko, "lblBiko", 9960, 800, "備考", kLeftAl},
    {kColKakuteiJyuni, &ctlShussoHyo::lblKakuteiJyuni, "lblKakuteiJyuni", 10860, 300, "結果", kCentre},
    {kColTime, &ctlShussoHyo::lblTime, "lblTime", 11260, 550, "Time", kCentre},
};

// The column each sort option stands over.
constexpr ShussoColumn kSortColumn[kShussoSortOrders] = {kColUmaban, kColBamei, kColBaTaijyu, kColBarei,
                                                         kColSex, kColFutan, kColChokyoshiRyakusyo, kColOdds,
                                                         kColDMTime, kColKakuteiJyuni};

// Colour cells: left and width in twips.
struct CellPlace {
    // Colour cells span the whole gap between two rules (90 to 430 is width 340), unlike the text
    // labels, which are inset by 50 twips.
    ctlShussoHyo::RowLabels ctlShussoHyo::*cells;
    const char* name;
    int left, width;
};
// These five cells match the five entries of the looks table in fillRow.
const CellPlace kCells[] = {
    {&ctlShussoHyo::lblWakubanBack, "lblWakubanBack", 90, 340},
    {&ctlShussoHyo::lblUmabanBack, "lblUmabanBack", 430, 340},
    {&ctlShussoHyo::lblNinkiBack, "lblNinkiBack", 7360, 400},
    {&ctlShussoHyo::lblDMJyuniBack, "lblDMJyuniBack", 8860, 400},
    {&ctlShussoHyo::lblKakuteiJyuniBack, "lblKakuteiJyuniBack", 10810, 400},
};

// For example, rowTop(1) = 770 + 280 = 1050.
int rowTop(int row) { return kRowTop + kRowHeight * row; }

// A row label spans the row between its lines, centred where the 180-twip
// label of the layout is centred: the CJK faces need more than 180 twips of height.
QRect rowLabelRect(int left, int width, int row) {
    // Starts just below the row's top rule and runs down to the next row's rule, so the label has
    // the row's full height rather than the 180 twips of the original layout.
    const int top = Twips(rowTop(row)) + 1;
    return QRect(Twips(left), top, Twips(width), Twips(rowTop(row + 1)) - top);
}

// The base font, made smaller until the text fits the label's width.
void fitWidth(QLabel* l, const QFont& base) {
    QFont f = base;
    // Measured against the contents rectangle, so the label's margins are left out of the room.
    const int room = l->contentsRect().width();
    // Empty text fits at once. Text that is still too wide at kMinPoints keeps that size.
    while (f.pointSizeF() > kMinPoints && QFontMetrics(f).horizontalAdvance(l->text()) > room)
        f.setPointSizeF(f.pointSizeF() - 0.25);
    l->setFont(f);
}

// The same for a wrapped header, which must fit both ways.
void fitBox(QLabel* l, const QFont& base) {
    QFont f = base;
    const QRect room = l->contentsRect();
    const auto fits = [&](const QFont& font) {
        // Wraps at the room's width using the label's own alignment, so the alignment must be set
        // before this function is called.
        const QRect need = QFontMetrics(font).boundingRect(room, Qt::TextWordWrap | int(l->alignment()), l->text());
        return need.width() <= room.width() && need.height() <= room.height();
    };
    while (f.pointSizeF() > kMinPoints && !fits(f))
        f.setPointSizeF(f.pointSizeF() - 0.25);
    l->setFont(f);
}

}  // namespace

ctlShussoHyo::ctlShussoHyo(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("ctlShussoHyo"));
    // One unit wider than 11860 twips so that the rightmost rule, at 11860, falls inside the
    // widget.
    setGeometry(0, 0, Twips(kRight) + 1, Twips(6250));

    // Created back to front: areas, colour cells and bars, lines, texts, options.
    lblBackTitle = NewLabel(this, QStringLiteral("lblBackTitle"));
    // Qt draws later siblings above earlier ones, so this creation order keeps text above the
    // colour cells and bars, and the options above everything.
    lblBackBody = NewLabel(this, QStringLiteral("lblBackBody"));
    // Rows start at 1, and slot 0 of each array keeps the nullptr from its {} initialiser.
    for (int i = 1; i <= kShussoRows; ++i) {
        for (const CellPlace& c : kCells)
            (this->*c.cells)[i] = NewLabel(this, QStringLiteral("%1_%2").arg(QLatin1String(c.name)).arg(i));
        lblTokuhyoRituGra[i] = NewLabel(this, QStringLiteral("lblTokuhyoRituGra_%1").arg(i));
    }
    // kShussoRows + 2 horizontal rules: index 0 for the card's top edge, then one per row top,
    // including the line under the last row.
    for (int i = 0; i <= kShussoRows + 1; ++i)
        LineYoko.append(NewRule(this, QStringLiteral("LineYoko_%1").arg(i), kLineColour));
    for (int i = 0; i < int(std::size(kLinesX)); ++i)
        LineTate.append(NewRule(this, QStringLiteral("LineTate_%1").arg(i), kLineColour));
    for (const Column& c : kColumns) {
        lblTitle[c.column] = NewLabel(this, QStringLiteral("lblTitle_%1").arg(int(c.column)));
        for (int i = 1; i <= kShussoRows; ++i)
            (this->*c.labels)[i] = NewLabel(this, QStringLiteral("%1_%2").arg(QLatin1String(c.name)).arg(i));
    }
    for (int i = 0; i < kShussoSortOrders; ++i) {
        // Created without a caption or place; LayoutShussoHyo centres each one over its column.
        auto* o = NewOption(this, QStringLiteral("optSort_%1").arg(i), {});
        o->setFocusPolicy(Qt::NoFocus);
        OnClicked(o, QStringLiteral("ctlShussoHyo.optSort_Click"), [this, i] { optSort_Click(i); });
        optSort.append(o);
    }
    // Sort 0 starts selected, so selectedSort returns 0 before any click.
    optSort[0]->setChecked(true);
    // Bars stay hidden until fillRow decides whether to show them.
    for (int i = 1; i <= kShussoRows; ++i)
        lblTokuhyoRituGra[i]->hide();
}

ctlShussoHyo::~ctlShussoHyo() = default;

// Returns nullptr when the column or row is out of range; setText uses the result without a check,
// so callers must pass a valid column and a row from 1 to kShussoRows.
QLabel* ctlShussoHyo::cellLabel(int column, int row) const {
    if (column < 0 || column >= kShussoColumns || row < 1 || row > kShussoRows)
        return nullptr;
    return (this->*kColumns[column].labels)[row];
}

void ctlShussoHyo::LayoutShussoHyo() {
    const QFont rowFont = UiFont(kPGothic, kRowPoints);
    const QFont headerFont = UiFont(kPGothic, kHeaderPoints, true);

    // Title band from 100 to 1050 twips, and white body from 1050 to 6090.
    PlaceTwips(lblBackTitle, kLeft, kTop, kRight - kLeft, kTitleBottom - kTop);
    SetBackground(lblBackTitle, kTitleBack);
    PlaceTwips(lblBackBody, kLeft, kTitleBottom, kRight - kLeft, kBottom - kTitleBottom);
    SetBackground(lblBackBody, kBodyBack);

    for (int i = 1; i <= kShussoRows; ++i) {
        for (const CellPlace& c : kCells)
            PlaceTwips((this->*c.cells)[i], c.left, rowTop(i), c.width, kRowHeight);
        // Zero width until fillRow sets the bar's length for a runner.
        PlaceTwips(lblTokuhyoRituGra[i], kColumns[kColTokuhyoRitu].left, kBarTop + kRowHeight * i, 0, kBarHeight);
        SetBackground(lblTokuhyoRituGra[i], kBarColour);
    }

    // The top rule sits on the card's top edge (100), not at rowTop(0); rules 1 to kShussoRows + 1
    // sit at the row tops.
    PlaceRule(LineYoko[0], kLeft, kTop, kRight, kTop);
    for (int i = 1; i <= kShussoRows + 1; ++i)
        PlaceRule(LineYoko[i], kLeft, rowTop(i), kRight, rowTop(i));
    // LineTate has one rule per entry of kLinesX, as the constructor made it.
    for (int i = 0; i < LineTate.size(); ++i)
        PlaceRule(LineTate[i], kLinesX[i], kTop, kLinesX[i], kBottom);

    for (const Column& c : kColumns) {
        QLabel* h = lblTitle[c.column];
        // Header labels occupy 275 to 775 twips, within the title band.
        PlaceTwips(h, c.left, 275, c.width, 500);
        h->setText(QString::fromUtf8(c.header));
        // The caption, centring and word wrap are set before fitBox because it measures with them.
        h->setAlignment(Qt::AlignCenter);
        h->setWordWrap(true);
        SetTextColour(h, Qt::white);
        fitBox(h, headerFont);
        for (int i = 1; i <= kShussoRows; ++i) {
            QLabel* l = (this->*c.labels)[i];
            l->setGeometry(rowLabelRect(c.left, c.width, i));
            l->setAlignment(c.align);
            // Only the base font is set here; setText shrinks it per text later.
            l->setFont(rowFont);
            SetTextColour(l, Qt::black);
        }
    }

    for (int i = 0; i < kShussoSortOrders; ++i) {
        const Column& c = kColumns[kSortColumn[i]];
        PlaceTwips(optSort[i], c.left + (c.width - kOptionSize) / 2, kOptionTop, kOptionSize, kOptionSize);
    }
}

// Clears texts, leaves the colour cells unpainted and hides the bar, so a row with no runner shows
// as empty.
void ctlShussoHyo::clearRow(int row) {
    for (const Column& c : kColumns)
        (this->*c.labels)[row]->clear();
    for (const CellPlace& c : kCells)
        (this->*c.cells)[row]->setAutoFillBackground(false);
    lblTokuhyoRituGra[row]->hide();
}

// Each call starts again from the base font, so a shorter text gets back the full size that an
// earlier, longer text had lost.
void ctlShussoHyo::setText(int column, int row, const QString& text) {
    QLabel* l = cellLabel(column, row);
    l->setText(text);
    fitWidth(l, UiFont(kPGothic, kRowPoints));
}

void ctlShussoHyo::fillRow(int row, const ShussoRow& r) {
    // r.text is indexed by column number, in the same order as kColumns.
    for (int c = 0; c < kShussoColumns; ++c)
        setText(c, row, r.text[c]);

    const struct {
        const ShussoCell& look;
        QLabel* cell;
        QLabel* text;
    } looks[] = {
        {r.wakuban, lblWakubanBack[row], lblWakuban[row]},
        {r.umaban, lblUmabanBack[row], lblUmaban[row]},
        {r.ninki, lblNinkiBack[row], lblNinki[row]},
        {r.dmJyuni, lblDMJyuniBack[row], lblDMJyuni[row]},
        {r.kakuteiJyuni, lblKakuteiJyuniBack[row], lblKakuteiJyuni[row]},
    };
    for (const auto& l : looks) {
        // A non-opaque look leaves the cell as clearRow left it, without a fill.
        if (l.look.opaque)
            SetBackground(l.cell, l.look.back);
        // An invalid colour keeps the text colour the label already has.
        if (l.look.text.isValid())
            SetTextColour(l.text, l.look.text);
    }

    const Column& share = kColumns[kColTokuhyoRitu];
    // The bar starts at the vote-share column's left edge, and r.barTwips sets its length.
    PlaceTwips(lblTokuhyoRituGra[row], share.left, kBarTop + kRowHeight * row, r.barTwips, kBarHeight);
    lblTokuhyoRituGra[row]->setVisible(r.barShown);
}

void ctlShussoHyo::LoadShussoHyo(int sortOrder) {
    Guard(kSource, [&] {
        // Every row is cleared first, so rows beyond the number of runners stay empty.
        for (int i = 1; i <= kShussoRows; ++i)
            clearRow(i);
        int row = 0;
        // The pre-increment numbers the runners from row 1 in the order ReadShussoRows delivers
        // them.
        ReadShussoRows(mRace, sortOrder, [&](const ShussoRow& r) { fillRow(++row, r); });
    });
}

void ctlShussoHyo::optSort_Click(int index) { LoadShussoHyo(index); }

// Falls back to 0 when no option is checked.
int ctlShussoHyo::selectedSort() const {
    for (int i = 0; i < optSort.size(); ++i)
        if (optSort[i]->isChecked())
            return i;
    return 0;
}

}  // namespace koravel
