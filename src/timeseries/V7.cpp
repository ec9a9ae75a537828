/*
 * Reads and saves the V7 settings and turns them into the targets for the last odds time. It
 * computes the strong-favourite flag from the UMA_RACE rows and ranks, selects and marks the
 * horses of a time-series sheet. ComputeV7 chains the steps in a fixed order: the build with the
 * V7 first time and last-time rule, the flag refinement, RankV7 (which reorders the sheet), then
 * MarkV7 and V7AtamaKoho, which both rely on that V7 order and the selection flags. SaveYosoMark
 * writes the marks separately.
 */
#include "timeseries/V7.h"

#include "platform/Error.h"
#include "platform/num/Digits.h"
#include "platform/settings/Settings.h"
#include "shell/Globals.h"

#include <QDate>
#include <QDateTime>
#include <algorithm>

namespace koravel {

std::vector<V7Rec> gV7Hyo;

namespace {

// Default before-post offsets; index n - 1 is race n. For example, race 7 defaults to 3 hours 50
// minutes before post.
constexpr int kBeforeHours[kV7Races] = {0, 2, 2, 0, 2, 0, 3, 1, 5, 7, 7, 4};
constexpr int kBeforeMinutes[kV7Races] = {30, 0, 5, 20, 15, 30, 50, 10, 0, 30, 0, 30};

// A number of up to six plain digits (blanks around it allowed); -1 for anything else.
int digits(const QString& text) { return int(PlainDigits(QStringView(text).trimmed(), 6)); }

// A stored value is used only when it is plain digits (at most six) and no greater than `high`;
// anything else, such as "25" for an hour capped at 23 or a negative text, gives `def`.
int stored(const QString& key, int def, int high) {
    const int v = digits(GetSetting(key, QString::number(def)));
    return v >= 0 && v <= high ? v : def;
}

// For example, key("cboV7_3_HH_K0_", 3) is "cboV7_3_HH_K0_3".
QString key(const char* stem, int race) { return QLatin1String(stem) + QString::number(race); }

// Anything other than eight ASCII digits gives an invalid QDate, and so does an impossible date
// such as month 13, since QDate rejects it.
QDate dateOf(const QString& yyyymmdd) {
    if (yyyymmdd.size() != 8 || !AsciiDigits(yyyymmdd))
        return QDate();
    return QDate(yyyymmdd.left(4).toInt(), yyyymmdd.mid(4, 2).toInt(), yyyymmdd.mid(6, 2).toInt());
}

Money whole(int n) { return Money::FromWhole(n); }

}  // namespace

// Races 1 to 5 get a fixed time of 8:35 and races 6 to 12 get 11:30; the first time and the mode
// keep the struct's defaults.
V7Settings DefaultV7Settings() {
    V7Settings s;
    for (int i = 0; i < kV7Races; ++i) {
        s.fixedHour[size_t(i)] = i < 5 ? 8 : 11;
        s.fixedMinute[size_t(i)] = i < 5 ? 35 : 30;
        s.beforeHour[size_t(i)] = kBeforeHours[i];
        s.beforeMinute[size_t(i)] = kBeforeMinutes[i];
    }
    return s;
}

// Each field falls back to its own default separately, so one bad entry does not reset the rest.
// The mode accepts only 0 or 1, and before-post hours accept 0 to kV7BeforeHours.
V7Settings ReadV7Settings() {
    const V7Settings d = DefaultV7Settings();
    V7Settings s;
    s.firstHour = stored(QStringLiteral("cboV7_1_HH"), d.firstHour, 23);
    s.firstMinute = stored(QStringLiteral("cboV7_1_MM"), d.firstMinute, 59);
    s.mode = stored(QStringLiteral("cboV7_3_KBN"), d.mode, 1);
    for (int n = 1; n <= kV7Races; ++n) {
        const size_t i = size_t(n - 1);
        s.fixedHour[i] = stored(key("cboV7_3_HH_K0_", n), d.fixedHour[i], 23);
        s.fixedMinute[i] = stored(key("cboV7_3_MM_K0_", n), d.fixedMinute[i], 59);
        s.beforeHour[i] = stored(key("cboV7_3_HH_K1_", n), d.beforeHour[i], kV7BeforeHours);
        s.beforeMinute[i] = stored(key("cboV7_3_MM_K1_", n), d.beforeMinute[i], 59);
    }
    return s;
}

// Writes the same keys ReadV7Settings reads, as decimal text, so any value in range reads back
// unchanged.
void SaveV7Settings(const V7Settings& s) {
    SaveSetting(QStringLiteral("cboV7_1_HH"), QString::number(s.firstHour));
    SaveSetting(QStringLiteral("cboV7_1_MM"), QString::number(s.firstMinute));
    SaveSetting(QStringLiteral("cboV7_3_KBN"), QString::number(s.mode));
    for (int n = 1; n <= kV7Races; ++n) {
        const size_t i = size_t(n - 1);
        SaveSetting(key("cboV7_3_HH_K0_", n), QString::number(s.fixedHour[i]));
        SaveSetting(key("cboV7_3_MM_K0_", n), QString::number(s.fixedMinute[i]));
        SaveSetting(key("cboV7_3_HH_K1_", n), QString::number(s.beforeHour[i]));
        SaveSetting(key("cboV7_3_MM_K1_", n), QString::number(s.beforeMinute[i]));
    }
}

QStringList V7LastTimeTargets(const JKRace& race, const QString& hassoTime, const V7Settings& s) {
    // Only an exactly two-digit race number from 01 to 12 selects the race's own settings;
    // otherwise `own` is false, index 0 is not consulted, and the first time or zero minutes is
    // used.
    const int n = race.raceNo.size() == 2 ? digits(race.raceNo) : -1;
    const bool own = n >= 1 && n <= kV7Races;
    const size_t i = own ? size_t(n - 1) : 0;
    if (s.mode == 0) {
        const QString hhmm = own ? TwoDigits(s.fixedHour[i]) + TwoDigits(s.fixedMinute[i]) : TwoDigits(s.firstHour) + TwoDigits(s.firstMinute);
        QStringList targets;
        // Example: kaisaibi "20240301" with 08:35 gives "02290835" and then "03010835". An invalid
        // date drops the day-before target, but the race-day target is still built from characters
        // 5 to 8.
        if (const QDate day = dateOf(race.kaisaibi); day.isValid())
            targets << day.addDays(-1).toString(QStringLiteral("MMdd")) + hhmm;
        targets << race.kaisaibi.mid(4, 4) + hhmm;
        return targets;
    }
    if (s.mode != 1)
        return {};
    // Before post: nothing until the post time is known.
    if (hassoTime.size() < 12 || !AsciiDigits(QStringView(hassoTime).left(12)) || hassoTime.mid(8, 4) == QLatin1String("0000"))
        return {};
    const QDate day = dateOf(hassoTime.left(8));
    const int h = hassoTime.mid(8, 2).toInt(), m = hassoTime.mid(10, 2).toInt();
    if (!day.isValid() || h > 23 || m > 59)
        return {};
    const int before = own ? s.beforeHour[i] * 60 + s.beforeMinute[i] : 0;
    // The arithmetic is done in UTC, so no daylight shift interferes, and crossing midnight does
    // change the day. Example: post "202403010010" less 30 minutes gives "02292340".
    const QDateTime at = QDateTime(day, QTime(h, m), Qt::UTC).addSecs(-60LL * before);
    return {at.toString(QStringLiteral("MMddHHmm"))};
}

// The targets are fixed when the rule is made, and the first odds time is ignored. The first
// target that has any snapshot time at or before it wins, so in fixed mode a day-before snapshot
// is preferred over a race-day one. An empty result ends the build.
JKLastTimeRule V7LastTime(const JKRace& race, const QString& hassoTime, const V7Settings& settings) {
    const QStringList targets = V7LastTimeTargets(race, hassoTime, settings);
    return [targets](const QString&, const JKHappyoTimes& times) {
        for (const QString& t : targets)
            if (QString found = times.at(t); !found.isEmpty())
                return found;
        return QString();
    };
}

QString CheckHonmei(const JKRace& race, const QString& current) {
    struct Row {
        Money odds;
        int ninki = 0, dm = 0;
    };
    std::vector<Row> rows;
    {
        Recordset rs = DB().query(QStringLiteral("SELECT Umaban, Odds, Ninki, DMJyuni FROM UMA_RACE WHERE Year = ? AND "
                                                 "MonthDay = ? AND JyoCD = ? AND RaceNum = ? ORDER BY Umaban LIMIT 18"),
                                  {race.kaisaibi.left(4), race.kaisaibi.mid(4, 4), race.kaijyoNo, race.raceNo});
        bool undrawn = false;
        while (rs.next()) {
            if (rs.str(0) == QLatin1String("00"))
                undrawn = true;
            // Odds are stored in tenths: "0035" becomes 3.5. A field that is not plain digits
            // reads as -1, which std::max turns into 0.
            const int odds = digits(rs.str(1));  // tenths
            rows.push_back({Money::FromRaw(std::max(0, odds) * (Money::kScale / 10)), std::max(0, digits(rs.str(2))),
                            std::max(0, digits(rs.str(3)))});
        }
        if (rows.empty())
            return current;
        // Horse number "00" on any row means the draw is not made, and that takes priority over
        // computing a flag.
        if (undrawn)
            return QStringLiteral("-");
    }
    // By popularity; a row without one stays where it is and nothing passes it.
    for (size_t pass = 0; pass < rows.size(); ++pass)
        for (size_t j = 0; j + 1 < rows.size(); ++j)
            if (rows[j + 1].ninki != 0 && rows[j + 1].ninki < rows[j].ninki)
                std::swap(rows[j], rows[j + 1]);
    // `p` adds the popularity of the first four rows (in popularity order) whose data-mining rank
    // is at most 5; a rank read as 0 also qualifies. `c` counts the runners with win odds above 0
    // and below 20. Example: p = 1+2+3+4 = 10, c = 5, and first-row odds 3.5 give 18.5, which is
    // at most 20, so the flag is "1".
    int p = 0, counted = 0, c = 0;
    for (const Row& r : rows) {
        if (counted < 4 && r.dm <= 5) {
            p += r.ninki;
            ++counted;
        }
        if (r.odds > Money() && r.odds < whole(20))
            ++c;
    }
    const Money sum = whole(p + c) + rows.front().odds;
    return sum <= whole(20) ? QStringLiteral("1") : QStringLiteral("0");
}

QString RefineHonmei(const QString& flag, const std::vector<JKUmaRec>& sheet) {
    if (flag != QLatin1String("1"))
        return flag;
    // Elements without a runner are left out of both tests; a single runner with AD >= 75 is
    // enough to keep the "1".
    int ag = 0;
    bool ad75 = false;
    for (const JKUmaRec& u : sheet) {
        if (IsBlankUma(u))
            continue;
        if (u.Col[jk::AG] >= Money())
            ++ag;
        if (u.Col[jk::AD] >= whole(75))
            ad75 = true;
    }
    return ag > 6 || !ad75 ? QStringLiteral("0") : flag;
}

// Each element's rank is 1 plus the number of other elements, blank ones included, with a strictly
// larger AC. Equal values therefore share a rank and the next rank is skipped: AC values 9, 7, 7,
// 5 give ranks 1, 2, 2, 4. Because `count` counts only strictly better values, every tie on a
// "fewer than two" test is admitted.
void RankV7(std::vector<JKUmaRec>& sheet) {
    using namespace jk;
    const Money ten = whole(10), zero;
    const size_t n = sheet.size();
    // How many other elements (of those `among` admits) have a value in `col` that `beats` this one's.
    const auto count = [&](size_t i, int col, auto beats, auto among) {
        int k = 0;
        for (size_t j = 0; j < n; ++j)
            if (j != i && among(sheet[j]) && beats(sheet[j].Col[size_t(col)], sheet[i].Col[size_t(col)]))
                ++k;
        return k;
    };
    const auto any = [](const JKUmaRec&) { return true; };
    const auto longShot = [&](const JKUmaRec& u) { return u.Col[H] >= ten; };
    const auto more = [](Money a, Money b) { return a > b; };
    const auto less = [](Money a, Money b) { return a < b; };

    std::vector<bool> chosen(n, false);
    for (size_t i = 0; i < n; ++i) {
        JKUmaRec& u = sheet[i];
        u.V7Jyuni = 1 + count(i, AC, more, any);
        u.SenteiFlag.clear();
        u.Mark.clear();
        if (IsBlankUma(u))
            continue;
        bool on = u.V7Jyuni <= 4;
        // A long shot has last win odds (H) of at least 10. Long shots compete among themselves
        // for negative V (the two lowest) and nonnegative X (the two highest).
        if (longShot(u)) {
            on = on || (u.Col[V] < zero && count(i, V, less, longShot) < 2);
            on = on || (u.Col[X] >= zero && count(i, X, more, longShot) < 2);
        }
        on = on || (u.Col[V] < zero && count(i, V, less, any) == 0);
        on = on || (u.Col[W] >= zero && count(i, W, more, any) < 2);
        chosen[i] = on;
    }

    // Up to seven by whole ranks.
    const int s = int(std::count(chosen.begin(), chosen.end(), true));
    int added = 0;
    // The top-up takes whole ranks: the inner loop finishes a rank before the limit is tested
    // again. With 5 chosen and three unchosen runners tied at one rank, all three are added,
    // giving 8. `s` is counted once before the top-up.
    for (int rank = 1; rank <= kV7Marks && s < kV7Marks && added < kV7Marks - s; ++rank)
        for (size_t i = 0; i < n; ++i)
            if (!chosen[i] && !IsBlankUma(sheet[i]) && sheet[i].V7Jyuni == rank) {
                chosen[i] = true;
                ++added;
            }
    for (size_t i = 0; i < n; ++i)
        if (chosen[i])
            sheet[i].SenteiFlag = QStringLiteral("1");

    // Horse-number order survives among equal ranks only because the sort is stable. Afterwards,
    // `sheet[k - 1]` no longer belongs to horse k.
    std::stable_sort(sheet.begin(), sheet.end(),
                     [](const JKUmaRec& a, const JKUmaRec& b) { return a.V7Jyuni < b.V7Jyuni; });
}

// Example: T1 = 4.0 and F1 = 1.6 give supT = 40 and supF = 100, so AE = 60 and AD = 40 / 100 × 140
// = 56. A result outside Money's range throws error 6.
void V7Asaichi(const JKUmaRec& u, Money& ae, Money& ad) {
    ae = ad = Money();
    const double t1 = u.Col[jk::D].toDouble(), f1 = u.Col[jk::E].toDouble();
    if (t1 == 0 || f1 == 0)
        return;
    const double supT = 160 / t1, supF = 160 / f1;
    const auto fixed = [&](double v) {
        if (const auto m = Money::FromDouble(v))
            return *m;
        throw Error(QStringLiteral("CalcV7"), 6, QStringLiteral("馬番%1の朝一の値が扱える範囲を超えました。").arg(u.Umaban));
    };
    ae = fixed(supF - supT);
    ad = fixed(supT / supF * (100 + supT));
}

std::vector<V7Rec> MarkV7(std::vector<JKUmaRec>& sheet) {
    std::vector<V7Rec> picks;
    for (JKUmaRec& u : sheet) {
        // Blank elements are never selected in RankV7, so they always get "X", as does any
        // selected horse after the seventh.
        if (u.SenteiFlag != QLatin1String("1") || int(picks.size()) >= kV7Marks) {
            u.Mark = QStringLiteral("X");
            continue;
        }
        V7Rec r{u.Wakuban, u.Umaban, int(picks.size()) + 1, {}, {}};
        V7Asaichi(u, r.AE, r.AD);
        u.Mark = QString::number(r.MarkJyuni);
        picks.push_back(r);
    }
    return picks;
}

std::vector<WakuUmaRec> V7AtamaKoho(const std::vector<JKUmaRec>& sheet) {
    std::vector<WakuUmaRec> out;
    const Money forty = whole(40), edge = whole(145);
    // Example: AD 100 and AE 50 give 50 and 150, so the horse is a candidate. The output follows
    // the sheet's current order.
    const auto abs = [](Money m) { return m < Money() ? -m : m; };
    for (const JKUmaRec& u : sheet)
        if (!IsBlankUma(u) && abs(u.Col[jk::AD] - u.Col[jk::AE]) >= forty && abs(u.Col[jk::AD] + u.Col[jk::AE]) >= edge)
            out.push_back({u.Wakuban, u.Umaban});
    return out;
}

void SaveYosoMark(const JKRace& race, const std::vector<JKUmaRec>& sheet) {
    Database& db = DB();
    Database::Transaction t(db);
    // The old rows are deleted first, so saving a race again replaces its marks instead of adding
    // to them. Elements without a runner are not written.
    db.execute(QStringLiteral("DELETE FROM YosoMark WHERE kaisaibi = ? AND kaijyoNo = ? AND raceNo = ?"),
               {race.kaisaibi, race.kaijyoNo, race.raceNo});
    for (const JKUmaRec& u : sheet)
        if (!IsBlankUma(u))
            db.execute(QStringLiteral("INSERT INTO YosoMark (kaisaibi, kaijyoNo, raceNo, umaBan, mark) VALUES (?, ?, ?, ?, ?)"),
                       {race.kaisaibi, race.kaijyoNo, race.raceNo, u.Umaban, u.Mark});
    t.commit();
}

V7Result ComputeV7(const JKRace& race, const QString& hassoTime, const QString& honmeiFlag, const V7Settings& s) {
    V7Result r;
    r.honmeiFlag = honmeiFlag;
    r.hyo = MakeJKUmaHyo(race, s.firstHour, s.firstMinute, V7LastTime(race, hassoTime, s));
    // An incomplete sheet returns with `computed` false, the flag as given, and the sheet still in
    // horse-number order without marks.
    if (!r.hyo.complete())
        return r;
    r.honmeiFlag = RefineHonmei(honmeiFlag, r.hyo.uma);
    RankV7(r.hyo.uma);
    r.picks = MarkV7(r.hyo.uma);
    r.atamaKoho = V7AtamaKoho(r.hyo.uma);
    r.computed = true;
    return r;
}

QString V7MarkSymbol(int markJyuni) {
    static const char* const symbols[] = {"◎", "○", "▲", "△", "注", "⑥", "⑦"};
    // Symbol k sits at index k - 1; any value outside 1 to 7 gives an empty text.
    return markJyuni >= 1 && markJyuni <= kV7Marks ? QString::fromUtf8(symbols[markJyuni - 1]) : QString();
}

}  // namespace koravel
