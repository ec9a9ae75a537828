// bench_betting: the trifecta odds table of a demo race (every combination of its runners,
// 4,896 for eighteen) loaded in each of its three orders, with payouts and V7 marks,
// against a plain program of the sqlite3 API doing the same reads; then a trifecta box of
// all the race's runners appended to an empty allocation table and allocated (the
// condition window's OK: work list, forming, appending, equal method); then the
// allocation of the odds table's rows by each method.
//
// The table and the box are each timed twice, the engine's page cache warm on both sides:
//   warm   ten loads of the same race and order into the same table, so that the load
//          keeps the marks, the payout row and the texts of the one before; the raw side
//          reads the sorted odds, the marks and the payout row (the rows sorted by marks
//          for that order). The box takes its work list from the odds the last load kept;
//          its raw side reads the race's trifecta odds.
//   cold   a first view: everything the odds table keeps between loads forgotten before
//          each call, the load into a new table. The raw side also makes each row's odds
//          text, payout and marks; for the box it reads the race's odds and payout row,
//          forms the permutations and gives each its amount and payout.
// Every ratio is raw seconds over the program's seconds: below 1 the program is slower
// than the plain program; above 1 says the two sides do different work. The lines
//   cold append ratio R
//   cold table ratio R   (the worst of the three orders)
// come before the last line,
//   ratio R              (warm, the worst of the three orders)
// Each timing is the median of five runs (each the mean of ten calls), the program's side
// and the raw side taken in turns.
#define SQLITE_HAS_CODEC 1

#include "bench/support/DemoDay.h"
#include "betting/KaimeBuild.h"
#include "betting/KaimeHyo.h"
#include "betting/OddsHyo.h"
#include "platform/Error.h"
#include "platform/db/Database.h"
#include "platform/sys/Usage.h"
#include "shell/Globals.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <sqlite3.h>
#include <string>
#include <vector>

using namespace koravel;
using namespace koravel::bench;

namespace {

// Timings: each is the mean of kRepeat calls, taken kRuns times in turns with its raw side;
// a figure is the median of those.
constexpr int kRuns = 5;
constexpr int kRepeat = 10;

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

template <typename Call>
double secondsOf(Call&& call) {
    QElapsedTimer clock;
    clock.start();
    call();
    return clock.nsecsElapsed() / 1e9;
}

struct Medians {
    double program, raw;
};

// Each side's median of kRuns means of kRepeat calls, the sides in turns; a call gives the
// seconds it took, so that what it does before and after is left out.
template <typename Program, typename Raw>
Medians inTurns(Program&& program, Raw&& raw) {
    std::vector<double> programs, raws;
    for (int run = 0; run < kRuns; ++run) {
        double seconds = 0;
        for (int i = 0; i < kRepeat; ++i)
            seconds += program();
        programs.push_back(seconds / kRepeat);
        seconds = 0;
        for (int i = 0; i < kRepeat; ++i)
            seconds += raw();
        raws.push_back(seconds / kRepeat);
    }
    return {median(programs), median(raws)};
}

void fail(int code, const QString& what) { throw Error(QStringLiteral("bench_betting"), code, what); }

// Odds as the odds table shows them: "0" when not above 0, whole tenths without a trailing
// ".0", else four places without trailing zeros.
std::string oddsText(double odds) {
    if (!(odds > 0))
        return "0";
    char text[32];
    char* end = text;
    const double tenths = std::nearbyint(odds * 10);
    if (std::fabs(odds * 10 - tenths) < 1e-6 && tenths < 1e12) {
        const auto n = static_cast<long long>(tenths);
        end = std::to_chars(text, text + sizeof text, n / 10).ptr;
        if (n % 10 != 0) {
            *end++ = '.';
            *end++ = char('0' + n % 10);
        }
    } else {
        end = text + std::snprintf(text, sizeof text, "%.4f", odds);
        while (end[-1] == '0')
            --end;
        if (end[-1] == '.')
            --end;
    }
    return std::string(text, end);
}

int horseAt(const std::string& kaime, int h) {
    if (kaime.size() < size_t(2 * h + 2))
        return -1;
    const char a = kaime[size_t(2 * h)], b = kaime[size_t(2 * h + 1)];
    return a >= '0' && a <= '9' && b >= '0' && b <= '9' ? (a - '0') * 10 + (b - '0') : -1;
}

// What a trifecta's payout depends on in the race's payout row.
struct TrifectaPayouts {
    bool paid = false;
    bool special = false;
    std::array<bool, 29> refunded{};
    std::vector<std::pair<std::string, std::int64_t>> paidSlots;  // combination, payout per 100 yen

