#include "betting/RuisonKaishu.h"

#include "platform/Error.h"

#include <algorithm>
#include <limits>

namespace koravel {

namespace {

__extension__ typedef __int128 Wide;

const Money kHundred = Money::FromWhole(100);
constexpr std::int64_t kStep = 100 * Money::kScale;  // 100 yen, raw
constexpr Wide kMax = std::numeric_limits<std::int64_t>::max();
constexpr Wide kFar = Wide(1) << 120;  // past any slack or step a table can reach
constexpr size_t kLongestCycle = 8;    // runs in a repeating sequence, at most

// A loss or profit box: its value rounded to a whole number, 0 when it is not a number;
// nothing for a number too large to hold.
std::optional<Money> wholeOrZero(const QString& text) {
    if (const auto v = ParseYenText(text))
        return v->roundedWhole();
    if (IsYenNumber(text))
        return std::nullopt;
    return Money();
}

Money goalOrThrow(const HaibunInputs& in) {
    const auto goal = RuisonGoal(in);
    if (!goal)
        HaibunTooLarge();
    return *goal;
}

// The return factor of a row in the top-up: purchase odds x b, or 100 without purchase odds.
Money returnFactor(const KaimeHyoRec& r, Money b) {
    const Money k = NumberText(r.KonyuOdds);
    return k.isZero() ? kHundred : k * b;
}

// How many repetitions from now keep a value of A + j x D (j = 0, 1, ...) below 0, or at
// 0 and above; -1 for all of them.
Wide below(Wide a, Wide d) { return a >= 0 ? 0 : d <= 0 ? -1 : (-a + d - 1) / d; }
Wide notBelow(Wide a, Wide d) { return a < 0 ? 0 : d >= 0 ? -1 : a / -d + 1; }
// The smaller count, -1 standing for all.
Wide fewer(Wide k, Wide limit) { return limit < 0 ? k : k < 0 ? limit : std::min(k, limit); }

// Passes in a row that raised the same rows.
struct Run {
    std::vector<std::uint8_t> raised;  // by row
    Wide passes = 0;
    Wide n = 0;             // rows raised
    std::uint64_t key = 0;  // of the rows raised and the passes, to tell runs apart quickly

    bool operator==(const Run& o) const { return key == o.key && passes == o.passes && n == o.n && raised == o.raised; }
};

// The last 2 x kLongestCycle runs, oldest first.
class Runs {
public:
    explicit Runs(size_t rows) : slots_(2 * kLongestCycle) {
        for (Run& r : slots_)
            r.raised.resize(rows);
    }
    size_t size() const { return used_; }
    const Run& operator[](size_t k) const { return slots_[(head_ + k) % slots_.size()]; }
    // The slot of a new run at the end, the oldest run dropped when all are taken.
    Run& add() {
        if (used_ == slots_.size()) {
            head_ = (head_ + 1) % slots_.size();
            --used_;
        }
        ++used_;
        return slots_[(head_ + used_ - 1) % slots_.size()];
    }
    void clear() { head_ = used_ = 0; }

private:
    std::vector<Run> slots_;
    size_t head_ = 0, used_ = 0;
};

// A pass raises row i when its slack s_i = q_i x a_i - total - goal is below 0 (q_i its
// return factor, a_i its amount). While the same n rows are raised, each pass adds
// 100 x q_i - 100 x n to the slack of a raised row and -100 x n to that of any other, so
// the number of passes until the first row changes side follows from the slacks directly.
// A product q_i x a_i rounds only in the part from a_i's fraction: 100-yen steps add exactly.
//
// Rows that take turns make such runs short. When the last runs repeat the ones before
// them, the same sequence is taken as many times over as every row's slack, moving by the
// same amount each time, keeps to the side it had in each run.
class TopUp {
public:
    TopUp(const KaimeHyo& table, const HaibunInputs& in);
    // Runs until a pass raises nothing or about `work` rows have been looked at.
    TopUpRun run(std::int64_t work);
    // Writes the amounts that changed into the table.
    void store(KaimeHyo& table) const;

private:
    struct Row {
        std::int64_t q = 0;      // return factor, raw
        std::int64_t start = 0;  // amount when the run began, raw
        Wide amount = 0;         // amount, raw
        Wide slack = 0;          // q x amount - total - goal, raw
    };

