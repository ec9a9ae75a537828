/*
 * Fills the analysis screen's time-series grid and picks the screen's head candidate. Each build
 * clears the candidate, the grid, the kept rows and this page's message. It then reads the sort
 * order and time settings, makes the race's sheet and shows its times. Only a complete sheet is
 * sorted, put into the grid, ranked and used for the candidate.
 */
#include "analysis/ui/JKOddsPart.h"

#include "analysis/ui/frmBunseki.h"
#include "platform/Error.h"
#include "shell/Globals.h"
#include "timeseries/ui/JKOddsGrid.h"

#include <QLabel>
#include <QTableView>

namespace koravel {

namespace {

class JKOddsPart : public BunsekiPart {
public:
    void ShowJKOddsData(frmBunseki& s) override;

private:
    void say(frmBunseki& s, const QString& text);

    // The grid is made on the first build only, with 260 as its argument, and is reused after
    // that.
    JKOddsGrid* mGrid = nullptr;   // owned by the grid's view
    std::vector<JKUmaRec> mJKUma;  // the sheet in displayed order
    QString mSaid;                 // what this page last wrote into lblMsg
};

// The message label is shared: only a text of this page's own is taken back.
void JKOddsPart::say(frmBunseki& s, const QString& text) {
    if (!mSaid.isEmpty() && s.lblMsg->text() == mSaid)
        s.lblMsg->clear();
    mSaid = text;
    if (!text.isEmpty())
        s.lblMsg->setText(text);
}

void JKOddsPart::ShowJKOddsData(frmBunseki& s) {
    if (!mGrid)
        mGrid = new JKOddsGrid(s.flxJKOddsData, 260);
    JKOddsModel& grid = mGrid->model();

    // The candidate is reset first, so an incomplete or failing build leaves none from the
    // previous race.
    s.mJKAtamaKoho = JKAtamaKohoRec();
    const JKSortOrder order = ReadJKSortOrder();
    grid.clear();
    mJKUma.clear();
    say(s, QString());

    const JKTimeSettings times = ReadJKTimeSettings();
    const JKRace race{s.race().kaisaibi, s.race().kaijyoNo, s.race().raceNo};
    JKUmaHyo hyo = MakeJKUmaHyo(race, times.hour, times.minute, MinutesBeforePost(race, gHassoTime, times.lastMinutes));
    mJKUma = std::move(hyo.uma);
    if (hyo.skipped > 0)
        say(s, QStringLiteral("時系列オッズ：使えない行を%1件除きました（%2）")
                   .arg(hyo.skipped)
                   .arg(hyo.skippedRows.join(QStringLiteral("、"))));
    if (hyo.timesFound())
        grid.setTimes(hyo.t1, hyo.t2, hyo.t3);
    // An incomplete sheet leaves the grid empty apart from any times, and leaves no candidate.
    if (!hyo.complete())
        return;

    SortJKUma(mJKUma, order);
    for (std::size_t i = 0; i < mJKUma.size(); ++i) {
        // Rows before the limit are already in the grid when this throws.
        if (i >= size_t(kJKDataRows))
            throw Error(QStringLiteral("ShowJKOddsData"), 9,
                        QStringLiteral("時系列分析データの行が%1頭分を超えています（%2頭）。")
                            .arg(kJKDataRows)
                            .arg(mJKUma.size()));
        grid.setRow(int(i), mJKUma[i], true);
    }
    grid.setSortColumn(JKSortColumn(order.item), order.descending);
    // Ranks are set on the sorted rows before the candidate is picked from them.
    SetJKJyuni(mJKUma);
    s.mJKAtamaKoho = PickJKAtama(mJKUma);
}

}  // namespace

std::unique_ptr<BunsekiPart> MakeJKOddsPart() { return std::make_unique<JKOddsPart>(); }

}  // namespace koravel