    // Payout per 100 yen: the special payout, a refunded horse, the first slot of the
    // combination, else 0; with the refund flag.
    std::int64_t of(const std::string& kaime, bool& refund) const {
        refund = false;
        if (!paid)
            return 0;
        if (special) {
            refund = true;
            return 70;
        }
        for (int h = 0; h < 3; ++h) {
            const int n = horseAt(kaime, h);
            if (n >= 1 && n <= 28 && refunded[size_t(n)]) {
                refund = true;
                return 100;
            }
        }
        for (const auto& [combination, pay] : paidSlots)
            if (combination == kaime)
                return pay;
        return 0;
    }
};

// A row of the odds table made by the raw side on a first view.
struct ViewRow {
    std::string kaime, odds, payout, mark;
    bool refund = false;
    std::uint64_t markKey = 0;
};

// A row of the allocation table made by the raw side's box.
struct BoxRow {
    std::string kaime, odds;
    std::int64_t payoutPer100 = 0, amount = 0, payout = 0;
    bool refund = false;
};

// What the odds table and the box read, through the sqlite3 API alone with statements kept
// prepared: the race's odds of the bet type sorted, its V7 marks and its payout row.
class RawRace {
public:
    explicit RawRace(sqlite3* db) : db_(db) {
        byOdds_ = prepare("SELECT kaime, odds1 FROM odds WHERE kaisaibi = ? AND kaijyoNo = ? AND raceNo = ? AND shubetu = ? "
                          "ORDER BY CASE WHEN odds1 > 0 THEN 0 ELSE 1 END, odds1, kaime");
        byKaime_ = prepare("SELECT kaime, odds1 FROM odds WHERE kaisaibi = ? AND kaijyoNo = ? AND raceNo = ? AND shubetu = ? "
                           "ORDER BY kaime");
        hasMarks_ = prepare("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'YosoMark'");
        marks_ = prepare("SELECT umaBan, mark FROM YosoMark WHERE kaisaibi = ? AND kaijyoNo = ? AND raceNo = ? "
                         "ORDER BY umaBan LIMIT 18");
        // The payout columns the table looks up: special payouts, refunds, every slot.
        std::vector<std::string> columns;
        for (int f : {1, 2, 3, 4, 5, 7, 8, 9})
            columns.push_back("TokubaraiFlag" + std::to_string(f));
        for (int n = 1; n <= 28; ++n)
            columns.push_back("HenkanUma" + std::to_string(n));
        for (int n = 1; n <= 8; ++n)
            columns.push_back("HenkanWaku" + std::to_string(n));
        const std::pair<const char*, int> payoutSlots[] = {{"Tansyo", 3}, {"Fukusyo", 5},    {"Wakuren", 3},    {"Umaren", 3},
                                                           {"Wide", 7},   {"Umatan", 6},     {"Sanrenpuku", 3}, {"Sanrentan", 6}};
        for (const auto& slot : payoutSlots) {
            const std::string name = slot.first;
            const std::string kumi = name == "Tansyo" || name == "Fukusyo" ? "Umaban" : "Kumi";
            for (int i = 1; i <= slot.second; ++i) {
                columns.push_back("Pay" + name + kumi + std::to_string(i));
                columns.push_back("Pay" + name + "Pay" + std::to_string(i));
            }
        }
        const auto at = [&](const std::string& c) { return int(std::find(columns.begin(), columns.end(), c) - columns.begin()); };
        special_ = at("TokubaraiFlag9");
        firstRefund_ = at("HenkanUma1");
        firstSlot_ = at("PaySanrentanKumi1");
        std::string list;
        for (const std::string& c : columns)
            list += (list.empty() ? "" : ", ") + c;
        harai_ = prepare(("SELECT " + list + " FROM HARAI WHERE Year = ? AND MonthDay = ? AND JyoCD = ? AND RaceNum = ?").c_str());
    }
    ~RawRace() {
        for (sqlite3_stmt* s : {byOdds_, byKaime_, hasMarks_, marks_, harai_})
            sqlite3_finalize(s);
    }

