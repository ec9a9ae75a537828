/*
 * Turns a race's odds into chart data: each odds value becomes a vote share, 75 % of the pool over
 * the odds (over three times the odds for wide), computed in fixed point with one rounding.
 * ReadGraphOdds and OddsChart give one bar per odds row, ranked by odds, in an odds view or a
 * share view. ExpectationCharts sums each exacta combination's share into its first and its second
 * horse over 18 fixed rows. LabelRows picks which rows of a chart get a label so that labels do
 * not overlap.
 */
#include "analysis/GraphData.h"

#include "betting/BetTypes.h"
#include "shell/Globals.h"

#include <cmath>
#include <cstdint>

namespace koravel {

namespace {

// Expectation charts always have 18 rows, whatever the field size.
constexpr int kHorses = 18;
// The shubetu whose share is further divided by 3.
constexpr int kWide = 5;
// The share of the pool paid out, in per cent.
constexpr std::int64_t kShare = 75;

// whole / (divisor * times), rounded once to four decimals, ties to even; divisor above 0.
Money Quotient(std::int64_t whole, Money divisor, std::int64_t times) {
    // divisor.raw() already carries one kScale, so two in the numerator leave one in the result:
    // 75 over odds 2.0 is 37.5 in fixed point. The rest is compared with half of den, and on an
    // exact tie q is rounded to even.
    const std::int64_t num = whole * Money::kScale * Money::kScale;
    const std::int64_t den = divisor.raw() * times;
    std::int64_t q = num / den;
    const std::int64_t r = num % den;
    if (2 * r > den || (2 * r == den && (q & 1)))
        ++q;
    return Money::FromRaw(q);
}

QStringList Numbers(int count) {
    QStringList out;
    out.reserve(count);
    for (int i = 1; i <= count; ++i)
        out << QString::number(i);
    return out;
}

// Positive odds as the fixed-point value; nothing for none.
std::optional<Money> OddsOf(double odds1) { return odds1 > 0 ? Money::FromDouble(odds1) : std::nullopt; }

// A row with no value gets an empty label rather than "0".
ChartData Expectation(const QString& axis, const std::vector<std::optional<Money>>& values) {
    ChartData d;
    d.valueAxisTitle = axis;
    d.categoryAxisTitle = QStringLiteral("馬番");
    d.rowLabels = Numbers(kHorses);
    d.values = values;
    for (const auto& v : values)
        d.valueLabels << (v ? FormatTenths(*v) : QString());
    return d;
}

}  // namespace

// Positive odds come first in ascending order, then the rest by kaime, each non-positive value
// becoming zero; a chart row is thus an odds rank, not a horse number.
std::vector<Money> ReadGraphOdds(const RaceKey& race, int shubetu) {
    std::vector<Money> out;
    auto rs = DB().query(QStringLiteral("SELECT odds1 FROM odds WHERE kaisaibi = ? AND kaijyoNo = ? AND raceNo = ? AND "
                                        "shubetu = ? ORDER BY CASE WHEN odds1 > 0 THEN 0 ELSE 1 END, odds1, kaime"),
                         {race.kaisaibi, race.kaijyoNo, race.raceNo, QString::number(shubetu)});
    while (rs.next())
        out.push_back(OddsOf(rs.real(0)).value_or(Money()));
    return out;
}

// Zero or negative odds give 0; win odds 3.0 give 75 / 3 = 25.0, wide odds 3.0 give 75 / 9,
// rounded to four decimals.
Money VoteShare(int shubetu, Money odds) {
    if (odds <= Money())
        return Money();
    return Quotient(kShare, odds, shubetu == kWide ? 3 : 1);
}

ChartData OddsChart(int shubetu, int view, const std::vector<Money>& odds) {
    ChartData d;
    const QString name = KachishikiName(shubetu);
    const bool share = view == kShareView;
    d.title = (share ? QStringLiteral("得票率グラフ [") : QStringLiteral("オッズグラフ [")) + name + u']';
    d.valueAxisTitle = share ? QStringLiteral("得票率（％）") : QStringLiteral("オッズ");
    d.rowLabels = Numbers(int(odds.size()));
    d.values.reserve(odds.size());
    d.valueLabels.reserve(int(odds.size()));
    for (const Money v : odds) {
        // The odds view shows negative values as zero.
        const Money shown = share ? VoteShare(shubetu, v) : std::max(v, Money());
        d.values.push_back(shown);
        d.valueLabels << FormatTenths(shown);
    }
    return d;
}

// A combination counts only with positive odds and a valid four-digit exacta kaime with both
// horses in 1..18; "0305" at 10.0 adds 7.5 to first[2] and to second[4]. A horse with no such
// combination stays empty, not zero.
YosoCharts ExpectationCharts(const std::vector<std::pair<QString, double>>& exacta) {
    std::vector<std::optional<Money>> first(kHorses), second(kHorses);
    for (const auto& [kaime, odds1] : exacta) {
        const std::optional<Money> odds = OddsOf(odds1);
        if (!odds || !IsKaimeCode(6, kaime))
            continue;
        const int f = kaime.left(2).toInt(), s = kaime.mid(2, 2).toInt();
        if (f < 1 || f > kHorses || s < 1 || s > kHorses)
            continue;
        const Money share = VoteShare(6, *odds);
        first[size_t(f - 1)] = first[size_t(f - 1)].value_or(Money()) + share;
        second[size_t(s - 1)] = second[size_t(s - 1)].value_or(Money()) + share;
    }
    return {Expectation(QStringLiteral("１着期待値"), first), Expectation(QStringLiteral("２着期待値"), second)};
}

YosoCharts ReadExpectationCharts(const RaceKey& race) {
    std::vector<std::pair<QString, double>> rows;
    auto rs = DB().query(QStringLiteral("SELECT kaime, odds1 FROM odds WHERE kaisaibi = ? AND kaijyoNo = ? AND raceNo = ? "
                                        "AND shubetu = '6' ORDER BY odds1, kaime"),
                         {race.kaisaibi, race.kaijyoNo, race.raceNo});
    while (rs.next())
        rows.emplace_back(rs.text(0), rs.real(1));
    return ExpectationCharts(rows);
}

// Row indexes to label, spaced by the smallest step of 1, 2 or 5 times a power of ten that keeps
// labels apart; rows 0 or fewer give none.
std::vector<int> LabelRows(int rows, double plotWidth, double labelWidth) {
    std::vector<int> out;
    if (rows <= 0)
        return out;
    // The fewest rows between two labels that keeps them apart.
    const double perRow = plotWidth / rows;
    // With no width per row the need exceeds the row count, so the step does too and only row 0 is
    // labelled; the 1e-9 keeps a need of exactly 2 from rounding up to 3.
    const double need = perRow > 0 ? labelWidth / perRow : double(rows) + 1;
    const std::int64_t minimum = std::max<std::int64_t>(1, std::int64_t(std::ceil(need - 1e-9)));
    if (minimum <= 1) {
        for (int i = 0; i < rows; ++i)
            out.push_back(i);
        return out;
    }
    std::int64_t step = 1;
    for (std::int64_t decade = 1;; decade *= 10) {
        if (decade >= minimum) { step = decade; break; }
        if (2 * decade >= minimum) { step = 2 * decade; break; }
        if (5 * decade >= minimum) { step = 5 * decade; break; }
    }
    // Row 0 is labelled when the gap to the first labelled rank (step - 1 rows) is wide enough, or
    // when no rank fits. 18 rows, plot 360, label 50: 20 per row, need 2.5, minimum 3, step 5,
    // giving rows 0, 4, 9, 14.
    if (step - 1 >= minimum || step > rows)
        out.push_back(0);
    for (std::int64_t rank = step; rank <= rows; rank += step)
        out.push_back(int(rank - 1));
    return out;
}

}  // namespace koravel
