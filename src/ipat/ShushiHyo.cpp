/*
 * Reads and writes the thirty income ledgers in table ShushiHyoNew, and builds and totals their
 * rows from what the analysis screen shows. LoadShushiHyo checks each stored row and fails on the
 * first bad one, and SaveShushiHyo replaces a ledger's rows inside a transaction. The functions
 * between them only change the in-memory ShushiRows: RecordShushi and DeleteShushiRow edit it,
 * ShushiTotalsOf and LostKinText sum it, and ShushiLineOf formats one row for the grid.
 * ReadShushiFigures turns the screen's label texts into figures, for RecordShushi to use.
 */
#include "ipat/ShushiHyo.h"

#include "betting/BetTypes.h"
#include "platform/Error.h"
#include "platform/num/Digits.h"
#include "platform/settings/Settings.h"
#include "shell/Globals.h"

#include <limits>

namespace koravel {

namespace {

// Error source and codes given to each Error thrown here; kErrDatabase comes from the included
// headers.
const QString kSource = QStringLiteral("frmShushi");
constexpr std::int32_t kErrTypeMismatch = 13;
constexpr std::int32_t kErrNull = 94;
constexpr std::int32_t kErrOverflow = 6;

const QString kKey = QStringLiteral("ShushiNo");

// The figure of a stored column: a whole number or a plain decimal; anything else fails.
Money storedFigure(const QVariant& v, const QString& column, int ledger, int rowNo) {
    // Names the ledger, the 1-based stored RowNo and the column, so the message points at the
    // exact cell.
    const QString where = QStringLiteral("収支表%1の%2行目の%3").arg(ledger).arg(rowNo).arg(column);
    if (v.isNull())
        throw Error(kSource, kErrNull, where + QStringLiteral("が空です。"));
    std::optional<Money> m;
    // Integer columns are taken as whole yen, doubles through FromDouble, and any other type is
    // parsed as text; a parse failure gives nullopt and the type-mismatch error below.
    switch (v.typeId()) {
    case QMetaType::LongLong:
    case QMetaType::Int: m = Money::FromWhole(v.toLongLong()); break;
    case QMetaType::Double: m = Money::FromDouble(v.toDouble()); break;
    default: m = Money::Parse(v.toString()); break;
    }
    if (!m)
        throw Error(kSource, kErrTypeMismatch, where + QStringLiteral("が数値ではありません（") + v.toString() +
                                                   QStringLiteral("）。"));
    return *m;
}

// The text of a label without its suffix.
QString withoutSuffix(const QString& text, const QString& suffix, const QString& caption) {
    // The suffix must match exactly, including its leading space, or the text counts as not a
    // number.
    if (!text.endsWith(suffix))
        throw Error(kSource, kErrTypeMismatch, caption + QStringLiteral("が数値ではありません（") + text +
                                                   QStringLiteral("）。"));
    return text.chopped(suffix.size());
}

Money labelAmount(const QString& text, const QString& caption) {
    // "-1,200 円" loses " 円" and the rest, "-1,200", goes to ParseYenText.
    const std::optional<Money> m = ParseYenText(withoutSuffix(text, QStringLiteral(" 円"), caption));
    if (!m)
        throw Error(kSource, kErrTypeMismatch, caption + QStringLiteral("が数値ではありません（") + text +
                                                   QStringLiteral("）。"));
    return *m;
}

}  // namespace

QString ShushiNoText(int number) { return TwoDigits(number); }

QString ShushiName(int number) {
    return QStringLiteral("収支表") + WideDigits(QString::number(number));
}

int ReadShushiNo() {
    const QString v = GetSetting(kKey, QStringLiteral("1"));
    bool ok = false;
    const int n = v.toInt(&ok);
    // A setting of "31", "0" or "abc" falls back to ledger 1.
    return ok && n >= 1 && n <= kShushiCount ? n : 1;
}

void WriteShushiNo(int number) { SaveSetting(kKey, QString::number(number)); }

ShushiRows LoadShushiHyo(int number) {
    ShushiRows rows;
    Recordset rs = DB().query(QStringLiteral("SELECT RowNo, kaisaibi, KyoteijyoName, RaceNo, KonyuTensu, ToshiKin, "
                                             "Haraimodoshi, Rieki FROM ShushiHyoNew WHERE ShushiNo = ? ORDER BY RowNo"),
                              {ShushiNoText(number)});
    while (rs.next()) {
        const int rowNo = rs.value(0).toInt();
        // Date, racecourse and race number must not be null, because IsRace compares them as text.
        for (int c = 1; c <= 3; ++c)
            if (rs.value(c).isNull())
                throw Error(kSource, kErrNull,
                            QStringLiteral("収支表%1の%2行目の%3が空です。").arg(number).arg(rowNo).arg(rs.columnName(c)));
        ShushiHyoRec r;
        r.kaisaibi = rs.str(1);
        r.KyoteijyoName = rs.str(2);
        // Trailing half-width spaces are stripped so the name compares equal to the screen's
        // ShushiRace in IsRace.
        while (r.KyoteijyoName.endsWith(u' '))
            r.KyoteijyoName.chop(1);
        r.RaceNo = rs.str(3);
        const Money tensu = storedFigure(rs.value(4), QStringLiteral("KonyuTensu"), number, rowNo);
        // The count must be a whole number from 0 to kShushiMaxRows (32767), so the short cast
        // below cannot overflow; 2.5 or -1 throws.
        if (tensu != tensu.roundedWhole() || tensu < Money() || tensu > Money::FromWhole(kShushiMaxRows))
            throw Error(kSource, kErrOverflow,
                        QStringLiteral("収支表%1の%2行目の購入点数が範囲外です（%3）。").arg(number).arg(rowNo).arg(tensu.toString()));
        r.KonyuTensu = short(tensu.roundWhole());
        r.ToshiKin = storedFigure(rs.value(5), QStringLiteral("ToshiKin"), number, rowNo);
        r.Haraimodoshi = storedFigure(rs.value(6), QStringLiteral("Haraimodoshi"), number, rowNo);
        r.Rieki = storedFigure(rs.value(7), QStringLiteral("Rieki"), number, rowNo);
        rows.push_back(std::move(r));
    }
    return rows;
}

void SaveShushiHyo(int number, const ShushiRows& rows) {
    Database& db = DB();
    const QString no = ShushiNoText(number);
    Database::Transaction tx(db);
    db.execute(QStringLiteral("DELETE FROM ShushiHyoNew WHERE ShushiNo = ?"), {no});
    int rowNo = 0;
    for (const ShushiHyoRec& r : rows) {
        // Rows are renumbered 1..n by position, so a row removed with DeleteShushiRow leaves no
        // gap in RowNo.
        ++rowNo;
        const int written = db.execute(
            QStringLiteral("INSERT INTO ShushiHyoNew (ShushiNo, RowNo, kaisaibi, KyoteijyoName, RaceNo, KonyuTensu, "
                           "ToshiKin, Haraimodoshi, Rieki) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
            {no, rowNo, r.kaisaibi, r.KyoteijyoName, r.RaceNo, int(r.KonyuTensu), qlonglong(r.ToshiKin.roundWhole()),
             qlonglong(r.Haraimodoshi.roundWhole()), qlonglong(r.Rieki.roundWhole())});
        // An insert that does not report exactly one row throws before commit, so the transaction
        // leaves the old rows.
        if (written != 1)
            throw Error(kSource, kErrDatabase, QStringLiteral("収支表%1の%2行目を書き込めませんでした。").arg(number).arg(rowNo));
    }
    tx.commit();
}

bool IsRace(const ShushiHyoRec& row, const ShushiRace& race) {
    return row.kaisaibi == race.kaisaibi && row.KyoteijyoName == race.KyoteijyoName && row.RaceNo == race.RaceNo;
}

ShushiFigures ReadShushiFigures(const QString& kaimeSuu, const QString& toshiKin, const QString& haraimodoshi,
                                const QString& shushi) {
    ShushiFigures f;
    const QString count = withoutSuffix(kaimeSuu, QStringLiteral(" 点"), QStringLiteral("点数"));
    // Only ASCII digits are accepted, so "+3", "-1" and "" fail; "3 点" gives "3" and 3.
    bool ok = !count.isEmpty() && std::all_of(count.begin(), count.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
    const int n = ok ? count.toInt(&ok) : 0;
    if (!ok || n > std::numeric_limits<short>::max())
        throw Error(kSource, kErrTypeMismatch, QStringLiteral("点数が数値ではありません（") + kaimeSuu + QStringLiteral("）。"));
    f.KonyuTensu = short(n);
    f.ToshiKin = labelAmount(toshiKin, QStringLiteral("投資金額合計"));
    f.Haraimodoshi = labelAmount(haraimodoshi, QStringLiteral("払戻金額合計"));
    f.Rieki = labelAmount(shushi, QStringLiteral("収支金額合計"));
    return f;
}

void RecordShushi(ShushiRows& rows, const ShushiRace& race, const ShushiFigures& figures) {
    bool found = false;
    // Every row that matches takes the figures, so duplicate rows of one race are all updated, not
    // just the first.
    for (ShushiHyoRec& r : rows)
        if (IsRace(r, race)) {
            r.KonyuTensu = figures.KonyuTensu;
            r.ToshiKin = figures.ToshiKin;
            r.Haraimodoshi = figures.Haraimodoshi;
            r.Rieki = figures.Rieki;
            found = true;
        }
    if (found)
        return;
    // The size limit is checked only when a row is appended; updating an existing race never
    // throws.
    if (rows.size() >= size_t(kShushiMaxRows))
        throw Error(kSource, kErrOverflow, QStringLiteral("収支表の行数が上限（%1行）に達しています。").arg(kShushiMaxRows));
    rows.push_back({race.kaisaibi, race.KyoteijyoName, race.RaceNo, figures.KonyuTensu, figures.ToshiKin,
                    figures.Haraimodoshi, figures.Rieki});
}

void DeleteShushiRow(ShushiRows& rows, int index) {
    if (index >= 0 && size_t(index) < rows.size())
        rows.erase(rows.begin() + index);
}

ShushiTotals ShushiTotalsOf(const ShushiRows& rows) {
    ShushiTotals t;
    for (const ShushiHyoRec& r : rows) {
        t.ToshiKin += r.ToshiKin;
        t.Haraimodoshi += r.Haraimodoshi;
        t.Rieki += r.Rieki;
    }
    return t;
}

QString LostKinText(const ShushiRows& rows, const ShushiRace& race) {
    Money sum;
    for (const ShushiHyoRec& r : rows)
        if (!IsRace(r, race))
            sum += r.Rieki;
    // With other rows' profits of -500 and +200 the sum is -300, giving "300"; a sum of 0 or more
    // gives "0".
    if (sum >= Money())
        return QStringLiteral("0");
    return QString::number(-sum.roundWhole());
}

QString ShushiYen(Money value) { return FormatYen(value) + QStringLiteral(" 円"); }

ShushiLine ShushiLineOf(const ShushiHyoRec& r, int index) {
    ShushiLine l;
    l.No = QString::number(index + 1);
    // Slices "YYYYMMDD" into "YYYY/MM/DD"; a shorter kaisaibi gives short or empty parts rather
    // than failing.
    l.Date = r.kaisaibi.mid(0, 4) + u'/' + r.kaisaibi.mid(4, 2) + u'/' + r.kaisaibi.mid(6, 2);
    l.KyoteijyoName = r.KyoteijyoName;
    bool ok = false;
    const int race = r.RaceNo.trimmed().toInt(&ok);
    // "7" becomes "07 R"; a race number that is not an integer is shown as stored.
    l.RaceNo = (ok ? TwoDigits(race) : r.RaceNo) + QStringLiteral(" R");
    l.KonyuTensu = FormatYen(Money::FromWhole(r.KonyuTensu)) + QStringLiteral(" 点");
    l.ToshiKin = ShushiYen(r.ToshiKin);
    l.Haraimodoshi = ShushiYen(r.Haraimodoshi);
    l.ShushiKin = FormatYenOrBlank(r.Rieki) + QStringLiteral(" 円");
    return l;
}

}  // namespace koravel
