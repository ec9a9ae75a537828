#pragma once

// The income and expenditure ledgers: thirty lists of races with the bets
// bought, the stake, the payout and the profit of each. Plain computation over
// the database; frmShushi shows it.

#include "platform/num/Money.h"

#include <QString>
#include <vector>

namespace koravel {

// One race of a ledger.
struct ShushiHyoRec {
    QString kaisaibi;       // "YYYYMMDD"
    QString KyoteijyoName;  // racecourse name
    QString RaceNo;         // two digits
    short KonyuTensu = 0;   // bets bought
    Money ToshiKin;         // stake, whole yen
    Money Haraimodoshi;     // payout, whole yen
    Money Rieki;            // profit, negative for a loss
};

// A ledger in row order; row k is shown as "No" k + 1.
using ShushiRows = std::vector<ShushiHyoRec>;

inline constexpr int kShushiCount = 30;
inline constexpr int kShushiMaxRows = 32767;

// "01" to "30" for ledger 1 to 30.
QString ShushiNoText(int number);
// "収支表１" to "収支表３０".
QString ShushiName(int number);
// The ledger remembered in the settings (key ShushiNo), 1 to 30; 1 for anything else.
int ReadShushiNo();
void WriteShushiNo(int number);

// Reads ledger `number` in row order into a new list. A row with an empty or
// non-numeric figure fails with an Error naming the row; nothing is given then.
ShushiRows LoadShushiHyo(int number);
// Replaces the rows of ledger `number` with `rows`, numbered 1 to n, in one
// transaction: a failure leaves the ledger's old rows.
void SaveShushiHyo(int number, const ShushiRows& rows);

// The race a row is recorded for, as the analysis screen shows it.
struct ShushiRace {
    QString kaisaibi;
    QString KyoteijyoName;
    QString RaceNo;
    bool operator==(const ShushiRace&) const = default;
};
bool IsRace(const ShushiHyoRec& row, const ShushiRace& race);

// The totals of the analysis screen's allocation table.
struct ShushiFigures {
    short KonyuTensu = 0;
    Money ToshiKin;
    Money Haraimodoshi;
    Money Rieki;
};
// The four totals from the texts of lblKaimeSuu ("3 点"), lblTotalToshikin,
// lblTotalHaraimodoshi and lblShushi ("-1,200 円"). Throws an Error naming the
// total that is not a number.
ShushiFigures ReadShushiFigures(const QString& kaimeSuu, const QString& toshiKin, const QString& haraimodoshi,
                                const QString& shushi);

// Every row of the race takes the figures; a race without a row gets one at the end.
// Throws an Error when a new row would pass the ledger's last row.
void RecordShushi(ShushiRows& rows, const ShushiRace& race, const ShushiFigures& figures);
// Removes row `index` (0-based); an index outside the ledger does nothing.
void DeleteShushiRow(ShushiRows& rows, int index);

// The sums over every row.
struct ShushiTotals {
    Money ToshiKin;
    Money Haraimodoshi;
    Money Rieki;
};
ShushiTotals ShushiTotalsOf(const ShushiRows& rows);

// The loss for the loss-recovery method: the profits of every row but the race's
// own; "0" when they sum to 0 or more, else the loss in plain digits ("12300").
QString LostKinText(const ShushiRows& rows, const ShushiRace& race);

// One line of the ledger grid.
struct ShushiLine {
    QString No, Date, KyoteijyoName, RaceNo, KonyuTensu, ToshiKin, Haraimodoshi, ShushiKin;
};
ShushiLine ShushiLineOf(const ShushiHyoRec& row, int index);
// "1,200 円", the totals' form.
QString ShushiYen(Money value);

}  // namespace koravel
