/*
 * Fuzzes the race-data import by feeding mutated JV records to ReadJVData and ReadJVDataRT and
 * checking, record by record, what each one left in a fresh kd.mdb. prepareDatabase adds temporary
 * triggers that log every change to ten watched tables. baseRecords builds valid records of a
 * generated meeting, and oneRead mutates a few into files served by MemoryJVLink or a
 * FolderJVLink. Fuzzer wraps that link: each JVRead first checks the record handed out before,
 * against the logged changes, the rows predict expected and the label text, then predicts the next
 * record before the importer stores it. Results go into FuzzSummary, and a watchdog thread aborts
 * on a hang.
 */
#include "tools/jvfuzz/Fuzz.h"

#include "platform/Error.h"
#include "platform/db/Database.h"
#include "platform/jvlink/FolderJVLink.h"
#include "racedata/JVDownload.h"
#include "racedata/JVField.h"
#include "racedata/JVImporters.h"
#include "racedata/JVMessage.h"
#include "shell/Globals.h"
#include "tools/jvgen/Meeting.h"
#include "tools/jvgen/Records.h"
#include "tools/kdmake/KdMake.h"
#include "tools/sim/JVRecordBuilder.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QMap>
#include <QTemporaryDir>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <thread>

namespace koravel::jvfuzz {

namespace {

// The password the fresh kd.mdb is created with in run and then opened with.
const QString kPassword = QStringLiteral("jvfuzz-password-1");
// A record whose dispatch takes longer than this is taken for a hang.
constexpr int kHangSeconds = 120;
// Findings told in full; the rest are only counted.
constexpr int kFindingsShown = 40;

// ---- random choices ----

class Rng {
public:
    // Every random choice of a run is drawn from this one generator seeded from the options, so a
    // seed repeats the same reads and mutations with the same standard library.
    explicit Rng(quint32 seed) : g_(seed) {}
    // n of 0 or 1 gives 0 without drawing from the generator; below(256) gives 0 to 255.
    int below(int n) { return n <= 1 ? 0 : int(std::uniform_int_distribution<int>(0, n - 1)(g_)); }
    // Both ends are included: between(1, 3) is 1 plus below(3), so 1, 2 or 3.
    int between(int lo, int hi) { return lo + below(hi - lo + 1); }
    bool chance(double p) { return std::uniform_real_distribution<double>(0, 1)(g_) < p; }
    char byte() { return char(below(256)); }
    template <typename T>
    const T& pick(const std::vector<T>& v) { return v[size_t(below(int(v.size())))]; }

private:
    std::mt19937 g_;
};

// ---- the tables and the rows a record may touch ----

const QString kNull = QStringLiteral("\x01NULL");
const QString kAny = QStringLiteral("\x02ANY");  // an expected column: any value but NULL

using Row = QStringList;
using Rows = QMap<QString, Row>;  // by key

struct Table {
    QString name;
    QStringList columns;
    QList<int> key;     // key columns in key order
    QSet<int> numbers;  // REAL columns, outside the text form
    // Throws for a column the schema lacks, so a predicted column missing from a table stops the
    // run.
    int column(const QString& c) const {
        const int i = int(columns.indexOf(c));
        if (i < 0)
            throw Error(QStringLiteral("jvfuzz"), 1, QStringLiteral("no column %1 in %2").arg(c, name));
        return i;
    }
    // The key values joined with the 0x1f unit separator, as readRows stores rows. For example,
    // key values A, B, C give "A", 0x1f, "B", 0x1f, "C". runner and the SE branch of predict build
    // such keys by hand, so their order must follow this one.
    QString keyOf(const Row& r) const {
        QStringList k;
        for (int i : key)
            k << r[i];
        return k.join(QChar(0x1f));
    }
};

// Filled once by prepareDatabase and read through table for the rest of the run.
QHash<QString, Table>& tables() {
    static QHash<QString, Table> t;
    return t;
}

// QHash::operator[] inserts an empty Table for an unknown name, so a later column call on it
// throws.
const Table& table(const QString& name) { return tables()[name]; }

// Log expressions per table: day, racecourse, race of the changed row.
struct LogKey {
    const char* table;
    const char* day;
    const char* jyo;
    const char* race;
};
// Only these tables get triggers; a change to any other table is never logged and so never
// checked.
const LogKey kLogKeys[] = {
    {"RACE", "Year||MonthDay", "JyoCD", "RaceNum"},
    {"UMA_RACE", "Year||MonthDay", "JyoCD", "RaceNum"},
    {"HARAI", "Year||MonthDay", "JyoCD", "RaceNum"},
    {"HYOSU", "Year||MonthDay", "JyoCD", "RaceNum"},
    {"HYOSU2", "Year||MonthDay", "JyoCD", "RaceNum"},
    {"HASSOU_JIKOKU_CHANGE", "Year||MonthDay", "JyoCD", "RaceNum"},
    {"TENKO_BABA", "Year||MonthDay", "JyoCD", "''"},
    {"SCHEDULE", "Year", "''", "''"},
    {"odds", "kaisaibi", "kaijyoNo", "raceNo"},
    {"JKOdds", "kaisaibi", "kaijyoNo", "raceNo"},
};

// Creates the temp table fuzzlog and three triggers per watched table, each writing the table name
// and the day, course and race of the changed row. The same pass records each table's columns, key
// order and REAL columns in tables().
void prepareDatabase() {
    QString script = QStringLiteral("CREATE TEMP TABLE fuzzlog (t TEXT, a TEXT, b TEXT, c TEXT);");
    for (const LogKey& k : kLogKeys) {
        Table t;
        t.name = QLatin1String(k.table);
        // pk is a column's 1-based place in the primary key, so ordering by it in a QMap makes
        // values() give the key columns in key order.
        QMap<int, int> keyAt;
        Recordset rs = DB().query(QStringLiteral("PRAGMA table_info(%1)").arg(t.name));
        while (rs.next()) {
            t.columns << rs.str(QStringLiteral("name"));
            if (rs.value(QStringLiteral("pk")).toInt() > 0)
                keyAt[rs.value(QStringLiteral("pk")).toInt()] = int(t.columns.size()) - 1;
            if (rs.str(QStringLiteral("type")).compare(QLatin1String("REAL"), Qt::CaseInsensitive) == 0)
                t.numbers.insert(int(t.columns.size()) - 1);
        }
        rs.close();
        t.key = keyAt.values();
        tables().insert(t.name, t);
        for (const char* op : {"INSERT", "UPDATE", "DELETE"}) {
            // DELETE logs the removed row's values; INSERT and UPDATE log the new ones, so an
            // update is logged under its new key.
            const QString row = QLatin1String(op) == QLatin1String("DELETE") ? QStringLiteral("OLD") : QStringLiteral("NEW");
            // Turns a log expression into SQL on the trigger's row. "JyoCD" on NEW becomes
            // ifnull(NEW.JyoCD,''), and "Year||MonthDay" becomes the two fields concatenated with
            // ifnull on each. Because that result already holds a parenthesis, it is not wrapped
            // again. "''" stays an empty constant, and any NULL key logs as empty text.
            const auto expr = [&](const char* e) {
                QString s = QLatin1String(e);
                if (s == QLatin1String("''"))
                    return s;
                s.replace(QStringLiteral("Year||MonthDay"),
                          QStringLiteral("ifnull(%1.Year,'')||ifnull(%1.MonthDay,'')").arg(row));
                if (!s.contains(QLatin1Char('(')))
                    s = QStringLiteral("ifnull(%1.%2,'')").arg(row, s);
                return s;
            };
            // TEMP triggers belong to this connection only, so they leave the schema stored in
            // kd.mdb as it was.
            script += QStringLiteral("CREATE TEMP TRIGGER fuzz_%1_%2 AFTER %2 ON main.%1 BEGIN "
                                     "INSERT INTO fuzzlog VALUES ('%1', %3, %4, %5); END;")
                          .arg(t.name, QLatin1String(op), expr(k.day), expr(k.jyo), expr(k.race));
        }
    }
    // Runs every statement in one script.
    DB().executeScript(script);
}

// The rows of one table a record may change, and how its changes are named in the log.
struct Scope {
    QString table;
    // Appended directly after "SELECT * FROM table", so it starts with a space; its ? marks are
    // bound from params.
    QString where;  // "" = the whole table
    QVariantList params;
    // check compares these with the day, course and race logged for each change.
    QString day, jyo, race;  // the log's key; "" matches any
};

// Reads a scope's rows as text keyed by keyOf, with NULL as kNull and every other value through
// QVariant::toString. Two rows with one key would leave only the later one.
Rows readRows(const Scope& s) {
    const Table& t = table(s.table);
    Rows out;
    Recordset rs = DB().query(QStringLiteral("SELECT * FROM ") + s.table + s.where, s.params);
    while (rs.next()) {
        Row r;
        r.reserve(t.columns.size());
        for (int i = 0; i < t.columns.size(); ++i) {
            const QVariant v = rs.value(i);
            r << (v.isNull() ? kNull : v.toString());
        }
        out.insert(t.keyOf(r), r);
    }
    return out;
}

// ---- what the dispatch and the importers do with a record ----

QString str(const QByteArray& rec, int pos, int len) { return GetFieldStr(rec, pos, len); }
// Field positions here are 1-based: str(rec, 1, 2) is the two-character record type.
std::int32_t lng(const QByteArray& rec, int pos, int len) { return GetFieldLng(rec, pos, len); }

// The least length each importer accepts; an unknown name gives 0, so no length limit applies to
// it.
int recordLength(const QString& importer) {
    static const QHash<QString, int> lengths = {
        {"RA", 1272}, {"SE", 555},   {"AV", 78},    {"WH", 847},     {"DM", 303},   {"JC", 161},   {"CC", 50},
        {"O1", 962},  {"O2", 2042},  {"O3", 2654},  {"O4", 4031},    {"O5", 12293}, {"O6", 83285}, {"JKO1", 962},
        {"HR", 719},  {"H1", 28955}, {"H6", 102890}, {"YS", 382},    {"WE", 42},    {"TC", 45},
    };
    return lengths.value(importer, 0);
}

enum class Fate { Rejected, Skipped, Imported };

// The importer the dispatch hands the record to; `spec` empty for a stored read.
Fate dispatchOf(const QByteArray& rec, const QString& spec, QString& importer) {
    // The first two bytes must be ASCII capitals or digits, or the record is rejected before any
    // importer is chosen.
    const auto ok = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); };
    if (rec.size() < 2 || !ok(rec[0]) || !ok(rec[1]))
        return Fate::Rejected;
    const QString type = QString::fromLatin1(rec.left(2));
    if (spec.isEmpty()) {
        // A stored read imports these six types directly, and the odds types O1 to O6 only when
        // gOddsGet is "1"; every other type is Skipped.
        static const QStringList direct = {"RA", "SE", "HR", "YS", "H1", "H6"};
        static const QStringList odds = {"O1", "O2", "O3", "O4", "O5", "O6"};
        if (direct.contains(type))
            importer = type;
        else if (odds.contains(type) && gOddsGet == QLatin1String("1"))
            importer = type;
        else
            return Fate::Skipped;
    } else {
        // A real-time read sends O1 to JKO1 under spec 0B41 and to O1 otherwise. It takes O5 and
        // O6 only when gOpt3Get is not "0", and these fifteen types always.
        static const QStringList direct = {"RA", "SE", "HR", "H1", "H6", "O2", "O3", "O4",
                                           "WH", "WE", "AV", "JC", "DM", "TC", "CC"};
        if (type == QLatin1String("O1"))
            importer = spec == QLatin1String("0B41") ? QStringLiteral("JKO1") : type;
        else if ((type == QLatin1String("O5") || type == QLatin1String("O6")) && gOpt3Get != QLatin1String("0"))
            importer = type;
        else if (direct.contains(type))
            importer = type;
        else
            return Fate::Skipped;
    }
    // Even with an importer chosen, a record shorter than that importer's length or not ending in
    // CR LF is rejected. An SE record cut to 400 bytes fails because 400 is below 555.
    if (rec.size() < recordLength(importer) || !rec.endsWith("\r\n"))
        return Fate::Rejected;
    return Fate::Imported;
}

