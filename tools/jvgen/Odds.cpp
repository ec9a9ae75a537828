// Odds of every bet type from the runners' chances: win chances from the
// race's strength model, places and combinations by the Harville formula,
// each pool paying out its share after the takeout.

#include "tools/jvgen/Meeting.h"
#include "tools/jvgen/Random.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace koravel::jvgen {

namespace {

// Share of each pool paid back; tenths() turns it into odds as rate divided by chance. For
// example, a win chance of 0.25 gives 0.80 / 0.25 = 3.2, written as 32 tenths.
constexpr double kRateWin = 0.80;
constexpr double kRatePlace = 0.80;
constexpr double kRateBracket = 0.775;
constexpr double kRateQuinella = 0.775;
constexpr double kRateWide = 0.775;
constexpr double kRateExacta = 0.75;
constexpr double kRateTrio = 0.75;
constexpr double kRateTrifecta = 0.725;

// Odds drift from the opening strengths at this time to the final ones at post; progressAt in
// Records uses the same 9:00 start.
const QTime kSalesOpen(9, 0);

// Odds in tenths for a chance: at least 1.0, at most what the field holds.
int tenths(double rate, double prob, int maxTenths) {
    // A zero chance gets the cap rather than a division by zero. Otherwise the odds are floored,
    // then clamped to at least 10 (1.0). For example, rate 0.775 with chance 0.5 gives floor(15.5)
    // = 15.
    if (prob <= 0)
        return maxTenths;
    const double t = std::floor(rate / prob * 10.0);
    return int(std::clamp(t, 10.0, double(maxTenths)));
}

// Popularity: 1 for the lowest odds, ties in list order; no odds, no rank.
void rank(std::vector<Combo>& list) {
    // Sorts indexes instead of the list, so the list keeps its slot order. stable_sort makes equal
    // odds keep list order.
    std::vector<size_t> idx(list.size());
    std::iota(idx.begin(), idx.end(), size_t(0));
    std::stable_sort(idx.begin(), idx.end(), [&](size_t a, size_t b) {
        const int oa = list[a].odds, ob = list[b].odds;
        // Entries with no odds sort after every priced entry.
        if ((oa == 0) != (ob == 0))
            return ob == 0;
        return oa < ob;
    });
    // n advances only for priced entries, so ranks run 1 to the count of priced entries with no
    // gaps. Tied odds still get distinct ranks.
    int n = 1;
    for (size_t i : idx)
        list[i].ninki = list[i].odds > 0 ? n++ : 0;
}

}  // namespace