    // Notes in `now` the rows the next pass raises; false when it raises none.
    bool noteRaised(Run& now) const;
    // The passes until a row changes side: at least 1, this pass; 0 when none ever does.
    Wide passesUntilTurn(Wide n) const;
    // Takes m passes that raise the rows of `now`.
    void takePasses(Run& now, Wide m);
    // Takes the last runs again where they repeat the ones before them; false when they
    // would repeat for ever.
    bool takeRepetitions();
    // How often the last `length` runs repeat exactly from here: 0 not once, -1 for ever.
    Wide timesRepeated(size_t length) const;
    void repeat(size_t length, Wide times);
    // The slack's move of row i over the runs from `first` on; `up`, the passes that raise it.
    Wide moveOf(size_t i, size_t first, Wide& up) const;
    void checkRow(const Row& r) const;
    void checkSum() const;

    std::vector<Row> rows_;
    Runs past_;
    size_t quiet_ = 0;   // runs to take before looking for a repetition again
    size_t misses_ = 0;  // repetitions looked for in vain since the last one taken
    Wide sum_ = 0;       // the total stake, raw
    std::int64_t passes_ = 0;
};

TopUp::TopUp(const KaimeHyo& table, const HaibunInputs& in) : rows_(table.size()), past_(table.size()) {
    const Money b = ChoseiRitu(in.choseiPer);
    const Money goal = goalOrThrow(in);
    Money total;
    for (size_t i = 0; i < rows_.size(); ++i) {
        rows_[i].q = returnFactor(table[i], b).raw();
        rows_[i].start = NumberText(table[i].KonyuKin).raw();
        rows_[i].amount = rows_[i].start;
        total += Money::FromRaw(rows_[i].start);
    }
    for (Row& r : rows_)
        r.slack = Wide((Money::FromRaw(r.q) * Money::FromRaw(r.start) - total).raw()) - goal.raw();
    sum_ = total.raw();
}

TopUpRun TopUp::run(std::int64_t work) {
    TopUpRun::End end = TopUpRun::Paused;
    for (std::int64_t looked = 0; looked < std::max<std::int64_t>(work, 1); looked += std::int64_t(rows_.size()) + 1) {
        Run& now = past_.add();
        ++passes_;
        if (!noteRaised(now)) {
            end = TopUpRun::Ended;
            break;
        }
        const Wide m = passesUntilTurn(now.n);
        if (m == 0) {
            --passes_;
            end = TopUpRun::Endless;
            break;
        }
        takePasses(now, m);
        if (!takeRepetitions()) {
            end = TopUpRun::Endless;
            break;
        }
    }
    return {end, passes_};
}

void TopUp::store(KaimeHyo& table) const {
    for (size_t i = 0; i < rows_.size(); ++i)
        if (rows_[i].amount != rows_[i].start)
            SetKonyuKin(table[i], Money::FromRaw(std::int64_t(rows_[i].amount)));
}

bool TopUp::noteRaised(Run& now) const {
    now.n = 0;
    now.key = 0;
    for (size_t i = 0; i < rows_.size(); ++i) {
        now.raised[i] = rows_[i].slack < 0;
        now.n += now.raised[i];
        if (now.raised[i])
            now.key = (now.key ^ (i + 1)) * 0x9E3779B97F4A7C15ull;
    }
    return now.n != 0;
}

Wide TopUp::passesUntilTurn(Wide n) const {
    const Wide fall = n * kStep;
    Wide m = 0;
    for (const Row& r : rows_) {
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
    return m;
}

void TopUp::takePasses(Run& now, Wide m) {
    if (m > kMax / kStep)
        HaibunTooLarge();
    const Wide fall = now.n * kStep;
    for (Row& r : rows_) {
        if (r.slack < 0) {
            r.amount += m * kStep;
            r.slack += m * (Wide(r.q) * 100 - fall);
            checkRow(r);
        } else {
            r.slack -= m * fall;
        }
    }
    sum_ += m * fall;
    checkSum();
    passes_ += std::int64_t(m) - 1;
    now.passes = m;
    now.key ^= std::uint64_t(m) * 0xC2B2AE3D27D4EB4Full;
}

bool TopUp::takeRepetitions() {
    if (quiet_ > 0)
        --quiet_;
    for (size_t length = 1; quiet_ == 0 && 2 * length <= past_.size(); ++length) {
        const size_t end = past_.size();
        bool same = true;
        for (size_t k = 0; k < length && same; ++k)
            same = past_[end - 1 - k] == past_[end - 1 - length - k];
        if (!same)
            continue;
        const Wide times = timesRepeated(length);
        if (times < 0)
            return false;
        if (times > 0) {
            repeat(length, times);
            past_.clear();
            misses_ = 0;
            break;
        }
        // Not repeating after all: look again later, and later still after each miss.
        quiet_ = std::min<size_t>(length << std::min<size_t>(misses_, 10), 1024);
        ++misses_;
    }
    return true;
}

Wide TopUp::moveOf(size_t i, size_t first, Wide& up) const {
    Wide d = 0;
    up = 0;
    for (size_t k = first; k < past_.size(); ++k) {
        const Run& p = past_[k];
        d += p.passes * ((p.raised[i] ? Wide(rows_[i].q) * 100 : 0) - p.n * kStep);
        up += p.raised[i] ? p.passes : 0;
    }
    return d;
}

Wide TopUp::timesRepeated(size_t length) const {
    const size_t first = past_.size() - length;
    Wide times = -1;
    for (size_t i = 0; i < rows_.size() && times != 0; ++i) {
        const Row& r = rows_[i];
        Wide up = 0;
        const Wide d = moveOf(i, first, up);
        // Each run's first and last pass must raise the row as before (the slack moves
        // one way within a run).
        Wide at = r.slack;
        for (size_t k = first; k < past_.size() && times != 0; ++k) {
            const Run& p = past_[k];
            const Wide step = (p.raised[i] ? Wide(r.q) * 100 : 0) - p.n * kStep;
            const Wide last = at + (p.passes - 1) * step;
            times = p.raised[i] ? fewer(fewer(times, below(at, d)), below(last, d))
                                : fewer(fewer(times, notBelow(at, d)), notBelow(last, d));
            at += p.passes * step;
        }
    }
    return times;
}

void TopUp::repeat(size_t length, Wide times) {
    const size_t first = past_.size() - length;
    Wide passes = 0, fall = 0;
    for (size_t k = first; k < past_.size(); ++k) {
        passes += past_[k].passes;
        fall += past_[k].passes * past_[k].n * kStep;
    }
    if (times > kFar / (passes + fall))
        HaibunTooLarge();
    for (size_t i = 0; i < rows_.size(); ++i) {
        Wide up = 0;
        const Wide d = moveOf(i, first, up);
        if (d != 0 && times > kFar / (d < 0 ? -d : d))
            HaibunTooLarge();
        if (up > 0 && times > kMax / (up * kStep))
            HaibunTooLarge();
        rows_[i].slack += times * d;
        rows_[i].amount += times * up * kStep;
        checkRow(rows_[i]);
    }
    sum_ += times * fall;
    checkSum();
    passes_ += std::int64_t(times * passes);
}

void TopUp::checkRow(const Row& r) const {
    if (r.amount > kMax || r.amount * r.q / Money::kScale > kMax)
        HaibunTooLarge();
}

void TopUp::checkSum() const {
    if (sum_ > kMax)
        HaibunTooLarge();
}

}  // namespace

void HaibunTooLarge() {
    throw Error(QStringLiteral("basKoravel.CalcHaibun"), 6, QStringLiteral("金額が扱える範囲を超えました。"));
}

std::optional<Money> RuisonGoal(const HaibunInputs& in) {
    const auto lost = wholeOrZero(in.lostKin);
    const auto rieki = wholeOrZero(in.rieki);
    std::int64_t sum = 0;
    if (!lost || !rieki || __builtin_add_overflow(lost->raw(), rieki->raw(), &sum))
        return std::nullopt;
    return Money::FromRaw(sum);
}

// Each term is bounded below and above in units of 2^-100, so the test is exact except
// within rows x 2^-100 of 1; there the amounts needed pass any amount Money holds, and the
// table counts as one that cannot end.
bool TopUpCanEnd(const KaimeHyo& table, Money b) {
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
            SetKonyuKin(r, amount + kHundred);
            raised = 1;
        }
    }
    return raised;
}

TopUpRun RunRuisonKaishu(KaimeHyo& table, const HaibunInputs& in, std::int64_t work) {
    TopUp topUp(table, in);
    const TopUpRun run = topUp.run(work);
    topUp.store(table);
    return run;
}

}  // namespace koravel
