#pragma once

#include "platform/num/Money.h"

#include <QString>
#include <QStringView>
#include <optional>

namespace koravel {

// Bet-type codes 1 to 8: "単勝", "複勝", "枠連", "馬連", "ワイド", "馬単", "３連複", "３連単".
inline constexpr int kShubetuCount = 8;

// Groups of bet-type codes; each is false outside 1 to 8.
constexpr bool IsShubetu(int t) { return t >= 1 && t <= kShubetuCount; }
// "単勝" and "複勝": one horse number.
constexpr bool IsSingleHorseType(int t) { return t == 1 || t == 2; }
// "枠連": two frame numbers, the same one twice allowed.
constexpr bool IsFrameType(int t) { return t == 3; }
// "馬連" to "３連単": two or three horse numbers; the types the combination builders form.
constexpr bool IsHorseComboType(int t) { return t >= 4 && t <= kShubetuCount; }
// "馬連", "ワイド" and "馬単": two horse numbers.
constexpr bool IsPairType(int t) { return t >= 4 && t <= 6; }
// "３連複" and "３連単": three horse numbers.
constexpr bool IsTripleType(int t) { return t == 7 || t == 8; }
// "馬単" and "３連単": the order of the horses counts.
constexpr bool IsOrderedType(int t) { return t == 6 || t == 8; }
// The name of a code; "" outside 1 to 8.
QString KachishikiName(int shubetu);
// The code of a name; 0 for any other text.
int ShubetuOf(const QString& kachishiki);
// Characters of a combination code: 2 for "単勝", "複勝" and "枠連", 4 for the pair types,
// 6 for the triple types; 0 outside 1 to 8.
int KaimeLength(int shubetu);
// Digits only, as many as the bet type takes.
bool IsKaimeCode(int shubetu, const QString& kaime);
// A combination as shown: "05", "1-2", "03-11", "01-02-03".
QString KaimeDisplay(int shubetu, const QString& kaime);

// A yen amount typed by the user: ASCII or full-width digits with an optional sign and
// decimal point, blanks around it, and thousands separators only in groups of three
// ("1,000", "12,345"). Nothing for any other text ("1e3", "1,00", "12 3", "").
std::optional<Money> ParseYenText(QStringView text);
// Whether the text is such an amount, whatever its size (ParseYenText gives nothing for
// one outside the range of Money).
bool IsYenNumber(QStringView text);

// A number text the program made itself (odds, amounts, payouts): a plain decimal, or
// "" for 0. Throws an Error for anything else.
Money NumberText(const QString& text);

// "0.0": one decimal, ties to even.
QString FormatTenths(Money value);
// "#,0" and "#,#" (blank for 0) of a whole-yen value.
QString FormatYen(Money value);
QString FormatYenOrBlank(Money value);

// The reduction percentage of the adjusted odds: the setting "cboChoseiPer", 0 to 30,
// 10 while it is absent or holds anything else. Read afresh at every call.
int ChoseiPer();
// (100 - p) / 100.
Money ChoseiRitu(int per);

}  // namespace koravel
