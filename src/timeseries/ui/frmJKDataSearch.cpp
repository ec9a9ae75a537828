/*
 * A window that searches the current race's time-series odds data and shows it in an 18-row grid.
 * The constructor builds the controls and then runs Form_Load, which sets the title from the race
 * globals and runs the first search. ShowJKSearchData first empties the grid, gKohoUmaHyo and
 * gKohoUmaRace. It then either reports a refused typed time or fills the grid, and publishes the
 * candidate list only when the table is complete. The 候補馬抽出 button is enabled only while that list
 * is non-empty and its command is available. Closing calls EnableMainForms to match the
 * DisableMainForms call in Form_Load.
 */
#include "timeseries/ui/frmJKDataSearch.h"

#include "platform/Error.h"
#include "platform/ui/Kit.h"
#include "platform/prompt/MsgBox.h"
#include "shell/FormNames.h"
#include "shell/ui/Forms.h"
#include "shell/Globals.h"
#include "shell/ui/Handlers.h"
#include "shell/ReportError.h"
#include "timeseries/ui/JKOddsGrid.h"
#include "timeseries/JKSearch.h"
#include "timeseries/KohoUmaHyo.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QTableView>

namespace koravel {

namespace {
// An hour or a minute of two digits, with room for blanks and leading zeros around it.
constexpr int kTypedTimeLength = 12;
}  // namespace

frmJKDataSearch::frmJKDataSearch(QWidget* parent) : QWidget(parent) {
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::WindowMinMaxButtonsHint);
    setWindowTitle(QStringLiteral("時系列分析データ検索"));
    setFont(UiFont());

    lblJikan = NewLabel(this, QStringLiteral("lblJikan"), QStringLiteral("３回目オッズ時刻"), {120, 360, 1700, 330});
    lblJikan->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    txtHH = NewTextBox(this, QStringLiteral("txtHH"), {1900, 360, 500, 330});
    lblColon = NewLabel(this, QStringLiteral("lblColon"), QStringLiteral("："), {2400, 360, 240, 330});
    lblColon->setAlignment(Qt::AlignCenter);
    txtMM = NewTextBox(this, QStringLiteral("txtMM"), {2640, 360, 500, 330});
    for (QLineEdit* e : {txtHH, txtMM}) {
        // The typed hour and minute are passed on as raw text: JKSearchLastTime judges them and
        // reports a refusal.
        e->setMaxLength(kTypedTimeLength);
        e->setAlignment(Qt::AlignRight);
    }
    cmdHyoji = NewButton(this, QStringLiteral("cmdHyoji"), QStringLiteral("データ表示"), {3360, 300, 1500, 450});
    cmdJyken = NewButton(this, QStringLiteral("cmdJyken"), QStringLiteral("候補馬抽出"), {5000, 300, 1500, 450});
    OnClicked(cmdHyoji, QStringLiteral("frmJKDataSearch.cmdHyoji_Click"), [this] { cmdHyoji_Click(); });
    OnClicked(cmdJyken, QStringLiteral("frmJKDataSearch.cmdJyken_Click"), [this] { cmdJyken_Click(); });

    flxJKOddsData = Named(new QTableView(this), QStringLiteral("flxJKOddsData"));
    flxJKOddsData->verticalHeader()->hide();
    // The data rows are 350 high. The grid owns the model that ShowJKSearchData fills, so mGrid
    // must exist before Form_Load runs.
    mGrid = new JKOddsGrid(flxJKOddsData, 350);
    Form_Load();
}

void frmJKDataSearch::Form_Load() {
    DisableMainForms(this);
    Guard(QStringLiteral("frmJKDataSearch.Form_Load"), [this] {
        move(0, 0);
        resize(Twips(15000), Twips(9300));
        // gKaisaibi is read by position: characters 0–3 give the year, 4–5 the month and 6–7 the
        // day.
        setWindowTitle(QStringLiteral("時系列分析データ検索　[ ") + gKaisaibi.mid(0, 4) + QStringLiteral("年") +
                       gKaisaibi.mid(4, 2) + QStringLiteral("月") + gKaisaibi.mid(6, 2) + QStringLiteral("日") +
                       u' ' + gKaijyoName + u' ' + gRaceNo + QStringLiteral("Ｒ ]"));
        ShowJKSearchData();
    });
    // This runs outside Guard, so the button matches the list even when the first search failed.
    enableJyken();
}

