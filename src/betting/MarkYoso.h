#pragma once

// The combinations of the V7 picks: every quinella, exacta or trio of them.
#include "timeseries/V7.h"

#include <QString>
#include <vector>

namespace koravel {

// The kinds of the window: 0 "馬連", 1 "馬単", 2 "３連複".
inline constexpr int kYosoKinds = 3;
// The bet-type code of a kind (4, 6, 7); 0 outside 0..2.
int YosoShubetu(int kind);

// One listed combination: its horses in the order shown, with their frames.
struct YosoKaimeRow {
    QString Kaime;                 // the horse numbers run together
    std::vector<QString> Umaban;   // two or three
    std::vector<QString> Wakuban;  // the frame of each
    QString Kigo;                  // "=" or "-" between them
};

inline constexpr int kYosoRows = 56;

// The combinations of the picks (in mark order) for a kind, in list order: for "馬連" and
// "３連複" every pair or triple by mark order, its horses ascending; for "馬単" every
// ordered pair, the first pick first.
std::vector<YosoKaimeRow> YosoKaimeOf(int kind, const std::vector<V7Rec>& picks);

extern const QString kMsgYosoNoOdds;  // "のオッズが取得されていません。", behind the bet type's name

}  // namespace koravel
