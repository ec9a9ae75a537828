#include "betting/KaimeHyo.h"

#include "betting/RuisonKaishu.h"

#include <algorithm>
#include <cmath>

namespace koravel {

KaimeHyo gKaimeHyo;
short gKaimeIndex = 0;
Money gKonyuKin;

const QString kMsgUnit = QStringLiteral("馬券１単位の金額を選択してください。");
const QString kMsgToshiKin = QStringLiteral("投資総額の金額が不正です。");
const QString kMsgRieki = QStringLiteral("資金配分の金額(損失金額、利益予定金額)が不正です。");
const QString kMsgKaisyu = QStringLiteral("調整平均回収率が100%を超えるように買目を選択してください。");

namespace {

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

// A quotient computed in double, rounded to four decimals by the double's binary value
// (ties to even): 1 / 160.0 gives 0.0063, where Money's exact division ties it to 0.0062.
Money round4(double value) {
    const auto v = Money::FromDouble(value);
    if (!v)
        HaibunTooLarge();
    return *v;
}

// 100 x (value rounded to a whole number, ties to even).
Money hundreds(double value) {
    if (!std::isfinite(value) || std::fabs(value) > 9.0e12)
        HaibunTooLarge();
    return Money::FromWhole(static_cast<std::int64_t>(std::nearbyint(value)) * 100);
}

// A term of the inverse sums: 1 / odds rounded to four decimals, 1 for odds below 1.
Money inverseTerm(Money odds) { return odds < kOne ? kOne : round4(1.0 / odds.toDouble()); }

// The sum over the rows of the inverse terms of their latest odds x b.
Money inverseSum(const KaimeHyo& table, Money b) {
    Money sum;
    for (const KaimeHyoRec& r : table)
        sum += inverseTerm(NumberText(r.SaishinOdds) * b);
    return sum;
}

// The tables whose allocation is running.
std::vector<const KaimeHyo*>& running() {
    static std::vector<const KaimeHyo*> tables;
    return tables;
}

void setAmounts(KaimeHyo& table, Money amount) {
    for (KaimeHyoRec& r : table) {
        r.KonyuKin = amount.toString();
        r.Haraimodoshi.clear();
    }
}

// 100 / sum as "0.00", ties to even; "0.00" for a sum of 0.
QString rate(Money sum) {
    if (sum.isZero())
        return QStringLiteral("0.00");
    const std::int64_t cents = Money::Quotient({kHundred}, {sum}, Money::FromRaw(100)).raw() / 100;
    const std::int64_t magnitude = cents < 0 ? -cents : cents;
    QString text = QString::number(magnitude / 100) + u'.' + QStringLiteral("%1").arg(magnitude % 100, 2, 10, QLatin1Char('0'));
    return cents < 0 ? u'-' + text : text;
}

// One allocation of a table by one method, and what it reports.
struct Allocation {
    KaimeHyo& table;
    HaibunInputs in;
    const HaibunHooks& hooks;
    HaibunResult& out;