enum class Filter { Race, Day, None };

// TC is filtered by day only; WE, AV, YS, JC and CC pass whatever the switches say, and every
// other importer is filtered by race.
Filter filterOf(const QString& importer) {
    static const QStringList day = {"TC"};
    static const QStringList none = {"WE", "AV", "YS", "JC", "CC"};
    return day.contains(importer) ? Filter::Day : none.contains(importer) ? Filter::None : Filter::Race;
}

// The eight-byte date at 12 must equal gKaisaibi. Course and race are compared only when their
// switch is set: with gKaijyoNo "06" and gRaceNo empty, every race at course 06 that day passes.
bool passes(const QByteArray& rec, Filter f) {
    if (f == Filter::None)
        return true;
    if (str(rec, 12, 8) != gKaisaibi)
        return false;
    if (f == Filter::Day)
        return true;
    if (!gKaijyoNo.isEmpty() && str(rec, 20, 2) != gKaijyoNo)
        return false;
    if (!gRaceNo.isEmpty() && str(rec, 26, 2) != gRaceNo)
        return false;
    return true;
}

// A row of `t`: every column any value but NULL, then the given ones.
Row newRow(const Table& t, const QList<std::pair<const char*, QString>>& values) {
    // Every column starts as kAny, so an unnamed column only has to be non-NULL. A name not in the
    // table throws through column.
    Row r;
    for (int i = 0; i < t.columns.size(); ++i)
        r << kAny;
    for (const auto& [c, v] : values)
        r[t.column(QLatin1String(c))] = v;
    return r;
}

void set(Row& r, const Table& t, const char* column, const QString& value) { r[t.column(QLatin1String(column))] = value; }

// Pads 0 to 9 to two digits: 3 gives "03", 12 gives "12", and a negative number keeps its own
// form.
QString twoDigits(int n) { return n >= 0 && n < 10 ? QStringLiteral("0") + QString::number(n) : QString::number(n); }
// Formats the double as readRows turns a stored value into text, so a predicted 0.0 and a stored
// REAL 0 both read "0".
QString number(double v) { return QVariant(v).toString(); }

struct OddsEntry {
    QString kaime;
    double odds;
};

// Entries of one bet type as the odds layouts give them.
struct Layout {
    const char* shubetu;
    int entries, start, size, numbers, numberLen, oddsLen, lastFirst;
};
// Win odds: 28 entries of 8 bytes from 44, each a two-digit horse number and four-digit odds.
// Place uses the same numbers with 12-byte entries from 268.
const Layout kWin{"1", 28, 44, 8, 1, 2, 4, 28};
const Layout kPlace{"2", 28, 268, 12, 1, 2, 4, 28};
// Frame pairs use one-digit numbers, so kaime is built without padding. 1 << 30 leaves the first
// number without an upper limit.
const Layout kWakuren{"3", 36, 604, 9, 2, 1, 5, 1 << 30};
// Indexed by the importer's digit minus '2': O2 takes bet type "4" and O6 takes "8".
const Layout kOddsOf[] = {{"4", 153, 41, 13, 2, 2, 6, 1 << 30}, {"5", 153, 41, 17, 2, 2, 5, 1 << 30},
                          {"6", 306, 41, 13, 2, 2, 6, 1 << 30}, {"7", 816, 41, 15, 3, 2, 6, 1 << 30},
                          {"8", 4896, 41, 17, 3, 2, 7, 1 << 30}};

// Entry i starts at start + size * i. For kWin, i = 2 starts at 60: the number is read at 60 and
// odds "0035" at 62 give 3.5. Only the first number is range-checked, and an entry outside the
// range is dropped. Each number is two-digit padded when numberLen is 2, so "05" and "12" make
// kaime "0512".
std::vector<OddsEntry> entriesOf(const QByteArray& rec, const Layout& l) {
    std::vector<OddsEntry> out;
    for (int i = 0; i < l.entries; ++i) {
        const int b = l.start + l.size * i;
        const int first = lng(rec, b, l.numberLen);
        if (first < 1 || first > l.lastFirst)
            continue;
        QString kaime;
        for (int k = 0; k < l.numbers; ++k) {
            const int n = lng(rec, b + l.numberLen * k, l.numberLen);
            kaime += l.numberLen == 2 ? twoDigits(n) : QString::number(n);
        }
        out.push_back({kaime, lng(rec, b + l.numberLen * l.numbers, l.oddsLen) / 10.0});
    }
    return out;
}

// One scope's rows before, and what they must be once the record is stored.
struct Expect {
    Scope scope;
    Rows before;
    Rows stored;
};

// What one record may leave behind.
struct Prediction {
    std::vector<Expect> scopes;  // empty: the record writes nothing
};

// The race key of the record's rows: year at 12, month-day at 16, course at 20 and race at 26. Its
// day is year plus month-day, as the trigger logs it.
Scope raceScope(const char* t, const QByteArray& rec) {
    const QString y = str(rec, 12, 4), md = str(rec, 16, 4), j = str(rec, 20, 2), r = str(rec, 26, 2);
    return {QLatin1String(t), QStringLiteral(" WHERE Year = ? AND MonthDay = ? AND JyoCD = ? AND RaceNum = ?"),
            {y, md, j, r}, y + md, j, r};
}

// The day is the eight bytes at 12. A non-null happyo narrows the scope to one announcement time;
// the default null QString leaves the time out.
Scope oddsScope(const char* t, const QByteArray& rec, const QString& shubetu, const QString& happyo = QString()) {
    const QString d = str(rec, 12, 8), j = str(rec, 20, 2), r = str(rec, 26, 2);
    Scope s{QLatin1String(t), QStringLiteral(" WHERE kaisaibi = ? AND kaijyoNo = ? AND raceNo = ? AND shubetu = ?"),
            {d, j, r, shubetu}, d, j, r};
    if (!happyo.isNull()) {
        s.where += QStringLiteral(" AND happyoDateTime = ?");
        s.params << happyo;
    }
    return s;
}

// Reads the scope's rows now, before the importer runs. The reference it returns stays valid only
// until the next add to the same prediction, since the vector may reallocate.
Expect& add(Prediction& p, const Scope& s) {
    Rows rows = readRows(s);
    p.scopes.push_back({s, rows, rows});
    return p.scopes.back();
}

// Predicts that an existing row with the same key is left as it was and a missing one is added.
void insertIfNew(Rows& rows, const Table& t, const Row& r) {
    const QString k = t.keyOf(r);
    if (!rows.contains(k))
        rows.insert(k, r);
}

// Rows of the runner with horse number `umaban` in the record's race.
Rows::iterator runner(Rows& rows, const QByteArray& rec, const QString& umaban) {
    // Builds the runner's key in the order Year, MonthDay, JyoCD, RaceNum, Umaban. When no such
    // row exists the caller predicts no change for that runner.
    const QString k = QStringList{str(rec, 12, 4), str(rec, 16, 4), str(rec, 20, 2), str(rec, 26, 2), umaban}
                          .join(QChar(0x1f));
    return rows.find(k);
}

