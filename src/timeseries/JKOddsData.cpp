/*
 * Turns one horse's sheet record into grid cells, column titles, a sort order and ranks. JKCellOf
 * sends each grid column to a fixed field, one of the six odds, a mark from JKMark, or a stored
 * indicator that JKGuard allows, and colours the cell by the indicator's band. The sort order
 * comes from settings and SortJKUma applies it. SetJKJyuni must run before PickJKAtama, because
 * PickJKAtama reads the ranks it stores.
 */
#include "timeseries/JKOddsData.h"

#include "platform/settings/Settings.h"
#include "shell/FrameColors.h"

#include <algorithm>

namespace koravel {

namespace {

const QColor kRed(255, 0, 0);
const QColor kBlack(0, 0, 0);
const QColor kLightYellow(255, 255, 192);
const QColor kLightGreen(192, 255, 192);
const QColor kLightCyan(192, 255, 255);
const QColor kYellow(255, 255, 0);
const QColor kNone;

std::int64_t magnitude(std::int64_t v) { return v < 0 ? -v : v; }

// Odds with one decimal, "0.0" for none.
QString oddsText(Money odds) {
    // Rounds the magnitude half up to units of a thousand raw, then restores the sign. For
    // example, raw 12345 gives (12345+500)/1000 = 12, shown as "1.2", and raw -12345 shows as
    // "-1.2".
    const std::int64_t tenths = (magnitude(odds.raw()) + 500) / 1000;
    const QString text = QStringLiteral("%1.%2").arg(tenths / 10).arg(tenths % 10);
    return odds.raw() < 0 ? QLatin1Char('-') + text : text;
}

// A value at or below 0 shows its size in red brackets.
JKCell signedCell(Money v, const QColor& back) {
    if (v.raw() <= 0)
        return {QStringLiteral("(%1)").arg(magnitude(v.roundWhole())), kRed, back};
    return {QString::number(v.roundWhole()), kBlack, back};
}

// Indexed by JKSortOrder::item. Item 1 names D, which matches JKSortColumn's JKGridColumn(0) = 3.
const char* const kSortTexts[kJKSortItems] = {
    "Ｂ列(馬番)", "Ｄ列(単勝：朝一オッズ)", "Ｅ列(複勝：朝一オッズ)", "Ｆ列(単勝：中間オッズ)",
    "Ｇ列(複勝：中間オッズ)", "Ｈ列(単勝：直前オッズ)", "Ｉ列(複勝：直前オッズ)",
    "Ｊ列", "Ｋ列", "Ｌ列", "Ｍ列", "Ｎ列", "Ｏ列", "Ｐ列", "Ｑ列", "Ｒ列", "Ｓ列", "Ｔ列", "Ｕ列",
    "Ｖ列", "Ｗ列", "Ｘ列", "Ｙ列", "Ｚ列", "ＡＡ列", "ＡＢ列", "ＡＣ列", "ＡＤ列", "ＡＥ列", "ＡＦ列", "ＡＧ列",
    "ＡＯ列", "ＡＰ列", "ＡＱ列", "ＡＳ列",
};

int listSetting(const char* key, int count) {
    bool ok = false;
    const int v = GetSetting(QLatin1String(key), QStringLiteral("0")).trimmed().toInt(&ok);
    // A text that is not an integer, or one outside 0 to count-1, falls back to item 0.
    return ok && v >= 0 && v < count ? v : 0;
}

// The sort key of an element: a stored value, or the horse number as a number.
Money sortKey(const JKUmaRec& u, const JKSortOrder& order) {
    Money key;
    if (order.item == 0) {
        bool ok = false;
        const int n = u.Umaban.trimmed().toInt(&ok);
        key = Money::FromWhole(ok ? n : 0);
    } else {
        key = u.Col[size_t(order.item - 1)];
    }
    // With absolute set, -3 and 3 give the same key, so the horse-number tie-break decides between
    // them.
    if (order.absolute && key.raw() < 0)
        key = -key;
    return key;
}

}  // namespace

std::int64_t RoundHalfAway(Money value) {
    // Adds half a unit to the magnitude before dividing, so 2.5 becomes 3 and -2.5 becomes -3.
    const std::int64_t whole = (magnitude(value.raw()) + Money::kScale / 2) / Money::kScale;
    return value.raw() < 0 ? -whole : whole;
}

JKCell JKCellOf(const JKUmaRec& u, int column, bool frameColours) {
    if (column <= 1) {
        JKCell cell{column == 0 ? u.Wakuban : u.Umaban, kNone, kNone};
        if (frameColours)
            FrameColor(u.Wakuban, cell.back, cell.fore);
        return cell;
    }
    if (column == 2)
        return {u.Bamei, kNone, kNone};
    if (column <= 8)
        return {oddsText(u.Col[size_t(column - 3)]), kNone, kNone};

    const int col = JKColAt(column);
    // JKColAt gives -1 for columns with no stored indicator. JKMark gives nothing for an unknown
    // column or one whose odds are absent, and the cell then stays empty.
    if (col < 0) {  // the marks
        const std::optional<QString> mark = JKMark(u, column);
        if (!mark)
            return {};
        const bool alwaysRed = column >= 36 && column != 37;  // AK, AM, AN, AR
        // AH, AI, AJ and AL are red only when their mark is set. The others listed are red even
        // when empty.
        return {*mark, alwaysRed || !mark->isEmpty() ? kRed : kBlack, kNone};
    }
    // An indicator whose dividing odds are not all present shows nothing rather than 0.
    if (!JKGuard(u, col))
        return {};
    const Money v = u.Col[size_t(col)];
    // Bands follow the indicator order: J to M yellow, N to Q green, R to U cyan, V to Y plain. In
    // each band, a value at or below 0 is bracketed in red.
    if (col <= jk::M)
        return signedCell(v, kLightYellow);
    if (col <= jk::Q)
        return signedCell(v, kLightGreen);
    if (col <= jk::U)
        return signedCell(v, kLightCyan);
    if (col <= jk::Y)
        return signedCell(v, kNone);
    if (col <= jk::AC)
        return {QString::number(v.roundWhole()), kBlack, kNone};
    if (col <= jk::AE)
        return {QString::number(v.roundWhole()), kBlack, kYellow};
    if (col <= jk::AG)
        return signedCell(v, kYellow);
    // These four use RoundHalfAway where the other columns use roundWhole.
    return {QString::number(RoundHalfAway(v)), kBlack, kNone};  // AO AP AQ AS
}

QString JKTitle(int column, const QString& t1, const QString& t2, const QString& t3) {
    const QString CR = QStringLiteral("\r");
    if (column >= 3 && column <= 8) {
        // Each odds time has a win and a place column. Column 6 has offset 3, so it gets time
        // index 1 and place, and its title is built from t2.
        const int time = (column - 3) / 2;  // 0, 1, 2
        const bool win = (column - 3) % 2 == 0;
        const QString& t = time == 0 ? t1 : time == 1 ? t2 : t3;
        const QString round = QStringLiteral("%1回").arg(time + 1);
        if (t1.isEmpty() || t2.isEmpty() || t3.isEmpty())
            return round + (win ? QStringLiteral("T") : QStringLiteral("F"));
        // Characters 1–2 and 3–4 of the time text are joined by a slash, and 5–6 and 7–8 by a
        // colon. Each pair sits in brackets on its own line.
        return (win ? QStringLiteral("単勝") : QStringLiteral("複勝")) + CR + round + CR + QLatin1Char('[') + t.left(2) +
               QLatin1Char('/') + t.mid(2, 2) + QLatin1Char(']') + CR + QLatin1Char('[') + t.mid(4, 2) +
               QLatin1Char(':') + t.mid(6, 2) + QLatin1Char(']');
    }
    const auto lines = [&CR](const char* text) {
        QString s = QString::fromUtf8(text);
        return s.replace(QLatin1Char('|'), CR);
    };
    switch (column) {
    case 0: return lines("枠|番");
    case 1: return lines("馬|番");
    case 2: return lines("馬名");
    case 9: case 17: case 13: return lines("単|差");
    case 10: case 14: case 18: return lines("複|差");
    case 11: case 15: case 19: return lines("計");
    case 12: case 16: case 20: return lines("最|大|差");
    case 21: return lines("最|大|計");
    case 22: return lines("単|差|計");
    case 23: return lines("複|差|計");
    case 24: return lines("合|計");
    case 25: return lines("100超|(朝一)");
    case 26: return lines("100超|(直前)");
    case 27: return lines("単|支|持");
    case 28: return lines("複|支|持");
    case 29: return lines("単|異|常");
    case 30: return lines("複|異|常");
    default: return QString();
    }
}

JKSortOrder ReadJKSortOrder() {
    JKSortOrder o;
    o.item = listSetting("cboSortItem", kJKSortItems);
    o.absolute = listSetting("cboSortKbn1", 2) == 1;
    o.descending = listSetting("cboSortKbn2", 2) == 1;
    return o;
}

QString JKSortItemText(int item) { return QString::fromUtf8(kSortTexts[item]); }

// Item 0 is horse-number column B (1). Item 5 maps to JKGridColumn(4) = 7.
int JKSortColumn(int item) { return item == 0 ? 1 : JKGridColumn(item - 1); }

void SortJKUma(std::vector<JKUmaRec>& sheet, const JKSortOrder& order) {
    // By horse number, a blank element has none: it stays at the end of the sheet.
    const auto blank = [&order](const JKUmaRec& u) { return order.item == 0 && u.Umaban.trimmed().isEmpty(); };
    std::stable_sort(sheet.begin(), sheet.end(), [&](const JKUmaRec& a, const JKUmaRec& b) {
        // A blank sorts after a non-blank in either direction. Two blanks compare equal, so
        // stable_sort keeps their order.
        if (blank(a) || blank(b))
            return !blank(a);
        const Money ka = sortKey(a, order), kb = sortKey(b, order);
        if (ka != kb)
            return order.descending ? ka > kb : ka < kb;
        // Equal keys fall back to ascending horse-number text, even in a descending sort.
        return a.Umaban < b.Umaban;
    });
}

void SetJKJyuni(std::vector<JKUmaRec>& sheet) {
    // GetJKJyuni counts only strictly better values, so tied elements share the better rank.
    for (std::size_t i = 0; i < sheet.size(); ++i)
        sheet[i].Jyuni = {GetJKJyuni(sheet, i, jk::AD, JKOrder::Descending), GetJKJyuni(sheet, i, jk::V, JKOrder::Ascending),
                          GetJKJyuni(sheet, i, jk::W, JKOrder::Ascending)};
}

JKAtamaKohoRec PickJKAtama(const std::vector<JKUmaRec>& sheet) {
    JKAtamaKohoRec pick;
    const Money thirty = Money::FromWhole(30);
    for (const JKUmaRec& u : sheet) {
        // Rank 1 allows ties, so several horses may qualify. The loop never stops early, so the
        // last match in sheet order is kept.
        if (u.Jyuni[0] == 1 && u.Col[jk::H] <= thirty && u.Col[jk::V].raw() < 0 && u.Jyuni[1] == 1 &&
            u.Col[jk::W].raw() < 0 && u.Jyuni[2] == 1) {
            pick.Flag = QStringLiteral("1");
            pick.Uma[0] = {u.Wakuban, u.Umaban};
        }
    }
    return pick;
}

}  // namespace koravel