    // The reads of the trifecta table of `race` in `order`, the rows sorted by marks for
    // order "3"; gives how many rows.
    int load(const RaceKey& race, char order) {
        const Keys keys(race);
        char mark[19] = {};
        readMarks(keys, mark);
        // The payout row, every column kept.
        bind(harai_, {&keys.year, &keys.monthDay, &keys.jyo, &keys.no});
        payout_.clear();
        if (step(harai_) == SQLITE_ROW)
            for (int c = 0; c < sqlite3_column_count(harai_); ++c)
                payout_.emplace_back(text(harai_, c));
        sqlite3_reset(harai_);

        sqlite3_stmt* odds = order == '2' ? byOdds_ : byKaime_;
        bind(odds, {&keys.day, &keys.jyo, &keys.no, &kTrifecta});
        rows_.clear();
        while (step(odds) == SQLITE_ROW) {
            Row r;
            r.kaime = text(odds, 0);
            r.odds = sqlite3_column_double(odds, 1);
            if (order == '3')
                for (int h = 0; h < 3; ++h) {
                    const int n = horseAt(r.kaime, h);
                    if (n >= 1 && n <= 18 && mark[n])
                        r.markKey = r.markKey << 16 | std::uint64_t(std::uint8_t(mark[n]));
                }
            rows_.push_back(std::move(r));
        }
        sqlite3_reset(odds);
        if (order == '3')
            std::stable_sort(rows_.begin(), rows_.end(), [](const Row& a, const Row& b) { return a.markKey < b.markKey; });
        return int(rows_.size());
    }

    // The trifecta table of `race` in `order` as a first view makes it: the reads of load(),
    // and every row with its odds text, payout and marks.
    std::vector<ViewRow> firstView(const RaceKey& race, char order) {
        const Keys keys(race);
        char mark[19] = {};
        readMarks(keys, mark);
        const TrifectaPayouts payouts = readPayouts(keys);
        sqlite3_stmt* odds = order == '2' ? byOdds_ : byKaime_;
        bind(odds, {&keys.day, &keys.jyo, &keys.no, &kTrifecta});
        std::vector<ViewRow> rows;
        while (step(odds) == SQLITE_ROW) {
            ViewRow& r = rows.emplace_back();
            r.kaime = text(odds, 0);
            r.odds = oddsText(sqlite3_column_double(odds, 1));
            r.payout = std::to_string(payouts.of(r.kaime, r.refund));
            // The marks of the horses that have one, in the order of the horses; the key
            // sorts shorter marks first among equal beginnings.
            for (int h = 0; h < 3; ++h) {
                const int n = horseAt(r.kaime, h);
                if (n >= 1 && n <= 18 && mark[n])
                    r.mark += mark[n];
            }
            for (int i = 0; i < 3; ++i)
                r.markKey = r.markKey << 16 | (size_t(i) < r.mark.size() ? std::uint8_t(r.mark[size_t(i)]) : 0u);
        }
        sqlite3_reset(odds);
        if (order != '3')
            return rows;
        // By marks, equal marks as read: the rows' numbers sorted, then the rows moved once.
        std::vector<std::uint32_t> byMark(rows.size());
        for (std::uint32_t i = 0; i < byMark.size(); ++i)
            byMark[i] = i;
        std::stable_sort(byMark.begin(), byMark.end(),
                         [&](std::uint32_t a, std::uint32_t b) { return rows[a].markKey < rows[b].markKey; });
        std::vector<ViewRow> sorted;
        sorted.reserve(rows.size());
        for (std::uint32_t i : byMark)
            sorted.push_back(std::move(rows[i]));
        return sorted;
    }

