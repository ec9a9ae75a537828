#include "betting/KaimeHyo.h"

#include "platform/Error.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace koravel {

KaimeHyo gKaimeHyo;
short gKaimeIndex = 0;
Money gKonyuKin;

const QString kMsgUnit = QStringLiteral("馬券１単位の金額を選択してください。");
const QString kMsgToshiKin = QStringLiteral("投資総額の金額が不正です。");
const QString kMsgRieki = QStringLiteral("資金配分の金額(損失金額、利益予定金額)が不正です。");
const QString kMsgKaisyu = QStringLiteral("調整平均回収率が100%を超えるように買目を選択してください。");

namespace {

const QString kSource = QStringLiteral("basKoravel.CalcHaibun");
const Money kOne = Money::FromWhole(1);
const Money kHundred = Money::FromWhole(100);

// An amount as it stands, thousands grouped and its decimals kept: "12,000", "100.5".
QString amountText(Money amount) {
    const QString plain = amount.toString();
    const qsizetype point = plain.indexOf(u'.');
    if (point < 0)
        return FormatYen(amount);
    const Money whole = Money::FromRaw(amount.raw() - amount.raw() % Money::kScale);
    const QString sign = amount.raw() < 0 && whole.isZero() ? QStringLiteral("-") : QString();
    return sign + FormatYen(whole) + plain.mid(point);
}

[[noreturn]] void tooLarge() {
    throw Error(kSource, 6, QStringLiteral("金額が扱える範囲を超えました。"));
}

// A quotient rounded to four decimals, ties to even.
Money round4(double value) {
    const auto v = Money::FromDouble(value);
    if (!v)
        tooLarge();
    return *v;
}

// 100 x (value rounded to a whole number, ties to even).
Money hundreds(double value) {
    if (!std::isfinite(value) || std::fabs(value) > 9.0e12)
        tooLarge();
    return Money::FromWhole(static_cast<std::int64_t>(std::nearbyint(value)) * 100);
}

// A loss or profit box: its value rounded to a whole number, 0 when it is not a number;
// nothing for a number too large to hold.
std::optional<Money> wholeOrZero(const QString& text) {
    if (const auto v = ParseYenText(text))
        return v->roundedWhole();
    if (IsYenNumber(text))
        return std::nullopt;
    return Money();
}

// L + R of the loss-recovery method; nothing when a box or their sum is too large to hold.
std::optional<Money> goalOf(const HaibunInputs& in) {
    const auto lost = wholeOrZero(in.lostKin);
    const auto rieki = wholeOrZero(in.rieki);
    std::int64_t sum = 0;
    if (!lost || !rieki || __builtin_add_overflow(lost->raw(), rieki->raw(), &sum))
        return std::nullopt;
    return Money::FromRaw(sum);
}

Money goalOrThrow(const HaibunInputs& in) {
    const auto goal = goalOf(in);
    if (!goal)
        tooLarge();
    return *goal;
}

// The tables whose allocation is running.
std::vector<const KaimeHyo*>& running() {
    static std::vector<const KaimeHyo*> tables;
    return tables;
}

using Running = KaimeHyoLock;

void setAmounts(KaimeHyo& table, Money amount) {
    for (KaimeHyoRec& r : table) {
        r.KonyuKin = amount.toString();
        r.Haraimodoshi.clear();
    }
}

void setAmount(KaimeHyoRec& r, Money amount) {
    r.KonyuKin = amount.toString();
    r.Haraimodoshi = HaraimodoshiOf(r.HaraiTanka, amount);
}

__extension__ typedef __int128 Wide;

constexpr std::int64_t kStep = 100 * Money::kScale;  // 100 yen, raw

// The return factor of a row in the top-up: purchase odds x b, or 100 without purchase odds.
Money returnFactor(const KaimeHyoRec& r, Money b) {
    const Money k = NumberText(r.KonyuOdds);
    return k.isZero() ? kHundred : k * b;
}

// Whether the top-up can satisfy every row: the sum over the rows of 1 / return factor must
// be below 1. Each term is bounded below and above in units of 2^-100, so the test is exact
// except within rows x 2^-100 of 1; there the amounts needed pass any amount Money holds,
// and the table counts as one that cannot end.
bool topUpCanEnd(const KaimeHyo& table, Money b) {
    constexpr Wide kOneUnit = Wide(1) << 100;
    Wide upper = 0;
    for (const KaimeHyoRec& r : table) {
        const std::int64_t q = returnFactor(r, b).raw();
        if (q <= Money::kScale)  // a term of 1 or more
            return false;
        const Wide scaled = Wide(Money::kScale) * kOneUnit;
        upper += scaled / q + 1;
        if (upper >= kOneUnit)
            return false;
    }
    return true;
}

// "0.00" of a rate, ties to even.
QString hundredths(double value) {
    const std::int64_t cents = static_cast<std::int64_t>(std::nearbyint(value * 100));
    const std::int64_t magnitude = cents < 0 ? -cents : cents;
    QString text = QString::number(magnitude / 100) + u'.' + QStringLiteral("%1").arg(magnitude % 100, 2, 10, QLatin1Char('0'));
    return cents < 0 ? u'-' + text : text;
}

}  // namespace