void predictOdds(Prediction& p, const QByteArray& rec, const Layout& l, const char* tableName = "odds",
                 const QString& happyo = QString()) {
    // A record with no valid entry leaves the bet type's rows unchanged. Without a time, any entry
    // makes the record's entries replace every row of the race and bet type. With a time, rows of
    // other times stay and an existing row of the same key is kept.
    const Table& t = table(QLatin1String(tableName));
    Expect& e = add(p, oddsScope(tableName, rec, QLatin1String(l.shubetu), happyo));
    const std::vector<OddsEntry> entries = entriesOf(rec, l);
    if (entries.empty())
        return;
    if (happyo.isNull())
        e.stored.clear();  // the record's entries replace the race's rows of the bet type
    for (const OddsEntry& o : entries) {
        Row r = newRow(t, {{"kaisaibi", str(rec, 12, 8)},
                           {"kaijyoNo", str(rec, 20, 2)},
                           {"raceNo", str(rec, 26, 2)},
                           {"shubetu", QLatin1String(l.shubetu)},
                           {"kaime", o.kaime},
                           {"odds1", number(o.odds)},
                           {"odds2", number(0.0)}});
        if (!happyo.isNull())
            set(r, t, "happyoDateTime", happyo);
        insertIfNew(e.stored, t, r);
    }
}

Prediction predict(const QString& imp, const QByteArray& rec) {
    Prediction p;
    const QString y = str(rec, 12, 4), md = str(rec, 16, 4), j = str(rec, 20, 2), rn = str(rec, 26, 2);
    // RA predicts one RACE row. Only the listed columns are compared exactly; the rest need only
    // be non-NULL.
    if (imp == QLatin1String("RA")) {
        const Table& t = table(QStringLiteral("RACE"));
        Expect& e = add(p, raceScope("RACE", rec));
        insertIfNew(e.stored, t,
                    newRow(t, {{"RecordSpec", str(rec, 1, 2)}, {"DataKubun", str(rec, 3, 1)}, {"MakeDate", str(rec, 4, 8)},
                               {"Year", y}, {"MonthDay", md}, {"JyoCD", j}, {"Kaiji", str(rec, 22, 2)},
                               {"Nichiji", str(rec, 24, 2)}, {"RaceNum", rn}, {"Hondai", str(rec, 33, 60)},
                               {"JyokenName", str(rec, 638, 60)}, {"Kyori", str(rec, 698, 4)},
                               {"HassoTime", str(rec, 874, 4)}, {"Jyuni4", str(rec, 982 + 216 + 2, 70)},
                               {"RecordUpKubun", str(rec, 1270, 1)}}));
    } else if (imp == QLatin1String("SE")) {
        const Table& t = table(QStringLiteral("UMA_RACE"));
        Expect& e = add(p, raceScope("UMA_RACE", rec));
        const QString umaban = str(rec, 29, 2);
        // A real horse number removes the race's pre-draw row with horse number 00; a record
        // numbered 00 keeps it.
        if (umaban != QLatin1String("00"))
            e.stored.remove(QStringList{y, md, j, rn, QStringLiteral("00")}.join(QChar(0x1f)));
        // Every column the record's values; a few checked to the byte.
        e.stored.insert(
            t.keyOf(newRow(t, {{"Year", y}, {"MonthDay", md}, {"JyoCD", j}, {"RaceNum", rn}, {"Umaban", umaban}})),
            newRow(t, {{"RecordSpec", str(rec, 1, 2)}, {"DataKubun", str(rec, 3, 1)}, {"MakeDate", str(rec, 4, 8)},
                       {"Year", y}, {"MonthDay", md}, {"JyoCD", j}, {"Kaiji", str(rec, 22, 2)},
                       {"Nichiji", str(rec, 24, 2)}, {"RaceNum", rn}, {"Wakuban", str(rec, 28, 1)}, {"Umaban", umaban},
                       {"KettoNum", str(rec, 31, 10)}, {"Bamei", str(rec, 41, 36)}, {"BanusiName", str(rec, 105, 64)},
                       {"BaTaijyu", str(rec, 325, 3)}, {"IJyoCD", str(rec, 332, 1)}, {"Odds", str(rec, 360, 4)},
                       {"Ninki", str(rec, 364, 2)}, {"DMJyuni", str(rec, 551, 2)},
                       {"KyakusituKubun", str(rec, 553, 1)}}));
    } else if (imp == QLatin1String("AV")) {
        const Table& t = table(QStringLiteral("UMA_RACE"));
        Expect& e = add(p, raceScope("UMA_RACE", rec));
        // AV takes the horse number at 36 and changes IJyoCD of an existing runner only, from the
        // byte at 3.
        const auto it = runner(e.stored, rec, str(rec, 36, 2));
        if (it != e.stored.end())
            set(*it, t, "IJyoCD", str(rec, 3, 1));
    } else if (imp == QLatin1String("WH")) {
        const Table& t = table(QStringLiteral("UMA_RACE"));
        Expect& e = add(p, raceScope("UMA_RACE", rec));
        // 18 slots of 45 bytes from 36. Slot 1 starts at 81, so its weight is read at 119, its
        // sign at 122 and its change at 123. Slots reading a space or 00, and runners without a
        // row, are skipped.
        for (int i = 0; i < 18; ++i) {
            const int b = 36 + 45 * i;
            const QString u = str(rec, b, 2);
            if (u == QLatin1String(" ") || u == QLatin1String("00"))
                continue;
            const auto it = runner(e.stored, rec, u);
            if (it == e.stored.end())
                continue;
            set(*it, t, "BaTaijyu", str(rec, b + 38, 3));
            set(*it, t, "ZogenFugo", str(rec, b + 41, 1));
            set(*it, t, "ZogenSa", str(rec, b + 42, 3));
        }
    } else if (imp == QLatin1String("DM")) {
        const Table& t = table(QStringLiteral("UMA_RACE"));
        Expect& e = add(p, raceScope("UMA_RACE", rec));
        struct Entry {
            bool has = false;
            QString umaban, time, plus, minus;
            int value = 0;
        };
        std::array<Entry, 18> list;
        for (int i = 0; i < 18; ++i) {
            // 18 slots of 15 bytes from 32, each a horse number, a five-digit time value and two
            // four-digit margins. Only slots whose number is above 0 are kept.
            const int b = 32 + 15 * i;
            if (lng(rec, b, 2) > 0)
                list[size_t(i)] = {true, str(rec, b, 2), str(rec, b + 2, 5), str(rec, b + 7, 4), str(rec, b + 11, 4),
                                   lng(rec, b + 2, 5)};
        }
        // A bubble sort that moves larger times behind smaller nonzero ones and empty slots behind
        // nonzero ones. A runner's DMJyuni is its 1-based place after the sort: times 600 and 580
        // in slots 1 and 2 give the second runner rank 1 and the first rank 2.
        for (int pass = 1; pass <= 18; ++pass)
            for (int k = 0; k < 18 - pass; ++k) {
                const Entry &a = list[size_t(k)], &b = list[size_t(k + 1)];
                if ((a.has && b.value != 0 && a.value > b.value) || (!a.has && b.value != 0))
                    std::swap(list[size_t(k)], list[size_t(k + 1)]);
            }
        for (int i = 0; i < 18; ++i) {
            if (!list[size_t(i)].has)
                continue;
            const auto it = runner(e.stored, rec, list[size_t(i)].umaban);
            if (it == e.stored.end())
                continue;
            set(*it, t, "DMTime", list[size_t(i)].time);
            set(*it, t, "DMGosaP", list[size_t(i)].plus);
            set(*it, t, "DMGosaM", list[size_t(i)].minus);
            set(*it, t, "DMJyuni", QString::number(i + 1));
        }
    } else if (imp == QLatin1String("O1")) {
        const Table& t = table(QStringLiteral("UMA_RACE"));
        Expect& e = add(p, raceScope("UMA_RACE", rec));
        struct Slot {
            QString umaban;
            int odds = 0;
        };
        std::array<Slot, 18> ranking;
        for (int n = 0; n < 18; ++n) {
            // The win entries again, 8 bytes from 44. Numbers 1 to 28 are kept with their
            // four-digit odds.
            const int b = 44 + 8 * n;
            const int uma = lng(rec, b, 2);
            if (uma >= 1 && uma <= 28)
                ranking[size_t(n)] = {str(rec, b, 2), lng(rec, b + 2, 4)};
        }
        // Sorts as DM does: lower nonzero odds forward, zero odds behind them. Ninki is the
        // two-digit place after the sort, and Odds is written back zero-padded to four digits, so
        // 35 gives "0035".
        for (int pass = 1; pass <= 18; ++pass)
            for (int k = 0; k < 18 - pass; ++k) {
                const Slot &a = ranking[size_t(k)], &b = ranking[size_t(k + 1)];
                if ((a.odds != 0 && b.odds != 0 && a.odds > b.odds) || (a.odds == 0 && b.odds != 0))
                    std::swap(ranking[size_t(k)], ranking[size_t(k + 1)]);
            }
        for (int n = 0; n < 18; ++n) {
            if (ranking[size_t(n)].umaban.isEmpty())
                continue;
            const auto it = runner(e.stored, rec, ranking[size_t(n)].umaban);
            if (it == e.stored.end())
                continue;
            set(*it, t, "Odds", QStringLiteral("%1").arg(ranking[size_t(n)].odds, 4, 10, QLatin1Char('0')));
            set(*it, t, "Ninki", twoDigits(n + 1));
        }
        // Besides the runners' odds and popularity, O1 predicts the race's win, place and
        // frame-pair rows.
        for (const Layout* l : {&kWin, &kPlace, &kWakuren})
            predictOdds(p, rec, *l);
    } else if (imp.size() == 2 && imp[0] == QLatin1Char('O') && imp[1] >= QLatin1Char('2') && imp[1] <= QLatin1Char('6')) {
        predictOdds(p, rec, kOddsOf[imp[1].unicode() - '2']);
    } else if (imp == QLatin1String("JKO1")) {
        // Real-time O1 under 0B41 goes to JKOdds, with the eight-byte announcement time at 28
        // keeping each time's rows apart.
        for (const Layout* l : {&kWin, &kPlace})
            predictOdds(p, rec, *l, "JKOdds", str(rec, 28, 8));
    } else if (imp == QLatin1String("HR")) {
        const Table& t = table(QStringLiteral("HARAI"));
        Expect& e = add(p, raceScope("HARAI", rec));
        const QString made = str(rec, 4, 8);
        // HARAI rows whose MakeDate is NULL or not later, compared byte by byte, than the record's
        // are expected gone. A newer stored row stays, and insertIfNew keeps it if it shares the
        // key.
        for (auto it = e.stored.begin(); it != e.stored.end();) {
            const QString old = (*it)[t.column(QStringLiteral("MakeDate"))];
            if (old == kNull || old.toUtf8() <= made.toUtf8())
                it = e.stored.erase(it);
            else
                ++it;
        }
        insertIfNew(e.stored, t,
                    newRow(t, {{"RecordSpec", str(rec, 1, 2)}, {"DataKubun", QString::number(GetFieldHex(rec, 3, 1))},
                               {"MakeDate", made}, {"Year", y}, {"MonthDay", md}, {"JyoCD", j}, {"RaceNum", rn},
                               {"SyussoTosu", str(rec, 30, 2)}, {"FuseirituFlag9", str(rec, 40, 1)},
                               {"HenkanUma28", str(rec, 86, 1)}, {"PayTansyoPay1", str(rec, 105, 9)},
                               {"PaySanrentanNinki6", str(rec, 604 + 95 + 15, 4)}}));
    } else if (imp == QLatin1String("H1") || imp == QLatin1String("H6")) {
        const bool h1 = imp == QLatin1String("H1");
        const char* name = h1 ? "HYOSU" : "HYOSU2";
        const Table& t = table(QLatin1String(name));
        Expect& e = add(p, raceScope(name, rec));
        // A vote-count record replaces every row of its race in its table with one row.
        e.stored.clear();
        const Row r = h1 ? newRow(t, {{"Year", y}, {"MonthDay", md}, {"JyoCD", j}, {"RaceNum", rn},
                                      {"HatubaiFlag1", str(rec, 32, 1)}, {"HatubaiFlag7", str(rec, 38, 1)},
                                      {"HyoTotal1", str(rec, 28800, 11)}, {"HyoTotal14", str(rec, 28877 + 66, 11)}})
                         : newRow(t, {{"Year", y}, {"MonthDay", md}, {"JyoCD", j}, {"RaceNum", rn},
                                      {"HatubaiFlag1", str(rec, 32, 1)}, {"HyoTotal1", str(rec, 102867, 11)},
                                      {"HyoTotal2", str(rec, 102878, 11)}});
        e.stored.insert(t.keyOf(r), r);
    } else if (imp == QLatin1String("YS")) {
        const Table& t = table(QStringLiteral("SCHEDULE"));
        // The schedule is scoped by year alone; empty course and race in the scope match any
        // logged value.
        Expect& e = add(p, {QStringLiteral("SCHEDULE"), QStringLiteral(" WHERE Year = ?"), {y}, y, {}, {}});
        if (y != gScheduleYear)
            e.stored.clear();  // the year's first record replaces its schedule
        insertIfNew(e.stored, t,
                    newRow(t, {{"Year", y}, {"MonthDay", md}, {"JyoCD", j}, {"YoubiCD", str(rec, 26, 1)}}));
    } else if (imp == QLatin1String("WE")) {
        const Table& t = table(QStringLiteral("TENKO_BABA"));
        // Weather is scoped by day and course, and any race matches.
        Expect& e = add(p, {QStringLiteral("TENKO_BABA"), QStringLiteral(" WHERE Year = ? AND MonthDay = ? AND JyoCD = ?"),
                            {y, md, j}, y + md, j, {}});
        static const std::pair<const char*, std::pair<int, int>> cols[] = {
            {"RecordSpec", {1, 2}},    {"DataKubun", {3, 1}},      {"MakeDate", {4, 8}},      {"Year", {12, 4}},
            {"MonthDay", {16, 4}},     {"JyoCD", {20, 2}},         {"Kaiji", {22, 2}},        {"Nichiji", {24, 2}},
            {"HappyoTime", {26, 8}},   {"HenkoID", {34, 1}},       {"AtoTenkoCD", {35, 1}},   {"AtoSibaBabaCD", {36, 1}},
            {"AtoDirtBabaCD", {37, 1}}, {"MaeTenkoCD", {38, 1}},   {"MaeSibaBabaCD", {39, 1}}, {"MaeDirtBabaCD", {40, 1}},
        };
        Row r = newRow(t, {});
        for (const auto& [c, at] : cols)
            set(r, t, c, str(rec, at.first, at.second));
        insertIfNew(e.stored, t, r);
    } else if (imp == QLatin1String("TC")) {
        const Table& t = table(QStringLiteral("HASSOU_JIKOKU_CHANGE"));
        Expect& e = add(p, raceScope("HASSOU_JIKOKU_CHANGE", rec));
        static const std::pair<const char*, std::pair<int, int>> cols[] = {
            {"RecordSpec", {1, 2}}, {"DataKubun", {3, 1}}, {"MakeDate", {4, 8}},  {"Year", {12, 4}},
            {"MonthDay", {16, 4}},  {"JyoCD", {20, 2}},    {"Kaiji", {22, 2}},    {"Nichiji", {24, 2}},
            {"RaceNum", {26, 2}},   {"HappyoTime", {28, 8}}, {"AtoJi", {36, 2}},  {"AtoFun", {38, 2}},
            {"MaeJi", {40, 2}},     {"MaeFun", {42, 2}},
        };
        Row r = newRow(t, {});
        for (const auto& [c, at] : cols)
            set(r, t, c, str(rec, at.first, at.second));
        insertIfNew(e.stored, t, r);
    }
    // JC and CC store nothing.
    return p;
}

