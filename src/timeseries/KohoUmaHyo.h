#pragma once

// The candidate source list: the horses of the last completed time-series
// search, filled by frmJKDataSearch and read by the candidate-horse extraction.

#include "shell/RaceKey.h"
#include "timeseries/JKUmaHyo.h"

#include <QString>
#include <array>
#include <vector>

namespace koravel {

// The sheet's 34 values: the six odds, then J to AG, then AO, AP, AQ, AS.
inline constexpr int kKohoValues = jk::kCount;

// One horse of the candidate source list.
struct KohoUmaRec {
    QString Wakuban;
    QString Umaban;  // two digits
    QString Bamei;
    // 0 to 5 the odds unchanged; 6 to 33 whole numbers (J to Y, AF, AG without
    // their sign; Z to AE signed; AO to AS as the grid shows them).
    std::array<Money, kKohoValues> Value{};
    // Pass flags "1"/"0" of the candidate extraction; empty until it runs.
    QString AtamaAnd, HimoAnd, AtamaOr, HimoOr;
};

// The horses of the last completed search, in horse-number order; empty while
// no search has completed, and emptied by every search that starts.
extern std::vector<KohoUmaRec> gKohoUmaHyo;
// The race those horses run in; empty with the list.
extern RaceKey gKohoUmaRace;

// The row of a sheet element. Throws an Error for a whole number outside 16 bits.
KohoUmaRec KohoUmaOf(const JKUmaRec& uma);

}  // namespace koravel
