/*
 * Draws one ChartData as a bar chart and labels it as far as the plot's width allows. All bars
 * form one outline in a line series, filled by an area series. Row labels sit on a category axis
 * and value labels are text items placed above the bars. SetChartData stores the data and resets
 * the axes and the width cache. placeLabels then runs again on every change of the plot area, and
 * it redraws the bars only when the plot's whole-pixel width has changed. GraphWindow is the frame
 * that disables the main forms while it is open, and GraphRace and GraphShubetu read the analysis
 * screen when it is open.
 */
#include "analysis/ui/GraphChart.h"

#include "analysis/ui/frmBunseki.h"
#include "platform/ui/Kit.h"
#include "shell/FormNames.h"
#include "shell/ui/Forms.h"
#include "shell/Globals.h"

#include <QAreaSeries>
#include <QCategoryAxis>
#include <QChart>
#include <QCloseEvent>
#include <QFontMetricsF>
#include <QGraphicsSimpleTextItem>
#include <QLineSeries>
#include <QRadioButton>
#include <QValueAxis>
#include <algorithm>
#include <cstdint>
#include <cmath>

namespace koravel {

namespace {

// Half the width of a bar, in rows.
constexpr double kHalfBar = 0.35;
// Room above the highest bar for its value.
constexpr double kHeadroom = 1.2;

// Gives the largest horizontal advance among the texts; an empty list gives 0.
double widest(const QFontMetricsF& fm, const QStringList& texts) {
    double w = 0;
    for (const QString& t : texts)
        w = std::max(w, fm.horizontalAdvance(t));
    return w;
}

}  // namespace

GraphChart::GraphChart(QWidget* parent) : QChartView(parent) {
    setRenderHint(QPainter::Antialiasing, false);
    setFrameShape(QFrame::NoFrame);
    auto* c = new QChart;
    c->legend()->hide();
    c->setBackgroundRoundness(0);
    c->setMargins(QMargins(8, 4, 16, 4));
    c->setTitleFont(UiFont(kPGothic, 12, true));
    setChart(c);

    // mTops holds the whole outline of every bar, and the area series fills it. The outline drops
    // to 0 between bars, so gaps stay empty.
    mTops = new QLineSeries(c);
    mBars = new QAreaSeries(mTops);
    const QColor bar(40, 90, 200);
    mBars->setBrush(bar);
    mBars->setPen(QPen(bar, 0));
    c->addSeries(mBars);

    mValueAxis = new QValueAxis(c);
    mCategoryAxis = new QCategoryAxis(c);
    mCategoryAxis->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    mCategoryAxis->setGridLineVisible(false);
    for (QAbstractAxis* axis : {static_cast<QAbstractAxis*>(mValueAxis), static_cast<QAbstractAxis*>(mCategoryAxis)}) {
        axis->setLabelsFont(UiFont(kPGothic, 9));
        axis->setTitleFont(UiFont(kPGothic, 10, true));
        axis->setLabelsColor(Qt::black);
    }
    c->addAxis(mValueAxis, Qt::AlignLeft);
    c->addAxis(mCategoryAxis, Qt::AlignBottom);
    mBars->attachAxis(mValueAxis);
    mBars->attachAxis(mCategoryAxis);
    // Row and value labels depend on the plot's width, so they are placed again after every resize
    // or relayout.
    connect(c, &QChart::plotAreaChanged, this, [this] { placeLabels(); });
}

void GraphChart::SetChartData(const ChartData& data) {
    mData = data;
    QChart* c = chart();
    c->setTitle(mData.title);
    mValueAxis->setTitleText(mData.valueAxisTitle);
    mCategoryAxis->setTitleText(mData.categoryAxisTitle);

    // Values are optional: empty rows are skipped. When no value is above 0, top stays 0 and the
    // value range falls back to 0..1.
    double top = 0;
    for (const auto& v : mData.values)
        if (v)
            top = std::max(top, v->toDouble());
    // The data changed, so the cache is reset and drawBars redraws even if the width is the same.
    mBarsWidth = -1;
    drawBars(chart()->plotArea().width());

    // With a highest value of 50, the range is first 0..60, and applyNiceNumbers may round it.
    mValueAxis->setRange(0, top > 0 ? top * kHeadroom : 1);
    mValueAxis->applyNiceNumbers();
    mValueAxis->setLabelFormat(mValueAxis->max() >= 10 ? QStringLiteral("%.0f") : QStringLiteral("%.1f"));
    mCategoryAxis->setStartValue(0.5);
    // Row i is drawn at x = i + 1, so 5 rows span 0.5..5.5. With no rows the axis still spans
    // 0.5..1.5.
    mCategoryAxis->setRange(0.5, std::max(1, mData.rows()) + 0.5);
    // Emptying mCategoryRows makes placeLabels see a new set and append the new data's row labels.
    mCategoryRows.clear();
    for (const QString& l : mCategoryAxis->categoriesLabels())
        mCategoryAxis->remove(l);
    placeLabels();
}

// The width is truncated to whole pixels, and a call for the width already drawn returns without
// work.
void GraphChart::drawBars(double plotWidth) {
    const int rows = mData.rows();
    const int width = int(plotWidth);
    if (width == mBarsWidth)
        return;
    mBarsWidth = width;
    // One polygon of bars, each rising from 0 and back. Where bars would be narrower than a
    // few pixels, one bar per pixel column with the highest value of its rows, so no peak is lost.
    QList<QPointF> points;
    // The outline starts and ends at y = 0 on the axis ends, so the filled area closes along the
    // bottom.
    points.append(QPointF(0.5, 0));
    // This is the narrow-bar case, when each row has under 3 pixels. For example, 900 rows at 300
    // pixels gives column 0 rows 0..2 and column 1 rows 3..5, each drawn at the highest of its
    // rows.
    if (width > 0 && rows > width / 3) {
        points.reserve(4 * width + 2);
        for (int col = 0; col < width; ++col) {
            const int from = int(std::int64_t(col) * rows / width), to = int(std::int64_t(col + 1) * rows / width);
            double y = 0;
            for (int i = from; i < to; ++i)
                if (const auto& v = mData.values[size_t(i)])
                    y = std::max(y, v->toDouble());
            // Columns tile 0.5..rows+0.5 in row units without gaps, so the tops join into one
            // stepped edge.
            const double x0 = 0.5 + double(col) * rows / width, x1 = 0.5 + double(col + 1) * rows / width;
            points << QPointF(x0, y) << QPointF(x1, y);
        }
    } else {
        // Each bar is four points at x ± 0.35 that rise from 0 and fall back. A row without a
        // value adds none, which leaves a gap.
        points.reserve(4 * rows + 2);
        for (int i = 0; i < rows; ++i) {
            const auto& v = mData.values[size_t(i)];
            if (!v)
                continue;
            const double x = i + 1, y = v->toDouble();
            points << QPointF(x - kHalfBar, 0) << QPointF(x - kHalfBar, y) << QPointF(x + kHalfBar, y)
                   << QPointF(x + kHalfBar, 0);
        }
    }
    points.append(QPointF(rows + 0.5, 0));
    mTops->replace(points);
}

// Nothing is placed until the plot has a width; the first plotAreaChanged brings it.
void GraphChart::placeLabels() {
    QChart* c = chart();
    const QRectF plot = c->plotArea();
    if (plot.width() <= 0)
        return;
    const int rows = mData.rows();
    drawBars(plot.width());

    // Row labels: thinned to the plot's width; changing them lays the chart out again.
    const QFontMetricsF rowFont(mCategoryAxis->labelsFont());
    // Each row label gets a slot as wide as the widest label plus two average characters, and
    // LabelRows picks the rows that get one.
    const std::vector<int> rowsShown = LabelRows(rows, plot.width(), widest(rowFont, mData.rowLabels) + rowFont.averageCharWidth() * 2);
    // When the set of rows is unchanged, the axis is left alone. The relayout this would cause
    // then stops after one more call.
    if (rowsShown != mCategoryRows) {
        mCategoryRows = rowsShown;
        for (const QString& l : mCategoryAxis->categoriesLabels())
            mCategoryAxis->remove(l);
        for (int r : mCategoryRows)
            mCategoryAxis->append(mData.rowLabels.value(r), r + 1);
    }

    // Value labels above their bars, as many as can be read side by side.
    for (QGraphicsSimpleTextItem* item : mValueItems)
        delete item;
    mValueItems.clear();
    const QFont font = UiFont(kPGothic, 8);
    const QFontMetricsF fm(font);
    const std::vector<int> valuesShown = LabelRows(rows, plot.width(), widest(fm, mData.valueLabels) + fm.averageCharWidth());
    for (int r : valuesShown) {
        const auto& v = mData.values[size_t(r)];
        if (!v)
            continue;
        const QString text = mData.valueLabels.value(r);
        auto* item = new QGraphicsSimpleTextItem(text, c);
        item->setFont(font);
        item->setBrush(Qt::black);
        const QRectF box = item->boundingRect();
        // Inside the plot, above every bar under its width (bars narrower than a label crowd under it).
        const double perRow = plot.width() / rows;
        const double x = plot.left() + (r + 0.5) * perRow;
        // hi is never below lo, so clamp stays valid when a label is wider than the plot.
        const double lo = plot.left() + 1, hi = std::max(lo, plot.right() - box.width());
        const double left = std::clamp(x - box.width() / 2, lo, hi);
        const int from = std::max(0, int(std::ceil((left - plot.left()) / perRow - 0.5)));
        const int to = std::min(rows - 1, int(std::floor((left + box.width() - plot.left()) / perRow - 0.5)));
        double top = v->toDouble();
        for (int i = from; i <= to; ++i)
            if (const auto& w = mData.values[size_t(i)])
                top = std::max(top, w->toDouble());
        // The label sits 1 pixel above the highest bar under it, mapped through the bars' axes.
        const QPointF at = c->mapToPosition(QPointF(r + 1, top), mBars);
        item->setPos(left, at.y() - box.height() - 1);
        item->setZValue(10);
        mValueItems.push_back(item);
    }
}

// These are scene rectangles of the value items as they were last placed.
QVector<GraphChart::ShownLabel> GraphChart::valueLabels() const {
    QVector<ShownLabel> out;
    for (const QGraphicsSimpleTextItem* item : mValueItems)
        out.append({item->text(), item->mapRectToScene(item->boundingRect())});
    return out;
}

// These rectangles are worked out from the axis font and centred on each bar's x at the plot's
// bottom; they are not read back from the axis.
QVector<GraphChart::ShownLabel> GraphChart::categoryLabels() const {
    QVector<ShownLabel> out;
    const QFontMetricsF fm(mCategoryAxis->labelsFont());
    const double y = chart()->plotArea().bottom();
    for (int r : mCategoryRows) {
        const QString text = mData.rowLabels.value(r);
        const double x = chart()->mapToPosition(QPointF(r + 1, 0), mBars).x();
        const double w = fm.horizontalAdvance(text);
        out.append({text, QRectF(x - w / 2, y, w, fm.height())});
    }
    return out;
}

// Disabling the main forms here is paired with enabling them in closeEvent.
GraphWindow::GraphWindow(const QString& name, const QString& caption, QWidget* parent) : QWidget(parent) {
    setObjectName(name);
    SetUpFixedWindow(this, caption, 13300, 10000, CloseBox::Hidden);
    SetBackground(this, Qt::white);
    DisableMainForms(this);
}

void GraphWindow::closeEvent(QCloseEvent* event) {
    // mClosed makes the main forms get enabled once, even if close events arrive more than once.
    if (!mClosed) {
        mClosed = true;
        EnableMainForms();
    }
    event->accept();
}

// When the analysis screen is not open, the race comes from the global race fields.
RaceKey GraphRace() {
    if (auto* screen = qobject_cast<frmBunseki*>(FindForm(form::frmBunseki)))
        return screen->race();
    return {gKaisaibi, gKaijyoNo, gRaceNo};
}

// Looks up the screen's options optKachishiki_1 to _8 by name and returns the first checked one.
int GraphShubetu() {
    QWidget* screen = FindForm(form::frmBunseki);
    if (!screen)
        return 0;
    for (int t = 1; t <= 8; ++t)
        if (auto* o = screen->findChild<QRadioButton*>(QStringLiteral("optKachishiki_%1").arg(t)); o && o->isChecked())
            return t;
    return 0;
}

}  // namespace koravel