// kAny accepts any value but NULL; every other expected value must be equal as text.
bool matches(const Row& expected, const Row& actual) {
    if (expected.size() != actual.size())
        return false;
    for (int i = 0; i < expected.size(); ++i)
        if (expected[i] == kAny ? actual[i] == kNull : expected[i] != actual[i])
            return false;
    return true;
}

// The same set of keys, and each row matching by the rule above.
bool matches(const Rows& expected, const Rows& actual) {
    if (expected.size() != actual.size())
        return false;
    for (auto it = expected.cbegin(); it != expected.cend(); ++it) {
        const auto a = actual.constFind(it.key());
        if (a == actual.cend() || !matches(*it, *a))
            return false;
    }
    return true;
}

// The stored text form: trimmed, never empty, no apostrophe.
QString textFormFault(const Table& t, const Row& r) {
    // REAL columns are skipped. A value also fails when it is NULL, empty, holds an apostrophe, or
    // starts or ends with an ASCII or full-width space, though a lone " " passes. The result names
    // the first failing column as table.column = "value".
    for (int i = 0; i < r.size(); ++i) {
        if (t.numbers.contains(i))
            continue;
        const QString& v = r[i];
        const auto blank = [](QChar c) { return c == QLatin1Char(' ') || c == QChar(0x3000); };
        if (v == kNull || v.isEmpty() || v.contains(QLatin1Char('\'')) ||
            (v != QLatin1String(" ") && (blank(v.front()) || blank(v.back()))))
            return QStringLiteral("%1.%2 = \"%3\"").arg(t.name, t.columns[i], v == kNull ? QStringLiteral("NULL") : v);
    }
    return {};
}

// The first row where `actual` differs from `expected`, and its columns that differ.
QString difference(const Table& t, const Rows& expected, const Rows& actual) {
    // Keys of both sides are merged and sorted, so the report is the first differing key in order.
    // It lists every differing column of that row, with kAny shown as "any".
    QStringList keys = expected.keys() + actual.keys();
    keys.removeDuplicates();
    keys.sort();
    const auto shown = [](const QString& k) { return QString(k).replace(QChar(0x1f), QLatin1Char('/')); };
    for (const QString& k : keys) {
        const auto e = expected.constFind(k);
        const auto a = actual.constFind(k);
        if (e == expected.cend())
            return QStringLiteral("row %1 not expected").arg(shown(k));
        if (a == actual.cend())
            return QStringLiteral("row %1 missing").arg(shown(k));
        if (matches(*e, *a))
            continue;
        QStringList cols;
        for (int i = 0; i < e->size(); ++i)
            if (e->at(i) == kAny ? a->at(i) == kNull : e->at(i) != a->at(i))
                cols << QStringLiteral("%1 \"%2\" (expected \"%3\")")
                            .arg(t.columns[i], a->at(i), e->at(i) == kAny ? QStringLiteral("any") : e->at(i));
        return QStringLiteral("row %1: ").arg(shown(k)) + cols.join(QStringLiteral(", "));
    }
    return QStringLiteral("no difference");
}

// ---- valid records of every type ----

struct Base {
    QString type;
    QByteArray record;
};