OddsBook RaceOdds(const Race& race, const QTime& at, bool final) {
    const int n = int(race.runners.size());
    OddsBook book;
    book.at = at;

    // Win chances: from the opening strengths towards those at the off.
    std::vector<double> p(size_t(n), 0.0);
    {
        // w is 0 at sales open and 1 at post, and final uses 1. For example, with post at 15:00
        // and at = 12:00, w is 10800 / 21600 = 0.5.
        double w = 1.0;
        if (!final) {
            // max(1, ...) keeps the divisor positive when post is at or before 9:00.
            const int span = std::max(1, kSalesOpen.secsTo(race.post));
            w = std::clamp(double(kSalesOpen.secsTo(at)) / span, 0.0, 1.0);
        }
        // Seeded by the race and the minute of `at`, so the same minute always gives the same odds
        // and the next minute gives new noise.
        Rng noise(Mix(race.seed, quint64(at.msecsSinceStartOfDay() / 60000) + 7));
        double total = 0;
        for (int i = 0; i < n; ++i) {
            // Drawn before the scratched check, so each runner uses exactly one draw. A scratching
            // therefore does not shift the noise of later runners. The noise fades to zero as w
            // reaches 1.
            const double jitter = final ? 0.0 : noise.normal() * 0.08 * (1.0 - w);
            if (race.runners[size_t(i)].scratched)
                continue;
            // Blends in log space, then exponentiates. Scratched runners keep chance 0 and drop
            // out of every combination below.
            p[size_t(i)] = std::exp((1.0 - w) * race.logOpen[size_t(i)] + w * race.logFinal[size_t(i)] + jitter);
            total += p[size_t(i)];
        }
        // Normalises so the running horses' win chances sum to 1.
        for (double& x : p)
            x /= total;
    }
    const auto out = [&](int i) { return race.runners[size_t(i)].scratched; };

    // Ordered finishes of the first three, and what follows from them.
    std::vector<double> top3(size_t(n), 0.0);
    std::vector<double> exacta(size_t(n * n), 0.0), wide(size_t(n * n), 0.0);
    std::vector<double> trifecta(size_t(n * n * n), 0.0);
    for (int i = 0; i < n; ++i) {
        if (p[size_t(i)] <= 0)
            continue;
        for (int j = 0; j < n; ++j) {
            if (j == i || p[size_t(j)] <= 0)
                continue;
            // Harville: P(i first, j second) = p_i × p_j / (1 − p_i). The 1e-12 floor avoids
            // dividing by zero when one horse holds all the chance.
            const double pij = p[size_t(i)] * p[size_t(j)] / std::max(1e-12, 1.0 - p[size_t(i)]);
            exacta[size_t(i * n + j)] = pij;
            for (int k = 0; k < n; ++k) {
                if (k == i || k == j || p[size_t(k)] <= 0)
                    continue;
                const double pijk = pij * p[size_t(k)] / std::max(1e-12, 1.0 - p[size_t(i)] - p[size_t(j)]);
                trifecta[size_t((i * n + j) * n + k)] = pijk;
                // Each ordered triple adds to the top-three chance of all three of its horses, and
                // to the wide chance of each of its three pairs.
                top3[size_t(i)] += pijk;
                top3[size_t(j)] += pijk;
                top3[size_t(k)] += pijk;
                // Wide pairs are stored lower index first, so only the upper triangle of the
                // matrix is filled and read.
                wide[size_t(std::min(i, j) * n + std::max(i, j))] += pijk;
                wide[size_t(std::min(i, k) * n + std::max(i, k))] += pijk;
                wide[size_t(std::min(j, k) * n + std::max(j, k))] += pijk;
            }
        }
    }
    for (int i = 0; i < n; ++i) {
        Combo c;
        c.h = {i + 1, 0, 0};
        c.prob = p[size_t(i)];
        c.odds = out(i) ? 0 : tenths(kRateWin, p[size_t(i)], 9999);
        book.win.push_back(c);
        Combo pl;
        pl.h = c.h;
        // Dividing by 3 makes the place chances sum to about 1, since they sum top-three chances,
        // and Records' votes splits the pool by them.
        pl.prob = top3[size_t(i)] / 3.0;
        if (!out(i)) {
            // base is the rate over the top-three chance. The low odds are 0.8 × base, and the
            // high odds are 1.35 × base but never below the low. For example, a top-three chance
            // of 0.5 gives base 1.6, so 12 and 21 tenths.
            const double base = kRatePlace / std::max(1e-12, top3[size_t(i)]);
            pl.odds = int(std::clamp(std::floor(base * 0.8 * 10), 10.0, 9999.0));
            pl.oddsHigh = int(std::clamp(std::floor(base * 1.35 * 10), double(pl.odds), 9999.0));
        }
        book.place.push_back(pl);
    }

    // Bracket quinella over the frames that can make the pair.
    std::array<std::vector<int>, 9> frame;
    // Frames 1 to 8 are indexed directly; slot 0 is never read by the loop below.
    for (int i = 0; i < n; ++i)
        frame[size_t(race.runners[size_t(i)].wakuban)].push_back(i);
    for (int a = 1; a <= 8; ++a)
        for (int b = a; b <= 8; ++b) {
            // A frame paired with itself needs two runners in it. Within one frame each pair is
            // counted once (i < j), and both finishing orders are added.
            if (frame[size_t(a)].empty() || frame[size_t(b)].empty() || (a == b && frame[size_t(a)].size() < 2))
                continue;
            double prob = 0;
            for (int i : frame[size_t(a)])
                for (int j : frame[size_t(b)])
                    if (i != j && (a != b || i < j))
                        prob += exacta[size_t(i * n + j)] + exacta[size_t(j * n + i)];
            Combo c;
            c.h = {a, b, 0};
            c.prob = prob;
            // Frames are not checked for scratched runners: a frame still gets odds from its
            // remaining runners, and only a zero chance gives no odds.
            c.odds = prob > 0 ? tenths(kRateBracket, prob, 99999) : 0;
            book.bracket.push_back(c);
        }

    // Pair, trio and trifecta lists are built in ascending horse-number order, the same order
    // Records' eachSlot walks its fixed slots. fillSlots depends on this.
    for (int i = 0; i < n; ++i)
        for (int j = i + 1; j < n; ++j) {
            const bool none = out(i) || out(j);
            Combo q;
            q.h = {i + 1, j + 1, 0};
            q.prob = exacta[size_t(i * n + j)] + exacta[size_t(j * n + i)];
            q.odds = none ? 0 : tenths(kRateQuinella, q.prob, 999999);
            book.quinella.push_back(q);
            Combo wd;
            wd.h = q.h;
            // Each triple adds to three pairs, so the sum is divided by 3, as for place.
            wd.prob = wide[size_t(i * n + j)] / 3.0;
            if (!none) {
                const double base = kRateWide / std::max(1e-12, wide[size_t(i * n + j)]);
                // Wide uses the same scheme as place but with 0.85 and 1.3 around the base, and a
                // higher cap.
                wd.odds = int(std::clamp(std::floor(base * 0.85 * 10), 10.0, 99999.0));
                wd.oddsHigh = int(std::clamp(std::floor(base * 1.3 * 10), double(wd.odds), 99999.0));
            }
            book.wide.push_back(wd);
        }
    // Includes pairs with a scratched horse; these get odds 0 so the list still fills every
    // ordered slot.
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) {
            if (i == j)
                continue;
            Combo c;
            c.h = {i + 1, j + 1, 0};
            c.prob = exacta[size_t(i * n + j)];
            c.odds = out(i) || out(j) ? 0 : tenths(kRateExacta, c.prob, 999999);
            book.exacta.push_back(c);
        }
    for (int i = 0; i < n; ++i)
        for (int j = i + 1; j < n; ++j)
            for (int k = j + 1; k < n; ++k) {
                Combo c;
                c.h = {i + 1, j + 1, k + 1};
                // A trio's chance is the sum of its six finishing orders.
                for (const auto& [x, y, z] : {std::array{i, j, k}, std::array{i, k, j}, std::array{j, i, k},
                                              std::array{j, k, i}, std::array{k, i, j}, std::array{k, j, i}})
                    c.prob += trifecta[size_t((x * n + y) * n + z)];
                c.odds = out(i) || out(j) || out(k) ? 0 : tenths(kRateTrio, c.prob, 999999);
                book.trio.push_back(c);
            }
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j)
            for (int k = 0; k < n; ++k) {
                if (i == j || i == k || j == k)
                    continue;
                Combo c;
                c.h = {i + 1, j + 1, k + 1};
                c.prob = trifecta[size_t((i * n + j) * n + k)];
                c.odds = out(i) || out(j) || out(k) ? 0 : tenths(kRateTrifecta, c.prob, 9999999);
                book.trifecta.push_back(c);
            }

    // Each bet type is ranked on its own.
    for (auto* list : {&book.win, &book.place, &book.bracket, &book.quinella, &book.wide, &book.exacta, &book.trio,
                       &book.trifecta})
        rank(*list);
    return book;
}

}  // namespace koravel::jvgen
