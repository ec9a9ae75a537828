#pragma once

#include "platform/num/Money.h"
#include "shell/RaceKey.h"

#include <QString>
#include <QStringList>
#include <optional>
#include <utility>
#include <vector>

namespace koravel {

// What one chart shows: one value per row (category) with the texts around it.
struct ChartData {
    QString title;              // empty for none
    QString valueAxisTitle;
    QString categoryAxisTitle;
    QStringList rowLabels;      // one per row
    std::vector<std::optional<Money>> values;  // nothing: the row has no value
    QStringList valueLabels;    // "0.0" of each value; "" for a row without one

    int rows() const { return int(values.size()); }
};

// The views of the odds chart (the index of optY).
inline constexpr int kOddsView = 0;
inline constexpr int kShareView = 1;

// The race's odds of the bet type as the odds chart ranks them: positive odds
// ascending (by combination among equals), then the combinations without odds as 0.
std::vector<Money> ReadGraphOdds(const RaceKey& race, int shubetu);

// The vote share implied by odds: 75 / odds, and 75 / odds / 3 for the wide;
// 0 for no odds. Rounded once to four decimals, ties to even.
Money VoteShare(int shubetu, Money odds);

// The odds chart of a bet type in either view, rows labelled with the odds rank.
ChartData OddsChart(int shubetu, int view, const std::vector<Money>& odds);

// The first- and second-place expectation charts by horse number 1 to 18.
struct YosoCharts {
    ChartData first;
    ChartData second;
};

// From exacta rows (combination, odds): each row with odds above 0 adds 75 / odds to
// the first horse's first-place and the second horse's second-place expectation.
// A horse in no such row has no value; a code that names no horse 1 to 18 is passed over.
YosoCharts ExpectationCharts(const std::vector<std::pair<QString, double>>& exacta);
YosoCharts ReadExpectationCharts(const RaceKey& race);

// The 0-based rows whose labels can be read side by side: `rows` rows on a plot
// `plotWidth` pixels wide, each label `labelWidth` pixels wide with its margin. Every
// row when they fit; else the ranks that are multiples of a step of 1, 2 or 5 times a
// power of ten, and the first rank when it keeps clear of the next label.
std::vector<int> LabelRows(int rows, double plotWidth, double labelWidth);

}  // namespace koravel
