#pragma once

// V7 picks for the tests of the combinations the picks form.

#include "timeseries/V7.h"

#include <initializer_list>
#include <utility>
#include <vector>

namespace koravel::test {

// Picks in mark order as (frame, horse).
inline std::vector<V7Rec> picks(std::initializer_list<std::pair<const char*, const char*>> horses) {
    std::vector<V7Rec> out;
    for (const auto& [waku, uma] : horses)
        out.push_back({QLatin1String(waku), QLatin1String(uma), int(out.size()) + 1, {}, {}});
    return out;
}

// Seven picks whose horse numbers do not follow the mark order.
inline const std::vector<V7Rec> kSeven = picks({{"3", "05"}, {"1", "02"}, {"6", "11"}, {"4", "08"}, {"1", "01"}, {"7", "14"}, {"2", "03"}});
inline const std::vector<V7Rec> kFour = picks({{"3", "05"}, {"1", "02"}, {"6", "11"}, {"4", "08"}});

}  // namespace koravel::test
