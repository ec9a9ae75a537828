/*
 * Turns the user's bet choices into rows of the bet table. The combination builders form code
 * strings from the chosen horses. The Make* entry points load the race's odds, append only the
 * codes that have an odds row, and go through KaimeAppender. Odds come either from rows the odds
 * table has already loaded or from a query ordered by code, odds or popularity, each row prepared
 * by WorkListRow with the race's payouts when they are known. The box, wheel and finish-order
 * makers share build, which refuses while KaimeHyoBusy reports the table busy and loads the odds
 * inside Guard. The popularity, odds and forecast-rank makers append rows straight from the
 * ordered odds.
 */
#include "betting/KaimeBuild.h"

#include "platform/Error.h"
#include "platform/num/Digits.h"
#include "shell/Globals.h"
#include "shell/ReportError.h"

#include <algorithm>
#include <bitset>
#include <cmath>

namespace koravel {

const QString kMsgNoOdds = QStringLiteral("オッズが取得されていません。");
const QString kMsgKetsujyo = QStringLiteral("欠場馬の組み合わせは除外しました。");

namespace {

// Horse numbers run from 1 to 18; in the bitsets index 0 stays unused, so each horse number is its
// own index.
constexpr int kMaxUma = 18;

// Each number becomes two digits, giving "0311" for 3 and 11, which matches the four-character
// pair codes.
QString code(int a, int b) { return TwoDigits(a) + TwoDigits(b); }
QString code(int a, int b, int c) {
    QString s;
    s.reserve(6);
    s += TwoDigits(a);
    s += TwoDigits(b);
    s += TwoDigits(c);
    return s;
}

// Clamping keeps n inside the bitset size, so a count above 18 or below 0 cannot index past it.
int clampN(int n) { return std::clamp(n, 0, kMaxUma); }

// The horses of a set within 1..n, ascending, each once.
std::vector<int> members(const std::vector<int>& horses, int n) {
    // Duplicates and numbers outside 1..n drop out: {5, 2, 5, 20} with n = 18 gives {2, 5}.
    std::bitset<kMaxUma + 1> in;
    for (int h : horses)
        if (h >= 1 && h <= n)
            in.set(size_t(h));
    std::vector<int> out;
    for (int h = 1; h <= n; ++h)
        if (in.test(size_t(h)))
            out.push_back(h);
    return out;
}

// Expects horses already within 1..18 (callers pass the output of members); bitset::set throws
// std::out_of_range for a number beyond 18.
std::bitset<kMaxUma + 1> flags(const std::vector<int>& horses) {
    std::bitset<kMaxUma + 1> in;
    for (int h : horses)
        in.set(size_t(h));
    return in;
}

const QString kSource = QStringLiteral("basKoravel.MakeKaime");

// Appends the formed codes: false with the warning for nothing formed, else true (after
// the leave-out warning when some had no odds row).
bool appendFormed(KaimeHyo& table, const KaimeBuildInput& in, const KaimeOdds& odds, const std::vector<QString>& codes,
                 const QString& noneFormed, const KaimeWarn& warn) {
    // An empty list gives the caller's own message and returns false.
    if (codes.empty()) {
        warn(noneFormed);
        return false;
    }
    // AppendKaimeCodes returns true when at least one code had no odds row; the codes that were
    // found are still appended, and the leave-out notice follows.
    if (AppendKaimeCodes(table, in.shubetu, in.kachishiki, codes, odds))
        warn(kMsgKetsujyo);
    return true;
}

template <typename Form>
bool build(const char* name, KaimeHyo& table, const RaceKey& race, const KaimeBuildInput& in, const KaimeWarn& warn,
          bool pairsAndTriplesOnly, Form&& form) {
    // A running allocation lets window events run: the table may not grow under it.
    if (KaimeHyoBusy(table))
        return false;
    const bool builderType = IsHorseComboType(in.shubetu);
    // The box and the wheel form nothing for the other bet types and say nothing.
    if (!pairsAndTriplesOnly && in.shubetu != 0 && !builderType)
        return true;
    bool result = true;
    Guard(QStringLiteral("basKoravel.") + QLatin1String(name), [&] {
        // A type that is not a builder type skips loading, so for it the no-odds warning below
        // always fires.
        const KaimeOdds odds = builderType ? LoadKaimeOdds(race, in.shubetu, KaimeOrder::Kaime) : KaimeOdds();
        // This path warns but leaves result true, so the caller sees success with nothing
        // appended.
        if (odds.empty()) {
            warn(kMsgNoOdds);
            return;
        }
        result = form(odds);
    });
    return result;
}

}  // namespace

// The rows are wrapped in one shared, const OddsRows, so every copy of this KaimeOdds uses the
// same lookup.
KaimeOdds::KaimeOdds(std::vector<OddsHyoRec> rows) : odds_(std::make_shared<const OddsRows>(std::move(rows))) {}

KaimeOdds::KaimeOdds(std::shared_ptr<const OddsRows> odds) : odds_(std::move(odds)) {}

const std::vector<OddsHyoRec>& KaimeOdds::rows() const {
    // A null pointer, as in a default KaimeOdds, reads as an empty row list.
    static const std::vector<OddsHyoRec> none;
    return odds_ ? odds_->rows() : none;
}

const OddsHyoRec* KaimeOdds::find(const QString& kaime) const { return odds_ ? odds_->find(kaime) : nullptr; }

std::vector<JyokenUma> LoadJyokenUma(const RaceKey& race, int lastUmaban) {
    // UMA_RACE keys the race by year and month-day, which RaceKey derives, and returns the runners
    // in horse-number order.
    auto rs = DB().query(QStringLiteral("SELECT Umaban, Bamei, IJyoCD FROM UMA_RACE WHERE Year = ? AND MonthDay = ? AND "
                                        "JyoCD = ? AND RaceNum = ? ORDER BY Umaban"),
                         {race.year(), race.monthDay(), race.kaijyoNo, race.raceNo});
    std::vector<JyokenUma> runners;
    while (rs.next()) {
        JyokenUma u;
        u.uma = rs.str(0).trimmed();
        bool ok = false;
        u.umaban = u.uma.toInt(&ok);
        // Skips "00", non-numeric text and numbers outside 1..lastUmaban: with lastUmaban 16, "17"
        // is dropped.
        if (u.uma == QLatin1String("00") || !ok || u.umaban < 1 || u.umaban > lastUmaban)
            continue;
        u.bamei = rs.str(1).trimmed();
        // Only an IJyoCD of "1" sets torikeshi; any other value leaves it false.
        u.torikeshi = rs.str(2).trimmed() == QLatin1String("1");
        runners.push_back(std::move(u));
    }
    return runners;
}

KaimeOdds LoadKaimeOdds(const RaceKey& race, int shubetu, KaimeOrder order) {
    // The odds table shows these odds already while nothing has changed since it read them.
    if (order == KaimeOrder::Kaime)
        if (auto loaded = LoadedOddsRows(race, shubetu))
            return KaimeOdds(std::move(loaded));
    // The payout row may be missing, and WorkListRow then receives null.
    const std::optional<HaraiRow> harai = ReadHaraiRow(race);
    const HaraiRow* payouts = harai ? &*harai : nullptr;
    static const QString select = QStringLiteral(
        "SELECT kaime, odds1 FROM odds WHERE kaisaibi = ? AND kaijyoNo = ? AND raceNo = ? AND shubetu = ? ");
    static const QString byKaime = select + QStringLiteral("ORDER BY kaime");
    static const QString byOdds = select + QStringLiteral("AND odds1 > 0 ORDER BY odds1, kaime");
    // Odds order keeps only positive odds, lowest first. Popularity order keeps every row but puts
    // zero or missing odds last; in both, ties fall back to code order.
    static const QString byNinki = select + QStringLiteral("ORDER BY CASE WHEN odds1 > 0 THEN 0 ELSE 1 END, odds1, kaime");
    const QString& sql = order == KaimeOrder::Kaime ? byKaime : order == KaimeOrder::Odds ? byOdds : byNinki;
    auto rs = DB().query(sql, {race.kaisaibi, race.kaijyoNo, race.raceNo, QString::number(shubetu)});
    std::vector<OddsHyoRec> rows;
    while (rs.next())
        rows.push_back(WorkListRow(shubetu, rs.text(0), rs.real(1), payouts));
    return KaimeOdds(std::move(rows));
}

KaimeAppender::KaimeAppender(KaimeHyo& table) : table_(table) {
    // Since every append goes through this constructor, a busy table raises an Error before
    // anything is added.
    if (KaimeHyoBusy(table))
        throw Error(kSource, 1, QStringLiteral("資金配分の計算中は買目を追加できません。"));
}

void KaimeAppender::reserve(size_t count) { table_.reserve(table_.size() + count); }

AppendResult KaimeAppender::AppendKaime(int shubetu, const QString& kachishiki, const QString& kaime, const KaimeOdds& odds) {
    const OddsHyoRec* row = odds.find(kaime);
    // A code with no odds row is reported to the caller and not appended.
    if (!row)
        return AppendResult::NotFound;
    return AppendRow(shubetu, kachishiki, *row);
}

AppendResult KaimeAppender::AppendRow(int shubetu, const QString& kachishiki, const OddsHyoRec& o) {
    if (!IsShubetu(shubetu))
        throw Error(kSource, 2, QStringLiteral("賭式が正しくありません。"));
    table_.push_back(NewKaimeRow(shubetu, kachishiki, o));
    ++appended_;
    return AppendResult::Appended;
}

bool AppendKaimeCodes(KaimeHyo& table, int shubetu, const QString& kachishiki, const std::vector<QString>& codes,
                      const KaimeOdds& odds) {
    KaimeAppender appender(table);
    appender.reserve(codes.size());
    // Returns whether any code was missing; the found codes are appended either way.
    bool missing = false;
    for (const QString& c : codes)
        if (appender.AppendKaime(shubetu, kachishiki, c, odds) == AppendResult::NotFound)
            missing = true;
    return missing;
}

std::vector<QString> BoxCombinations(int k, const std::vector<int>& horses, int n) {
    n = clampN(n);
    const std::vector<int> b = members(horses, n);
    std::vector<QString> out;
    const size_t s = b.size();
    // Cases 4 and 5 give unordered pairs, 6 ordered pairs, 7 unordered triples and 8 ordered
    // triples. With horses {1, 2, 3} these give 3, 6, 1 and 6 codes; any other type gives none.
    switch (k) {
    case 4:
    case 5:
        for (size_t i = 0; i < s; ++i)
            for (size_t j = i + 1; j < s; ++j)
                out.push_back(code(b[i], b[j]));
        break;
    case 6:
        for (size_t i = 0; i < s; ++i)
            for (size_t j = 0; j < s; ++j)
                if (i != j)
                    out.push_back(code(b[i], b[j]));
        break;
    case 7:
        for (size_t i = 0; i < s; ++i)
            for (size_t j = i + 1; j < s; ++j)
                for (size_t l = j + 1; l < s; ++l)
                    out.push_back(code(b[i], b[j], b[l]));
        break;
    case 8:
        // Reserves exactly s(s−1)(s−2); the guards keep the unsigned subtractions from wrapping
        // when s is 0 or 1.
        out.reserve(s * (s > 0 ? s - 1 : 0) * (s > 1 ? s - 2 : 0));
        for (size_t i = 0; i < s; ++i)
            for (size_t j = 0; j < s; ++j)
                for (size_t l = 0; l < s; ++l)
                    if (i != j && i != l && j != l)
                        out.push_back(code(b[i], b[j], b[l]));
        break;
    default: break;
    }
    return out;
}

std::vector<QString> NagashiCombinations(int k, const std::vector<int>& axes, int n) {
    n = clampN(n);
    // axis marks the chosen axis horses; the partner horses range over every horse from 1 to n.
    const auto axis = flags(members(axes, n));
    std::vector<QString> out;
    switch (k) {
    case 4:
    case 5:
        // Every pair holding at least one axis horse is formed, each once: with axis {1} and n = 4
        // this gives 0102, 0103 and 0104.
        for (int a = 1; a <= n; ++a)
            for (int b = a + 1; b <= n; ++b)
                if (axis[size_t(a)] || axis[size_t(b)])
                    out.push_back(code(a, b));
        break;
    case 6:
        // Ordered pairs put the axis horse first: with axis 2 and n = 3 this gives 0201 and 0203.
        for (int a = 1; a <= n; ++a)
            if (axis[size_t(a)])
                for (int b = 1; b <= n; ++b)
                    if (b != a)
                        out.push_back(code(a, b));
        break;
    case 7:
        for (int a = 1; a <= n; ++a)
            for (int b = a + 1; b <= n; ++b)
                for (int c = b + 1; c <= n; ++c)
                    if (axis[size_t(a)] || axis[size_t(b)] || axis[size_t(c)])
                        out.push_back(code(a, b, c));
        break;
    case 8:
        // The axis horse wins, and the other two are any ordered pair of the rest: one axis with n
        // = 4 gives 3 × 2 = 6 codes.
        for (int a = 1; a <= n; ++a)
            if (axis[size_t(a)])
                for (int b = 1; b <= n; ++b)
                    for (int c = 1; c <= n; ++c)
                        if (b != a && c != a && c != b)
                            out.push_back(code(a, b, c));
        break;
    default: break;
    }
    return out;
}

std::vector<QString> ChakujyunCombinations(int k, const std::array<std::vector<int>, 3>& columns, int n) {
    n = clampN(n);
    const std::vector<int> f1 = members(columns[0], n), f2 = members(columns[1], n), f3 = members(columns[2], n);
    std::vector<QString> out;
    // The unordered types form each set of horses at its first arrangement in loop order.
    constexpr int kSide = kMaxUma + 1;
    // There are 19³ = 6859 flags, indexed by (a, b, c); pairs use c = 0.
    std::vector<bool> formed(size_t(kSide * kSide * kSide), false);
    const auto first = [&](int a, int b, int c) {
        const size_t at = size_t((a * kSide + b) * kSide + c);
        if (formed[at])
            return false;
        formed[at] = true;
        return true;
    };
    for (int x : f1)
        for (int y : f2) {
            // A horse chosen in two columns cannot take both places, so that arrangement is
            // skipped.
            if (y == x)
                continue;
            switch (k) {
            case 4:
            case 5: {
                // Unordered pairs are sorted low to high, so 3 first with 1 second and 1 first
                // with 3 second both give a single 0103.
                const int lo = std::min(x, y), hi = std::max(x, y);
                if (first(lo, hi, 0))
                    out.push_back(code(lo, hi));
                break;
            }
            case 6: out.push_back(code(x, y)); break;
            case 7:
            case 8:
                for (int z : f3) {
                    if (z == x || z == y)
                        continue;
                    // 3連単 keeps the column order; 3連複 sorts and deduplicates, so columns {1,2},
                    // {1,2}, {3} give 010203 only once.
                    if (IsOrderedType(k)) {
                        out.push_back(code(x, y, z));
                        continue;
                    }
                    int h[3] = {x, y, z};
                    std::sort(h, h + 3);
                    if (first(h[0], h[1], h[2]))
                        out.push_back(code(h[0], h[1], h[2]));
                }
                break;
            default: break;
            }
        }
    return out;
}

bool MakeBoxKaime(KaimeHyo& table, const RaceKey& race, const KaimeBuildInput& in, const KaimeWarn& warn) {
    return build("MakeBoxKaime", table, race, in, warn, false, [&](const KaimeOdds& odds) {
        const QString none = IsTripleType(in.shubetu) ? QStringLiteral("３馬以上チェックしてください。") : QStringLiteral("２馬以上チェックしてください。");
        return appendFormed(table, in, odds, BoxCombinations(in.shubetu, in.horses, in.umaSuu), none, warn);
    });
}

bool MakeNagashiKaime(KaimeHyo& table, const RaceKey& race, const KaimeBuildInput& in, const KaimeWarn& warn) {
    return build("MakeNagashiKaime", table, race, in, warn, false, [&](const KaimeOdds& odds) {
        return appendFormed(table, in, odds, NagashiCombinations(in.shubetu, in.horses, in.umaSuu),
                            QStringLiteral("馬番をチェックしてください。"), warn);
    });
}

bool MakeChakujyunKaime(KaimeHyo& table, const RaceKey& race, const KaimeBuildInput& in, const KaimeWarn& warn) {
    return build("MakeChakujyunKaime", table, race, in, warn, true, [&](const KaimeOdds& odds) {
        return appendFormed(table, in, odds, ChakujyunCombinations(in.shubetu, in.columns, in.umaSuu),
                            QStringLiteral("正しい組合せをチェックしてください。"), warn);
    });
}

bool MakeNinkiKaime(KaimeHyo& table, const RaceKey& race, int k, const QString& name, int from, int to, bool oddsHyoEmpty,
                    const KaimeWarn& warn) {
    // The caller's flag for an empty odds table is checked before anything else.
    if (oddsHyoEmpty) {
        warn(kMsgNoOdds);
        return false;
    }
    if (to < from) {
        warn(QStringLiteral("人気順位の範囲指定が不正です。"));
        return false;
    }
    // An invalid type or missing odds returns false with no warning.
    if (!IsShubetu(k))
        return false;
    const KaimeOdds odds = LoadKaimeOdds(race, k, KaimeOrder::Ninki);
    if (odds.empty())
        return false;
    KaimeAppender appender(table);
    const auto& rows = odds.rows();
    // Ranks are 1-based positions in popularity order. A from below 1 starts at 1, and the loop
    // stops at the row count: from 3 to 5 with 4 rows appends rows 3 and 4.
    for (int rank = std::max(from, 1); rank <= to && rank <= int(rows.size()); ++rank)
        appender.AppendRow(k, name, rows[size_t(rank - 1)]);
    return true;
}

bool MakeOddsKaime(KaimeHyo& table, const RaceKey& race, int k, const QString& name, Money from, Money to,
                   const KaimeWarn& warn) {
    if (to < from) {
        warn(QStringLiteral("オッズの範囲指定が不正です。"));
        return false;
    }
    if (!IsShubetu(k))
        return false;
    const KaimeOdds odds = LoadKaimeOdds(race, k, KaimeOrder::Odds);
    if (odds.empty())
        return false;
    KaimeAppender appender(table);
    for (const OddsHyoRec& r : odds.rows()) {
        // NumberText throws on odds text it cannot parse; both bounds of the range are inclusive.
        const Money o = NumberText(r.Odds1);
        if (from <= o && o <= to)
            appender.AppendRow(k, name, r);
    }
    return true;
}

bool MakeDMKaime(KaimeHyo& table, const RaceKey& race, int k, const QString& name, int from, int to, const KaimeWarn& warn) {
    if (to < from) {
        warn(QStringLiteral("DM順位の範囲指定が不正です。"));
        return false;
    }
    // Only 単勝 and 複勝 take forecast ranks per horse; any other type returns false with no warning.
    if (!IsSingleHorseType(k))
        return false;
    const KaimeOdds odds = LoadKaimeOdds(race, k, KaimeOrder::Odds);
    if (odds.empty())
        return false;
    // The horses with a forecast rank, by rank as a number, then horse number.
    struct Ranked {
        int rank;
        QString umaban;
    };
    std::vector<Ranked> ranked;
    auto rs = DB().query(QStringLiteral("SELECT Umaban, DMJyuni FROM UMA_RACE WHERE Year = ? AND MonthDay = ? AND JyoCD = ? "
                                        "AND RaceNum = ? ORDER BY Umaban"),
                         {race.year(), race.monthDay(), race.kaijyoNo, race.raceNo});
    while (rs.next()) {
        const QString uma = rs.str(0).trimmed();
        const QString dm = rs.str(1).trimmed();
        bool ok = false;
        const int rank = dm.toInt(&ok);
        // Skips "00", empty horse numbers, and ranks that are not numeric or not positive.
        if (uma == QLatin1String("00") || uma.isEmpty() || !ok || rank <= 0)
            continue;
        ranked.push_back({rank, uma});
    }
    rs.close();
    if (ranked.empty()) {
        warn(QStringLiteral("DM予想順位の情報が取得されていません。"));
        return false;
    }
    // The stable sort keeps the query's horse-number order among equal ranks.
    std::stable_sort(ranked.begin(), ranked.end(), [](const Ranked& a, const Ranked& b) { return a.rank < b.rank; });
    std::vector<QString> taken;
    // Positions are taken, not rank values: ranks {1, 1, 3} fill positions 1 to 3, so from 2 to 2
    // takes the second horse ranked 1.
    for (int pos = std::max(from, 1); pos <= to && pos <= int(ranked.size()); ++pos)
        taken.push_back(ranked[size_t(pos - 1)].umaban);
    if (taken.empty()) {
        warn(QStringLiteral("該当のDM予想順位の情報がありません。"));
        return false;
    }
    // The horse numbers are used unchanged as 単勝 or 複勝 codes; any code with no odds row brings the
    // leave-out warning.
    if (AppendKaimeCodes(table, k, name, taken, odds))
        warn(kMsgKetsujyo);
    return true;
}

}  // namespace koravel
