#include "betting/OddsHyo.h"

#include "shell/Globals.h"

#include <algorithm>

namespace koravel {

OddsHyo gOddsHyo;

namespace {

// The special-payout flag of each bet type (there is no flag 6).
constexpr int kTokubaraiOf[kShubetuCount + 1] = {0, 1, 2, 3, 4, 5, 7, 8, 9};

struct SlotColumns {
    const char* kumi;
    const char* pay;
    int entries;
};
const SlotColumns kSlots[kShubetuCount + 1] = {
    {nullptr, nullptr, 0},
    {"PayTansyoUmaban", "PayTansyoPay", 3},
    {"PayFukusyoUmaban", "PayFukusyoPay", 5},
    {"PayWakurenKumi", "PayWakurenPay", 3},
    {"PayUmarenKumi", "PayUmarenPay", 3},
    {"PayWideKumi", "PayWidePay", 7},
    {"PayUmatanKumi", "PayUmatanPay", 6},
    {"PaySanrenpukuKumi", "PaySanrenpukuPay", 3},
    {"PaySanrentanKumi", "PaySanrentanPay", 6},
};

const QString kOne = QStringLiteral("1");
const QChar kNoMark = u' ';

// A number of ASCII digits, or -1.
int plainNumber(QStringView text) {
    if (text.isEmpty() || text.size() > 9)
        return -1;
    int n = 0;
    for (QChar c : text) {
        if (c < u'0' || c > u'9')
            return -1;
        n = n * 10 + (c.unicode() - u'0');
    }
    return n;
}

// A payout column as a whole number in text ("000001230" gives "1230").
QString wholeText(const QString& pay) {
    const QString digits = pay.trimmed();
    if (digits.isEmpty() || digits.size() > 15 || !std::all_of(digits.begin(), digits.end(), [](QChar c) { return c >= u'0' && c <= u'9'; }))
        return QStringLiteral("0");
    return QString::number(digits.toLongLong());
}

bool refunded(const std::array<QString, 29>& horses, QStringView code) {
    const int n = plainNumber(code);
    return n >= 1 && n <= 28 && horses[size_t(n)] == kOne;
}

QChar markOf(const YosoMarks& marks, QStringView code) {
    const int n = plainNumber(code);
    if (n >= 1 && n <= 18 && !marks[size_t(n)].isEmpty())
        return marks[size_t(n)].front();
    return kNoMark;
}

QString symbolOf(QChar code) {
    static const QString symbols[] = {QStringLiteral("◎"), QStringLiteral("○"), QStringLiteral("▲"), QStringLiteral("△"),
                                      QStringLiteral("注"), QStringLiteral("⑥"), QStringLiteral("⑦")};
    if (code >= u'1' && code <= u'7')
        return symbols[code.unicode() - u'1'];
    return QStringLiteral("　");
}

}  // namespace

std::optional<HaraiRow> ReadHaraiRow(const RaceKey& race) {
    auto rs = DB().query(QStringLiteral("SELECT * FROM HARAI WHERE Year = ? AND MonthDay = ? AND JyoCD = ? AND RaceNum = ?"),
                         {race.year(), race.monthDay(), race.kaijyoNo, race.raceNo});
    if (!rs.next())
        return std::nullopt;
    const auto col = [&](const QString& name) { return rs.str(name).trimmed(); };
    HaraiRow row;
    for (int t = 1; t <= kShubetuCount; ++t)
        row.tokubarai[size_t(kTokubaraiOf[t])] = col(QStringLiteral("TokubaraiFlag%1").arg(kTokubaraiOf[t]));
    for (int n = 1; n <= 28; ++n)
        row.henkanUma[size_t(n)] = col(QStringLiteral("HenkanUma%1").arg(n));
    for (int n = 1; n <= 8; ++n)
        row.henkanWaku[size_t(n)] = col(QStringLiteral("HenkanWaku%1").arg(n));
    for (int t = 1; t <= kShubetuCount; ++t) {
        const SlotColumns& s = kSlots[t];
        for (int i = 1; i <= s.entries; ++i)
            row.entries[size_t(t)].emplace_back(col(QLatin1String(s.kumi) + QString::number(i)),
                                              col(QLatin1String(s.pay) + QString::number(i)));
    }
    return row;
}

Harai LookupHarai(int t, const QString& k, const HaraiRow* row) {
    Harai h;
    if (!row || t < 1 || t > kShubetuCount)
        return h;
    if (row->tokubarai[size_t(kTokubaraiOf[t])] == kOne) {
        h.HenkanFlag = kOne;
        h.HaraiTanka = QStringLiteral("70");
        return h;
    }
    bool back = false;
    const QStringView code(k);
    switch (t) {
    case 1:
    case 2: back = refunded(row->henkanUma, code.left(2)); break;
    case 3: {
        const int a = plainNumber(code.mid(0, 1)), b = plainNumber(code.mid(1, 1));
        const auto frame = [&](int n) { return n >= 1 && n <= 8 && row->henkanWaku[size_t(n)] == kOne; };
        back = frame(a) || frame(b);
        break;
    }
    case 4:
    case 5:
    case 6: back = refunded(row->henkanUma, code.mid(0, 2)) || refunded(row->henkanUma, code.mid(2, 2)); break;
    default:
        back = refunded(row->henkanUma, code.mid(0, 2)) || refunded(row->henkanUma, code.mid(2, 2)) ||
               refunded(row->henkanUma, code.mid(4, 2));
        break;
    }
    if (back) {
        h.HenkanFlag = kOne;
        h.HaraiTanka = QStringLiteral("100");
        return h;
    }
    for (const auto& [kumi, pay] : row->entries[size_t(t)]) {
        if (kumi.isEmpty())
            continue;
        if ((t == 3 ? kumi.left(2) : kumi) == k) {
            h.HaraiTanka = wholeText(pay);
            break;
        }
    }
    return h;
}

YosoMarks LoadYosoMark(const RaceKey& race) {
    YosoMarks marks;
    // The V7 index fills the table; a database without it has no marks.
    if (!DB().scalar(QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'YosoMark'")).isValid())
        return marks;
    auto rs = DB().query(QStringLiteral("SELECT umaBan, mark FROM YosoMark WHERE kaisaibi = ? AND kaijyoNo = ? AND raceNo = ? "
                                        "ORDER BY umaBan LIMIT 18"),
                         {race.kaisaibi, race.kaijyoNo, race.raceNo});
    while (rs.next()) {
        const QString uma = rs.str(0).trimmed();
        const QString mark = rs.str(1).trimmed();
        if (uma == QLatin1String("00") || mark.isEmpty())
            continue;
        const int n = plainNumber(uma);
        if (n >= 1 && n <= 18)
            marks[size_t(n)] = mark;
    }
    return marks;
}

QString OddsMark(int t, const QString& k, const YosoMarks& marks) {
    const QStringView code(k);
    const QChar a = markOf(marks, code.mid(0, 2));
    switch (t) {
    case 1:
    case 2: return QString(a);
    case 4:
    case 5: {
        const QChar b = markOf(marks, code.mid(2, 2));
        return a <= b ? QString(a) + b : QString(b) + a;
    }
    case 6: return QString(a) + markOf(marks, code.mid(2, 2));
    case 7: {
        QChar m[3] = {a, markOf(marks, code.mid(2, 2)), markOf(marks, code.mid(4, 2))};
        if (m[0] == m[1] || m[0] == m[2] || m[1] == m[2])
            return QStringLiteral("XXX");
        std::sort(std::begin(m), std::end(m));
        return QString(m, 3);
    }
    case 8: return QString(a) + markOf(marks, code.mid(2, 2)) + markOf(marks, code.mid(4, 2));
    default: return QString();
    }
}

QString MarkSymbols(int t, const QString& mark) {
    const int count = t == 3 ? 0 : KaimeLength(t) / 2;
    QString out;
    for (int i = 0; i < count; ++i)
        out += i < mark.size() ? symbolOf(mark[i]) : symbolOf(kNoMark);
    return out;
}

void LoadOddsHyo(OddsHyo& table, const RaceKey& race, int shubetu, const QString& order) {
    table.clear();
    const YosoMarks marks = LoadYosoMark(race);
    const std::optional<HaraiRow> harai = ReadHaraiRow(race);
    const HaraiRow* payouts = harai ? &*harai : nullptr;
    const QString byOdds = QStringLiteral(
        "SELECT kaime, odds1 FROM odds WHERE kaisaibi = ? AND kaijyoNo = ? AND raceNo = ? AND shubetu = ? "
        "ORDER BY CASE WHEN odds1 > 0 THEN 0 ELSE 1 END, odds1, kaime");
    const QString byKaime = QStringLiteral(
        "SELECT kaime, odds1 FROM odds WHERE kaisaibi = ? AND kaijyoNo = ? AND raceNo = ? AND shubetu = ? ORDER BY kaime");
    auto rs = DB().query(order == QLatin1String("2") ? byOdds : byKaime,
                         {race.kaisaibi, race.kaijyoNo, race.raceNo, QString::number(shubetu)});
    const QString zero = QStringLiteral("0");
    while (rs.next()) {
        OddsHyoRec r;
        r.Sentaku = kSentakuOff;
        r.Kaime = rs.str(0);
        const double odds = rs.value(1).toDouble();
        const auto fixed = odds > 0 ? Money::FromDouble(odds) : std::nullopt;
        r.Odds1 = fixed ? fixed->toString() : zero;
        const Harai h = LookupHarai(shubetu, r.Kaime, payouts);
        r.HaraiTanka = h.HaraiTanka;
        r.HenkanFlag = h.HenkanFlag;
        r.Mark = OddsMark(shubetu, r.Kaime, marks);
        table.push_back(std::move(r));
    }
    if (order == QLatin1String("3"))
        std::stable_sort(table.begin(), table.end(), [](const OddsHyoRec& a, const OddsHyoRec& b) { return a.Mark < b.Mark; });
}

OddsHyoLine OddsHyoLineOf(const OddsHyoRec& r, int index, int shubetu) {
    OddsHyoLine line;
    line.No = QString::number(index + 1);
    line.Sentaku = r.Sentaku;
    line.Kaime = KaimeDisplay(shubetu, r.Kaime);
    const auto odds = Money::Parse(r.Odds1);
    line.Odds = odds ? FormatTenths(*odds) : r.Odds1;
    const auto tanka = Money::Parse(r.HaraiTanka);
    line.Haraimodoshi = tanka ? FormatYenOrBlank(*tanka) : r.HaraiTanka;
    line.Mark = MarkSymbols(shubetu, r.Mark);
    if (!r.HaraiTanka.isEmpty() && r.HaraiTanka != QLatin1String("0"))
        line.colour = r.HenkanFlag == kOne ? LineColour::Blue : LineColour::Red;
    return line;
}

void ToggleSentaku(OddsHyo& table, int index) {
    if (index < 0 || index >= int(table.size()))
        return;
    QString& s = table[size_t(index)].Sentaku;
    s = s == kSentakuOn ? kSentakuOff : kSentakuOn;
}

void SelectUpwards(OddsHyo& table, int index) {
    if (index < 0 || index >= int(table.size()))
        return;
    for (int i = index; i >= 0 && table[size_t(i)].Sentaku == kSentakuOff; --i)
        table[size_t(i)].Sentaku = kSentakuOn;
}

void SetAllSentaku(OddsHyo& table, bool selected) {
    for (OddsHyoRec& r : table)
        r.Sentaku = selected ? kSentakuOn : kSentakuOff;
}

KaimeHyo SelectedKaime(const OddsHyo& table, int shubetu) {
    KaimeHyo rows;
    for (const OddsHyoRec& o : table) {
        if (o.Sentaku != kSentakuOn)
            continue;
        KaimeHyoRec r;
        r.Shubetu = short(shubetu);
        r.Kachishiki = KachishikiName(shubetu);
        r.Kaime = o.Kaime;
        r.KonyuOdds = o.Odds1;
        r.SaishinOdds = o.Odds1;
        r.OddsHendo = QStringLiteral("－");
        r.HaraiTanka = o.HaraiTanka;
        r.HenkanFlag = o.HenkanFlag;
        rows.push_back(std::move(r));
    }
    return rows;
}

}  // namespace koravel