    void warn(const QString& text) {
        out.warning = text;
        if (hooks.warn)
            hooks.warn(text);
    }
    // A warning, and every row "0" with an empty payout.
    void refuse(const QString& text) {
        warn(text);
        setAmounts(table, Money());
    }
};

// The unit on every row.
void allocateKinto(Allocation& a) {
    if (!a.in.unit) {
        a.warn(kMsgUnit);
        a.out.unitDefaulted = true;
        a.in.unit = kHundred;
    }
    for (KaimeHyoRec& r : a.table)
        SetKonyuKin(r, *a.in.unit);
}

// The total over the rows in proportion to 1 / purchase odds, in whole hundreds.
void allocateSogaku(Allocation& a) {
    const Money s = inverseSum(a.table, kOne);
    auto total = ParseYenText(a.in.toshiKin);
    if (!total) {
        a.out.toshiKinText = QStringLiteral("0");
        total = Money();
    }
    if (s.isZero()) {
        setAmounts(a.table, kHundred);
        return;
    }
    if (!(s < kOne)) {
        a.refuse(kMsgKaisyu);
        return;
    }
    if (*total <= Money()) {
        a.refuse(kMsgToshiKin);
        return;
    }
    for (KaimeHyoRec& r : a.table) {
        const Money k = NumberText(r.KonyuOdds);
        Money amount = kHundred;
        if (!k.isZero()) {
            amount = hundreds(total->toDouble() / 100 * (1.0 / k.toDouble()) / s.toDouble());
            if (amount.isZero())
                amount = kHundred;
        }
        SetKonyuKin(r, amount);
    }
}

// The start amounts of the loss-recovery method: the stake F over the rows in proportion
// to b / purchase odds, in whole hundreds, which may be 0.
void ruisonStartAmounts(KaimeHyo& table, Money f, Money b, Money c) {
    for (KaimeHyoRec& r : table) {
        const Money k = NumberText(r.KonyuOdds);
        SetKonyuKin(r, k.isZero() ? kHundred : hundreds(f.toDouble() / 100 * (1.0 / k.toDouble()) * b.toDouble() / c.toDouble()));
    }
}

// The top-up, in slices with window events let run before each. The rows, the boxes and
// the factor may change while events run.
void runTopUp(Allocation& a) {
    for (;;) {
        if (a.hooks.yield)
            a.hooks.yield(a.in);
        if (!RuisonGoal(a.in)) {
            a.refuse(kMsgRieki);
            return;
        }
        if (!TopUpCanEnd(a.table, ChoseiRitu(a.in.choseiPer))) {
            a.refuse(kMsgKaisyu);
            return;
        }
        const TopUpRun run = RunRuisonKaishu(a.table, a.in, a.hooks.slice);
        a.out.passes += run.passes;
        if (run.end == TopUpRun::Endless) {
            a.refuse(kMsgKaisyu);
            return;
        }
        if (run.end == TopUpRun::Ended)
            return;
    }
}

// Start amounts that return the whole stake plus L + R at the adjusted latest odds, then
// the top-up until every row does so at its purchase odds.
void allocateRuison(Allocation& a) {
    const Money b = ChoseiRitu(a.in.choseiPer);
    const Money c = inverseSum(a.table, b);
    if (c.isZero()) {
        setAmounts(a.table, kHundred);
        return;
    }
    if (!(c < kOne)) {
        a.refuse(kMsgKaisyu);
        return;
    }
    // A loss or profit too large to hold is a bad amount, not 0.
    const auto goal = RuisonGoal(a.in);
    if (!goal) {
        a.refuse(kMsgRieki);
        return;
    }
    const Money f = round4(goal->toDouble() / (1.0 / c.toDouble() - 1.0));
    if (f <= Money()) {
        a.refuse(kMsgRieki);
        return;
    }
    // Rows kept at purchase odds below their latest odds can make recovery impossible:
    // then no top-up would ever end.
    if (!TopUpCanEnd(a.table, b)) {
        a.refuse(kMsgKaisyu);
        return;
    }
    ruisonStartAmounts(a.table, f, b, c);
    runTopUp(a);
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

void SetKonyuKin(KaimeHyoRec& row, Money amount) {
    row.KonyuKin = amount.toString();
    row.Haraimodoshi = HaraimodoshiOf(row.HaraiTanka, amount);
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
    const KaimeHyoLock lock(table);
    Allocation a{table, std::move(in), hooks, out};
    switch (a.in.method) {
    case kHaibunKinto:
        allocateKinto(a);
        break;
    case kHaibunSogaku:
        allocateSogaku(a);
        break;
    case kHaibunRuison:
        allocateRuison(a);
        break;
    default:
        break;
    }
    return out;
}

KaimeGokei KaimeGokeiOf(const KaimeHyo& table, int choseiPer) {
    const Money b = ChoseiRitu(choseiPer);
    Money e, d, stake, payout;
    for (const KaimeHyoRec& r : table) {
        const Money o = NumberText(r.SaishinOdds);
        if (!o.isZero()) {
            e += round4(1.0 / o.toDouble());
            d += inverseTerm(o * b);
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
    g.KaisyuRitu = (none ? QStringLiteral("0.00") : rate(e)) + percent;
    g.ChoseiKaisyuRitu = (none ? QStringLiteral("0.00") : rate(d)) + percent;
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
