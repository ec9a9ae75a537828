/*
 * Connects the analysis screen's vote button to IpatTohyo, which reads the bet rows and drives the
 * progress bar and buttons through this part's TohyoScreen methods. LayoutOddsHyo binds the screen
 * and makes the progress bar and cancel button on fraOdds. cmdTohyo_Click refuses to start while
 * anything else runs, then holds the allocation table locked, counts itself in gVotes and keeps
 * the screen's buttons disabled until IpatTohyo returns.
 */
#include "analysis/ui/TohyoPart.h"

#include "analysis/ui/frmBunseki.h"
#include "betting/KaimeHyo.h"
#include "ipat/IpatTohyo.h"
#include "platform/ui/Kit.h"
#include "shell/ui/Handlers.h"

#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <memory>

namespace koravel {

namespace {

// Raised and lowered only by cmdTohyo_Click's guard object; TohyoRunning reports whether it is
// above zero.
int gVotes = 0;  // votes running

class TohyoPart : public BunsekiPart, public TohyoScreen {
public:
    // IpatTohyo gets this part as its TohyoScreen, so its callbacks land on the methods below.
    TohyoPart() : mTohyo(*this) {}

    void LayoutOddsHyo(frmBunseki& s) override;
    bool HasTohyo() const override { return true; }
    void Tohyo(frmBunseki&) override { cmdTohyo_Click(); }

    TohyoRace tohyoRace() const override {
        const RaceKey& r = mScreen->race();
        return {r.kaisaibi, r.kaijyoNo, r.raceNo};
    }
    int kaimeCount() const override { return int(gKaimeHyo.size()); }
    TohyoRow kaimeRow(int index) const override;
    void SetButtonsEnabled(bool enabled) override {
        if (mScreen)
            mScreen->SetButtonsEnabled(enabled);
    }
    void showProgress(int maximum) override {
        ProgressBar1->setRange(0, maximum);
        ProgressBar1->setValue(0);
        ProgressBar1->show();
    }
    void setProgress(int value) override { ProgressBar1->setValue(value); }
    void hideProgress() override { ProgressBar1->hide(); }
    void clearMsg() override {
        if (mScreen)
            mScreen->lblMsg->clear();
    }

private:
    void cmdTohyo_Click();

    QPointer<frmBunseki> mScreen;
    QProgressBar* ProgressBar1 = nullptr;
    QPushButton* cmdCancel = nullptr;
    IpatTohyo mTohyo;
};

void TohyoPart::LayoutOddsHyo(frmBunseki& s) {
    mScreen = &s;
    QWidget* page = s.fraOdds;
    ProgressBar1 = Named(new QProgressBar(page), QStringLiteral("ProgressBar1"));
    ProgressBar1->setTextVisible(false);
    // Between the graph and ledger buttons above and the vote buttons below, over neither.
    PlaceTwips(ProgressBar1, 12090, 5505, 2175, 180);
    ProgressBar1->hide();
    s.cmdTohyo->setFont(UiFont(kPGothic, 9));
    PlaceTwips(s.cmdTohyo, 12135, 5700, 1500, 400);
    cmdCancel = NewButton(page, QStringLiteral("cmdCancel"), QStringLiteral("中止"), {13665, 5700, 600, 400}, {kPGothic, 9});
    OnClicked(cmdCancel, QStringLiteral("cmdCancel_Click"), [this] { mTohyo.cmdCancel_Click(); });
}

// at() throws std::out_of_range for an index outside the table. An amount that Money::Parse
// rejects leaves konyuKin at its default and sets hasAmount to false, so the caller can tell an
// empty amount from zero.
TohyoRow TohyoPart::kaimeRow(int index) const {
    const KaimeHyoRec& r = gKaimeHyo.at(size_t(index));
    TohyoRow row{QString::number(r.Shubetu), r.Kaime, Money()};
    if (const auto kin = Money::Parse(r.KonyuKin))
        row.konyuKin = *kin;
    else
        row.hasAmount = false;
    return row;
}

void TohyoPart::cmdTohyo_Click() {
    // Nothing else of the screen, and no allocation of the table, may run beside a vote.
    if (!mScreen || mTohyo.running() || mScreen->isBusy() || KaimeHyoBusy(gKaimeHyo))
        return;
    // The table holds still and the screen stays open until the vote has returned.
    const KaimeHyoLock lock(gKaimeHyo);
    // Guard objects undo their step on every way out of the function, including an exception from
    // the vote.
    struct Count {
        Count() { ++gVotes; }
        ~Count() { --gVotes; }
    } count;
    mScreen->SetButtonsEnabled(false);
    // Declared after the lock and the counter, so it is destroyed first: the buttons come back
    // while the table is still locked. The QPointer skips this when the screen was destroyed
    // during the vote.
    struct Release {
        QPointer<frmBunseki> screen;
        ~Release() {
            if (screen)
                screen->SetButtonsEnabled(true);
        }
    } release{mScreen};
    mTohyo.cmdTohyo_Click();
}

}  // namespace

bool TohyoRunning() { return gVotes > 0; }

void RegisterTohyoPart() {
    RegisterBunsekiPart([]() -> std::unique_ptr<BunsekiPart> { return std::make_unique<TohyoPart>(); });
}

}  // namespace koravel
