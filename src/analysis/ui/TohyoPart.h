#pragma once

#include "analysis/ui/BunsekiParts.h"

namespace koravel {

// The vote of the "オッズ・投票" page: "IPAT馬券購入" (cmdTohyo), "中止" (cmdCancel) and
// ProgressBar1 on fraOdds. It places the rows of the allocation table as bets on the
// race the screen shows; the screen's cmdTohyo runs it as the piece's Tohyo. Registers the piece.
void RegisterTohyoPart();

// True while a vote runs: it reads the allocation table's rows by number then.
bool TohyoRunning();

}  // namespace koravel
