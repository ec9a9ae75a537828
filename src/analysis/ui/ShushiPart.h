#pragma once

#include "analysis/ui/BunsekiParts.h"

#include <memory>

namespace koravel {

// Lets the ledger reach the screen: the race shown, its totals and the loss field.
std::unique_ptr<BunsekiPart> MakeShushiPart();

}  // namespace koravel
