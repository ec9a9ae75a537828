#pragma once

// What the time-series grids show of a sheet: cell texts and colours, the
// column titles, the stored sort order, the ranks and the head pick. Plain
// computation; the model in JKOddsGrid.h draws it.

#include "timeseries/JKUmaHyo.h"

#include <QColor>
#include <array>
#include <vector>

namespace koravel {

inline constexpr int kJKFixedColumns = 9;  // A to I
inline constexpr int kJKDataRows = 18;

// One cell; an invalid colour is the grid's default.
struct JKCell {
    QString text;
    QColor fore;
    QColor back;
};

// The cell of grid column `column` for a horse. `frameColours`: A and B take
// the frame's colours (the analysis screen's grid).
JKCell JKCellOf(const JKUmaRec& uma, int column, bool frameColours);

// The row-1 title of a column, lines joined by CR. D to I show the odds times
// when all three are given, else the generic "1回T" to "3回F".
QString JKTitle(int column, const QString& t1 = QString(), const QString& t2 = QString(),
                const QString& t3 = QString());

// Whole numbers as the grids show them.
std::int64_t RoundHalfAway(Money value);

// The sort order of the analysis screen's grid (cboSortItem, cboSortKbn1, cboSortKbn2).
inline constexpr int kJKSortItems = 35;
struct JKSortOrder {
    int item = 0;            // 0 column B, 1 to 30 columns D to AG, 31 to 34 AO, AP, AQ, AS
    bool absolute = false;   // "絶対値"
    bool descending = false; // "降順"
};
JKSortOrder ReadJKSortOrder();
QString JKSortItemText(int item);
// The grid column whose letter shows the sort.
int JKSortColumn(int item);

// Sorts by the key and, among equal keys, by ascending horse number. Sorted by
// horse number, a blank element comes after every horse in either direction.
void SortJKUma(std::vector<JKUmaRec>& sheet, const JKSortOrder& order);

// Jyuni of every element: descending rank of AD, ascending ranks of V and W.
void SetJKJyuni(std::vector<JKUmaRec>& sheet);

// The head candidate of the time-series grid.
struct WakuUmaRec {
    QString Wakuban;
    QString Umaban;
};
struct JKAtamaKohoRec {
    QString Flag = QStringLiteral("0");  // "1" when a head was picked
    std::array<WakuUmaRec, 7> Uma{};     // only the first is ever set
};

// The last element in displayed order that leads AD and V and W, with T3 at
// most 30 and V and W below 0. Needs the ranks.
JKAtamaKohoRec PickJKAtama(const std::vector<JKUmaRec>& sheet);

}  // namespace koravel