    // The trifecta box of `horses` in the order the builder forms it, each combination with
    // its odds and payout, `amount` on every row.
    std::vector<BoxRow> box(const RaceKey& race, const std::vector<int>& horses, std::int64_t amount) {
        const Keys keys(race);
        const TrifectaPayouts payouts = readPayouts(keys);
        // The race's odds by combination, through an index by the three horse numbers.
        std::vector<BoxRow> odds;
        std::vector<int> index(19 * 19 * 19, -1);
        const auto slot = [](int a, int b, int c) { return size_t((a * 19 + b) * 19 + c); };
        const auto horse = [](int n) { return n >= 1 && n <= 18; };
        bind(byKaime_, {&keys.day, &keys.jyo, &keys.no, &kTrifecta});
        while (step(byKaime_) == SQLITE_ROW) {
            BoxRow& r = odds.emplace_back();
            r.kaime = text(byKaime_, 0);
            r.odds = oddsText(sqlite3_column_double(byKaime_, 1));
            r.payoutPer100 = payouts.of(r.kaime, r.refund);
            const int a = horseAt(r.kaime, 0), b = horseAt(r.kaime, 1), c = horseAt(r.kaime, 2);
            if (r.kaime.size() == 6 && horse(a) && horse(b) && horse(c) && index[slot(a, b, c)] < 0)
                index[slot(a, b, c)] = int(odds.size() - 1);
        }
        sqlite3_reset(byKaime_);
        std::vector<BoxRow> rows;
        const size_t n = horses.size();
        rows.reserve(n >= 3 ? n * (n - 1) * (n - 2) : 0);
        for (int a : horses)
            for (int b : horses)
                for (int c : horses) {
                    if (a == b || a == c || b == c)
                        continue;
                    const int at = index[slot(a, b, c)];
                    if (at < 0)
                        continue;
                    BoxRow& r = rows.emplace_back(odds[size_t(at)]);
                    r.amount = amount;
                    r.payout = r.payoutPer100 * amount / 100;
                }
        return rows;
    }

private:
    struct Row {
        std::string kaime;
        double odds = 0;
        std::uint64_t markKey = 0;
    };
    struct Keys {
        explicit Keys(const RaceKey& race)
            : day(race.kaisaibi.toStdString()), jyo(race.kaijyoNo.toStdString()), no(race.raceNo.toStdString()),
              year(day.substr(0, 4)), monthDay(day.substr(4, 4)) {}
        std::string day, jyo, no, year, monthDay;
    };
    inline static const std::string kTrifecta = "8";

    // The marks by horse number.
    void readMarks(const Keys& keys, char mark[19]) {
        if (step(hasMarks_) == SQLITE_ROW) {
            bind(marks_, {&keys.day, &keys.jyo, &keys.no});
            while (step(marks_) == SQLITE_ROW) {
                const int n = horseAt(text(marks_, 0), 0);
                const char* m = text(marks_, 1);
                if (n >= 1 && n <= 18 && m[0])
                    mark[n] = m[0];
            }
            sqlite3_reset(marks_);
        }
        sqlite3_reset(hasMarks_);
    }

    // The payout row, read whole, with what a trifecta's payout depends on taken out.
    TrifectaPayouts readPayouts(const Keys& keys) {
        TrifectaPayouts p;
        bind(harai_, {&keys.year, &keys.monthDay, &keys.jyo, &keys.no});
        if (step(harai_) == SQLITE_ROW) {
            p.paid = true;
            const auto one = [&](int c) { return std::strcmp(text(harai_, c), "1") == 0; };
            p.special = one(special_);
            for (int n = 1; n <= 28; ++n)
                p.refunded[size_t(n)] = one(firstRefund_ + n - 1);
            for (int i = 0; i < 6; ++i) {
                const std::string kumi = text(harai_, firstSlot_ + 2 * i);
                const std::int64_t pay = sqlite3_column_int64(harai_, firstSlot_ + 2 * i + 1);
                if (!kumi.empty() && kumi.find_first_not_of('0') != std::string::npos)
                    p.paidSlots.emplace_back(kumi, pay);
            }
        }
        sqlite3_reset(harai_);
        return p;
    }

    sqlite3_stmt* prepare(const char* sql) {
        sqlite3_stmt* stmt = nullptr;
        CheckSqlite(db_, sqlite3_prepare_v2(db_, sql, -1, &stmt, nullptr), "prepare");
        return stmt;
    }
    static void bind(sqlite3_stmt* s, std::initializer_list<const std::string*> values) {
        int at = 0;
        for (const std::string* v : values)
            sqlite3_bind_text(s, ++at, v->data(), int(v->size()), SQLITE_STATIC);
    }
    int step(sqlite3_stmt* s) {
        const int rc = sqlite3_step(s);
        CheckSqlite(db_, rc, "step");
        return rc;
    }
    static const char* text(sqlite3_stmt* s, int c) {
        const unsigned char* p = sqlite3_column_text(s, c);
        return p ? reinterpret_cast<const char*>(p) : "";
    }

