#include "timeseries/JKUmaHyo.h"

#include "platform/Error.h"
#include "platform/num/Digits.h"
#include "platform/settings/Settings.h"
#include "shell/Globals.h"

#include <QDate>
#include <QSet>
#include <algorithm>
#include <cmath>

namespace koravel {

namespace {

const QString kSource = QStringLiteral("MakeJKUmaHyo");
const QString kWin = QStringLiteral("1");
const QString kPlace = QStringLiteral("2");
// Larger than any odds field of the race data can hold; beyond it a value is not odds.
constexpr double kMaxOdds = 99999.9;
// The year the snapshot times are read in: a leap year, so that 29 February is a day.
constexpr int kSpanYear = 2000;

// Bits of the odds a value divides by.
enum : unsigned { bT1 = 1, bF1 = 2, bT2 = 4, bF2 = 8, bT3 = 16, bF3 = 32 };

constexpr unsigned kGuards[jk::kCount] = {
    0, 0, 0, 0, 0, 0,                       // D to I
    bT1, bF1, bT1 | bF1, bT1 | bF1,         // J K L M
    bT2, bF2, bT2 | bF2, bT2 | bF2,         // N O P Q
    bT1, bF1, bT1 | bF1, bT1 | bF1,         // R S T U
    bT1 | bF1 | bT2 | bF2,                  // V
    bT1 | bT2, bF1 | bF2,                   // W X
    bT1 | bT2 | bF1 | bF2,                  // Y
    bT1 | bF1, bT3 | bF3,                   // Z AA
    bT1 | bT2, bF1 | bF2,                   // AB AC
    bT1 | bT2 | bF1 | bF2, bT1 | bT2 | bF1 | bF2,  // AD AE
    bF1 | bF3,                              // AF
    bT1 | bT2 | bF1 | bF2,                  // AG
    bT1 | bT2 | bF1 | bF2 | bF3,            // AO
    bT1 | bT2 | bT3,                        // AP
    bF1 | bF2 | bF3,                        // AQ
    bT1 | bT2 | bT3 | bF1 | bF2 | bF3,      // AS
};

unsigned present(const JKUmaRec& u) {
    unsigned bits = 0;
    for (int i = 0; i < 6; ++i)
        if (!u.Col[i].isZero())
            bits |= 1u << i;
    return bits;
}

bool holds(unsigned have, unsigned need) { return (have & need) == need; }

// A number of at most four plain digits; -1 for anything else.
int digits(QStringView text) { return static_cast<int>(PlainDigits(text, 4)); }

// A horse number: two digits; -1 for anything else.
int horseNumber(const QString& text) { return text.size() == 2 ? digits(text) : -1; }
int horseNumber(QByteArrayView utf8) { return utf8.size() == 2 ? int(PlainDigits(utf8, 4)) : -1; }

// Odds as the import stores them; nothing for a value that is not odds.
std::optional<Money> oddsValue(double d) {
    if (!std::isfinite(d) || d < 0 || d > kMaxOdds)
        return std::nullopt;
    return Money::FromDouble(d);
}

// The same for a stored value of any kind (a Null reads as 0).
std::optional<Money> oddsValue(const QVariant& v) {
    if (!v.isValid() || v.isNull())
        return Money();
    if (v.typeId() == QMetaType::Double)
        return oddsValue(v.toDouble());
    if (v.typeId() == QMetaType::LongLong)
        return oddsValue(double(v.toLongLong()));
    return std::nullopt;
}

Money stored(double value, const QString& umaban) {
    if (const auto m = Money::FromDouble(value))
        return *m;
    throw Error(kSource, 6, QStringLiteral("馬番%1の時系列指標が扱える範囲を超えました。").arg(umaban));
}

}  // namespace

void CalcJKColumns(JKUmaRec& u, int starters) {
    using namespace jk;
    const double T1 = u.Col[D].toDouble(), F1 = u.Col[E].toDouble(), T2 = u.Col[F].toDouble(),
                 F2 = u.Col[G].toDouble(), T3 = u.Col[H].toDouble(), F3 = u.Col[I].toDouble();
    const unsigned have = present(u);
    const auto g = [have](int col) { return holds(have, kGuards[col]); };

    // Unrounded terms; each composite is made of these, not of stored values.
    const double j = g(J) ? (T1 - T2) / (T1 * T1) * 100 : 0;
    const double k = g(K) ? (F1 - F2) / (F1 * F1) * 100 : 0;
    const double n = g(N) ? (T2 - T3) / (T2 * T2) * 100 : 0;
    const double o = g(O) ? (F2 - F3) / (F2 * F2) * 100 : 0;
    const double r = g(R) ? (T1 - T3) / (T1 * T1) * 100 : 0;
    const double s = g(S) ? (F1 - F3) / (F1 * F1) * 100 : 0;
    const double supT = g(AB) ? 80 / T1 + 80 / T2 : 0;
    const double supF = g(AC) ? 80 / F1 + 80 / F2 : 0;
    const double ad = g(AD) ? supT / supF * (100 + supT) : 0;
    const double ae = g(AE) ? supF - supT : 0;
    const double ao = g(AO) ? (80 / T1 + 80 / F3) / (ad + ae) * 100 : 0;
    const double ap = g(AP) ? (80 / T3) / supT * 100 : 0;
    const double aq = g(AQ) ? (80 / F3) / supF * 100 : 0;

    double v[kCount] = {};
    v[J] = j;
    v[K] = k;
    v[L] = j + k;
    v[M] = j - k;
    v[N] = n;
    v[O] = o;
    v[P] = n + o;
    v[Q] = n - o;
    v[R] = r;
    v[S] = s;
    v[T] = r + s;
    v[U] = r - s;
    v[V] = (j - k) + (n - o) + (r - s);
    v[W] = j + n + r;
    v[X] = k + o + s;
    v[Y] = (j + n + r) + (k + o + s);
    v[Z] = g(Z) ? 80 / T1 + 80 / F1 : 0;
    v[AA] = g(AA) ? 80 / T3 + 80 / F3 : 0;
    v[AB] = supT;
    v[AC] = supF;
    v[AD] = ad;
    v[AE] = ae;
    v[AF] = g(AF) ? 0.8 * starters / F1 - (0.8 * starters / F3) * 10 : 0;
    v[AO] = ao;
    v[AP] = ap;
    v[AQ] = aq;
    v[AS] = ao + ap + aq;
    for (int c = J; c < kCount; ++c) {
        if (c == AG)  // AG alone is made of a stored value
            v[c] = u.Col[AE].toDouble() - T3;
        u.Col[size_t(c)] = g(c) ? stored(v[c], u.Umaban) : Money();
    }
}

namespace {

int setting(const char* key, int def, int low, int high) {
    bool ok = false;
    const int v = GetSetting(QLatin1String(key), QString::number(def)).trimmed().toInt(&ok);
    return ok && v >= low && v <= high ? v : def;
}

// "YYYYMMDD" as a date; invalid for anything else.
QDate dateOf(const QString& yyyymmdd) {
    const QStringView t(yyyymmdd);
    if (t.size() != 8 || digits(t.left(4)) < 0 || digits(t.mid(4)) < 0)
        return QDate();
    return QDate(digits(t.left(4)), digits(t.mid(4, 2)), digits(t.mid(6, 2)));
}

// Minutes since the start of the span year; nothing for a text that is no time.
std::optional<int> minuteOfYear(const QString& t) {
    if (t.size() != 8 || digits(QStringView(t).left(4)) < 0 || digits(QStringView(t).mid(4)) < 0)
        return std::nullopt;
    const QDate d(kSpanYear, t.left(2).toInt(), t.mid(2, 2).toInt());
    const int h = t.mid(4, 2).toInt(), m = t.mid(6, 2).toInt();
    if (!d.isValid() || h > 23 || m > 59)
        return std::nullopt;
    return (d.dayOfYear() - 1) * 1440 + h * 60 + m;
}

}  // namespace

QString GetHappyoJikan(const JKRace& race, const QString& target) {
    const QVariant v =
        DB().scalar(QStringLiteral("SELECT max(happyoDateTime) AS t FROM JKOdds WHERE kaisaibi = ? AND kaijyoNo = ? "
                                   "AND raceNo = ? AND shubetu = ? AND happyoDateTime <= ?"),
                    {race.kaisaibi, race.kaijyoNo, race.raceNo, kWin, target});
    return v.isNull() ? QString() : v.toString();
}

JKHappyoTimes JKHappyoTimes::Read(const JKRace& race) {
    JKHappyoTimes t;
    // The index on the snapshot times gives them in order without a sort.
    Recordset rs = DB().query(QStringLiteral("SELECT DISTINCT happyoDateTime FROM JKOdds WHERE kaisaibi = ? AND "
                                             "kaijyoNo = ? AND raceNo = ? AND shubetu = ? ORDER BY happyoDateTime"),
                              {race.kaisaibi, race.kaijyoNo, race.raceNo, kWin});
    while (rs.next()) {
        // A value that is not text is never "<=" a text target.
        const QVariant v = rs.value(0);
        if (v.typeId() == QMetaType::QString)
            t.times_.push_back(v.toString().toUtf8());
    }
    return t;
}

QString JKHappyoTimes::at(const QString& target) const {
    const QByteArray key = target.toUtf8();
    const auto it = std::upper_bound(times_.begin(), times_.end(), key);
    return it == times_.begin() ? QString() : QString::fromUtf8(*(it - 1));
}

QString LastTimeTarget(const QString& hassoTime, int minutesBefore) {
    const QStringView t(hassoTime);
    if (t.size() < 12 || digits(t.mid(4, 4)) < 0 || digits(t.mid(8, 4)) < 0)
        return QString();
    const int clock = hassoTime.mid(8, 2).toInt() * 60 + hassoTime.mid(10, 2).toInt();
    const int at = (((clock - minutesBefore) % 1440) + 1440) % 1440;
    return hassoTime.mid(4, 4) + TwoDigits(at / 60) + TwoDigits(at % 60);
}

JKLastTimeRule MinutesBeforePost(const JKRace& race, const QString& hassoTime, int minutesBefore) {
    Q_UNUSED(race);
    return [hassoTime, minutesBefore](const QString&, const JKHappyoTimes& times) {
        const QString target = LastTimeTarget(hassoTime, minutesBefore);
        return target.isEmpty() ? QString() : times.at(target);
    };
}

QString MiddleTimeTarget(const QString& t1, const QString& t3) {
    const auto m1 = minuteOfYear(t1), m3 = minuteOfYear(t3);
    if (!m1 || !m3)
        throw Error(kSource, kErrGeneral,
                    QStringLiteral("時系列オッズの発表時刻（%1、%2）が日時として読めません。").arg(t1, t3));
    const int span = *m3 - *m1;
    int half = span / 2;
    if (span % 2 != 0 && half % 2 != 0)  // an exact half minute goes to the even number
        half += span > 0 ? 1 : -1;
    const int at = *m3 - half;
    const QDate d = QDate(kSpanYear, 1, 1).addDays(at / 1440);
    const int clock = at % 1440;
    return TwoDigits(d.month()) + TwoDigits(d.day()) + TwoDigits(clock / 60) + TwoDigits(clock % 60);
}

JKTimeSettings ReadJKTimeSettings() {
    JKTimeSettings s;
    s.hour = setting("cboJK_HH", 9, 0, 23);
    s.minute = setting("cboJK_MM", 40, 0, 59);
    s.lastMinutes = setting("cboJK_3_MM", 10, 0, 59);
    return s;
}

JKUmaHyo MakeJKUmaHyo(const JKRace& race, int hour, int minute, const JKLastTimeRule& lastTime) {
    JKUmaHyo hyo;
    QSet<QString> named;
    const auto skip = [&](const QString& what) {
        ++hyo.skipped;
        if (!named.contains(what)) {
            named.insert(what);
            hyo.skippedRows << what;
        }
    };

    // One read gives the runners (step 1) and the starters of the race (step 5).
    const QDate day = dateOf(race.kaisaibi);
    const QString hhmm = TwoDigits(hour) + TwoDigits(minute);
    const QString dayBefore = day.isValid() ? day.addDays(-1).toString(QStringLiteral("MMdd")) + hhmm : QString();
    struct Runner {
        QString waku, uma, name;
    };
    std::vector<Runner> runners;
    int syusso = 0, toroku = 0;
    {
        Recordset rs = DB().query(
            QStringLiteral(
                "SELECT Wakuban, Umaban, Bamei, "
                "(SELECT SyussoTosu FROM RACE WHERE Year = ?1 AND MonthDay = ?2 AND JyoCD = ?3 AND RaceNum = ?4) AS s, "
                "(SELECT TorokuTosu FROM RACE WHERE Year = ?1 AND MonthDay = ?2 AND JyoCD = ?3 AND RaceNum = ?4) AS e "
                "FROM UMA_RACE WHERE Year = ?1 AND MonthDay = ?2 AND JyoCD = ?3 AND RaceNum = ?4"),
            {race.kaisaibi.left(4), race.kaisaibi.mid(4, 4), race.kaijyoNo, race.raceNo});
        while (rs.next()) {
            runners.push_back({rs.text(0), rs.text(1), rs.text(2)});
            if (runners.size() == 1) {
                syusso = std::max(0, digits(rs.str(3).trimmed()));
                toroku = std::max(0, digits(rs.str(4).trimmed()));
            }
        }
    }

    // 1. Runners: one element per row, placeholder rows included.
    if (runners.empty())
        return hyo;
    hyo.uma.resize(runners.size());
    for (const Runner& r : runners) {
        if (r.uma == QLatin1String("00"))
            continue;
        const int n = horseNumber(r.uma);
        if (n < 1 || n > int(runners.size())) {
            skip(QStringLiteral("出走馬 馬番%1").arg(r.uma.trimmed()));
            continue;
        }
        JKUmaRec& u = hyo.uma[size_t(n - 1)];
        u.Wakuban = r.waku;
        u.Umaban = r.uma;
        u.Bamei = r.name;
    }

    // 2. First odds time: the day before the race, else the race day. Steps 2
    // to 4 look up the snapshot times, read once.
    const JKHappyoTimes times = JKHappyoTimes::Read(race);
    hyo.stop = JKStop::NoFirstTime;
    if (!dayBefore.isEmpty())
        hyo.t1 = times.at(dayBefore);
    if (hyo.t1.isEmpty())
        hyo.t1 = times.at(race.kaisaibi.mid(4, 4) + hhmm);
    if (hyo.t1.isEmpty())
        return hyo;

    // 3. Last odds time, by the caller's rule.
    hyo.stop = JKStop::NoLastTime;
    hyo.t3 = lastTime ? lastTime(hyo.t1, times) : QString();
    if (hyo.t3.isEmpty())
        return hyo;

    // 4. Middle odds time: halfway back from the last.
    hyo.stop = JKStop::NoMiddleTime;
    hyo.t2 = times.at(MiddleTimeTarget(hyo.t1, hyo.t3));
    if (hyo.t2.isEmpty())
        return hyo;

    // 5. Starters: the entries until the starters are known; 0 without a race row.
    hyo.starters = syusso != 0 ? syusso : toroku;

    // 6. Odds at the three times, win then place; a horse without a row keeps 0.
    {
        // Each row tells whether it is a place row and at which of the times (bits 1, 2, 4) it lies.
        Recordset rs = DB().query(
            QStringLiteral("SELECT shubetu = ?5 AS place, kaime, (happyoDateTime = ?6) + 2 * (happyoDateTime = ?7) + "
                           "4 * (happyoDateTime = ?8) AS slots, odds1 FROM JKOdds WHERE kaisaibi = ?1 AND kaijyoNo = ?2 AND "
                           "raceNo = ?3 AND shubetu IN (?4, ?5) AND happyoDateTime IN (?6, ?7, ?8)"),
            {race.kaisaibi, race.kaijyoNo, race.raceNo, kWin, kPlace, hyo.t1, hyo.t2, hyo.t3});
        while (rs.next()) {
            const int place = int(rs.real(0));
            const int at = int(rs.real(2));
            QByteArrayView code;
            const int n = rs.utf8(1, code) ? horseNumber(code) : horseNumber(rs.text(1));
            if (n < 1 || n > int(hyo.uma.size())) {
                skip(QStringLiteral("馬番%1").arg(rs.text(1).trimmed()));
                continue;
            }
            double real = 0;
            const std::optional<Money> odds = rs.realValue(3, real) ? oddsValue(real) : oddsValue(rs.value(3));
            if (!odds) {
                skip(QStringLiteral("馬番%1のオッズ").arg(rs.text(1)));
                continue;
            }
            for (int t = 0; t < 3; ++t)
                if (at & (1 << t))
                    hyo.uma[size_t(n - 1)].Col[size_t(2 * t + place)] = *odds;
        }
    }

    // 7. Indicators.
    for (JKUmaRec& u : hyo.uma)
        CalcJKColumns(u, hyo.starters);
    hyo.stop = JKStop::Done;
    return hyo;
}

std::int32_t GetJKJyuni(const std::vector<JKUmaRec>& sheet, std::size_t element, int col, JKOrder order) {
    const Money own = sheet.at(element).Col.at(size_t(col));
    std::int32_t rank = 1;
    for (std::size_t i = 0; i < sheet.size(); ++i) {
        if (i == element)
            continue;
        const Money other = sheet[i].Col[size_t(col)];
        if (order == JKOrder::Descending ? other > own : other < own)
            ++rank;
    }
    return rank;
}

QString JKLetter(int column) {
    if (column < 26)
        return QString(QChar(u'A' + column));
    return QStringLiteral("A") + QChar(u'A' + column - 26);
}

int JKGridColumn(int col) {
    if (col <= jk::AG)
        return col + 3;
    static const int tail[] = {40, 41, 42, 44};  // AO AP AQ AS
    return tail[col - jk::AO];
}

int JKColAt(int column) {
    if (column >= 3 && column <= 32)
        return column - 3;
    switch (column) {
    case 40: return jk::AO;
    case 41: return jk::AP;
    case 42: return jk::AQ;
    case 44: return jk::AS;
    default: return -1;
    }
}

bool JKGuard(const JKUmaRec& uma, int col) { return holds(present(uma), kGuards[col]); }

std::optional<QString> JKMark(const JKUmaRec& u, int column) {
    using namespace jk;
    const double T1 = u.Col[D].toDouble(), F1 = u.Col[E].toDouble(), T2 = u.Col[F].toDouble(),
                 F2 = u.Col[G].toDouble(), T3 = u.Col[H].toDouble();
    const unsigned have = present(u);
    const bool supports = holds(have, bT1 | bT2 | bF1 | bF2);
    const auto supT = [&] { return 80 / T1 + 80 / T2; };
    const auto supF = [&] { return 80 / F1 + 80 / F2; };
    const auto mark = [](bool on, const char* text) { return on ? QString::fromUtf8(text) : QString(); };
    switch (column) {
    case 33:  // AH
        return mark(T3 >= 15.9, "16");
    case 34:  // AI
        return mark(T3 >= 49.9, "16");
    case 35:  // AJ
        if (!supports)
            return std::nullopt;
        return mark(supF() - supT() >= 49.9, "←注");
    case 36:  // AK
        return QString();
    case 37:  // AL
        if (!supports)
            return std::nullopt;
        return mark(2 * supF() - supT() > 149.9, "Ｆ");
    case 38:  // AM
        if (!holds(have, bF1))
            return std::nullopt;
        return QString::fromUtf8(F1 <= 1.8 ? "◎" : "×");
    case 39:  // AN
        if (!holds(have, bF2))
            return std::nullopt;
        return QString::fromUtf8(F2 <= 1.8 ? "◎" : "×");
    case 43:  // AR
        if (!holds(have, bT3))
            return std::nullopt;
        return QString::fromUtf8(T3 >= 9.9 ? "←" : "○");
    default:
        return std::nullopt;
    }
}

}  // namespace koravel
