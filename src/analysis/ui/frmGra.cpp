/*
 * Builds the odds graph window: one chart, two view options and a close button. Form_Load checks
 * the first option and draws its view. Each option click reads the odds of the analysis screen's
 * race and bet type again and passes them to the chart in that view.
 */
#include "analysis/ui/frmGra.h"

#include "analysis/ui/GraphChart.h"
#include "analysis/GraphData.h"
#include "platform/ui/Kit.h"
#include "shell/ui/Handlers.h"
#include "shell/ReportError.h"

#include <QPushButton>
#include <QRadioButton>

namespace koravel {

namespace {


}  // namespace

frmGra::frmGra(QWidget* parent) : GraphWindow(QStringLiteral("frmGra"), QStringLiteral("オッズグラフ"), parent) {
    MSChart1 = Named(new GraphChart(this), QStringLiteral("MSChart1"));
    PlaceTwips(MSChart1, 105, 105, 13005, 8325);

    const char* const views[] = {"オッズ", "得票率"};
    // Option i passes i as the view index, so 0 draws odds and 1 draws vote share.
    for (int i = 0; i < 2; ++i) {
        optY[size_t(i)] = NewOption(this, QStringLiteral("optY_%1").arg(i), QString::fromUtf8(views[i]),
                                    {600 + 1800 * i, 8760, 1650, 420}, {kPGothic, 12, true});
        OnClicked(optY[size_t(i)], QStringLiteral("frmGra.optY_Click"), [this, i] { optY_Click(i); });
    }
    cmdClose = NewButton(this, QStringLiteral("cmdClose"), QStringLiteral("閉じる"), {11610, 8700, 1500, 500});
    OnClicked(cmdClose, QStringLiteral("frmGra.cmdClose_Click"), [this] { close(); });
    Form_Load();
}

void frmGra::Form_Load() {
    Guard(QStringLiteral("frmGra.Form_Load"), [this] {
        move(0, 0);
        optY[0]->setChecked(true);
        // setChecked emits no clicked signal, so the first chart is drawn by this explicit call.
        Guard(QStringLiteral("frmGra.optY_Click"), [this] { optY_Click(0); });
    });
}

void frmGra::optY_Click(int index) {
    const int shubetu = GraphShubetu();
    // The bet type and race are read on each click, so a view change shows the odds as stored now.
    MSChart1->SetChartData(OddsChart(shubetu, index, ReadGraphOdds(GraphRace(), shubetu)));
}

}  // namespace koravel