    sqlite3* db_;
    sqlite3_stmt *byOdds_ = nullptr, *byKaime_ = nullptr, *hasMarks_ = nullptr, *marks_ = nullptr, *harai_ = nullptr;
    int special_ = 0, firstRefund_ = 0, firstSlot_ = 0;
    std::vector<Row> rows_;
    std::vector<std::string> payout_;
};

// The race's trifecta rows by combination, every column read, the statement prepared anew;
// gives the seconds taken.
double rawRead(sqlite3* db, const RaceKey& race, int& rows) {
    const char* sql = "SELECT kaime, odds1 FROM odds WHERE kaisaibi = ? AND kaijyoNo = ? AND raceNo = ? AND shubetu = ? "
                      "ORDER BY kaime";
    QElapsedTimer clock;
    clock.start();
    sqlite3_stmt* stmt = nullptr;
    CheckSqlite(db, sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr), "prepare");
    const QByteArray keys[] = {race.kaisaibi.toUtf8(), race.kaijyoNo.toUtf8(), race.raceNo.toUtf8(), QByteArray("8")};
    for (int i = 0; i < 4; ++i)
        sqlite3_bind_text(stmt, i + 1, keys[i].constData(), int(keys[i].size()), SQLITE_STATIC);
    rows = 0;
    double sum = 0;
    size_t chars = 0;
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        chars += size_t(sqlite3_column_bytes(stmt, 0)) + (sqlite3_column_text(stmt, 0) ? 1 : 0);
        sum += sqlite3_column_double(stmt, 1);
        ++rows;
    }
    CheckSqlite(db, rc, "step");
    sqlite3_finalize(stmt);
    const double seconds = clock.nsecsElapsed() / 1e9;
    if (chars == 0 && sum < 0)
        std::printf("%f\n", sum);  // keeps the reads
    return seconds;
}

// The first view of both sides made the same rows.
void checkSameView(const OddsHyo& table, const std::vector<ViewRow>& raw, const char* order) {
    bool same = table.size() == raw.size();
    for (size_t i = 0; same && i < raw.size(); ++i) {
        const OddsHyoRec& p = table[i];
        const ViewRow& r = raw[i];
        same = p.Kaime.toStdString() == r.kaime && p.Odds1.toStdString() == r.odds && p.HaraiTanka.toStdString() == r.payout &&
               p.HenkanFlag == QLatin1String(r.refund ? "1" : "0") && p.Mark.toStdString() == r.mark;
    }
    if (!same)
        fail(3, QStringLiteral("the first views of order %1 differ").arg(QLatin1String(order)));
}

// The box of both sides made the same rows.
void checkSameBox(const KaimeHyo& table, const std::vector<BoxRow>& raw) {
    bool same = table.size() == raw.size();
    for (size_t i = 0; same && i < raw.size(); ++i) {
        const KaimeHyoRec& p = table[i];
        const BoxRow& r = raw[i];
        same = p.Kaime.toStdString() == r.kaime && p.KonyuOdds.toStdString() == r.odds &&
               p.HaraiTanka.toStdString() == std::to_string(r.payoutPer100) &&
               p.KonyuKin.toStdString() == std::to_string(r.amount) && p.Haraimodoshi.toStdString() == std::to_string(r.payout) &&
               p.HenkanFlag == QLatin1String(r.refund ? "1" : "0");
    }
    if (!same)
        fail(5, QStringLiteral("the boxes differ"));
}

// Allocation rows from the odds table, every odds multiplied by `scale`.
KaimeHyo allocationRows(const OddsHyo& odds, int scale) {
    KaimeHyo t;
    for (const OddsHyoRec& o : odds) {
        KaimeHyoRec r;
        r.Shubetu = 8;
        r.Kachishiki = KachishikiName(8);
        r.Kaime = o.Kaime;
        r.KonyuOdds = (NumberText(o.Odds1) * Money::FromWhole(scale)).toString();
        r.SaishinOdds = r.KonyuOdds;
        r.OddsHendo = QStringLiteral("－");
        r.HaraiTanka = o.HaraiTanka;
        r.HenkanFlag = o.HenkanFlag;
        t.push_back(r);
    }
    return t;
}

