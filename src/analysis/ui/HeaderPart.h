#pragma once

#include "analysis/ui/BunsekiParts.h"

#include <memory>

namespace koravel {

// The race header, the payout panel, the favourite and result badges, the
// warning ticker and the refresh of the race ("最新情報取得") of the analysis
// screen. Its controls are made on the screen the first time a step runs:
//   Frame1_0: lblRaceInfo_0 .. _5, pctDsHonmei, pctKakutei
//   screen:   lblHARAI, lblHaraiInfo_0 .. _8, lblKekka1_1 .. lblKekka8_7,
//             lblKekka1Kin_1 .. lblKekka8Kin_7, lineKekkaYoko_0 .. _2, lineKekkaTate_0 .. _8
std::unique_ptr<BunsekiPart> MakeHeaderPart();

}  // namespace koravel
