#pragma once

#include "betting/KaimeHyo.h"

#include <cstdint>
#include <optional>

namespace koravel {

// The loss-recovery method's top-up, and the parts its start and its top-up share.

// One top-up pass of the loss-recovery method: 1 when it raised an amount, else 0.
short StepRuisonKaishu(KaimeHyo& table, const HaibunInputs& inputs);

// Top-up passes from the table's amounts, with the same result as StepRuisonKaishu run
// until a pass raises nothing: passes that raise the same rows are taken in one step.
// Stops early once about `work` rows have been looked at. Throws when an amount passes
// the range of Money.
struct TopUpRun {
    enum End { Ended, Paused, Endless } end = Ended;  // Endless: the rows can never all be satisfied
    std::int64_t passes = 0;                          // passes run, a last one raising nothing included
};
TopUpRun RunRuisonKaishu(KaimeHyo& table, const HaibunInputs& inputs, std::int64_t work);

// L + R: each box rounded to a whole number, 0 when it is not a number; nothing when a box
// or their sum is too large to hold.
std::optional<Money> RuisonGoal(const HaibunInputs& inputs);

// Whether top-up passes at factor b can satisfy every row: the sum over the rows of
// 1 / return factor must be below 1.
bool TopUpCanEnd(const KaimeHyo& table, Money b);

// The allocation's failure for an amount past the range of Money.
[[noreturn]] void HaibunTooLarge();

}  // namespace koravel
