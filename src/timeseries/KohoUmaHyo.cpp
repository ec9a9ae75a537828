/*
 * Turns one time-series sheet element into a row of the candidate source list, which lives in the
 * two globals defined here. The six odds are copied as they are. Every computed column becomes a
 * whole number, and the conversion throws when that number does not fit 16 bits.
 */
#include "timeseries/KohoUmaHyo.h"

#include "platform/Error.h"
#include "timeseries/JKOddsData.h"

#include <limits>

namespace koravel {

std::vector<KohoUmaRec> gKohoUmaHyo;
RaceKey gKohoUmaRace;

namespace {

constexpr std::int32_t kErrOverflow = 6;

// Gives `v` back unchanged when it lies within a short (-32768 to 32767); otherwise throws error 6
// naming the trimmed horse number and the column's grid letter.
std::int64_t sixteenBits(std::int64_t v, const JKUmaRec& uma, int col) {
    if (v < std::numeric_limits<short>::min() || v > std::numeric_limits<short>::max())
        throw Error(QStringLiteral("ShowJKSearchData"), kErrOverflow,
                    QStringLiteral("馬番%1の%2列の値（%3）が大きすぎます。")
                        .arg(uma.Umaban.trimmed(), JKLetter(JKGridColumn(col)))
                        .arg(v));
    return v;
}

}  // namespace

KohoUmaRec KohoUmaOf(const JKUmaRec& u) {
    KohoUmaRec k;
    k.Wakuban = u.Wakuban;
    k.Umaban = u.Umaban;
    k.Bamei = u.Bamei;
    for (int col = 0; col < kKohoValues; ++col) {
        const Money v = u.Col[size_t(col)];
        if (col <= jk::I) {
            k.Value[size_t(col)] = v;
            continue;
        }
        // A column whose guard fails keeps Value's zero, matching the 0 the sheet gives it.
        if (!JKGuard(u, col))
            continue;
        std::int64_t whole;
        // AO onwards round half away from zero; Z to AE keep their sign; J to Y, AF and AG keep
        // only the magnitude.
        if (col >= jk::AO)
            whole = RoundHalfAway(v);
        else if (col >= jk::Z && col <= jk::AE)
            whole = v.roundWhole();
        else
            whole = v.roundWhole() < 0 ? -v.roundWhole() : v.roundWhole();
        k.Value[size_t(col)] = Money::FromWhole(sixteenBits(whole, u, col));
    }
    return k;
}

}  // namespace koravel