KaimeHyoLock::KaimeHyoLock(const KaimeHyo& table) : table_(&table) { running().push_back(table_); }
KaimeHyoLock::~KaimeHyoLock() { running().erase(std::find(running().begin(), running().end(), table_)); }

bool KaimeHyoBusy(const KaimeHyo& table) {
    return std::find(running().begin(), running().end(), &table) != running().end();
}

QString HaraimodoshiOf(const QString& haraiTanka, Money amount) {
    if (haraiTanka.isEmpty())
        return QString();
    // amount / 100 is exact for whole yen and cents.
    return (NumberText(haraiTanka) * (amount * Money::FromRaw(100))).toString();
}

void TakeLatestOdds(KaimeHyo& table) {
    for (KaimeHyoRec& r : table) {
        r.KonyuOdds = r.SaishinOdds;
        r.OddsHendo = QStringLiteral("－");
    }
}

HaibunResult CalcHaibun(KaimeHyo& table, HaibunInputs in, const HaibunHooks& hooks) {
    HaibunResult out;
    if (KaimeHyoBusy(table))
        return out;
    out.ran = true;
    if (table.empty())
        return out;
    const Running lock(table);
    const auto warn = [&](const QString& text) {
        out.warning = text;
        if (hooks.warn)
            hooks.warn(text);
    };
    const auto refuse = [&](const QString& text) {
        warn(text);
        setAmounts(table, Money());
    };

    switch (in.method) {
    case kHaibunKinto: {
        if (!in.unit) {
            warn(kMsgUnit);
            out.unitDefaulted = true;
            in.unit = kHundred;
        }
        for (KaimeHyoRec& r : table)
            setAmount(r, *in.unit);
        break;
    }
    case kHaibunSogaku: {
        Money s;
        for (const KaimeHyoRec& r : table) {
            const Money o = NumberText(r.SaishinOdds);
            s += o < kOne ? kOne : round4(1.0 / o.toDouble());
        }
        auto total = ParseYenText(in.toshiKin);
        if (!total) {
            out.toshiKinText = QStringLiteral("0");
            total = Money();
        }
        if (s.isZero()) {
            setAmounts(table, kHundred);
        } else if (s < kOne) {
            if (*total <= Money()) {
                refuse(kMsgToshiKin);
                break;
            }
            for (KaimeHyoRec& r : table) {
                const Money k = NumberText(r.KonyuOdds);
                Money amount = kHundred;
                if (!k.isZero()) {
                    amount = hundreds(total->toDouble() / 100 * (1.0 / k.toDouble()) / s.toDouble());
                    if (amount.isZero())
                        amount = kHundred;
                }
                setAmount(r, amount);
            }
        } else {
            refuse(kMsgKaisyu);
        }
        break;
    }
    case kHaibunRuison: {
        const Money b = ChoseiRitu(in.choseiPer);
        Money c;
        for (const KaimeHyoRec& r : table) {
            const Money ob = NumberText(r.SaishinOdds) * b;
            c += ob < kOne ? kOne : round4(1.0 / ob.toDouble());
        }
        if (c.isZero()) {
            setAmounts(table, kHundred);
            break;
        }
        if (!(c < kOne)) {
            refuse(kMsgKaisyu);
            break;
        }
        // A loss or profit too large to hold is a bad amount, not 0.
        const auto goal = goalOf(in);
        if (!goal) {
            refuse(kMsgRieki);
            break;
        }
        const Money f = round4(goal->toDouble() / (1.0 / c.toDouble() - 1.0));
        if (f <= Money()) {
            refuse(kMsgRieki);
            break;
        }
        // Rows kept at purchase odds below their latest odds can make recovery impossible:
        // then no top-up would ever end.
        if (!topUpCanEnd(table, b)) {
            refuse(kMsgKaisyu);
            break;
        }
        for (KaimeHyoRec& r : table) {
            const Money k = NumberText(r.KonyuOdds);
            setAmount(r, k.isZero() ? kHundred
                                    : hundreds(f.toDouble() / 100 * (1.0 / k.toDouble()) * b.toDouble() / c.toDouble()));
        }
        // The top-up, in slices with window events let run before each.
        for (;;) {
            if (hooks.yield)
                hooks.yield(in);
            // The rows, the boxes and the factor may have changed while events ran.
            if (!goalOf(in)) {
                refuse(kMsgRieki);
                break;
            }
            if (!topUpCanEnd(table, ChoseiRitu(in.choseiPer))) {
                refuse(kMsgKaisyu);
                break;
            }
            const TopUpRun run = RunRuisonKaishu(table, in, hooks.slice);
            out.passes += run.passes;
            if (run.end == TopUpRun::Endless) {
                refuse(kMsgKaisyu);
                break;
            }
            if (run.end == TopUpRun::Ended)
                break;
        }
        break;
    }
    default:
        break;
    }
    return out;
}