// Groups valid records by their two-letter type. Because QMap keeps keys in order, types gets the
// type names in sorted order, parallel to the returned lists.
std::vector<std::vector<QByteArray>> baseRecords(const jvgen::Meeting& m, std::vector<QString>& types) {
    QMap<QString, std::vector<QByteArray>> byType;
    const auto add = [&](const QByteArray& r) { byType[QString::fromLatin1(r.left(2))].push_back(r); };
    for (const jvgen::ScheduleDay& sd : m.schedule)
        for (const jvgen::Course& c : sd.courses)
            add(jvgen::RecordYS(sd, c, m.day));
    for (const jvgen::Race& race : m.races) {
        // Final odds at the post time and early odds an hour before, each giving a full set of
        // odds records per race.
        const jvgen::OddsBook final = jvgen::RaceOdds(race, race.post, true);
        const jvgen::OddsBook early = jvgen::RaceOdds(race, race.post.addSecs(-3600), false);
        add(jvgen::RecordRA(m, race));
        for (const jvgen::Runner& h : race.runners) {
            const QByteArray se = jvgen::RecordSE(m, race, h, final);
            add(se);
            if (h.umaban == 1)
                add(sim::JVRecordBuilder("SE", jvgen::kLenSE).raw(1, se).raw(29, "00"));  // before the draw
        }
        // Only races marked run get payout and vote-count records.
        if (race.run) {
            add(jvgen::RecordHR(m, race, final));
            add(jvgen::RecordH1(m, race, final));
            add(jvgen::RecordH6(m, race, final));
        }
        for (const jvgen::OddsBook* o : {&final, &early}) {
            const bool isFinal = o == &final;
            add(jvgen::RecordO1(m, race, *o, isFinal));
            add(jvgen::RecordO2(m, race, *o, isFinal));
            add(jvgen::RecordO3(m, race, *o, isFinal));
            add(jvgen::RecordO4(m, race, *o, isFinal));
            add(jvgen::RecordO5(m, race, *o, isFinal));
            add(jvgen::RecordO6(m, race, *o, isFinal));
        }
        add(jvgen::RecordWH(m, race));
        add(jvgen::RecordDM(m, race));
    }
    for (const jvgen::WeatherNote& w : m.weather)
        add(jvgen::RecordWE(m, w));
    for (const auto& s : m.scratches)
        add(jvgen::RecordAV(m, s));
    for (const auto& c : m.jockeyChanges)
        add(jvgen::RecordJC(m, c));
    for (const auto& c : m.courseChanges)
        add(jvgen::RecordCC(m, c));
    for (const auto& c : m.postChanges)
        add(jvgen::RecordTC(m, c));
    // Types the meeting happens not to hold, built for its first race.
    const jvgen::Race& first = m.races.front();
    const QString day = m.day.toString(QStringLiteral("yyyyMMdd"));
    const auto raceRecord = [&](const char* type, int length) {
        sim::JVRecordBuilder b(type, length);
        b.str(3, 1, QStringLiteral("1")).str(4, 8, day).str(12, 8, day).str(20, 2, first.jyo);
        b.num(22, 2, first.kaiji).num(24, 2, first.nichiji).num(26, 2, first.num);
        return b;
    };
    if (!byType.contains(QStringLiteral("AV")))
        add(raceRecord("AV", jvgen::kLenAV).str(28, 8, QStringLiteral("03221000")).str(36, 2, QStringLiteral("03")));
    if (!byType.contains(QStringLiteral("JC")))
        add(raceRecord("JC", jvgen::kLenJC).str(36, 2, QStringLiteral("03")));
    if (!byType.contains(QStringLiteral("CC")))
        add(raceRecord("CC", jvgen::kLenCC));
    if (!byType.contains(QStringLiteral("TC")))
        add(raceRecord("TC", jvgen::kLenTC).str(28, 8, QStringLiteral("03221100")).str(36, 4, QStringLiteral("1510")));
    if (!byType.contains(QStringLiteral("WE")))
        add(raceRecord("WE", jvgen::kLenWE).str(26, 8, QStringLiteral("03220900")).str(34, 4, QStringLiteral("1111")));
    // Kept in the order of types, so base_[i] holds the records of types_[i].
    std::vector<std::vector<QByteArray>> out;
    for (auto it = byType.cbegin(); it != byType.cend(); ++it) {
        types.push_back(it.key());
        out.push_back(*it);
    }
    return out;
}

// How often each type is chosen: the big odds and vote records less often.
int weightOf(const QString& type) {
    static const QHash<QString, int> w = {{"RA", 8}, {"SE", 14}, {"HR", 6}, {"H1", 3}, {"H6", 2}, {"YS", 5},
                                          {"O1", 10}, {"O2", 4}, {"O3", 4}, {"O4", 3}, {"O5", 2}, {"O6", 1},
                                          {"WH", 7}, {"DM", 7}, {"WE", 4}, {"AV", 6}, {"JC", 2}, {"CC", 2},
                                          {"TC", 5}};
    return w.value(type, 1);
}

// ---- mutations ----

struct Field {
    int pos, len;
};

// A horse (or frame) number field of one entry of the record's type.
std::optional<Field> horseField(const QString& type, Rng& rng) {
    // Picks a random entry and a random one of its number positions. O5's entry(41, 15, 816, 3, 2)
    // with entry 10 and offset 2 gives position 41 + 150 + 4 = 195, length 2.
    const auto entry = [&](int start, int size, int count, int offsets, int len) {
        return Field{start + size * rng.below(count) + len * rng.below(offsets), len};
    };
    if (type == QLatin1String("SE"))
        return Field{29, 2};
    if (type == QLatin1String("AV") || type == QLatin1String("JC"))
        return Field{36, 2};
    if (type == QLatin1String("WH"))
        return entry(36, 45, 18, 1, 2);
    if (type == QLatin1String("DM"))
        return entry(32, 15, 18, 1, 2);
    // Half the time a win entry, a quarter a place entry, and a quarter a frame-pair entry with
    // one-digit numbers.
    if (type == QLatin1String("O1"))
        return rng.chance(0.5) ? entry(44, 8, 28, 1, 2) : rng.chance(0.5) ? entry(268, 12, 28, 1, 2) : entry(604, 9, 36, 2, 1);
    if (type == QLatin1String("O2"))
        return entry(41, 13, 153, 2, 2);
    if (type == QLatin1String("O3"))
        return entry(41, 17, 153, 2, 2);
    if (type == QLatin1String("O4"))
        return entry(41, 13, 306, 2, 2);
    if (type == QLatin1String("O5"))
        return entry(41, 15, 816, 3, 2);
    if (type == QLatin1String("O6"))
        return entry(41, 17, 4896, 3, 2);
    // One of three two-byte fields at 103, 116 or 129.
    if (type == QLatin1String("HR"))
        return Field{103 + 13 * rng.below(3), 2};
    // Types without horse numbers give none, which ends the horse-number mutation at once.
    return std::nullopt;
}

// A number field of the record's type.
Field numberField(const QString& type, Rng& rng) {
    static const QHash<QString, std::vector<Field>> fields = {
        {"RA", {{698, 4}, {874, 4}, {882, 2}, {884, 2}, {714, 8}}},
        {"SE", {{28, 1}, {289, 3}, {325, 3}, {329, 3}, {360, 4}, {364, 2}, {551, 2}}},
        {"O1", {{50, 4}, {46, 4}, {272, 4}, {606, 5}, {36, 2}}},
        {"O2", {{45, 6}, {58, 6}}},
        {"O3", {{45, 5}}},
        {"O4", {{45, 6}}},
        {"O5", {{47, 6}}},
        {"O6", {{47, 7}, {64, 7}}},
        {"DM", {{34, 5}, {49, 5}, {39, 4}}},
        {"WH", {{74, 3}, {78, 3}}},
        {"HR", {{3, 1}, {105, 9}, {114, 2}, {610, 9}}},
        {"H1", {{28800, 11}}},
        {"H6", {{102867, 11}}},
        {"TC", {{36, 2}, {38, 2}}},
        {"WE", {{35, 1}}},
        {"YS", {{26, 1}}},
    };
    // Three times in ten, or for a type without its own list, one of the race-key fields common to
    // all records is chosen instead.
    if (rng.chance(0.3) || !fields.contains(type)) {
        static const std::vector<Field> key = {{12, 8}, {20, 2}, {22, 2}, {24, 2}, {26, 2}, {28, 8}};
        return rng.pick(key);
    }
    return rng.pick(fields[type]);
}

// A text field of the record's type.
Field textField(const QString& type, Rng& rng) {
    static const QHash<QString, std::vector<Field>> fields = {
        {"RA", {{33, 60}, {93, 60}, {573, 20}, {593, 12}, {638, 60}, {984, 70}}},
        {"SE", {{41, 36}, {91, 8}, {105, 64}, {169, 60}, {307, 8}, {404, 36}}},
        {"WH", {{38, 36}, {83, 36}}},
        {"YS", {{31, 60}, {91, 20}}},
        {"JC", {{38, 36}}},
    };
    // Types without a list get a random field at 3 to 30 of length 1 to 8.
    if (!fields.contains(type))
        return {rng.between(3, 30), rng.between(1, 8)};
    return rng.pick(fields[type]);
}

// A double-byte lead byte, from 0x81–0x9F seven times in ten and 0xE0–0xFC otherwise.
char leadByte(Rng& rng) { return char(rng.chance(0.7) ? rng.between(0x81, 0x9f) : rng.between(0xe0, 0xfc)); }

// Writes at a 1-based position and drops bytes outside the record, so the record never grows:
// put(r, 0, "AB") writes only B, at the first byte.
void put(QByteArray& r, int pos, const QByteArray& bytes) {
    for (int i = 0; i < bytes.size(); ++i)
        if (pos - 1 + i >= 0 && pos - 1 + i < r.size())
            r[pos - 1 + i] = bytes[i];
}

