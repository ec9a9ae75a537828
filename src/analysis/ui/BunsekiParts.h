#pragma once

#include <QString>
#include <memory>

namespace koravel {

class frmBunseki;

// A piece of the analysis screen that a page provides: each method is one step
// of the screen's fixed build order, run under its own error guard. What a
// piece does not provide is a step it leaves alone.
class BunsekiPart {
public:
    virtual ~BunsekiPart() = default;

    // Fixed parts, once at Load.
    virtual void LayoutOddsHyo(frmBunseki&) {}
    virtual void LayoutKaimeHyo(frmBunseki&) {}
    virtual void LayoutHaraiInfo(frmBunseki&) {}
    virtual void LayoutV7Hyo(frmBunseki&) {}

    // The build of the race shown.
    virtual void ShowRaceInfo(frmBunseki&) {}
    virtual void ShowJKOddsData(frmBunseki&) {}
    virtual void CheckHonmei(frmBunseki&) {}
    virtual void CalcV7(frmBunseki&) {}
    virtual void ShowAtamaKoho(frmBunseki&) {}
    virtual void LoadKaime(frmBunseki&) {}
    virtual void SaveKaime(frmBunseki&) {}
    virtual void CheckDsHonmei(frmBunseki&) {}
    // The odds table of bet type 1 to 8 in `order` ("2" = by odds).
    virtual void LoadOddsHyo(frmBunseki&, int shubetu, const QString& order) { (void)shubetu, (void)order; }
    // Selects bet type 1 at Load so that its change always runs.
    virtual void SelectFirstBetType(frmBunseki&) {}
    // The bet type selected, 1 to 8; 0 when this piece does not keep it.
    virtual int SelectedBetType(const frmBunseki&) const { return 0; }

    // The refresh of the race from the race-data component; false when this
    // piece does not provide it.
    virtual bool HasRefresh() const { return false; }
    virtual void Refresh(frmBunseki&) {}

    // The vote of "IPAT馬券購入"; false when this piece does not provide it.
    virtual bool HasTohyo() const { return false; }
    virtual void Tohyo(frmBunseki&) {}

    // Every 100 ms while the screen is open.
    virtual void Tick(frmBunseki&) {}

    // The screen closes.
    virtual void Closing(frmBunseki&) {}
};

// Pieces of later pages register here; each new screen asks every maker once.
using BunsekiPartMaker = std::unique_ptr<BunsekiPart> (*)();
void RegisterBunsekiPart(BunsekiPartMaker maker);
void ClearBunsekiParts();

}  // namespace koravel