short StepRuisonKaishu(KaimeHyo& table, const HaibunInputs& in) {
    const Money b = ChoseiRitu(in.choseiPer);
    const Money goal = goalOrThrow(in);
    Money total;
    for (const KaimeHyoRec& r : table)
        total += NumberText(r.KonyuKin);
    short raised = 0;
    for (KaimeHyoRec& r : table) {
        const Money amount = NumberText(r.KonyuKin);
        if (returnFactor(r, b) * amount - total < goal) {
            setAmount(r, amount + kHundred);
            raised = 1;
        }
    }
    return raised;
}

// A pass raises row i when its slack s_i = q_i x a_i - total - goal is below 0 (q_i its
// return factor, a_i its amount). While the same n rows are raised, each pass adds
// 100 x q_i - 100 x n to the slack of a raised row and -100 x n to that of any other, so
// the number of passes until the first row changes side follows from the slacks directly.
// A product q_i x a_i rounds only in the part from a_i's fraction: 100-yen steps add exactly.
//
// Rows that take turns make such runs short. When the last runs repeat the ones before
// them, the same sequence is taken as many times over as every row's slack, moving by the
// same amount each time, keeps to the side it had in each run.
TopUpRun RunRuisonKaishu(KaimeHyo& table, const HaibunInputs& in, std::int64_t work) {
    constexpr Wide kMax = std::numeric_limits<std::int64_t>::max();
    constexpr Wide kFar = Wide(1) << 120;  // past any slack or step a table can reach
    constexpr size_t kLongestCycle = 8;    // runs in a repeating sequence, at most
    const Money b = ChoseiRitu(in.choseiPer);
    const Money goal = goalOrThrow(in);
    struct Row {
        std::int64_t q = 0;      // return factor, raw
        std::int64_t start = 0;  // amount when the run began, raw
        Wide amount = 0;         // amount, raw
        Wide slack = 0;          // q x amount - total - goal, raw
    };
    const size_t count = table.size();
    std::vector<Row> rows(count);
    Money total;
    for (size_t i = 0; i < count; ++i) {
        rows[i].q = returnFactor(table[i], b).raw();
        rows[i].start = NumberText(table[i].KonyuKin).raw();
        rows[i].amount = rows[i].start;
        total += Money::FromRaw(rows[i].start);
    }
    for (Row& r : rows)
        r.slack = Wide((Money::FromRaw(r.q) * Money::FromRaw(r.start) - total).raw()) - goal.raw();

    // The runs taken last, newest at the back: which rows each raised, for how many passes.
    struct Past {
        std::vector<std::uint8_t> raised;
        Wide passes = 0;
        Wide n = 0;
        std::uint64_t key = 0;
    };
    // The last 2 x kLongestCycle runs, oldest first.
    class Ring {
    public:
        explicit Ring(size_t rows) : slots_(2 * kLongestCycle) {
            for (Past& p : slots_)
                p.raised.resize(rows);
        }
        size_t size() const { return used_; }
        const Past& operator[](size_t k) const { return slots_[(head_ + k) % slots_.size()]; }
        // The slot of a new run at the end, the oldest run dropped when all are taken.
        Past& add() {
            if (used_ == slots_.size()) {
                head_ = (head_ + 1) % slots_.size();
                --used_;
            }
            ++used_;
            return slots_[(head_ + used_ - 1) % slots_.size()];
        }
        void clear() { head_ = used_ = 0; }

    private:
        std::vector<Past> slots_;
        size_t head_ = 0, used_ = 0;
    } past(count);
    size_t quiet = 0;                 // runs to take before looking for a repetition again
    size_t misses = 0;                // repetitions looked for in vain since the last one taken

    TopUpRun run;
    run.end = TopUpRun::Paused;
    Wide sum = total.raw();
    const auto checkRow = [&](const Row& r) {
        if (r.amount > kMax || r.amount * r.q / Money::kScale > kMax)
            tooLarge();
    };
    // How many repetitions from now keep a value of A + j x D (j = 0, 1, ...) below 0, or at
    // 0 and above; -1 for all of them.
    const auto below = [](Wide a, Wide d) -> Wide { return a >= 0 ? 0 : d <= 0 ? -1 : (-a + d - 1) / d; };
    const auto notBelow = [](Wide a, Wide d) -> Wide { return a < 0 ? 0 : d >= 0 ? -1 : a / -d + 1; };
    const auto fewer = [](Wide k, Wide limit) { return limit < 0 ? k : k < 0 ? limit : std::min(k, limit); };

    // Takes the last `length` runs again as often as they repeat exactly; false when they
    // do not repeat even once. Sets `endless` when they would repeat for ever.
    const auto repeat = [&](size_t length, bool& endless) {
        const size_t first = past.size() - length;
        // The slack's move over the sequence and the passes that raise the row in it.
        const auto moveOf = [&](size_t i, Wide& up) {
            Wide d = 0;
            up = 0;
            for (size_t k = first; k < past.size(); ++k) {
                const Past& p = past[k];
                d += p.passes * ((p.raised[i] ? Wide(rows[i].q) * 100 : 0) - p.n * kStep);
                up += p.raised[i] ? p.passes : 0;
            }
            return d;
        };
        Wide times = -1;
        for (size_t i = 0; i < count && times != 0; ++i) {
            const Row& r = rows[i];
            Wide up = 0;
            const Wide d = moveOf(i, up);
            // Each run's first and last pass must raise the row as before (the slack moves
            // one way within a run).
            Wide at = r.slack;
            for (size_t k = first; k < past.size() && times != 0; ++k) {
                const Past& p = past[k];
                const Wide step = (p.raised[i] ? Wide(r.q) * 100 : 0) - p.n * kStep;
                const Wide last = at + (p.passes - 1) * step;
                times = p.raised[i] ? fewer(fewer(times, below(at, d)), below(last, d))
                                    : fewer(fewer(times, notBelow(at, d)), notBelow(last, d));
                at += p.passes * step;
            }
        }
        if (times < 0) {
            endless = true;
            return false;
        }
        if (times == 0)
            return false;
        Wide passes = 0, fall = 0;
        for (size_t k = first; k < past.size(); ++k) {
            passes += past[k].passes;
            fall += past[k].passes * past[k].n * kStep;
        }
        if (times > kFar / (passes + fall))
            tooLarge();
        for (size_t i = 0; i < count; ++i) {
            Wide up = 0;
            const Wide d = moveOf(i, up);
            if (d != 0 && times > kFar / (d < 0 ? -d : d))
                tooLarge();
            if (up > 0 && times > kMax / (up * kStep))
                tooLarge();
            rows[i].slack += times * d;
            rows[i].amount += times * up * kStep;
            checkRow(rows[i]);
        }
        sum += times * fall;
        if (sum > kMax)
            tooLarge();
        run.passes += std::int64_t(times * passes);
        return true;
    };

    for (std::int64_t looked = 0; looked < std::max<std::int64_t>(work, 1); looked += std::int64_t(count) + 1) {
        Past& now = past.add();
        now.n = 0;
        now.key = 0;
        for (size_t i = 0; i < count; ++i) {
            now.raised[i] = rows[i].slack < 0;
            now.n += now.raised[i];
            if (now.raised[i])
                now.key = (now.key ^ (i + 1)) * 0x9E3779B97F4A7C15ull;
        }
        ++run.passes;
        if (now.n == 0) {
            run.end = TopUpRun::Ended;
            break;
        }
        // The passes until a row changes side; at least one, this pass.
        const Wide fall = now.n * kStep;
        Wide m = 0;
        for (const Row& r : rows) {
            Wide j = 0;
            if (r.slack < 0) {
                const Wide rise = Wide(r.q) * 100 - fall;
                if (rise <= 0)
                    continue;  // stays raised while the same rows are
                j = (-r.slack + rise - 1) / rise;
            } else {
                j = r.slack / fall + 1;
            }
            if (m == 0 || j < m)
                m = j;
        }
        if (m == 0) {
            --run.passes;
            run.end = TopUpRun::Endless;
            break;
        }
        if (m > kMax / kStep)
            tooLarge();
        for (Row& r : rows) {
            if (r.slack < 0) {
                r.amount += m * kStep;
                r.slack += m * (Wide(r.q) * 100 - fall);
                checkRow(r);
            } else {
                r.slack -= m * fall;
            }
        }
        sum += m * fall;
        if (sum > kMax)
            tooLarge();
        run.passes += std::int64_t(m) - 1;

        now.passes = m;
        now.key ^= std::uint64_t(m) * 0xC2B2AE3D27D4EB4Full;
        if (quiet > 0)
            --quiet;
        for (size_t length = 1; quiet == 0 && 2 * length <= past.size(); ++length) {
            const size_t end = past.size();
            bool same = true;
            for (size_t k = 0; k < length && same; ++k) {
                const Past& a = past[end - 1 - k];
                const Past& c = past[end - 1 - length - k];
                same = a.key == c.key && a.passes == c.passes && a.n == c.n && a.raised == c.raised;
            }
            if (!same)
                continue;
            bool endless = false;
            if (repeat(length, endless)) {
                past.clear();
                misses = 0;
                break;
            }
            if (endless) {
                run.end = TopUpRun::Endless;
                break;
            }
            // Not repeating after all: look again later, and later still after each miss.
            quiet = std::min<size_t>(length << std::min<size_t>(misses, 10), 1024);
            ++misses;
        }
        if (run.end == TopUpRun::Endless)
            break;
    }
    for (size_t i = 0; i < count; ++i)
        if (rows[i].amount != rows[i].start)
            setAmount(table[i], Money::FromRaw(std::int64_t(rows[i].amount)));
    return run;
}