void frmJKDataSearch::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The grid sits 100 in and 1000 down, leaving the top band for the time boxes and buttons.
    // When the window is smaller than these margins, the grid keeps its last geometry instead of
    // getting a negative size.
    const int w = width() - Twips(300), h = height() - Twips(1500);
    if (w > 0 && h > 0)
        flxJKOddsData->setGeometry(Twips(100), Twips(1000), w, h);
}

void frmJKDataSearch::enableJyken() {
    cmdJyken->setEnabled(!gKohoUmaHyo.empty() && IsCommandAvailable(command::frmKohoUmaJyoken));
}

void frmJKDataSearch::ShowJKSearchData() {
    JKOddsModel& model = mGrid->model();
    // Everything is cleared first, so a refused, incomplete or failed search leaves no list and no
    // race key, and enableJyken then disables 候補馬抽出.
    model.clear();
    gKohoUmaHyo.clear();
    gKohoUmaRace = {};

    const JKTimeSettings times = ReadJKTimeSettings();
    const JKRace race{gKaisaibi, gKaijyoNo, gRaceNo};
    std::optional<JKTimeRefusal> refusal;
    const JKUmaHyo hyo = MakeJKUmaHyo(
        race, times.hour, times.minute,
        JKSearchLastTime(race, gHassoTime, times.lastMinutes, txtHH->text(), txtMM->text(), refusal));
    if (refusal) {
        // The emptied grid shows behind the box.
        flxJKOddsData->setUpdatesEnabled(true);
        (refusal->focus == JKTimeRefusal::Minute ? txtMM : txtHH)->setFocus();
        MsgBox(refusal->message, vbOKOnly | vbCritical, kMessageTitle);
        return;
    }
    // The odds times appear in the titles even when the table is incomplete and no rows follow.
    if (hyo.timesFound())
        model.setTimes(hyo.t1, hyo.t2, hyo.t3);
    if (!hyo.complete())
        return;

    // The list is taken only once every horse is in it: a failed search leaves it empty.
    std::vector<KohoUmaRec> rows;
    for (std::size_t i = 0; i < hyo.uma.size(); ++i) {
        // With 19 horses, rows 0 to 17 are already set in the model when i reaches 18 and error 9
        // is thrown; gKohoUmaHyo stays empty because it is assigned only after the loop.
        if (i >= size_t(kJKDataRows))
            throw Error(QStringLiteral("ShowJKSearchData"), 9,
                        QStringLiteral("時系列分析データの行が%1頭分を超えています（%2頭）。")
                            .arg(kJKDataRows)
                            .arg(hyo.uma.size()));
        rows.push_back(KohoUmaOf(hyo.uma[i]));
        model.setRow(int(i), hyo.uma[i], false);
    }
    // The list and its race key are set together, so a non-empty list always carries the race it
    // came from.
    gKohoUmaHyo = std::move(rows);
    gKohoUmaRace = RaceKey{race.kaisaibi, race.kaijyoNo, race.raceNo};
    QCoreApplication::processEvents();
}

void frmJKDataSearch::cmdHyoji_Click() {
    // Repainting is suspended while the rows are filled one by one.
    flxJKOddsData->setUpdatesEnabled(false);
    // The grid paints again and 候補馬抽出 follows the list, whatever happens.
    const auto done = qScopeGuard([this] {
        enableJyken();
        flxJKOddsData->setUpdatesEnabled(true);
    });
    // An exception from the search leaves this method only after the guard has restored painting
    // and the button state.
    ShowJKSearchData();
}

// The button is enabled only while gKohoUmaHyo holds a list, so this command runs only when one
// exists.
void frmJKDataSearch::cmdJyken_Click() { RunCommand(command::frmKohoUmaJyoken); }

void frmJKDataSearch::closeEvent(QCloseEvent* event) {
    EnableMainForms();
    event->accept();
}

}  // namespace koravel
