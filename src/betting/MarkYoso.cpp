/*
 * Lists the combinations of a race's V7 picks for one bet kind: YosoKaimeOf walks the picks in
 * mark order to form every pair, ordered pair or triple, and rowOf turns each into a row of
 * numbers, frames and joining sign.
 */
#include "betting/MarkYoso.h"

#include <algorithm>

namespace koravel {

const QString kMsgYosoNoOdds = QStringLiteral("のオッズが取得されていません。");

int YosoShubetu(int kind) {
    switch (kind) {
    case 0: return 4;
    case 1: return 6;
    case 2: return 7;
    default: return 0;
    }
}

namespace {

// `horses` is a copy, so sorting it leaves the caller's order alone; picks "07" and "03" give
// Kaime "0307" with "=".
YosoKaimeRow rowOf(std::vector<const V7Rec*> horses, bool ordered) {
    // Two-digit numbers: their text order is their number order.
    if (!ordered)
        std::sort(horses.begin(), horses.end(), [](const V7Rec* a, const V7Rec* b) { return a->Umaban < b->Umaban; });
    YosoKaimeRow r;
    r.Kigo = ordered ? QStringLiteral("-") : QStringLiteral("=");
    for (const V7Rec* h : horses) {
        r.Kaime += h->Umaban;
        r.Umaban.push_back(h->Umaban);
        r.Wakuban.push_back(h->Wakuban);
    }
    return r;
}

}  // namespace

std::vector<YosoKaimeRow> YosoKaimeOf(int kind, const std::vector<V7Rec>& picks) {
    std::vector<YosoKaimeRow> out;
    const size_t p = picks.size();
    for (size_t i = 0; i < p; ++i)
        switch (kind) {
        case 0:
            for (size_t j = i + 1; j < p; ++j)
                out.push_back(rowOf({&picks[i], &picks[j]}, false));
            break;
        case 1:
            // Both orders of each pair appear, so p picks give p·(p−1) rows.
            for (size_t j = 0; j < p; ++j)
                if (j != i)
                    out.push_back(rowOf({&picks[i], &picks[j]}, true));
            break;
        case 2:
            for (size_t j = i + 1; j < p; ++j)
                for (size_t k = j + 1; k < p; ++k)
                    out.push_back(rowOf({&picks[i], &picks[j], &picks[k]}, false));
            break;
        // An unknown kind returns at once with no rows.
        default: return out;
        }
    // Eight picks give exactly 56 exacta rows or 56 trios; more picks lose the rows past the cap.
    if (out.size() > size_t(kYosoRows))
        out.resize(size_t(kYosoRows));
    return out;
}

}  // namespace koravel