QByteArray digits(Rng& rng, int n) {
    QByteArray out;
    for (int i = 0; i < n; ++i)
        out += char('0' + rng.below(10));
    return out;
}

// Leaves the record as it was 15 times in 100, giving an empty description that check shows as
// unchanged. Otherwise it applies one to three of nine mutations in turn, stopping if the record
// becomes empty. It returns their descriptions joined for the log.
QString mutate(QByteArray& r, const QString& type, Rng& rng, const std::vector<QString>& races, const QString& day) {
    QStringList done;
    const int count = rng.chance(0.15) ? 0 : rng.between(1, 3);
    for (int k = 0; k < count && !r.isEmpty(); ++k) {
        switch (rng.below(9)) {
        case 0: {  // truncation
            // Keeps 0 to size - 1 bytes. Six times in ten it adds CR LF back, so the short length
            // rather than a missing ending is what gets tested.
            const int keep = rng.below(int(r.size()));
            r.truncate(keep);
            if (rng.chance(0.6))
                r += "\r\n";
            done << QStringLiteral("cut to %1").arg(keep);
            break;
        }
        case 1: {  // extension, now and then beyond the read buffer
            // One extension in a hundred is near kJVReadBufferSize, within 100 bytes either way.
            // The spaces are three in ten random bytes, and seven times in ten they go in before a
            // final CR LF.
            QByteArray more(rng.chance(0.01) ? rng.between(kJVReadBufferSize - 100, kJVReadBufferSize + 100)
                                             : rng.between(1, 64),
                            ' ');
            for (char& c : more)
                if (rng.chance(0.3))
                    c = rng.byte();
            const int at = r.endsWith("\r\n") && rng.chance(0.7) ? int(r.size()) - 2 : int(r.size());
            r.insert(at, more);
            done << QStringLiteral("%1 bytes added at %2").arg(more.size()).arg(at + 1);
            break;
        }
        case 2: {  // random bytes
            const int n = rng.between(1, 8);
            // The loop condition keeps r non-empty, so below always has a byte to hit.
            for (int i = 0; i < n; ++i)
                r[rng.below(int(r.size()))] = rng.byte();
            done << QStringLiteral("%1 random bytes").arg(n);
            break;
        }
        case 3: {  // CR LF inside
            // The position is 1 to size. Half the time CR LF overwrites two bytes there; otherwise
            // it is inserted before that byte.
            const int at = rng.between(1, int(r.size()));
            if (rng.chance(0.5))
                put(r, at, "\r\n");
            else
                r.insert(at - 1, "\r\n");
            done << QStringLiteral("CR LF at %1").arg(at);
            break;
        }
        case 4: {  // a non-digit in a number field
            const Field f = numberField(type, rng);
            static const char marks[] = " -*+.eEx:A\x82";
            // Three times in ten the whole field becomes '-' or '*'. Otherwise one byte of it gets
            // a character from marks, whose terminating zero sizeof - 1 leaves out.
            if (rng.chance(0.3)) {
                put(r, f.pos, QByteArray(f.len, rng.chance(0.5) ? '-' : '*'));
            } else {
                put(r, f.pos + rng.below(f.len), QByteArray(1, marks[rng.below(int(sizeof marks) - 1)]));
            }
            done << QStringLiteral("non-digit in %1,%2").arg(f.pos).arg(f.len);
            break;
        }
        case 5: {  // half of a double-byte character at a field's edge
            const Field f = textField(type, rng);
            // Either the field's last byte becomes a lead byte, or the byte before the field does
            // and the field's first byte a trail byte, so one character straddles the field's
            // start.
            if (rng.chance(0.5)) {
                put(r, f.pos + f.len - 1, QByteArray(1, leadByte(rng)));
            } else {
                put(r, f.pos - 1, QByteArray(1, leadByte(rng)));
                put(r, f.pos, QByteArray(1, char(rng.between(0x40, 0xfc))));
            }
            done << QStringLiteral("half a character at %1,%2").arg(f.pos).arg(f.len);
            break;
        }
        case 6: {  // a wrong record type
            static const char* const types[] = {"RA", "SE", "HR", "H1", "H6", "YS", "O1", "O2", "O3", "O4", "O5",
                                                "O6", "WH", "DM", "WE", "AV", "JC", "CC", "TC", "UM", "KS", "ZZ",
                                                "ra", "0B", "  ", "\x82\xa0", "R", "\r\n"};
            // Two-byte entries replace the type as they are; one-byte entries get a random second
            // byte.
            const QByteArray t = types[rng.below(int(std::size(types)))];
            put(r, 1, t.size() == 2 ? t : t + char(rng.byte()));
            done << QStringLiteral("type %1").arg(QString::fromLatin1(r.left(2).toHex()));
            break;
        }
        case 7: {  // wrong race keys
            switch (rng.below(5)) {
            case 0:
                // Either the day moved by up to two days either way, or eight random digits.
                put(r, 12, rng.chance(0.5) ? QDate::fromString(day, QStringLiteral("yyyyMMdd"))
                                                 .addDays(rng.between(-2, 2))
                                                 .toString(QStringLiteral("yyyyMMdd"))
                                                 .toLatin1()
                                           : digits(rng, 8));
                break;
            case 1: {
                static const char* const jyo[] = {"01", "05", "06", "09", "10", "44", "99", "00", "  ", " 5"};
                put(r, 20, jyo[rng.below(int(std::size(jyo)))]);
                break;
            }
            case 2: {
                static const char* const race[] = {"00", "01", "12", "13", "99", "  ", "1 "};
                put(r, 26, race[rng.below(int(std::size(race)))]);
                break;
            }
            // Course and race of another race of the day, split from its "JJRR" form.
            case 3: {  // another race of the day
                const QByteArray k = rng.pick(races).toLatin1();
                put(r, 20, k.left(2));
                put(r, 26, k.mid(2, 2));
                break;
            }
            default:
                // Eight to fifteen spaces from 12, which can run past the date into the course and
                // later fields.
                put(r, 12, QByteArray(8 + rng.below(8), ' '));
                break;
            }
            // Shows bytes 12 to 27, the date, course, kaiji, nichiji and race.
            done << QStringLiteral("race key %1").arg(QString::fromLatin1(r.mid(11, 16)));
            break;
        }
        default: {  // huge horse numbers
            // Up to six horse-number fields set to edge values, stopping when the type has none.
            const int n = rng.between(1, 6);
            for (int i = 0; i < n; ++i) {
                const std::optional<Field> f = horseField(type, rng);
                if (!f)
                    break;
                static const char* const two[] = {"99", "29", "28", "19", "00", "-1", "**", " 9", "9 ", "01", "+1"};
                static const char* const one[] = {"9", "0", "-", "*", "8"};
                put(r, f->pos, f->len == 2 ? QByteArray(two[rng.below(int(std::size(two)))])
                                           : QByteArray(one[rng.below(int(std::size(one)))]));
            }
            done << QStringLiteral("horse numbers");
            break;
        }
        }
    }
    return done.join(QStringLiteral(", "));
}

// ---- reads ----

// Stored or real-time data from memory: files of records, JVSkip drops the rest of a file.
class MemoryJVLink : public JVLink {
public:
    // Each inner deque is one file of records, served from the front.
    std::deque<std::deque<QByteArray>> files;
    // Returned once every file is used up; oneRead sometimes sets an error code here so that the
    // read ends in a failure.
    int endCode = kJVOk;
    // Where the record read last came from: its file and its place in it.
    int file = -1, place = -1;

    int JVInit(const QString&) override { return kJVOk; }
    // Reports the number of files as readCount and no downloads.
    int JVOpen(const QString&, const QString&, int, int& readCount, int& downloadCount, QString& stamp) override {
        readCount = int(files.size());
        downloadCount = 0;
        stamp.clear();
        return kJVOk;
    }
    int JVStatus() override { return 0; }
    int JVRTOpen(const QString&, const QString&) override { return kJVOk; }
    // After a file's last record, the next call drops the file and returns kJVReadEndOfFile. Files
    // of 2 and 1 records give record, record, end of file, record, end of file, endCode. A record
    // longer than size still fills buffer, file and place, but returns kJVFileBroken.
    int JVRead(QByteArray& buffer, int size, QString& fileName) override {
        fileName = QStringLiteral("memory");
        if (files.empty())
            return endCode;
        if (files.front().empty()) {
            files.pop_front();
            ++file_;
            place_ = 0;
            return kJVReadEndOfFile;
        }
        buffer = files.front().front();
        files.front().pop_front();
        file = file_;
        place = place_++;
        if (buffer.size() > size)
            return kJVFileBroken;
        return int(buffer.size());
    }
    // Drops the rest of the current file and moves to the next without an end-of-file result.
    int JVSkip() override {
        if (!files.empty()) {
            files.pop_front();
            ++file_;
            place_ = 0;
        }
        return kJVOk;
    }
    int JVClose() override {
        files.clear();
        return kJVOk;
    }
    int JVSetUIProperties() override { return kJVOk; }

private:
    // The file and place of the next record; file and place above copy them when a record is
    // returned.
    int file_ = 0, place_ = 0;
};

// Keeps the label text and shows nothing, so JVRead can compare what the dispatch wrote.
class QuietLabel : public JVMessage {
public:
    void setText(const QString& text) override { text_ = text; }
    QString text() const override { return text_; }

private:
    QString text_;
};

