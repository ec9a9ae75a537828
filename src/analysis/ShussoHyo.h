#pragma once

#include "analysis/RaceKey.h"

#include <QColor>
#include <QString>
#include <QVector>
#include <array>
#include <functional>

namespace koravel {

// The card's columns, left to right.
enum ShussoColumn {
    kColWakuban,
    kColUmaban,
    kColBamei,
    kColBaTaijyu,
    kColBarei,
    kColSex,
    kColKisyuRyakusyo,
    kColFutan,
    kColChokyoshiRyakusyo,
    kColOdds,
    kColNinki,
    kColTokuhyoRitu,
    kColDMJyuni,
    kColDMTime,
    kColBiko,
    kColKakuteiJyuni,
    kColTime,
    kShussoColumns
};

inline constexpr int kShussoRows = 18;
inline constexpr int kShussoSortOrders = 10;

// A colour cell behind a row's label.
struct ShussoCell {
    bool opaque = false;  // false: the cell stays transparent
    QColor back;          // when opaque
    QColor text;          // colour of the label's text; invalid: left as it is
};

// One runner as the card shows it.
struct ShussoRow {
    std::array<QString, kShussoColumns> text;
    ShussoCell wakuban, umaban;            // frame colours
    ShussoCell ninki, dmJyuni, kakuteiJyuni;  // rank bands
    int barTwips = 0;  // vote-share bar, 10 twips per percent
    bool barShown = false;
};

// Reads the runners of `race` in sort order 0 to 9 and hands them, formatted,
// to `row` one by one (at most 18). A failure throws; the rows handed over
// before it stay handed over.
void ReadShussoRows(const RaceKey& race, int sortOrder, const std::function<void(const ShussoRow&)>& row);

// The same, collected.
QVector<ShussoRow> LoadShussoRows(const RaceKey& race, int sortOrder);

}  // namespace koravel
