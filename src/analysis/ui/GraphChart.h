#pragma once

#include "analysis/GraphData.h"
#include "shell/RaceKey.h"

#include <QChartView>
#include <QRectF>
#include <QVector>
#include <QWidget>
#include <vector>

class QAreaSeries;
class QCloseEvent;
class QCategoryAxis;
class QGraphicsSimpleTextItem;
class QLineSeries;
class QValueAxis;

namespace koravel {

// A bar chart of one ChartData: a bar per row with its value above it; row and value
// labels only as many as can be read at the chart's width.
class GraphChart : public QChartView {
    Q_OBJECT
public:
    explicit GraphChart(QWidget* parent = nullptr);

    // Draws the data in place of what was shown.
    void SetChartData(const ChartData& data);
    const ChartData& chartData() const { return mData; }

    // The labels on show, with their places in the view.
    struct ShownLabel {
        QString text;
        QRectF rect;
    };
    QVector<ShownLabel> valueLabels() const;
    QVector<ShownLabel> categoryLabels() const;

private:
    void drawBars(double plotWidth);
    void placeLabels();

    ChartData mData;
    QLineSeries* mTops;
    QAreaSeries* mBars;
    QValueAxis* mValueAxis;
    QCategoryAxis* mCategoryAxis;
    int mBarsWidth = -1;  // the plot width the bars were drawn for
    std::vector<int> mCategoryRows;
    std::vector<QGraphicsSimpleTextItem*> mValueItems;
};

// The frame both graph windows share: a fixed white window of 13300 by 10000 twips
// that locks the race list and the analysis screen from its making to its close.
class GraphWindow : public QWidget {
    Q_OBJECT
public:
    GraphWindow(const QString& name, const QString& caption, QWidget* parent);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    bool mClosed = false;
};

// The race the graph windows draw: the one the analysis screen shows.
RaceKey GraphRace();
// The bet type selected on the analysis screen, 1 to 8; 0 when none is.
int GraphShubetu();

}  // namespace koravel
