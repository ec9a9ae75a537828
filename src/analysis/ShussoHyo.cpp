/*
 * Reads a race's runners from UMA_RACE in one of ten orders and turns each runner into display
 * texts, cell colours and a share bar. ReadShussoRows checks the order, binds the race key (plus
 * "00" for order 9) and hands each formatted row to a callback, stopping after kShussoRows rows;
 * LoadShussoRows collects those rows into a vector. A column that must hold a whole number throws
 * Error 13 on any other text, which ends the read after the rows already delivered.
 */
#include "analysis/ShussoHyo.h"

#include "racedata/CodeTable.h"
#include "shell/FrameColors.h"
#include "platform/Error.h"
#include "shell/Globals.h"

#include <algorithm>
#include <cmath>

namespace koravel {

namespace {

// Named as the source of every Error thrown here.
const QString kSource = QStringLiteral("frmBunseki.LoadShussoHyo");

// Every comparison is on the stored text.
const char* const kOrderBy[kShussoSortOrders] = {
    "Umaban",
    "Bamei",
    "BaTaijyu, Umaban",
    "Barei, Umaban",
    "SexCD, Umaban",
    "Futan, Umaban",
    "ChokyosiRyakusyo, Umaban",
    "Ninki, Umaban",
    "DMTime, Umaban",
    // Finishers first, then the runners placed "00".
    "CASE WHEN KakuteiJyuni = ? THEN 1 ELSE 0 END, KakuteiJyuni, Umaban",
};

bool blank(const QString& s) { return s.trimmed().isEmpty(); }

// A text that must be a whole number; anything else is a type mismatch.
int number(const QString& s, const char* column) {
    // The message carries the column name and the untrimmed text, so the failing value can be
    // identified.
    bool ok = false;
    const int n = s.trimmed().toInt(&ok);
    if (!ok)
        throw Error(kSource, 13,
                    QStringLiteral("型が一致しません。(%1 = \"%2\")").arg(QLatin1String(column), s));
    return n;
}

// "0.0" and "#0.0".
QString fixed1(double v) { return QString::number(v, 'f', 1); }

// A blank weight gives nothing and a blank change gives "(初)". Otherwise the change is reprinted
// as a number, with "±" when no sign is stored: weight "480", sign "+" and change "004" give "480
// (+4)".
QString weightText(const QString& weight, const QString& sign, const QString& change) {
    if (blank(weight))
        return {};
    const QString w = weight.trimmed();
    if (blank(change))
        return w + QStringLiteral(" (初)");
    const QString size = QString::number(number(change, "ZogenSa"));
    if (blank(sign))
        return w + QStringLiteral(" (±") + size + QLatin1Char(')');
    return w + QStringLiteral(" (") + sign.trimmed() + size + QLatin1Char(')');
}

QString sexText(const QString& code) {
    if (code == QLatin1String("1"))
        return QStringLiteral("牡♂");
    if (code == QLatin1String("2"))
        return QStringLiteral("牝♀");
    if (code == QLatin1String("3"))
        return QStringLiteral("セ！");
    return {};
}

// A rank column: the number in its band, or "-" for none.
QString rankText(const QString& value, ShussoCell& cell, const char* column) {
    // A blank or "00" rank shows "-" in black, with the background and opacity left as they were.
    // Any other rank gets the colours and opacity RankBand picks, and leading zeros drop ("03"
    // becomes "3").
    if (blank(value) || value == QLatin1String("00")) {
        cell.text = QColor(0, 0, 0);
        return QStringLiteral("-");
    }
    const int n = number(value, column);
    cell.opaque = RankBand(n, cell.back, cell.text);
    return QString::number(n);
}

// m:ss:hh from "mss" + the rest; `none` for blank or all zeros.
QString timeText(const QString& value, const QString& zeros, const QString& none) {
    // The slice lengths follow `zeros`: "1345" with four zeros gives "1:34:5", and "13456" with
    // five gives "1:34:56".
    if (blank(value) || value == zeros)
        return none;
    return value.mid(0, 1) + QLatin1Char(':') + value.mid(1, 2) + QLatin1Char(':') + value.mid(3, zeros.size() - 3);
}

QString abnormality(const QString& code) {
    // "0" or blank means no abnormality, and a code missing from the list also gives an empty
    // note.
    const QString c = code.trimmed();
    if (c.isEmpty() || c == QLatin1String("0"))
        return {};
    return CodeName(QStringLiteral("2101"), CodeColumn::Name1, c).value_or(QString());
}

ShussoRow formatRow(const Recordset& rs) {
    ShussoRow r;
    auto& t = r.text;

    const QString waku = rs.str(QStringLiteral("Wakuban"));
    const QString uma = rs.str(QStringLiteral("Umaban"));
    t[kColWakuban] = waku == QLatin1String("0") ? QStringLiteral("-") : waku;
    t[kColUmaban] = uma == QLatin1String("00") ? QStringLiteral("-") : uma;
    QColor back, text;
    // A known frame colours the frame and horse-number cells alike.
    if (FrameColor(waku, back, text)) {
        r.wakuban = {true, back, text};
        r.umaban = {true, back, text};
    }

    t[kColBamei] = rs.str(QStringLiteral("Bamei")).trimmed();
    t[kColBaTaijyu] = weightText(rs.str(QStringLiteral("BaTaijyu")), rs.str(QStringLiteral("ZogenFugo")),
                                 rs.str(QStringLiteral("ZogenSa")));
    const QString barei = rs.str(QStringLiteral("Barei"));
    t[kColBarei] = blank(barei) ? QString() : QString::number(number(barei, "Barei"));
    t[kColSex] = sexText(rs.str(QStringLiteral("SexCD")));
    t[kColKisyuRyakusyo] = rs.str(QStringLiteral("KisyuRyakusyo"));

    const QString futan = rs.str(QStringLiteral("Futan"));
    // Only a three-character weight is shown ("570" becomes "57.0"); any other length leaves the
    // cell empty.
    if (futan.size() == 3)
        t[kColFutan] = futan.left(2) + QLatin1Char('.') + futan.mid(2);
    t[kColChokyoshiRyakusyo] = rs.str(QStringLiteral("ChokyosiRyakusyo"));

    bool numeric = false;
    // Odds are stored in tenths: "123" gives 12.3, a share of 75 / 12.3, shown as "6.1%", and a
    // bar of round(6.097 × 10) = 61 twips. A non-numeric or zero value shows "0.0" odds and "0.0%"
    // with no bar length.
    const double odds = rs.str(QStringLiteral("Odds")).trimmed().toDouble(&numeric) / 10.0;
    t[kColOdds] = numeric ? fixed1(odds) : QStringLiteral("0.0");
    if (numeric && odds != 0) {
        const double share = 75.0 / odds;
        t[kColTokuhyoRitu] = fixed1(share) + QLatin1Char('%');
        r.barTwips = std::max(0, int(std::lround(share * 1000.0 / 100.0)));
    } else {
        t[kColTokuhyoRitu] = QStringLiteral("0.0%");
    }
    r.barShown = true;

    t[kColNinki] = rankText(rs.str(QStringLiteral("Ninki")), r.ninki, "Ninki");
    t[kColDMJyuni] = rankText(rs.str(QStringLiteral("DMJyuni")), r.dmJyuni, "DMJyuni");
    t[kColDMTime] = timeText(rs.str(QStringLiteral("DMTime")), QStringLiteral("00000"), QStringLiteral("-:--:--"));
    t[kColBiko] = abnormality(rs.str(QStringLiteral("IJyoCD")));
    t[kColKakuteiJyuni] = rankText(rs.str(QStringLiteral("KakuteiJyuni")), r.kakuteiJyuni, "KakuteiJyuni");
    t[kColTime] = timeText(rs.str(QStringLiteral("Time")), QStringLiteral("0000"), QStringLiteral("-:--:-"));
    return r;
}

}  // namespace

void ReadShussoRows(const RaceKey& race, int sortOrder, const std::function<void(const ShussoRow&)>& row) {
    if (sortOrder < 0 || sortOrder >= kShussoSortOrders)
        throw Error(kSource, kErrGeneral, QStringLiteral("表示順 %1 はありません。").arg(sortOrder));
    QVariantList params{race.year(), race.monthDay(), race.kaijyoNo, race.raceNo};
    // Only order 9 has a placeholder, the "00" that its CASE sorts after the finishers.
    if (sortOrder == 9)
        params << QStringLiteral("00");

    Recordset rs = DB().query(
        QStringLiteral("SELECT Wakuban, Umaban, Bamei, BaTaijyu, ZogenFugo, ZogenSa, Barei, SexCD, KisyuRyakusyo, "
                       "ChokyosiRyakusyo, Futan, Odds, Ninki, DMTime, DMJyuni, IJyoCD, KakuteiJyuni, Time "
                       "FROM UMA_RACE WHERE Year = ? AND MonthDay = ? AND JyoCD = ? AND RaceNum = ? ORDER BY ") +
            QLatin1String(kOrderBy[sortOrder]),
        params);
    // Rows beyond kShussoRows are never read. A throwing formatRow stops the loop, leaving the
    // rows already handed over in place.
    for (int n = 0; n < kShussoRows && rs.next(); ++n)
        row(formatRow(rs));
}

QVector<ShussoRow> LoadShussoRows(const RaceKey& race, int sortOrder) {
    QVector<ShussoRow> rows;
    // An exception from ReadShussoRows propagates out of this function, and the rows collected so
    // far are discarded.
    ReadShussoRows(race, sortOrder, [&rows](const ShussoRow& r) { rows.append(r); });
    return rows;
}

}  // namespace koravel
