#pragma once

#include <QByteArray>

namespace koravel::haibun {

// Runs the program's allocation on every case of a JSON array and gives the array back
// with each case's results added:
//   case:  method (0 equal, 1 total amount, 2 loss recovery), unit (yen, or null for no
//          chosen unit), total, lost, rieki (texts of the three boxes), p (reduction percent),
//          rows: [{saishin, konyu, tanka}] (latest odds, purchase odds, payout per 100 yen)
//   added: amounts (each row's amount as a number, null when it has none), payouts (each
//          row's payout text), warning (the warning shown, or null), error (only on a failure)
// Throws std::runtime_error when the input is not such an array.
QByteArray RunCases(const QByteArray& json);

}  // namespace koravel::haibun
