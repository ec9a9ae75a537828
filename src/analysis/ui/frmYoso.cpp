/*
 * Builds the expectation window: two charts in one frame, with the first-place chart above the
 * second. Form_Load reads both series of the analysis screen's race in one call and fills the
 * charts once.
 */
#include "analysis/ui/frmYoso.h"

#include "analysis/ui/GraphChart.h"
#include "analysis/GraphData.h"
#include "platform/ui/Kit.h"
#include "shell/ui/Handlers.h"
#include "shell/ReportError.h"

#include <QGroupBox>
#include <QPushButton>

namespace koravel {

frmYoso::frmYoso(QWidget* parent) : GraphWindow(QStringLiteral("frmYoso"), QStringLiteral("期待値"), parent) {
    Frame2 = NewFrame(this, QStringLiteral("Frame2"), QStringLiteral("２連単オッズからの１着、２着の期待値"),
                      {240, 120, 12820, 6840}, {kPGothic, 10.5, true});
    // Both charts belong to Frame2, so their positions below are relative to the frame.
    MSChart4 = Named(new GraphChart(Frame2), QStringLiteral("MSChart4"));
    MSChart5 = Named(new GraphChart(Frame2), QStringLiteral("MSChart5"));
    PlaceTwips(MSChart4, 160, 420, 12500, 3000);
    PlaceTwips(MSChart5, 160, 3600, 12500, 3000);

    cmdClose = NewButton(this, QStringLiteral("cmdClose"), QStringLiteral("閉じる"), {11560, 7200, 1500, 500}, {kPGothic, 9});
    OnClicked(cmdClose, QStringLiteral("frmYoso.cmdClose_Click"), [this] { close(); });
    Form_Load();
}

void frmYoso::Form_Load() {
    Guard(QStringLiteral("frmYoso.Form_Load"), [this] {
        move(0, 0);
        // Read only once, at load: the charts keep these numbers until the window is opened again.
        const YosoCharts charts = ReadExpectationCharts(GraphRace());
        MSChart4->SetChartData(charts.first);
        MSChart5->SetChartData(charts.second);
    });
}

}  // namespace koravel
