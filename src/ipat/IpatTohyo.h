#pragma once

#include "ipat/IpatRun.h"
#include "platform/num/Money.h"

#include <QString>
#include <cstdint>

namespace koravel {

// The race a vote places its bets on.
struct TohyoRace {
    QString kaisaibi;  // "YYYYMMDD"
    QString kaijyoNo;  // racecourse code, two digits
    QString raceNo;    // two digits
};

// One row of the allocation table as the vote reads it.
struct TohyoRow {
    QString shubetu;   // bet type "1" to "8"
    QString kaime;     // combination code
    Money konyuKin;    // amount in yen
    bool hasAmount = true;  // false: the row's amount is empty or not a number (konyuKin is 0 then)
};

// The 27-character bet slot of `row` in slot `slot` (1 to 50) of a batch.
// Throws an Error for a race, bet type, combination or amount the slot cannot hold
// (an amount must be given, a whole multiple of 100 yen from 0 to 6,553,500 yen).
QString MakeTohyoSlot(int slot, const TohyoRace& race, const TohyoRow& row);

// What the vote needs of the analysis screen.
class TohyoScreen {
public:
    virtual ~TohyoScreen() = default;
    // The screen's own race, read once when a vote starts.
    virtual TohyoRace tohyoRace() const = 0;
    // The allocation table, read afresh for every slot.
    virtual int kaimeCount() const = 0;
    virtual TohyoRow kaimeRow(int index) const = 0;
    virtual void SetButtonsEnabled(bool enabled) = 0;
    // ProgressBar1: shown with the range 0..maximum, moved, hidden.
    virtual void showProgress(int maximum) = 0;
    virtual void setProgress(int value) = 0;
    virtual void hideProgress() = 0;
    // Empties lblMsg.
    virtual void clearMsg() = 0;
};

// The vote of the analysis screen: "IPAT馬券購入" and "中止" with the screen's two
// hidden browsers. The run yields to the event loop while it waits for pages, so
// the screen must not be destroyed while running() holds.
class IpatTohyo {
public:
    explicit IpatTohyo(TohyoScreen& screen);

    // Click of "IPAT馬券購入".
    void cmdTohyo_Click();
    // Click of "中止".
    void cmdCancel_Click();

    bool running() const { return running_; }
    IpatBrowsers& browsers() { return browsers_; }
    std::int16_t mTohyoCancel = 0;

private:
    enum class Batch { Confirmed, Ended };
    void run(const IpatHosts& hosts, const TohyoRace& race);
    void finish(const std::optional<Error>& pending);
    bool checkRows(const TohyoRace& race);
    Batch sendBatch(const IpatHosts& hosts, const TohyoRace& race);
    void step();

    TohyoScreen& screen_;
    IpatBrowsers browsers_;
    bool running_ = false;
    int progress_ = 0;
    // Rows of the run: taken from the table, placed (their batch confirmed by the
    // site), in doubt (confirmation sent, no answer read).
    int taken_ = 0;
    int sent_ = 0;
    int placed_ = 0;
    int inDoubt_ = 0;
    bool complete_ = false;
};

}  // namespace koravel
