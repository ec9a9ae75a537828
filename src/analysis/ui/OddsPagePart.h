#pragma once

#include "analysis/ui/BunsekiParts.h"

#include <memory>

namespace koravel {

// The "オッズ・投票" page of the analysis screen: the odds table with its bet-type
// options, sort and selection buttons, the allocation table with its buttons and the
// six totals. Controls made on fraOdds:
//   optKachishiki_1 .. _8, cmdSort1_0 .. _2, cmdAllselect, cmdClear, OddsHyo (VScrollOdds),
//   cmdAddShitei, cmdCalc, cmdKaimeClear, cmdKaimeSort1_0 .. _1, KaimeHyo (VScrollKaime),
//   lblKaimeSuu, lblKaisyuRitu, lblChoseiKaisyuRitu, lblTotalToshikin, lblTotalHaraimodoshi, lblShushi
std::unique_ptr<BunsekiPart> MakeOddsPagePart();

}  // namespace koravel
