#pragma once

#include "betting/KaimeHyo.h"

#include <optional>

namespace koravel {

// The parts of the loss-recovery method that its start and its top-up share. The top-up
// itself (StepRuisonKaishu, RunRuisonKaishu) is declared with the table.

// L + R: each box rounded to a whole number, 0 when it is not a number; nothing when a box
// or their sum is too large to hold.
std::optional<Money> RuisonGoal(const HaibunInputs& inputs);

// Whether top-up passes at factor b can satisfy every row: the sum over the rows of
// 1 / return factor must be below 1.
bool TopUpCanEnd(const KaimeHyo& table, Money b);

// The allocation's failure for an amount past the range of Money.
[[noreturn]] void HaibunTooLarge();

}  // namespace koravel