// The record handed out last. It is checked at the next JVRead, or at the end of oneRead when no
// JVRead follows.
struct Pending {
    QByteArray record;
    QString mutation;
    Fate fate = Fate::Rejected;
    QString importer;  // empty: the dispatch passes it on to no importer
    Prediction prediction;
    int file = -1, place = -1;  // in a read from memory
    QString labelBefore;
    std::optional<QString> label;  // the text the dispatch must leave in the label
};

// Handed to ReadJVData and ReadJVDataRT as their component. Every call is passed to inner_, and
// JVRead also checks the previous record and predicts the next one.
class Fuzzer : public JVLink {
public:
    Fuzzer(const FuzzOptions& o, std::FILE* log, const QString& folder)
        : options_(o), log_(log), folder_(folder), rng_(o.seed) {}

    FuzzSummary run();

    // The read's component, watched: each record is checked when the next one is asked for.
    int JVInit(const QString& id) override { return inner_->JVInit(id); }
    int JVOpen(const QString& spec, const QString& from, int option, int& readCount, int& downloadCount,
               QString& stamp) override {
        return inner_->JVOpen(spec, from, option, readCount, downloadCount, stamp);
    }
    int JVStatus() override { return inner_->JVStatus(); }
    int JVRTOpen(const QString& spec, const QString& key) override { return inner_->JVRTOpen(spec, key); }
    int JVRead(QByteArray& buffer, int size, QString& fileName) override;
    int JVSkip() override { return inner_->JVSkip(); }
    int JVClose() override { return inner_->JVClose(); }
    int JVSetUIProperties() override { return kJVOk; }

private:
    void oneRead();
    void check(bool failed);
    void finding(const QString& kind, const QString& text);

    // A reference to the caller's options, so they must outlive the Fuzzer, as they do in RunFuzz.
    const FuzzOptions& options_;
    std::FILE* log_;
    QString folder_;
    Rng rng_;
    FuzzSummary s_;

    std::vector<QString> types_;
    std::vector<std::vector<QByteArray>> base_;
    std::vector<int> weights_;
    std::vector<QString> races_;  // "JJRR" of the day
    QString day_;

    JVLink* inner_ = nullptr;
    MemoryJVLink* memory_ = nullptr;  // the inner component when the read is from memory
    QuietLabel label_;
    // A pair of file and place; a place of -1 allows place 0 of that file or any later file.
    std::optional<std::pair<int, int>> next_;  // where the next record must come from, in a read from memory
    QString spec_;  // of the running read; empty: stored
    // Looked up by the bytes returned, so equal records share one entry, the later mutation's text
    // winning. Bytes not found are reported as read from a file.
    QHash<QByteArray, QString> mutationOf_;  // record bytes handed out -> its mutations
    std::optional<Pending> pending_;
    int findings_ = 0;
    // Atomic because the watchdog thread reads it while JVRead writes it.
    std::atomic<qint64> beat_{0};
};

// Counts every finding but prints only the first kFindingsShown. When the caller gave a folder and
// a record is pending, the pending record is saved as finding_N.jvd for replay.
void Fuzzer::finding(const QString& kind, const QString& text) {
    ++findings_;
    if (findings_ <= kFindingsShown)
        std::fprintf(log_, "%s: read %lld: %s\n", qPrintable(kind), static_cast<long long>(s_.reads), qPrintable(text));
    if (!options_.folder.isEmpty() && pending_) {
        QFile f(QDir(folder_).filePath(QStringLiteral("finding_%1.jvd").arg(findings_)));
        if (f.open(QIODevice::WriteOnly))
            f.write(pending_->record);
    }
    std::fflush(log_);
}

// The order matters. The previous record is checked before the next is read, since the importer
// has finished with it only once it asks again. The new record is predicted before it is returned,
// because its expected rows must be read while the database still lacks it. The log is cleared so
// it holds only this record's changes.
int Fuzzer::JVRead(QByteArray& buffer, int size, QString& fileName) {
    if (pending_) {
        // After a skipped record its file is done with; after any other, the read goes on in it.
        if (memory_)
            next_ = pending_->fate == Fate::Skipped ? std::pair{pending_->file + 1, -1}
                                                     : std::pair{pending_->file, pending_->place + 1};
        if (pending_->label && label_.text() != *pending_->label) {
            ++s_.ruleBroken;
            finding(QStringLiteral("rule"), QStringLiteral("%1 record: the label reads \"%2\", not \"%3\"")
                                                .arg(QString::fromLatin1(pending_->record.left(2).toHex()), label_.text(),
                                                     *pending_->label));
        }
    }
    check(false);
    const int rc = inner_->JVRead(buffer, size, fileName);
    // End of file and error codes end here, after the previous record's check, without a new
    // pending record.
    if (rc <= 0)
        return rc;
    ++s_.records;
    // The heartbeat the watchdog reads; the time runs from one record handed out to the next.
    beat_ = QDateTime::currentSecsSinceEpoch();
    Pending p;
    p.record = buffer;
    p.mutation = mutationOf_.value(buffer, QStringLiteral("read from a file"));
    if (memory_) {
        p.file = memory_->file;
        p.place = memory_->place;
        // No expected place yet, at the start of a read, accepts any record. A skip at (1, 3)
        // accepts (2, 0) but not (1, 4).
        const bool follows = !next_ || (next_->second < 0 ? p.file >= next_->first && p.place == 0
                                                         : (p.file == next_->first && p.place == next_->second) ||
                                                               (p.file > next_->first && p.place == 0));
        if (!follows) {
            ++s_.ruleBroken;
            finding(QStringLiteral("rule"), QStringLiteral("record %1 of file %2 read after record %3 of file %4")
                                                .arg(p.place + 1).arg(p.file + 1).arg(next_->second).arg(next_->first + 1));
        }
    }
    QString importer;
    p.fate = dispatchOf(buffer, spec_, importer);
    // Only a record imported and passing the filter gets a prediction. Every other record has
    // none, so any change it makes counts as outside its race.
    if (p.fate == Fate::Imported && passes(buffer, filterOf(importer))) {
        p.importer = importer;
        p.prediction = predict(importer, buffer);
    }
    p.labelBefore = label_.text();
    // A stored read skipping a type not in quiet must show the skip message naming the type; every
    // other skip must leave the label as it was.
    if (p.fate == Fate::Skipped) {
        // A stored read names the types it does not know; what it passes over on purpose, and
        // what a real-time read passes over, leave the label as it was.
        static const QStringList quiet = {"O1", "O2", "O3", "O4", "O5", "O6", "UM", "KS", "CH", "BR",
                                          "BN", "RC", "TK", "HN", "SK", "HC"};
        const QString type = QString::fromLatin1(buffer.left(2));
        p.label = spec_.isEmpty() && !quiet.contains(type)
                      ? QStringLiteral("未対応のデータ:") + type + QStringLiteral("をスキップします")
                      : p.labelBefore;
    }
    // Leaves only the coming record's changes in the log.
    DB().execute(QStringLiteral("DELETE FROM temp.fuzzlog"));
    pending_ = std::move(p);
    return rc;
}

// failed is true after the read threw, so a predicted change that never happened is then not a
// finding. pending_ is reset before any finding here, so these findings save no record file.
void Fuzzer::check(bool failed) {
    if (!pending_)
        return;
    Pending p = std::move(*pending_);
    const auto describe = [&] {
        return QStringLiteral("%1 record of %2 bytes (%3) to %4 on %5")
            .arg(QString::fromLatin1(p.record.left(2).toHex()))
            .arg(p.record.size())
            .arg(p.mutation.isEmpty() ? QStringLiteral("unchanged") : p.mutation)
            .arg(p.importer.isEmpty() ? QStringLiteral("no importer") : p.importer)
            .arg(spec_.isEmpty() ? QStringLiteral("a stored read") : spec_);
    };

    // Every change the record made lies in the rows its importer may touch.
    bool changed = false, outside = false;
    QString where;
    Recordset log = DB().query(QStringLiteral("SELECT t, a, b, c FROM temp.fuzzlog"));
    // Each logged change must fall in one of the prediction's scopes: same table and day, and the
    // same course and race where the scope names them. An SE record of course 06, race 01 whose
    // change is logged for race 02 is outside, and the first such change is reported.
    while (log.next()) {
        changed = true;
        bool inside = false;
        for (const Expect& e : p.prediction.scopes) {
            const Scope& s = e.scope;
            inside = inside || (log.str(0) == s.table && log.str(1) == s.day && (s.jyo.isEmpty() || log.str(2) == s.jyo) &&
                                (s.race.isEmpty() || log.str(3) == s.race));
        }
        if (!inside && !outside) {
            outside = true;
            where = QStringLiteral("%1 %2/%3/%4").arg(log.str(0), log.str(1), log.str(2), log.str(3));
        }
    }
    log.close();
    // Emptied again so the next record's log starts clean even when no JVRead follows.
    DB().execute(QStringLiteral("DELETE FROM temp.fuzzlog"));
    pending_.reset();

    if (outside) {
        ++s_.partial;
        finding(QStringLiteral("partial"), describe() + QStringLiteral(": wrote outside its race: ") + where);
        return;
    }
    // No change and none allowed: the record was left alone, as the dispatch decided.
    if (!changed && p.prediction.scopes.empty()) {
        ++s_.refused;
        return;
    }
    // same holds when every scope reads as it did before; whole holds when every scope matches its
    // expected rows. A change logged without any scope's rows differing still counts as same.
    bool same = true, whole = true;
    QString diff;
    for (const Expect& e : p.prediction.scopes) {
        const Rows after = readRows(e.scope);
        same = same && after == e.before;
        if (!matches(e.stored, after)) {
            whole = false;
            if (diff.isEmpty())
                diff = e.scope.table + QStringLiteral(" ") + difference(table(e.scope.table), e.stored, after);
        }
        const Table& t = table(e.scope.table);
        // Only new or changed rows are checked for text form, reporting at most one fault per
        // scope.
        for (auto it = after.cbegin(); it != after.cend(); ++it) {
            if (e.before.value(it.key()) == *it)
                continue;
            const QString fault = textFormFault(t, *it);
            if (!fault.isEmpty()) {
                ++s_.ruleBroken;
                finding(QStringLiteral("rule"), describe() + QStringLiteral(": stored ") + fault);
                break;
            }
        }
    }
    // Nothing stored counts as refused, and is a rule finding only when the prediction expected a
    // change and the read did not throw.
    if (same) {
        ++s_.refused;
        bool expectedChange = false;
        for (const Expect& e : p.prediction.scopes)
            expectedChange = expectedChange || !matches(e.stored, e.before);
        if (expectedChange && !failed) {
            ++s_.ruleBroken;
            finding(QStringLiteral("rule"), describe() + QStringLiteral(": nothing stored, ") + diff);
        }
    } else if (whole) {
        ++s_.stored;
        ++s_.storedBy[p.importer];
    } else {
        // A change that differs from the prediction: the first difference found is reported.
        ++s_.partial;
        finding(QStringLiteral("partial"), describe() + QStringLiteral(": ") + diff);
    }
}

