/*
 * Saves a race's allocation table to table Kaime and reads it back. SaveKaime converts every row
 * first, then deletes the race's stored rows and inserts the new ones, numbered from 1, inside one
 * transaction. LoadKaime joins each stored row with the race's odds table for its latest odds and
 * with the race's payout row for its payout, rebuilding each KaimeHyoRec and counting the rows it
 * cannot read. The helpers below bind and read the numeric columns both functions share.
 */
#include "betting/KaimeStore.h"

#include "betting/OddsHyo.h"
#include "platform/Error.h"
#include "shell/Globals.h"

#include <QVariant>

namespace koravel {

namespace {

const QString kSave = QStringLiteral("basKoravel.SaveKaime");

// A whole value is bound as an integer, any other as a double: both read back exactly.
QVariant bound(Money m) {
    // A value with no fractional part is bound as a 64-bit integer of whole units, so 1200 yen is
    // stored as the integer 1200 and not as a double.
    if (m.raw() % Money::kScale == 0)
        return QVariant(qlonglong(m.raw() / Money::kScale));
    return QVariant(m.toDouble());
}

// A stored number; nothing for NULL, text or a negative value.
std::optional<Money> storedNumber(const QVariant& v) {
    std::optional<Money> m;
    switch (v.typeId()) {
    case QMetaType::LongLong:
    case QMetaType::Int:
        // An integer above 900000000000 gives nothing, so LoadKaime counts its row as skipped.
        if (v.toLongLong() <= 900000000000LL)
            m = Money::FromWhole(v.toLongLong());
        break;
    case QMetaType::Double: m = Money::FromDouble(v.toDouble()); break;
    default: break;
    }
    // A negative number of either kind also gives nothing.
    if (m && *m < Money())
        return std::nullopt;
    return m;
}

int shubetuCode(const QString& text) {
    // Only a single character from "1" to "8" is a code; "10", " 4" or an empty text give 0, which
    // LoadKaime counts as skipped.
    if (text.size() != 1 || text[0] < u'1' || text[0] > u'8')
        return 0;
    return text[0].unicode() - u'0';
}

}  // namespace

void SaveKaime(const RaceKey& race, const KaimeHyo& table) {
    // Every value is converted before anything is written.
    struct Row {
        QString shubetu;
        QString kaime;
        QVariant odds;
        QVariant toshikin;
    };
    std::vector<Row> rows;
    rows.reserve(table.size());
    for (const KaimeHyoRec& r : table) {
        const int t = ShubetuOf(r.Kachishiki);
        // This throws before the transaction starts, so the rows already stored are not touched.
        if (t == 0)
            throw Error(kSave, kErrGeneral, QStringLiteral("賭式の分からない買目は保存できません: ") + r.Kachishiki);
        // The stored bet type comes from Kachishiki, not from the row's Shubetu field.
        rows.push_back({QString::number(t), r.Kaime, bound(NumberText(r.KonyuOdds)), bound(NumberText(r.KonyuKin))});
    }

    Database& db = DB();
    // The delete and the inserts are committed together only at tx.commit(); a throw before it
    // never reaches the commit.
    Database::Transaction tx(db);
    db.execute(QStringLiteral("DELETE FROM Kaime WHERE kaisaibi = ? AND kaijyoNo = ? AND RaceNo = ?"),
               {race.kaisaibi, race.kaijyoNo, race.raceNo});
    const QString insert = QStringLiteral(
        "INSERT INTO Kaime (kaisaibi, kaijyoNo, RaceNo, no_id, shubetu, kaime, odds, toshikin) VALUES (?, ?, ?, ?, ?, ?, ?, ?)");
    // no_id is the row's 1-based position as text, which keeps the table's order.
    for (size_t i = 0; i < rows.size(); ++i) {
        const Row& r = rows[i];
        // Each insert must report exactly one affected row; any other count throws before the
        // commit.
        if (db.execute(insert, {race.kaisaibi, race.kaijyoNo, race.raceNo, QString::number(i + 1), r.shubetu, r.kaime,
                                r.odds, r.toshikin}) != 1)
            throw Error(kSave, kErrDatabase, QStringLiteral("資金配分表の行を保存できませんでした。"));
    }
    tx.commit();
}

int LoadKaime(const RaceKey& race, KaimeHyo& table, QString& kaimeSort) {
    table.clear();
    const std::optional<HaraiRow> harai = ReadHaraiRow(race);
    const HaraiRow* payouts = harai ? &*harai : nullptr;
    // Only "2" selects combination order; every other value sorts by purchase odds.
    const bool byKaime = kaimeSort == QLatin1String("2");
    const QString sql = QStringLiteral(
        "SELECT k.shubetu, k.kaime, k.odds, k.toshikin, o.odds1, o.kaime FROM Kaime k "
        "LEFT JOIN odds o ON o.kaisaibi = k.kaisaibi AND o.kaijyoNo = k.kaijyoNo AND o.raceNo = k.RaceNo "
        "AND o.shubetu = k.shubetu AND o.kaime = k.kaime "
        "WHERE k.kaisaibi = ? AND k.kaijyoNo = ? AND k.RaceNo = ? ORDER BY ") +
        (byKaime ? QStringLiteral("k.shubetu, k.kaime") : QStringLiteral("k.odds, k.shubetu, k.kaime"));
    // Any value other than "2", such as "" or "3", is rewritten to "1".
    if (!byKaime)
        kaimeSort = QStringLiteral("1");

    KaimeHyo rows;
    int skipped = 0;
    auto rs = DB().query(sql, {race.kaisaibi, race.kaijyoNo, race.raceNo});
    while (rs.next()) {
        const int t = shubetuCode(rs.str(0));
        const QString kaime = rs.str(1);
        const auto odds = storedNumber(rs.value(2));
        const auto toshikin = storedNumber(rs.value(3));
        // Such a row is counted and left out, never half built.
        if (t == 0 || !IsKaimeCode(t, kaime) || !odds || !toshikin) {
            ++skipped;
            continue;
        }
        KaimeHyoRec r;
        r.Shubetu = short(t);
        r.Kachishiki = KachishikiName(t);
        r.Kaime = kaime;
        r.KonyuOdds = odds->toString();
        // Column 5 is o.kaime from the LEFT JOIN; a row without a matching odds row is taken to
        // have no latest odds.
        const bool hasOdds = rs.value(5).isValid();
        const std::optional<Money> latest = hasOdds ? storedNumber(rs.value(4)) : std::nullopt;
        // There are three cases: no odds row gives "0.0", an odds row whose odds1 cannot be read
        // gives "0", and otherwise the latest odds. With purchase odds of 5.2, a latest 6.0 is
        // marked "▲", while a latest 4.8 or a missing one is marked "▽".
        r.SaishinOdds = !hasOdds ? QStringLiteral("0.0") : latest ? latest->toString() : QStringLiteral("0");
        if (latest && *latest == *odds)
            r.OddsHendo = QStringLiteral("－");
        else if (latest && *odds < *latest)
            r.OddsHendo = QStringLiteral("▲");
        else
            r.OddsHendo = QStringLiteral("▽");
        r.KonyuKin = toshikin->toString();
        // payouts is nullptr when the race has no payout row.
        const Harai h = LookupHarai(t, kaime, payouts);
        r.HaraiTanka = h.HaraiTanka;
        r.HenkanFlag = h.HenkanFlag;
        r.Haraimodoshi = HaraimodoshiOf(r.HaraiTanka, *toshikin);
        rows.push_back(std::move(r));
    }
    // The table was cleared at the start and is filled only here, so a throw during the read
    // leaves it empty.
    table = std::move(rows);
    return skipped;
}

}  // namespace koravel
