#pragma once

#include <QDateTime>
#include <QString>
#include <array>
#include <cstdint>
#include <optional>

namespace koravel {

class Database;

// The balance window's eight rows: 0 to 5 in yen, 6 the purchasable bets, 7 the purchases left.
inline constexpr int kZandakaRows = 8;
inline constexpr int kZandakaBetRow = 6;

// Row 0 of an instant-deposit account, whose bank balance the site does not show.
inline const QString kSokupadFigure = QStringLiteral("*********(即PATでは照会できません)");
inline const QString kUnlimitedFigure = QStringLiteral("無制限");

// Row titles before and after a refresh.
const std::array<QString, kZandakaRows>& ZandakaLoadTitles();
const std::array<QString, kZandakaRows>& ZandakaPageTitles();
// " 円" for the yen rows, " 件" for row 7, "" for row 6.
QString ZandakaUnit(int row);

// The one row of table Zandaka.
struct ZandakaRow {
    QString sokupad = QStringLiteral("0");
    std::int64_t GinkoZandaka = 0;
    std::int64_t RuikeiKonyuKin = 0;
    std::int64_t KonyuKin = 0;
    std::int64_t RuikeiHaraimodoshi = 0;
    std::int64_t Haraimodoshi = 0;
    std::int64_t KonyuGendoKin = 0;
    std::int64_t KonyuKanoKensu = 0;
};

// The eight figures shown for a stored row, or for none.
std::array<QString, kZandakaRows> ZandakaFigures(const std::optional<ZandakaRow>& row);

// "12,345 円": the figure as the window shows a whole number of a row.
QString FormatZandakaFigure(std::int64_t value, int row);

// A shown figure without its unit as a whole number ("12,345 円" gives 12345);
// nothing when it is not one (blank, sign, fraction, misplaced separators).
std::optional<std::int64_t> ReadZandakaFigure(const QString& figure, int row);

// The figure of one row cut out of the balance page's HTML: the text of the
// value cell after the cell holding `title`, ending in the unit, followed by
// " " and the unit. Nothing when the page lacks either cell.
std::optional<QString> CutZandakaFigure(const QString& html, const QString& title, const QString& unit);

// The figures of a balance page in place of `shown`: rows 0 to 5 and 7 cut
// from the page (row 0 the instant-deposit text when the page has no bank
// balance), row 6 kept. Throws, naming the row, when a cell is missing or its
// figure is not a whole number; `shown` is then left as it was.
void CutZandakaPage(const QString& html, const QString& text, std::array<QString, kZandakaRows>& shown);

// The stored row of the figures shown; throws, naming the row, when a figure is
// not a whole number.
ZandakaRow ZandakaRowOf(const std::array<QString, kZandakaRows>& shown);

// The stored row, if there is one.
std::optional<ZandakaRow> LoadZandaka(Database& db);
// Replaces the stored row in one transaction; `now` becomes updDate.
void StoreZandaka(Database& db, const ZandakaRow& row, const QDateTime& now);

}  // namespace koravel