KaimeGokei KaimeGokeiOf(const KaimeHyo& table, int choseiPer) {
    const Money b = ChoseiRitu(choseiPer);
    Money e, d, stake, payout;
    for (const KaimeHyoRec& r : table) {
        const Money o = NumberText(r.SaishinOdds);
        if (!o.isZero()) {
            e += round4(1.0 / o.toDouble());
            const Money ob = o * b;
            d += ob < kOne ? kOne : round4(1.0 / ob.toDouble());
        }
        stake += NumberText(r.KonyuKin);
        if (!r.Haraimodoshi.isEmpty())
            payout += NumberText(r.Haraimodoshi);
    }
    const QString percent = QStringLiteral(" %");
    const QString yen = QStringLiteral(" 円");
    KaimeGokei g;
    g.KaimeSuu = QString::number(table.size()) + QStringLiteral(" 点");
    const bool none = e.isZero();
    g.KaisyuRitu = (none ? QStringLiteral("0.00") : hundredths(100.0 / e.toDouble())) + percent;
    g.ChoseiKaisyuRitu = (none || d.isZero() ? QStringLiteral("0.00") : hundredths(100.0 / d.toDouble())) + percent;
    g.TotalToshikin = FormatYen(stake) + yen;
    g.TotalHaraimodoshi = FormatYen(payout) + yen;
    g.Shushi = FormatYen(payout - stake) + yen;
    return g;
}