const char* const kOrders[] = {"1", "2", "3"};
const char* const kOrderNames[] = {"1 by combination", "2 by odds", "3 by V7 marks"};

const char kUsage[] =
    "usage: bench_betting\n"
    "Times the trifecta odds table of a demo race in its three orders, a trifecta box appended\n"
    "and allocated, and the allocation by each method, warm and on a first view, against raw\n"
    "reads.\n";

}  // namespace

int main(int argc, char** argv) {
    if (koravel::AnswerHelp(argc, argv, kUsage))
        return 0;
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    if (!dir.isValid()) {
        std::fprintf(stderr, "bench_betting: no temporary folder\n");
        return 1;
    }
    try {
        ImportDemoDay(dir, true);

        int combinations = 0;
        const RaceKey race = MostTrifectaRace(combinations);
        const bool paid = DB().scalar(QStringLiteral("SELECT count(*) FROM HARAI WHERE Year = ? AND MonthDay = ? AND JyoCD = ? "
                                                     "AND RaceNum = ?"),
                                      {race.year(), race.monthDay(), race.kaijyoNo, race.raceNo})
                              .toInt() > 0;
        // V7 marks as the index stores them: seven picks, "X" for every other runner.
        DB().execute(QStringLiteral("CREATE TABLE IF NOT EXISTS YosoMark (kaisaibi TEXT, kaijyoNo TEXT, raceNo TEXT, umaBan TEXT, mark TEXT)"));
        for (int h = 1; h <= 18; ++h)
            DB().execute(QStringLiteral("INSERT INTO YosoMark VALUES (?, ?, ?, ?, ?)"),
                         {race.kaisaibi, race.kaijyoNo, race.raceNo, QStringLiteral("%1").arg(h, 2, 10, QLatin1Char('0')),
                          h <= 7 ? QString::number((h * 3) % 7 + 1) : QStringLiteral("X")});

        sqlite3* raw = OpenRaw(gDB->path());
        RawRace rawRace(raw);

        std::printf("race %s %s %s: %d trifecta combinations%s\n", qPrintable(race.kaisaibi), qPrintable(race.kaijyoNo),
                    qPrintable(race.raceNo), combinations, paid ? ", paid" : "");
        std::printf("median of %d runs each, in turns, each the mean of %d; ratios raw seconds over the program's\n", kRuns,
                    kRepeat);
        std::printf("warm: the same race and order loaded into the same table\n");
        std::printf("%-22s %10s %10s %8s\n", "order", "load s", "raw s", "raw/load");
        double worst = 1e9;
        OddsHyo table;
        for (int o = 0; o < 3; ++o) {
            const char order = *kOrders[o];
            int rows = 0;
            const Medians m = inTurns([&] { return secondsOf([&] { LoadOddsHyo(table, race, 8, QLatin1String(kOrders[o])); }); },
                                      [&] { return secondsOf([&] { rows = rawRace.load(race, order); }); });
            if (int(table.size()) != rows)
                fail(3, QStringLiteral("the load and the raw read differ in rows"));
            std::printf("%-22s %10.5f %10.5f %8.2f\n", kOrderNames[o], m.program, m.raw, m.raw / m.program);
            worst = std::min(worst, m.raw / m.program);
        }
        // The box of every runner, appended to an empty table and allocated.
        const int runners = DB().scalar(QStringLiteral("SELECT count(*) FROM UMA_RACE WHERE Year = ? AND MonthDay = ? AND JyoCD = ? "
                                                       "AND RaceNum = ? AND Umaban <> '00'"),
                                        {race.year(), race.monthDay(), race.kaijyoNo, race.raceNo})
                                .toInt();
        KaimeBuildInput box;
        box.shubetu = 8;
        box.kachishiki = KachishikiName(8);
        box.umaSuu = runners;
        for (int h = 1; h <= runners; ++h)
            box.horses.push_back(h);
        HaibunInputs equal;
        equal.unit = Money::FromWhole(100);
        const auto appendBox = [&](KaimeHyo& built) {
            QString warning;
            const bool goesOn = MakeBoxKaime(built, race, box, [&](const QString& text) { warning = text; });
            if (!goesOn || !warning.isEmpty())
                fail(4, QStringLiteral("the box was refused: ") + warning);
            CalcHaibun(built, equal, {});
        };
        KaimeHyo built;
        const Medians warmBox = inTurns(
            [&] {
                built.clear();
                return secondsOf([&] { appendBox(built); });
            },
            [&] {
                int rows = 0;
                return rawRead(raw, race, rows);
            });
        if (int(built.size()) != combinations || built.back().KonyuKin != QLatin1String("100"))
            fail(5, QStringLiteral("the box did not append every combination"));
        std::printf("box of %d appended       %10.5f %10.5f  %zu rows, append ratio %.2f\n", runners, warmBox.program, warmBox.raw,
                    built.size(), warmBox.raw / warmBox.program);

        std::printf("cold: a first view, what the odds table keeps forgotten, a new table\n");
        std::printf("%-22s %10s %10s %8s\n", "order", "load s", "raw s", "raw/load");
        double worstCold = 1e9;
        for (int o = 0; o < 3; ++o) {
            const char order = *kOrders[o];
            OddsHyo view;
            std::vector<ViewRow> rawView;
            const Medians m = inTurns(
                [&] {
                    ForgetOddsHyoLoads();
                    OddsHyo fresh;
                    const double s = secondsOf([&] { LoadOddsHyo(fresh, race, 8, QLatin1String(kOrders[o])); });
                    view = std::move(fresh);
                    return s;
                },
                [&] {
                    std::vector<ViewRow> rows;
                    const double s = secondsOf([&] { rows = rawRace.firstView(race, order); });
                    rawView = std::move(rows);
                    return s;
                });
            checkSameView(view, rawView, kOrders[o]);
            std::printf("%-22s %10.5f %10.5f %8.2f\n", kOrderNames[o], m.program, m.raw, m.raw / m.program);
            worstCold = std::min(worstCold, m.raw / m.program);
        }
        std::vector<BoxRow> rawBox;
        const Medians coldBox = inTurns(
            [&] {
                ForgetOddsHyoLoads();
                KaimeHyo fresh;
                const double s = secondsOf([&] { appendBox(fresh); });
                built = std::move(fresh);
                return s;
            },
            [&] {
                std::vector<BoxRow> rows;
                const double s = secondsOf([&] { rows = rawRace.box(race, box.horses, 100); });
                rawBox = std::move(rows);
                return s;
            });
        checkSameBox(built, rawBox);
        std::printf("box of %d appended       %10.5f %10.5f  %zu rows, cold append ratio %.2f\n", runners, coldBox.program,
                    coldBox.raw, built.size(), coldBox.raw / coldBox.program);
        sqlite3_close(raw);

        // The allocation of every row: the race's odds as they are (their inverses sum above 1,
        // so the total-amount and loss-recovery methods refuse), and ten times higher.
        LoadOddsHyo(table, race, 8, QStringLiteral("2"));
        std::printf("CalcHaibun on %zu rows\n", table.size());
        std::printf("%-22s %6s %10s %8s  %s\n", "method", "odds", "seconds", "passes", "warning");
        for (int scale : {1, 10}) {
            for (int method : {0, 1, 2}) {
                HaibunInputs in;
                in.method = method;
                in.unit = Money::FromWhole(100);
                in.toshiKin = QStringLiteral("100000");
                in.lostKin = QStringLiteral("0");
                in.rieki = QStringLiteral("20000");
                in.choseiPer = 10;
                double seconds = 1e9;
                HaibunResult result;
                for (int run = 0; run < 5; ++run) {
                    KaimeHyo rows = allocationRows(table, scale);
                    seconds = std::min(seconds, secondsOf([&] { result = CalcHaibun(rows, in, {}); }));
                }
                const char* names[] = {"0 equal", "1 total amount", "2 loss recovery"};
                std::printf("%-22s %5dx %10.5f %8lld  %s\n", names[method], scale, seconds, static_cast<long long>(result.passes),
                            result.warning ? "refused" : "-");
            }
        }
        std::printf("cold append ratio %.2f\n", coldBox.raw / coldBox.program);
        std::printf("cold table ratio %.2f\n", worstCold);
        std::printf("ratio %.2f\n", worst);
        return 0;
    } catch (const Error& e) {
        std::fprintf(stderr, "bench_betting: %s\n", e.description().toLocal8Bit().constData());
        return 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_betting: %s\n", e.what());
        return 1;
    }
}
