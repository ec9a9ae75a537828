// Payouts (HR), vote totals (H1, H6), the meeting schedule (YS), weather and
// going (WE) and post-time changes (TC).

#include "platform/sys/Clock.h"
#include "racedata/ImportSupport.h"
#include "racedata/JVField.h"
#include "racedata/JVImporters.h"
#include "shell/Globals.h"

namespace koravel {

namespace {

// The HARAI columns, built on the first call and kept in a function-local static; each entry gives
// a name, a first byte and a width, with the record's first byte counted as 1, as RecordSpec at 1
// and DataKubun at 3 show.
const JVColumns& haraiColumns() {
    static const JVColumns cols = [] {
        JVColumns c = {
            {"RecordSpec", 1, 2}, {"DataKubun", 3, 1, JVColumn::Hex},
            {"MakeDate", 4, 8},   {"Year", 12, 4},
            {"MonthDay", 16, 4},  {"JyoCD", 20, 2},
            {"Kaiji", 22, 2},     {"Nichiji", 24, 2},
            {"RaceNum", 26, 2},   {"TorokuTosu", 28, 2},
            {"SyussoTosu", 30, 2},
        };
        // Flags by bet type 1 to 9; the sixth byte of each block is reserved.
        for (const auto& [name, start] : {std::pair{"FuseirituFlag", 32}, {"TokubaraiFlag", 41}, {"HenkanFlag", 50}})
            for (int k : {1, 2, 3, 4, 5, 7, 8, 9})
                c.push_back({QLatin1String(name) + QString::number(k), start + k - 1, 1});
        // The three refund series run back to back at one byte each: 28 from byte 59 end at 86, 8
        // from 87 end at 94, and 8 from 95 end at 102, just before the win payouts at 103.
        AddSeries(c, "HenkanUma", 59, 1, 1, 28);
        AddSeries(c, "HenkanWaku", 87, 1, 1, 8);
        AddSeries(c, "HenkanDoWaku", 95, 1, 1, 8);
        // Payout entries: combination (or horse number), payout, popularity.
        struct Group {
            const char *name, *first;
            int start, entries, kumiLen, ninkiLen;
        };
        const Group groups[] = {
            {"Tansyo", "Umaban", 103, 3, 2, 2},   {"Fukusyo", "Umaban", 142, 5, 2, 2},
            {"Wakuren", "Kumi", 207, 3, 2, 2},    {"Umaren", "Kumi", 246, 3, 4, 3},
            {"Wide", "Kumi", 294, 7, 4, 3},       {"Umatan", "Kumi", 454, 6, 4, 3},  // 406 to 453 reserved
            {"Sanrenpuku", "Kumi", 550, 3, 6, 3}, {"Sanrentan", "Kumi", 604, 6, 6, 4},
        };
        for (const Group& g : groups) {
            // An entry is the combination, a 9-byte payout and the popularity. For Umaren that is
            // 4 + 9 + 3 = 16 bytes, so entry 2 starts at 246 + 16 = 262, and the three entries end
            // at 293, one byte before Wide at 294.
            const int size = g.kumiLen + 9 + g.ninkiLen;
            for (int n = 1; n <= g.entries; ++n) {
                const int b = g.start + size * (n - 1);
                const QString pay = QStringLiteral("Pay") + QLatin1String(g.name);
                const QString i = QString::number(n);
                // Names are Pay, the bet type, the field and the entry number, such as
                // PayUmarenKumi2, PayUmarenPay2 and PayUmarenNinki2.
                c.push_back({pay + QLatin1String(g.first) + i, b, g.kumiLen});
                c.push_back({pay + QStringLiteral("Pay") + i, b + g.kumiLen, 9});
                c.push_back({pay + QStringLiteral("Ninki") + i, b + g.kumiLen + 9, g.ninkiLen});
            }
        }
        return c;
    }();
    return cols;
}

// Only the key columns, seven sale flags and the totals are mapped. Odd HyoTotal numbers take the
// vote totals, 11 bytes each from 28800. Even numbers take the refunds from 28877, right after the
// 7 × 11 = 77 bytes of totals, so HyoTotal5 reads byte 28822 and HyoTotal6 reads byte 28899.
const JVColumns& hyosuColumns() {
    static const JVColumns cols = [] {
        JVColumns c = {{"Year", 12, 4}, {"MonthDay", 16, 4}, {"JyoCD", 20, 2}, {"RaceNum", 26, 2}};
        AddSeries(c, "HatubaiFlag", 32, 1, 1, 7);
        // Per bet type its vote total, then its refunded votes.
        for (int k = 1; k <= 7; ++k) {
            c.push_back({QStringLiteral("HyoTotal%1").arg(2 * k - 1), 28800 + 11 * (k - 1), 11});
            c.push_back({QStringLiteral("HyoTotal%1").arg(2 * k), 28877 + 11 * (k - 1), 11});
        }
        return c;
    }();
    return cols;
}

// An H6 record maps one sale flag, its vote total and its refunded votes, 11 bytes each, with the
// refund starting where the total ends.
const JVColumns kHyosu2Columns = {{"Year", 12, 4},         {"MonthDay", 16, 4},       {"JyoCD", 20, 2},
                                  {"RaceNum", 26, 2},      {"HatubaiFlag1", 32, 1},   {"HyoTotal1", 102867, 11},
                                  {"HyoTotal2", 102878, 11}};

// Only the year, day, racecourse and weekday code are kept from a schedule record.
const JVColumns kScheduleColumns = {{"Year", 12, 4}, {"MonthDay", 16, 4}, {"JyoCD", 20, 2}, {"YoubiCD", 26, 1}};

const JVColumns kTenkoBabaColumns = {
    {"RecordSpec", 1, 2},    {"DataKubun", 3, 1},     {"MakeDate", 4, 8},      {"Year", 12, 4},
    {"MonthDay", 16, 4},     {"JyoCD", 20, 2},        {"Kaiji", 22, 2},        {"Nichiji", 24, 2},
    {"HappyoTime", 26, 8},   {"HenkoID", 34, 1},      {"AtoTenkoCD", 35, 1},   {"AtoSibaBabaCD", 36, 1},
    {"AtoDirtBabaCD", 37, 1}, {"MaeTenkoCD", 38, 1},  {"MaeSibaBabaCD", 39, 1}, {"MaeDirtBabaCD", 40, 1},
};

const JVColumns kHassoChangeColumns = {
    {"RecordSpec", 1, 2}, {"DataKubun", 3, 1}, {"MakeDate", 4, 8},    {"Year", 12, 4}, {"MonthDay", 16, 4},
    {"JyoCD", 20, 2},     {"Kaiji", 22, 2},    {"Nichiji", 24, 2},    {"RaceNum", 26, 2}, {"HappyoTime", 28, 8},
    {"AtoJi", 36, 2},     {"AtoFun", 38, 2},   {"MaeJi", 40, 2},      {"MaeFun", 42, 2},
};

// One insert in its own commit; unlike the payout and vote imports, no earlier row is deleted
// first.
void insertRow(const QString& sql, const QByteArray& rec, const JVColumns& cols) {
    const QVariantList row = ColumnValues(rec, cols);
    RecordWrites w;
    w.exec(sql, row);
    w.commit();
}

// The race key in the order of kRaceWhere's four placeholders.
QVariantList raceOf(const QByteArray& rec) {
    const JVRaceKey k = GetRaceKey(rec);
    return {k.year, k.monthDay, k.jyoCD, k.raceNum};
}

const QString kRaceWhere = QStringLiteral(" WHERE Year = ? AND MonthDay = ? AND JyoCD = ? AND RaceNum = ?");

// H1 and H6: a yield on each side of the one write. The tables keep no
// creation date, so the race's later record replaces its row.
void importVotes(const QByteArray& rec, JVMessage* label, const QString& title, const char* table,
                 const JVColumns& cols) {
    ImportYield();
    if (!IsCurrentRace(rec))
        return;
    ShowImportCaption(label, title, rec);
    // The table name is spliced into the SQL, so only the fixed names passed by ImportH1 and
    // ImportH6 reach it. The delete and insert share one RecordWrites and one commit.
    const QString drop = QStringLiteral("DELETE FROM ") + QLatin1String(table) + kRaceWhere;
    const QString insert = InsertSql(table, cols);
    const QVariantList row = ColumnValues(rec, cols);
    RecordWrites w;
    w.exec(drop, raceOf(rec));
    w.exec(insert, row);
    w.commit();
    ImportYield();
}

}  // namespace

void ImportHR(const QByteArray& rec, JVMessage* label) {
    if (!IsCurrentRace(rec))
        return;
    ShowImportCaption(label, QStringLiteral("払戻情報取得処理中(HR)"), rec);
    // A payout made on the same day as the stored one or later replaces it (a
    // corrected payout); an older one is refused by the race's key.
    static const QString dropOlder =
        QStringLiteral("DELETE FROM HARAI") + kRaceWhere + QStringLiteral(" AND (MakeDate IS NULL OR MakeDate <= ?)");
    static const QString insert = InsertSql("HARAI", haraiColumns());
    const QVariantList row = ColumnValues(rec, haraiColumns());
    RecordWrites w;
    // The record's MakeDate, bytes 4 to 11, binds the fifth placeholder. A stored row made on that
    // day or earlier, or one with no date, is deleted before the insert.
    w.exec(dropOlder, raceOf(rec) << GetFieldStr(rec, 4, 8));
    w.exec(insert, row);
    w.commit();
}

void ImportH1(const QByteArray& rec, JVMessage* label) {
    importVotes(rec, label, QStringLiteral("票数１取得処理中(H1)"), "HYOSU", hyosuColumns());
}

void ImportH6(const QByteArray& rec, JVMessage* label) {
    importVotes(rec, label, QStringLiteral("票数６取得処理中(H6)"), "HYOSU2", kHyosu2Columns);
}

void ImportYS(const QByteArray& rec, JVMessage* label) {
    static const QString insert = InsertSql("SCHEDULE", kScheduleColumns);
    static const QString dropYear = QStringLiteral("DELETE FROM SCHEDULE WHERE Year = ?");
    ShowImportCaption(label, QStringLiteral("開催スケジュール取得処理中(YS)"), rec, true);
    const QString year = GetFieldStr(rec, 12, 4);
    const QVariantList row = ColumnValues(rec, kScheduleColumns);
    RecordWrites w;
    // The first record of each year in a read replaces that year's schedule.
    if (year != gScheduleYear) {
        // gScheduleYear keeps the last year seen between calls, so a run of records of one year
        // deletes that year's rows only once. A year that comes back after another year is deleted
        // again.
        w.exec(dropYear, {year});
        gScheduleYear = year;
    }
    w.exec(insert, row);
    w.commit();
}

// Weather and going rows carry no race number among their columns, so no current-race check is
// made and every record is inserted as it comes.
void ImportWE(const QByteArray& rec, JVMessage* label) {
    static const QString insert = InsertSql("TENKO_BABA", kTenkoBabaColumns);
    ShowImportCaption(label, QStringLiteral("天候馬場取得処理中"), rec, true);
    insertRow(insert, rec, kTenkoBabaColumns);
}

void ImportTC(const QByteArray& rec, JVMessage* label) {
    if (!IsCurrentRace(rec, true))
        return;
    ShowImportCaption(label, QStringLiteral("発走時刻変更取得処理中"), rec);
    static const QString insert = InsertSql("HASSOU_JIKOKU_CHANGE", kHassoChangeColumns);
    // No earlier change row of the race is deleted here.
    insertRow(insert, rec, kHassoChangeColumns);
}

}  // namespace koravel
