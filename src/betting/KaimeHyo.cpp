#include "betting/KaimeHyo.h"

#include "platform/Error.h"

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

const QString kSource = QStringLiteral("basKoravel.CalcHaibun");
const Money kOne = Money::FromWhole(1);
const Money kHundred = Money::FromWhole(100);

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

// A loss or profit box: its value rounded to a whole number, 0 when it is not a number.
Money wholeOrZero(const QString& text) {
    const auto v = ParseYenText(text);
    return v ? v->roundedWhole() : Money();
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

// Whether the top-up can satisfy every row: the sum over the rows of 1 / (purchase odds x b),
// a row without purchase odds counting 1/100, must be below 1.
bool topUpCanEnd(const KaimeHyo& table, Money b) {
    long double sum = 0;
    for (const KaimeHyoRec& r : table) {
        const Money k = NumberText(r.KonyuOdds);
        const Money q = k.isZero() ? kHundred : k * b;
        if (q <= Money())
            return false;
        sum += static_cast<long double>(Money::kScale) / q.raw();
    }
    return sum < 1.0L;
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
        const Money goal = wholeOrZero(in.lostKin) + wholeOrZero(in.rieki);
        if (c.isZero()) {
            setAmounts(table, kHundred);
            break;
        }
        if (!(c < kOne)) {
            refuse(kMsgKaisyu);
            break;
        }
        const Money f = round4(goal.toDouble() / (1.0 / c.toDouble() - 1.0));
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
        for (;;) {
            if (out.passes >= hooks.maxPasses) {
                refuse(kMsgKaisyu);
                break;
            }
            if (hooks.yield)
                hooks.yield(in);
            // The rows and the factor may have changed while events ran.
            if (!topUpCanEnd(table, ChoseiRitu(in.choseiPer))) {
                refuse(kMsgKaisyu);
                break;
            }
            ++out.passes;
            if (StepRuisonKaishu(table, in) == 0)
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
    const Money goal = wholeOrZero(in.lostKin) + wholeOrZero(in.rieki);
    Money total;
    for (const KaimeHyoRec& r : table)
        total += NumberText(r.KonyuKin);
    short raised = 0;
    for (KaimeHyoRec& r : table) {
        const Money k = NumberText(r.KonyuOdds);
        const Money amount = NumberText(r.KonyuKin);
        const Money back = k.isZero() ? kHundred * amount : (k * b) * amount;
        if (back - total < goal) {
            setAmount(r, amount + kHundred);
            raised = 1;
        }
    }
    return raised;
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
    if (const auto kin = Money::Parse(r.KonyuKin))
        line.KonyuKin = FormatYen(*kin);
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
