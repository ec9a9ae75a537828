#pragma once

#include "analysis/ui/BunsekiParts.h"

#include <memory>

namespace koravel {

// The time-series grid of the analysis screen's page "時系列分析データ":
// flxJKOddsData shows the sheet of the race in the stored sort order, and the
// build picks the screen's time-series head candidate (mJKAtamaKoho).
std::unique_ptr<BunsekiPart> MakeJKOddsPart();

}  // namespace koravel
