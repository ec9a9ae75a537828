/*
 * Moves account-balance figures between the balance page's HTML, the eight display strings, and
 * the single row of table Zandaka. CutZandakaPage pulls each figure out of the page HTML into the
 * display array. ZandakaRowOf parses that array back into a ZandakaRow, StoreZandaka writes the
 * row, and LoadZandaka with ZandakaFigures goes the other way for display. Each display string is
 * the grouped number, a space and the row's unit, and ReadZandakaFigure accepts only that shape,
 * so every string written by FormatZandakaFigure or CutZandakaFigure must round-trip through it.
 */
#include "ipat/Zandaka.h"

#include "platform/Error.h"
#include "platform/db/Database.h"
#include "platform/num/Money.h"

#include <QRegularExpression>

namespace koravel {

namespace {

// Names the failing row by its page title and throws, so ZandakaRowOf gives no partial row.
[[noreturn]] void unreadable(int row) {
    throw Error(QStringLiteral("SaveZandaka"), kErrGeneral,
                QStringLiteral("残高照会の「%1」を数値として読み取れません。残高は保存されていません。")
                    .arg(ZandakaPageTitles()[size_t(row)]));
}

// Rows parsed by the loop in ZandakaRowOf; row 0 is handled before the loop because of the sokupad
// case, and row 6 is never read.
constexpr int kStoredRows[] = {1, 2, 3, 4, 5, 7};

}  // namespace

const std::array<QString, kZandakaRows>& ZandakaLoadTitles() {
    static const std::array<QString, kZandakaRows> titles{
        QStringLiteral("銀行預金残高"), QStringLiteral("累計購入金"),      QStringLiteral("１日分購入金"),
        QStringLiteral("累計払戻金"),   QStringLiteral("１日分払戻金"),    QStringLiteral("購入限度額"),
        QStringLiteral("購入可能ベット数"), QStringLiteral("購入可能件数")};
    return titles;
}

const std::array<QString, kZandakaRows>& ZandakaPageTitles() {
    static const std::array<QString, kZandakaRows> titles{
        QStringLiteral("銀行預金残高"), QStringLiteral("累計購入金額"),    QStringLiteral("１日分購入金額"),
        QStringLiteral("累計払戻金額"), QStringLiteral("１日分払戻金額"),  QStringLiteral("購入限度額"),
        QStringLiteral("購入可能ベット数"), QStringLiteral("購入可能件数")};
    return titles;
}

// The bet row has an empty unit, row 7 uses "件" and every other row uses "円"; the unit is part of
// each figure's string.
QString ZandakaUnit(int row) {
    if (row == kZandakaBetRow)
        return QString();
    return row == 7 ? QStringLiteral("件") : QStringLiteral("円");
}

QString FormatZandakaFigure(std::int64_t value, int row) {
    return Money::FromWhole(value).toGrouped() + QLatin1Char(' ') + ZandakaUnit(row);
}

std::array<QString, kZandakaRows> ZandakaFigures(const std::optional<ZandakaRow>& row) {
    const ZandakaRow r = row.value_or(ZandakaRow{});
    std::array<QString, kZandakaRows> f;
    // A stored sokupad of "1" shows kSokupadFigure in place of the bank balance; with no stored
    // row, every figure is built from a default ZandakaRow.
    f[0] = r.sokupad == QLatin1String("1") ? kSokupadFigure : FormatZandakaFigure(r.GinkoZandaka, 0);
    f[1] = FormatZandakaFigure(r.RuikeiKonyuKin, 1);
    f[2] = FormatZandakaFigure(r.KonyuKin, 2);
    f[3] = FormatZandakaFigure(r.RuikeiHaraimodoshi, 3);
    f[4] = FormatZandakaFigure(r.Haraimodoshi, 4);
    f[5] = FormatZandakaFigure(r.KonyuGendoKin, 5);
    f[6] = kUnlimitedFigure;
    f[7] = FormatZandakaFigure(r.KonyuKanoKensu, 7);
    return f;
}

std::optional<std::int64_t> ReadZandakaFigure(const QString& figure, int row) {
    const QString tail = QLatin1Char(' ') + ZandakaUnit(row);
    if (!figure.endsWith(tail))
        return std::nullopt;
    QString digits = figure.left(figure.size() - tail.size());
    // Accepts 1 to 12 plain digits, or 1 to 3 digits followed by 1 to 3 comma groups of three;
    // "1,234,567 円" gives 1234567, while "1234,567", "-5" or "" give nullopt.
    static const QRegularExpression shape(QStringLiteral("^([0-9]{1,12}|[0-9]{1,3}(,[0-9]{3}){1,3})$"));
    if (!shape.match(digits).hasMatch())
        return std::nullopt;
    digits.remove(QLatin1Char(','));
    bool ok = false;
    const std::int64_t v = digits.toLongLong(&ok);
    return ok ? std::optional<std::int64_t>(v) : std::nullopt;
}

std::optional<QString> CutZandakaFigure(const QString& html, const QString& title, const QString& unit) {
    // The document model writes tags in lower case and quotes its attributes.
    const QString cell = QStringLiteral("<td>") + title + QStringLiteral("</td>");
    // The title's cell is matched case-insensitively; the value is taken from the first
    // right-aligned cell found after it.
    const qsizetype p1 = html.indexOf(cell, 0, Qt::CaseInsensitive);
    if (p1 < 0)
        return std::nullopt;
    const qsizetype from = p1 + cell.size();
    qsizetype p2 = -1;
    qsizetype valueStart = -1;
    // Both quoted and unquoted forms of the class attribute are searched, and the one that comes
    // first after the title wins.
    for (const QString& open : {QStringLiteral("<td class=\"right\">"), QStringLiteral("<td class=right>")}) {
        const qsizetype at = html.indexOf(open, from, Qt::CaseInsensitive);
        if (at >= 0 && (p2 < 0 || at < p2)) {
            p2 = at;
            valueStart = at + open.size();
        }
    }
    if (p2 < 0)
        return std::nullopt;
    const qsizetype p3 = html.indexOf(unit + QStringLiteral("</td>"), valueStart, Qt::CaseInsensitive);
    if (p3 < 0)
        return std::nullopt;
    // For a cell reading " 50,000円" this gives "50,000 円", the same shape ReadZandakaFigure
    // expects.
    return html.mid(valueStart, p3 - valueStart).trimmed() + QLatin1Char(' ') + unit;
}

void CutZandakaPage(const QString& html, const QString& text, std::array<QString, kZandakaRows>& shown) {
    // Works on a copy and assigns it only after every row has passed, so a throw leaves the shown
    // figures untouched.
    std::array<QString, kZandakaRows> cut = shown;
    for (int row = 0; row < kZandakaRows; ++row) {
        if (row == kZandakaBetRow)
            continue;
        const QString& title = ZandakaPageTitles()[size_t(row)];
        // When the page text has no bank-balance title, row 0 shows kSokupadFigure instead of
        // failing.
        if (row == 0 && !text.contains(title)) {
            cut[0] = kSokupadFigure;
            continue;
        }
        const std::optional<QString> figure = CutZandakaFigure(html, title, ZandakaUnit(row));
        if (!figure)
            throw Error(QStringLiteral("cmdRefresh_Click"), kErrGeneral,
                        QStringLiteral("残高照会のページに「%1」が見つかりません。残高は更新されていません。").arg(title));
        if (!ReadZandakaFigure(*figure, row))
            throw Error(QStringLiteral("cmdRefresh_Click"), kErrGeneral,
                        QStringLiteral("残高照会の「%1」を数値として読み取れません。残高は更新されていません。").arg(title));
        cut[size_t(row)] = *figure;
    }
    shown = cut;
}

ZandakaRow ZandakaRowOf(const std::array<QString, kZandakaRows>& shown) {
    ZandakaRow r;
    std::int64_t values[kZandakaRows] = {};
    // kSokupadFigure sets sokupad to "1" and leaves GinkoZandaka at 0.
    if (shown[0] == kSokupadFigure) {
        r.sokupad = QStringLiteral("1");
    } else {
        const auto v = ReadZandakaFigure(shown[0], 0);
        if (!v)
            unreadable(0);
        values[0] = *v;
    }
    for (const int row : kStoredRows) {
        const auto v = ReadZandakaFigure(shown[size_t(row)], row);
        if (!v)
            unreadable(row);
        values[row] = *v;
    }
    r.GinkoZandaka = values[0];
    r.RuikeiKonyuKin = values[1];
    r.KonyuKin = values[2];
    r.RuikeiHaraimodoshi = values[3];
    r.Haraimodoshi = values[4];
    r.KonyuGendoKin = values[5];
    r.KonyuKanoKensu = values[7];
    return r;
}

std::optional<ZandakaRow> LoadZandaka(Database& db) {
    Recordset rs = db.query(QStringLiteral(
        "SELECT sokupad, GinkoZandaka, RuikeiKonyuKin, KonyuKin, RuikeiHaraimodoshi, Haraimodoshi, KonyuGendoKin, "
        "KonyuKanoKensu FROM Zandaka"));
    if (!rs.next())
        return std::nullopt;
    ZandakaRow r;
    r.sokupad = rs.value(0).toString().trimmed();
    r.GinkoZandaka = rs.value(1).toLongLong();
    r.RuikeiKonyuKin = rs.value(2).toLongLong();
    r.KonyuKin = rs.value(3).toLongLong();
    r.RuikeiHaraimodoshi = rs.value(4).toLongLong();
    r.Haraimodoshi = rs.value(5).toLongLong();
    r.KonyuGendoKin = rs.value(6).toLongLong();
    r.KonyuKanoKensu = rs.value(7).toLongLong();
    // Reads through any further rows; only the first row's values are used.
    while (rs.next()) {
    }
    return r;
}

void StoreZandaka(Database& db, const ZandakaRow& r, const QDateTime& now) {
    // The delete and the insert run in one transaction, so the table keeps a single row, and the
    // old row stays if either step fails.
    Database::Transaction t(db);
    db.execute(QStringLiteral("DELETE FROM Zandaka"));
    db.execute(QStringLiteral("INSERT INTO Zandaka (sokupad, GinkoZandaka, RuikeiKonyuKin, KonyuKin, RuikeiHaraimodoshi, "
                              "Haraimodoshi, KonyuGendoKin, KonyuKanoBetSu, KonyuKanoKensu, updDate) "
                              "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
               {r.sokupad, qlonglong(r.GinkoZandaka), qlonglong(r.RuikeiKonyuKin), qlonglong(r.KonyuKin),
                qlonglong(r.RuikeiHaraimodoshi), qlonglong(r.Haraimodoshi), qlonglong(r.KonyuGendoKin), 0,
                qlonglong(r.KonyuKanoKensu), now.toString(QStringLiteral("yyyyMMddHHmmss")).toLongLong()});
    t.commit();
}

}  // namespace koravel