KaimeHyoLine KaimeHyoLineOf(const KaimeHyoRec& r, int index, int choseiPer) {
    static const QString kNone = QStringLiteral("-.--");
    static const QString kZero = QStringLiteral("0");
    KaimeHyoLine line;
    line.No = QString::number(index + 1);
    line.Kachishiki = r.Kachishiki;
    line.Kaime = KaimeDisplay(ShubetuOf(r.Kachishiki), r.Kaime);
    const auto konyu = r.KonyuOdds < kZero ? std::nullopt : Money::Parse(r.KonyuOdds);
    line.KonyuOdds = konyu ? FormatTenths(*konyu) : kNone;
    if (konyu) {
        const Money adjusted = *konyu * ChoseiRitu(choseiPer);
        line.ChoseiOdds = adjusted < kOne ? QStringLiteral("1.0") : FormatTenths(adjusted);
    } else {
        line.ChoseiOdds = kNone;
    }
    const auto saishin = r.SaishinOdds < kZero ? std::nullopt : Money::Parse(r.SaishinOdds);
    line.SaishinOdds = saishin ? FormatTenths(*saishin) : kNone;
    line.OddsHendo = r.OddsHendo;
    // As stored, never rounded: a fraction the vote refuses is seen.
    if (const auto kin = Money::Parse(r.KonyuKin))
        line.KonyuKin = amountText(*kin);
    else
        line.KonyuKin = r.KonyuKin;
    if (const auto back = Money::Parse(r.Haraimodoshi))
        line.Haraimodoshi = FormatYenOrBlank(*back);
    else
        line.Haraimodoshi = r.Haraimodoshi;
    if (!r.HaraiTanka.isEmpty() && r.HaraiTanka != kZero)
        line.colour = r.HenkanFlag == QLatin1String("1") ? LineColour::Blue : LineColour::Red;
    return line;
}

bool SortKaimeByOdds(KaimeHyo& table) {
    if (KaimeHyoBusy(table))
        return false;
    // Rows without purchase odds go last.
    const auto key = [](const KaimeHyoRec& r) {
        const Money k = Money::Parse(r.KonyuOdds).value_or(Money());
        return std::pair{k.isZero(), k};
    };
    std::stable_sort(table.begin(), table.end(), [&](const KaimeHyoRec& a, const KaimeHyoRec& b) { return key(a) < key(b); });
    return true;
}

bool SortKaimeByKaime(KaimeHyo& table) {
    if (KaimeHyoBusy(table))
        return false;
    std::stable_sort(table.begin(), table.end(), [](const KaimeHyoRec& a, const KaimeHyoRec& b) {
        if (a.Shubetu != b.Shubetu)
            return a.Shubetu < b.Shubetu;
        return a.Kaime < b.Kaime;
    });
    return true;
}

bool ClearKaimeHyo(KaimeHyo& table) {
    if (KaimeHyoBusy(table))
        return false;
    table.clear();
    return true;
}

}  // namespace koravel