void Fuzzer::oneRead() {
    ++s_.reads;
    static const char* const specs[] = {"0B11", "0B12", "0B13", "0B14", "0B30", "0B41"};
    // Four reads in ten are stored reads; the rest use one of six real-time specs.
    spec_ = rng_.chance(0.4) ? QString() : QLatin1String(specs[rng_.below(6)]);

    // The switches and the current race of the read.
    gKaisaibi = rng_.chance(0.95) ? day_ : QStringLiteral("20260321");
    gKaijyoNo.clear();
    gRaceNo.clear();
    // Three reads in ten narrow to one course of the day, and seven in ten of those also to one of
    // its races.
    if (rng_.chance(0.3)) {
        const QString r = rng_.pick(races_);
        gKaijyoNo = r.left(2);
        if (rng_.chance(0.7))
            gRaceNo = r.mid(2, 2);
    }
    gOddsGet = rng_.chance(0.7) ? QStringLiteral("1") : QStringLiteral("0");
    gOpt3Get = rng_.chance(0.6) ? QStringLiteral("1") : QStringLiteral("0");
    // Clearing the schedule year makes the next YS record replace its year's schedule, as predict
    // expects.
    if (spec_.isEmpty() && rng_.chance(0.3))
        gScheduleYear.clear();

    // The files of the read.
    int totalWeight = 0;
    for (int w : weights_)
        totalWeight += w;
    std::deque<std::deque<QByteArray>> files;
    const int nFiles = rng_.between(1, 3);
    // Files of one to six records, stopping once the run reaches options_.records.
    qint64 budget = options_.records - s_.records;
    for (int f = 0; f < nFiles && budget > 0; ++f) {
        std::deque<QByteArray> file;
        const int n = int(std::min<qint64>(rng_.between(1, 6), budget));
        for (int i = 0; i < n; ++i) {
            // A weighted pick over types_ in sorted order: with AV weighing 6 and CC 2, w = 7
            // passes AV, leaving 1, and picks CC.
            int w = rng_.below(totalWeight);
            size_t t = 0;
            while (w >= weights_[t])
                w -= weights_[t++];
            QByteArray rec = rng_.pick(base_[t]);
            const QString m = mutate(rec, types_[t], rng_, races_, day_);
            mutationOf_.insert(rec, m);
            file.push_back(rec);
        }
        budget -= n;
        files.push_back(std::move(file));
    }

    MemoryJVLink memory;
    std::unique_ptr<FolderJVLink> folder;
    // Fifteen reads in a hundred write the same records as files and read them through
    // FolderJVLink. memory_ stays null then, so there is no order check.
    if (rng_.chance(0.15)) {
        // The same records through files, as the program reads them.
        const QString data = QDir(folder_).filePath(QStringLiteral("JVData"));
        QDir(data).removeRecursively();
        sim::JVDataFolder out(data);
        for (size_t f = 0; f < files.size(); ++f) {
            const QList<QByteArray> recs(files[f].begin(), files[f].end());
            if (spec_.isEmpty())
                out.stored(QStringLiteral("RACE"), QStringLiteral("2026032210%1").arg(f, 4, 10, QLatin1Char('0')), recs);
            else
                out.realtime(spec_, day_, recs, QStringLiteral("F%1.jvd").arg(f));
        }
        folder = std::make_unique<FolderJVLink>(data);
        folder->JVInit(QStringLiteral("UNKNOWN"));
        inner_ = folder.get();
    } else {
        memory.files = std::move(files);
        // One read in twenty ends with one of these four codes instead of kJVOk once the files run
        // out.
        static const int ends[] = {kJVFileBroken, kJVDownloading, kJVFileMissing, -999};
        memory.endCode = rng_.chance(0.05) ? ends[rng_.below(4)] : kJVOk;
        inner_ = &memory;
        memory_ = &memory;
    }
    // The first record of a read may come from anywhere.
    next_.reset();

    QuietLabel& label = label_;
    bool failed = false;
    // The read goes through *this, so every record passes through Fuzzer::JVRead.
    try {
        if (spec_.isEmpty()) {
            int reads = 0, downloads = 0;
            QString stamp;
            if (JVOpen(QStringLiteral("RACE"), QStringLiteral("20260308000000"), 1, reads, downloads, stamp) == kJVOk)
                ReadJVData(*this, label);
        } else if (JVRTOpen(spec_, day_) == kJVOk) {
            ReadJVDataRT(spec_, *this, label);
        }
    } catch (const Error& e) {
        failed = true;
        ++s_.failures;
        std::fprintf(log_, "error: read %lld: %s\n", static_cast<long long>(s_.reads), qPrintable(e.description()));
        inner_->JVClose();
    } catch (const std::exception& e) {
        failed = true;
        ++s_.failures;
        std::fprintf(log_, "error: read %lld: %s\n", static_cast<long long>(s_.reads), e.what());
        inner_->JVClose();
    }
    // The last record of a read has no later JVRead, so it is checked here.
    check(failed);
    // memory is local to this call, so both pointers are cleared before it goes away.
    inner_ = nullptr;
    memory_ = nullptr;
    mutationOf_.clear();
}

FuzzSummary Fuzzer::run() {
    // Each run starts from a new kd.mdb, with the old file and its WAL and SHM files removed
    // first.
    const QString path = QDir(folder_).filePath(QStringLiteral("kd.mdb"));
    QFile::remove(path);
    QFile::remove(path + QStringLiteral("-wal"));
    QFile::remove(path + QStringLiteral("-shm"));
    CreateKdMdb(path, kPassword, QStringLiteral(KORAVEL_SOURCE_DIR "/db/schema.sql"),
                QStringLiteral(KORAVEL_SOURCE_DIR "/db/code_table.tsv"));
    gDB = Database::open(path, kPassword);
    // The triggers and the table registry must exist before any importer stores a record.
    prepareDatabase();
    RegisterJVImporters();
    gScheduleYear.clear();

    // A meeting of two courses with four races, built from the same seed, gives the base records
    // and the day's races.
    jvgen::JVGenOptions o;
    o.day = QDate(2026, 3, 22);
    o.seed = options_.seed;
    o.now = QTime(17, 0);
    o.courses = 2;
    o.races = 4;
    const jvgen::Meeting m = jvgen::BuildMeeting(o);
    day_ = m.day.toString(QStringLiteral("yyyyMMdd"));
    for (const jvgen::Race& r : m.races)
        races_.push_back(r.jyo + QStringLiteral("%1").arg(r.num, 2, 10, QLatin1Char('0')));
    base_ = baseRecords(m, types_);
    for (const QString& t : types_)
        weights_.push_back(weightOf(t));

    // A record that takes too long is a hang: say which and stop.
    std::atomic<bool> done{false};
    beat_ = QDateTime::currentSecsSinceEpoch();
    // Every 200 ms, if no record has been handed out for kHangSeconds, it logs a hang and aborts
    // the process.
    std::thread watchdog([&] {
        while (!done) {
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            if (QDateTime::currentSecsSinceEpoch() - beat_ > kHangSeconds) {
                std::fprintf(log_, "hang: read %lld: no record finished for %d s\n", static_cast<long long>(s_.reads),
                             kHangSeconds);
                std::fflush(log_);
                std::abort();
            }
        }
    });
    // The watchdog is stopped and joined before the error is passed on, because destroying a
    // joinable std::thread terminates the program.
    try {
        while (s_.records < options_.records)
            oneRead();
    } catch (...) {
        done = true;
        watchdog.join();
        throw;
    }
    done = true;
    watchdog.join();
    // Closes the database before returning the summary.
    gDB.reset();
    return s_;
}

}  // namespace

FuzzSummary RunFuzz(const FuzzOptions& options, std::FILE* log) {
    // Without a folder, a temporary one is used, and QTemporaryDir removes it when RunFuzz
    // returns.
    std::optional<QTemporaryDir> temp;
    QString folder = options.folder;
    if (folder.isEmpty()) {
        temp.emplace();
        if (!temp->isValid())
            throw Error(QStringLiteral("jvfuzz"), 1, QStringLiteral("no temporary folder"));
        folder = temp->path();
    } else if (!QDir().mkpath(folder)) {
        throw Error(QStringLiteral("jvfuzz"), 1, QStringLiteral("cannot make %1").arg(folder));
    }
    Fuzzer f(options, log, folder);
    return f.run();
}

}  // namespace koravel::jvfuzz
