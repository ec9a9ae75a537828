/*
 * Turns the generated Meeting into fixed-width JV-Data records. Each Record function fills a
 * JVRecordBuilder by 1-based byte position and length, then returns its bytes. Most race records
 * start from raceRecord, which writes the data kind, the date made and the race key. Odds records
 * add the announcement time and runner counts through oddsRecord. Odds, popularity and vote fields
 * come from an OddsBook made by RaceOdds. Bet types on two or three horses are laid into a fixed
 * 18-horse slot grid by eachSlot and fillSlots, which rely on the OddsBook lists being in the same
 * ascending order.
 */
#include "tools/jvgen/Records.h"

#include "tools/sim/JVRecordBuilder.h"

#include <algorithm>
#include <cmath>

namespace koravel::jvgen {

namespace {

using sim::JVRecordBuilder;

// Eight characters, matching the 8-wide date fields.
QString ymd(const QDate& d) { return d.toString(QStringLiteral("yyyyMMdd")); }
// Month, day, hour and minute with no year, e.g. for an announcement time.
QString mdhm(const QDateTime& t) { return t.toString(QStringLiteral("MMddHHmm")); }
QString hhmm(const QTime& t) { return t.toString(QStringLiteral("HHmm")); }
QString one(QChar c) { return QString(c); }

// "mssf": minutes, seconds and tenths.
QString raceTime(int tenths) {
    // For example, 935 tenths gives 935/600 = 1 minute, 93 % 60 = 33 seconds and 5 tenths, written
    // as "1335".
    return QStringLiteral("%1%2%3").arg(tenths / 600).arg(tenths / 10 % 60, 2, 10, QLatin1Char('0')).arg(tenths % 10);
}

// "mssff": minutes, seconds and hundredths.
QString dmTime(int hundredths) {
    // For example, 9352 hundredths gives 1 minute, 33 seconds and 52 hundredths, written as
    // "13352".
    return QStringLiteral("%1%2%3")
        .arg(hundredths / 6000)
        .arg(hundredths / 100 % 60, 2, 10, QLatin1Char('0'))
        .arg(hundredths % 100, 2, 10, QLatin1Char('0'));
}

// Type, data kind, date made and the race key in bytes 12 to 27.
JVRecordBuilder raceRecord(const char* type, int length, const Meeting& m, const Race& race, QChar kubun,
                           const QDate& made) {
    // The data kind goes in byte 3 and the date made in bytes 4 to 11, ahead of the race key.
    JVRecordBuilder b(type, length);
    b.str(3, 1, one(kubun)).str(4, 8, ymd(made)).str(12, 8, ymd(m.day)).str(20, 2, race.jyo);
    b.num(22, 2, race.kaiji).num(24, 2, race.nichiji).num(26, 2, race.num);
    return b;
}

// Races already run carry the meeting day as their date made; races not yet run carry the day
// before.
QDate madeFor(const Meeting& m, const Race& race) { return race.run ? m.day : m.day.addDays(-1); }

// An odds or popularity field; a runner that is out gets the no-odds mark.
void markOrNumber(JVRecordBuilder& b, int pos, int len, qint64 value) {
    // Zero and negative values both fill the whole field with dashes; a 4-wide field gets "----".
    if (value > 0)
        b.num(pos, len, value);
    else
        b.raw(pos, QByteArray(len, '-'));
}

// Slot of a frame pair in the fixed list 11, 12, ..., 18, 22, ..., 88.
int bracketSlot(int a, int b) { return (a - 1) * 9 - (a - 1) * a / 2 + (b - a); }

// The fixed slots of the combinations of 18 horses, in ascending order; `each`
// gets the slot index and the horse numbers. Pairs and triples are unordered
// (ascending) unless `ordered`.
template <typename F>
void eachSlot(int horses, bool ordered, F each) {
    // Slots are numbered for all 18 horses whatever the field size, so a combination's slot is
    // fixed by its numbers alone. That gives 153 unordered pairs, 306 ordered pairs, 816 unordered
    // triples and 4896 ordered triples. Any horses value other than 2 is treated as triples.
    int slot = 0;
    if (horses == 2) {
        for (int i = 1; i <= 18; ++i)
            for (int j = ordered ? 1 : i + 1; j <= 18; ++j)
                if (j != i)
                    each(slot++, std::array<int, 3>{i, j, 0});
        return;
    }
    for (int i = 1; i <= 18; ++i)
        for (int j = ordered ? 1 : i + 1; j <= 18; ++j)
            for (int k = ordered ? 1 : j + 1; k <= 18; ++k)
                if (i != j && i != k && j != k)
                    each(slot++, std::array<int, 3>{i, j, k});
}

// Walks the fixed slots and the race's combinations (same order, fewer) together.
template <typename F>
void fillSlots(const std::vector<Combo>& combos, int horses, bool ordered, int runners, F write) {
    size_t next = 0;
    eachSlot(horses, ordered, [&](int slot, const std::array<int, 3>& h) {
        // Skips slots that name a horse above the field size, leaving them unwritten. Pairs pass
        // this check because their third number is 0.
        if (h[0] > runners || h[1] > runners || h[2] > runners)
            return;
        // Matches the next combo to the next slot in the field, so the list must hold exactly the
        // field's combinations in slot order. A shorter list leaves the trailing slots blank.
        if (next < combos.size())
            write(slot, combos[next++]);
    });
}

// Pools in hundreds of yen; the main race draws the most.
struct Pools {
    qint64 win, place, bracket, quinella, wide, exacta, trio, trifecta;
};

Pools poolsFor(const Race& race, double progress) {
    // The scale is ×6 for race 11, ×2 for grade E and ×1 otherwise, and grows from 0.1 at sales
    // open to 1 at post. The seed adds a factor from 0.85 to 1.15. For example, race 11 at post
    // with seed % 31 = 0 gives a win pool of 180000 × 6 × 0.85 = 918000.
    const double scale = (race.num == 11 ? 6.0 : race.grade == QLatin1Char('E') ? 2.0 : 1.0) * (0.1 + 0.9 * progress);
    const auto pool = [&](double base) { return qint64(std::llround(base * scale * (0.85 + (race.seed % 31) / 100.0))); };
    return {pool(180000), pool(110000), pool(45000), pool(200000), pool(90000), pool(130000), pool(250000), pool(580000)};
}

double progressAt(const Race& race, const QTime& at, bool final) {
    if (final)
        return 1.0;
    // Uses the same 9:00 start as RaceOdds, so the pools grow in step with the odds drift.
    const int span = std::max(1, QTime(9, 0).secsTo(race.post));
    return std::clamp(double(QTime(9, 0).secsTo(at)) / span, 0.0, 1.0);
}

// Splits the pool by each combination's chance and rounds. Combos with no odds get 0 votes.
qint64 votes(qint64 pool, const Combo& c) { return c.odds > 0 ? qint64(std::llround(pool * c.prob)) : 0; }

// The header of an odds record: announcement time, entered and starting runners.
JVRecordBuilder oddsRecord(const char* type, int length, const Meeting& m, const Race& race, const OddsBook& odds,
                           bool final) {
    // Data kind 3 for final odds and 1 otherwise; the date made is always the meeting day.
    JVRecordBuilder b = raceRecord(type, length, m, race, final ? QLatin1Char('3') : QLatin1Char('1'), m.day);
    // The time the odds were announced, in the meeting day's calendar.
    b.str(28, 8, mdhm(QDateTime(m.day, odds.at)));
    b.num(36, 2, int(race.runners.size())).num(38, 2, race.starters());
    return b;
}

// Returns -1 when fewer finishers are recorded than asked for.
int winnerIndex(const Race& race, int place) { return race.order.size() > size_t(place) ? race.order[size_t(place)] : -1; }

// Linear search for an exact match of all three numbers, so pairs must be looked up with a
// trailing 0. It returns null when nothing matches, and payout then writes zeros.
const Combo* findCombo(const std::vector<Combo>& list, std::array<int, 3> h) {
    for (const Combo& c : list)
        if (c.h == h)
            return &c;
    return nullptr;
}

// One payout entry: combination, payout per 100 yen, popularity.
void payout(JVRecordBuilder& b, int pos, int kumiLen, int ninkiLen, qint64 kumi, const Combo* c) {
    // Odds in tenths × 10 gives the payout per 100 yen; 32 tenths (3.2) pays 320.
    b.num(pos, kumiLen, kumi);
    b.num(pos + kumiLen, 9, c ? qint64(c->odds) * 10 : 0);
    b.num(pos + kumiLen + 9, ninkiLen, c ? c->ninki : 0);
}

qint64 joinNumbers(std::initializer_list<int> numbers) {
    // Two decimal digits per number: {3, 12} gives 312 and {1, 5, 9} gives 10509.
    qint64 v = 0;
    for (int n : numbers)
        v = v * 100 + n;
    return v;
}

}  // namespace

// 70 minutes before the current post time, so a post change moves it as well.
QDateTime WeightsAt(const Meeting& m, const Race& race) { return QDateTime(m.day, race.post.addSecs(-70 * 60)); }

QByteArray RecordYS(const ScheduleDay& day, const Course& course, const QDate& today) {
    JVRecordBuilder b("YS", kLenYS);
    // Kind 3 for days before `today`, 1 for `today` and later.
    b.str(3, 1, day.date < today ? QStringLiteral("3") : QStringLiteral("1"));
    // The date made is set to 20 December of the year before the raced day, whatever day it is.
    b.str(4, 8, ymd(QDate(day.date.year() - 1, 12, 20)));
    b.str(12, 8, ymd(day.date)).str(20, 2, course.jyo).num(22, 2, course.kaiji).num(24, 2, course.nichiji);
    b.num(26, 1, YoubiCode(day.date));
    // The stakes block is written only for a course with a graded race that day; otherwise those
    // bytes keep the builder's defaults.
    if (course.stakes) {
        const Stakes& s = *course.stakes;
        const int p = 27;
        b.num(p, 4, s.tokuNum).str(p + 4, 60, s.hondai).str(p + 64, 20, s.ryakusyo10).str(p + 84, 12, s.ryakusyo6);
        b.str(p + 96, 6, s.ryakusyo3).num(p + 102, 3, s.nkai).str(p + 105, 1, one(s.grade)).str(p + 106, 2, s.syubetu);
        b.str(p + 108, 3, s.kigo).str(p + 111, 1, one(s.jyuryo)).num(p + 112, 4, s.kyori).str(p + 116, 2, s.track);
    }
    return b.bytes();
}

QByteArray RecordRA(const Meeting& m, const Race& race) {
    // Kind 6 once results are out, 2 before.
    JVRecordBuilder b = raceRecord("RA", kLenRA, m, race, race.run ? QLatin1Char('6') : QLatin1Char('2'), madeFor(m, race));
    b.num(28, 1, YoubiCode(m.day)).num(29, 4, race.tokuNum);
    b.str(33, 60, race.hondai).str(213, 120, race.hondaiEng);
    b.str(573, 20, race.ryakusyo10).str(593, 12, race.ryakusyo6).str(605, 6, race.ryakusyo3);
    b.str(611, 1, one(race.kubun)).num(612, 3, race.nkai).str(615, 1, one(race.grade));
    b.str(617, 2, race.syubetu).str(619, 3, race.kigo).str(622, 1, one(race.jyuryo));
    for (int k = 0; k < 5; ++k)
        b.str(623 + 3 * k, 3, race.jyoken[size_t(k)]);
    b.num(698, 4, race.kyori).num(702, 4, race.kyoriBefore);
    // An empty previous track is written as "00".
    b.str(706, 2, race.track).str(708, 2, race.trackBefore.isEmpty() ? QStringLiteral("00") : race.trackBefore);
    // The "A" mark goes only on flat turf races.
    if (race.turf && !race.jump)
        b.str(710, 2, QStringLiteral("A"));
    for (int k = 0; k < 7; ++k)
        b.num(714 + 8 * k, 8, race.honsyokin[size_t(k)]);
    for (int k = 0; k < 5; ++k)
        b.num(770 + 8 * k, 8, 0).num(810 + 8 * k, 8, race.fukasyokin[size_t(k)]);
    for (int k = 0; k < 3; ++k)
        b.num(850 + 8 * k, 8, 0);
    // An invalid postBefore, meaning no post change, is written as "0000".
    b.str(874, 4, hhmm(race.post)).str(878, 4, race.postBefore.isValid() ? hhmm(race.postBefore) : QStringLiteral("0000"));
    b.num(882, 2, int(race.runners.size())).num(884, 2, race.starters()).num(886, 2, race.run ? race.starters() : 0);
    if (race.run) {
        b.num(888, 1, race.going.tenko).num(889, 1, race.going.siba).num(890, 1, race.going.dirt);
    } else {
        // The going is written as zeros until the race has run, even though the meeting already
        // holds the first announcement.
        b.num(888, 1, 0).num(889, 1, 0).num(890, 1, 0);
    }
    const int laps = int(race.laps.size());
    // 25 lap fields, filled only for flat races that have run, up to the number of laps recorded.
    for (int k = 0; k < 25; ++k)
        b.num(891 + 3 * k, 3, race.run && !race.jump && k < laps ? race.laps[size_t(k)] : 0);
    // Clamps the start to 0 and the end to the lap count, so the first and last 3 or 4 furlongs
    // work for short lists. With 8 laps, sum(laps − 3, 3) adds laps 5, 6 and 7.
    const auto sum = [&](int from, int count) {
        int s = 0;
        for (int k = std::max(0, from); k < from + count && k < laps; ++k)
            s += race.laps[size_t(k)];
        return s;
    };
    if (race.run) {
        // The winner is order[0]. For jump races the time is scaled to 1600 m: 2000 tenths over
        // 3200 m gives 1000, written as "1400".
        const int winner = race.runners[size_t(race.order[0])].time;
        b.str(966, 4, race.jump ? raceTime(winner * 1600 / race.kyori) : QStringLiteral("0000"));
        b.num(970, 3, sum(0, 3)).num(973, 3, sum(0, 4)).num(976, 3, sum(laps - 3, 3)).num(979, 3, sum(laps - 4, 4));
        // Only corners with a number are written, each in a 72-byte block starting at 982.
        for (int slot = 0; slot < 4; ++slot)
            if (race.cornerNo[slot] > 0) {
                const int p = 982 + 72 * slot;
                b.num(p, 1, race.cornerNo[slot]).num(p + 1, 1, 1).str(p + 2, 70, race.cornerText[slot]);
            }
    } else {
        b.str(966, 4, QStringLiteral("0000"));
        for (int p : {970, 973, 976, 979})
            b.num(p, 3, 0);
    }
    b.num(1270, 1, 0);
    return b.bytes();
}

QByteArray RecordSE(const Meeting& m, const Race& race, const Runner& h, const OddsBook& odds) {
    JVRecordBuilder b = raceRecord("SE", kLenSE, m, race, race.run ? QLatin1Char('6') : QLatin1Char('2'), madeFor(m, race));
    b.num(28, 1, h.wakuban).num(29, 2, h.umaban).str(31, 10, h.kettoNum).str(41, 36, h.bamei);
    b.str(77, 2, QStringLiteral("00")).num(79, 1, h.sex).num(80, 1, 1).str(81, 2, h.keiro).num(83, 2, h.age);
    // trainer and jockey must be set; jockeyBefore may be null and falls back to zeros or is left
    // blank.
    b.num(85, 1, h.tozai).str(86, 5, h.trainer->code).str(91, 8, h.trainer->shortName);
    b.str(99, 6, h.banusiCode).str(105, 64, h.banusiName).str(169, 60, h.fukusyoku);
    b.num(289, 3, h.futan).num(292, 3, 0).num(295, 1, h.blinker ? 1 : 0);
    b.str(297, 5, h.jockey->code).str(302, 5, h.jockeyBefore ? h.jockeyBefore->code : QStringLiteral("00000"));
    b.str(307, 8, h.jockey->shortName);
    if (h.jockeyBefore)
        b.str(315, 8, h.jockeyBefore->shortName);
    b.num(323, 1, h.jockey->minarai).num(324, 1, h.jockeyBefore ? h.jockeyBefore->minarai : 0);
    // The weight appears only once weights are out at the meeting's current time, and never for
    // scratched runners. A change of 0 gets a blank sign, and first starters get no change at all.
    if (!h.scratched && WeightsOut(race, m.now)) {
        b.num(325, 3, h.weight);
        if (!h.firstStart)
            b.str(328, 1, h.change > 0 ? QStringLiteral("+") : h.change < 0 ? QStringLiteral("-") : QStringLiteral(" "))
                .num(329, 3, std::abs(h.change));
    }
    b.num(332, 1, h.scratched ? 1 : 0);
    // The finishing place is written into both fields; it is 0 for races not yet run.
    b.num(333, 2, h.finish).num(335, 2, h.finish).num(337, 1, 0).num(338, 1, 0);
    b.str(339, 4, race.run && !h.scratched ? raceTime(h.time) : QStringLiteral("0000"));
    if (race.run && !h.scratched)
        b.str(343, 3, h.chakusa);
    for (int c = 0; c < 4; ++c)
        b.num(352 + 2 * c, 2, h.corner[size_t(c)]);
    // Indexed by horse number − 1, which relies on the win list being in horse-number order from
    // 1.
    const Combo& win = odds.win[size_t(h.umaban - 1)];
    b.num(360, 4, win.odds).num(364, 2, win.ninki);
    // The added money for places 1 to 3 comes from fukasyokin, only after the race has run.
    b.num(366, 8, h.prize).num(374, 8, race.run && h.finish >= 1 && h.finish <= 3 ? race.fukasyokin[size_t(h.finish - 1)] : 0);
    b.num(388, 3, h.haronL4).num(391, 3, h.haronL3);
    if (race.run && !h.scratched) {
        // The horse of the result beside this one: the second for the winner, else the winner.
        const Runner& other = race.runners[size_t(h.finish == 1 ? winnerIndex(race, 1) : winnerIndex(race, 0))];
        // Skips writing the other horse when it would be this runner itself.
        if (&other != &h) {
            b.str(394, 10, other.kettoNum).str(404, 36, other.bamei);
        }
        // Sign and three digits: −3 gives "-003" and 12 gives "+012".
        const QString diff = QStringLiteral("%1%2").arg(h.timeDiff < 0 ? QLatin1Char('-') : QLatin1Char('+'))
                                 .arg(std::abs(h.timeDiff), 3, 10, QLatin1Char('0'));
        b.str(532, 4, diff);
    } else {
        b.str(532, 4, QStringLiteral("0000"));
    }
    b.num(536, 1, 0).num(537, 1, 1);
    if (!h.scratched) {
        b.str(538, 5, dmTime(h.dmTime)).num(543, 4, h.dmGosaP).num(547, 4, h.dmGosaM);
    }
    // The running style is capped at 4 and written only for runners that ran.
    b.num(551, 2, h.dmRank).num(553, 1, race.run && !h.scratched ? std::min(4, h.style) : 0);
    return b.bytes();
}

QByteArray RecordHR(const Meeting& m, const Race& race, const OddsBook& f) {
    // Reads order[0] to order[2], so the race must have at least three finishers recorded.
    JVRecordBuilder b = raceRecord("HR", kLenHR, m, race, QLatin1Char('1'), m.day);
    b.num(28, 2, int(race.runners.size())).num(30, 2, race.starters());
    // Every flag field is zeroed before the payouts are written.
    for (int k = 0; k < 9; ++k)
        b.num(32 + k, 1, 0).num(41 + k, 1, 0).num(50 + k, 1, 0);
    for (int k = 1; k <= 28; ++k)
        b.num(58 + k, 1, 0);
    for (int k = 1; k <= 8; ++k)
        b.num(86 + k, 1, 0).num(94 + k, 1, 0);

    const Runner& first = race.runners[size_t(race.order[0])];
    const Runner& second = race.runners[size_t(race.order[1])];
    const Runner& third = race.runners[size_t(race.order[2])];
    const int u1 = first.umaban, u2 = second.umaban, u3 = third.umaban;
    // Sorts only the first n entries; the third stays 0 for pairs, as findCombo expects.
    const auto sorted = [](std::array<int, 3> a, int n) {
        std::sort(a.begin(), a.begin() + n);
        return a;
    };
    // Unused entries hold zeros.
    const auto zeros = [&](int start, int size, int from, int to) {
        for (int n = from; n < to; ++n)
            b.num(start + size * n, size, 0);
    };
    payout(b, 103, 2, 2, u1, findCombo(f.win, {u1, 0, 0}));
    zeros(103, 13, 1, 3);
    // Place pays the first three horses in finishing order.
    const int places[3] = {u1, u2, u3};
    for (int k = 0; k < 3; ++k)
        payout(b, 142 + 13 * k, 2, 2, places[k], findCombo(f.place, {places[k], 0, 0}));
    zeros(142, 13, 3, 5);
    {
        // The two frame numbers are sorted, so a pair from one frame gives, for example, 3-3.
        const auto fr = sorted({first.wakuban, second.wakuban, 0}, 2);
        const Combo* c = findCombo(f.bracket, {fr[0], fr[1], 0});
        b.num(207, 1, fr[0]).num(208, 1, fr[1]);
        b.num(209, 9, c ? qint64(c->odds) * 10 : 0).num(218, 2, c ? c->ninki : 0);
        zeros(207, 13, 1, 3);
    }
    {
        const auto q = sorted({u1, u2, 0}, 2);
        payout(b, 246, 4, 3, joinNumbers({q[0], q[1]}), findCombo(f.quinella, {q[0], q[1], 0}));
        zeros(246, 16, 1, 3);
    }
    {
        // The three pairs among the top three are each sorted, then put in ascending order.
        // Finishers 7, 2, 5 give (2,5), (2,7), (5,7).
        const std::array<std::array<int, 3>, 3> pairs = {sorted({u1, u2, 0}, 2), sorted({u1, u3, 0}, 2), sorted({u2, u3, 0}, 2)};
        std::array<std::array<int, 3>, 3> ordered = pairs;
        std::sort(ordered.begin(), ordered.end());
        for (int k = 0; k < 3; ++k)
            payout(b, 294 + 16 * k, 4, 3, joinNumbers({ordered[size_t(k)][0], ordered[size_t(k)][1]}),
                   findCombo(f.wide, {ordered[size_t(k)][0], ordered[size_t(k)][1], 0}));
        zeros(294, 16, 3, 7);
    }
    // Exacta keeps the finishing order, unsorted.
    payout(b, 454, 4, 3, joinNumbers({u1, u2}), findCombo(f.exacta, {u1, u2, 0}));
    zeros(454, 16, 1, 6);
    {
        const auto t = sorted({u1, u2, u3}, 3);
        // The trio is looked up by its three numbers sorted ascending, matching how RaceOdds built
        // the list.
        payout(b, 550, 6, 3, joinNumbers({t[0], t[1], t[2]}), findCombo(f.trio, t));
        zeros(550, 18, 1, 3);
    }
    payout(b, 604, 6, 4, joinNumbers({u1, u2, u3}), findCombo(f.trifecta, {u1, u2, u3}));
    zeros(604, 19, 1, 6);
    return b.bytes();
}

QByteArray RecordH1(const Meeting& m, const Race& race, const OddsBook& f) {
    JVRecordBuilder b = raceRecord("H1", kLenH1, m, race, QLatin1Char('2'), m.day);
    const int n = int(race.runners.size());
    b.num(28, 2, n).num(30, 2, race.starters());
    for (int k = 0; k < 7; ++k)
        b.num(32 + k, 1, 7);
    b.num(39, 1, 3);
    for (int k = 0; k < 44; ++k)
        b.num(40 + k, 1, 0);
    // Votes use the full pools, as at post.
    const Pools pools = poolsFor(race, 1.0);
    // Each entry holds the combination, 11 digits of votes, and the popularity or dashes.
    const auto entry = [&](int pos, int kumiLen, int ninkiLen, qint64 kumi, qint64 v, const Combo& c) {
        b.num(pos, kumiLen, kumi).num(pos + kumiLen, 11, v);
        markOrNumber(b, pos + kumiLen + 11, ninkiLen, c.ninki);
    };
    qint64 totals[7] = {};
    for (const Combo& c : f.win) {
        const qint64 v = votes(pools.win, c);
        totals[0] += v;
        // Win entries sit at 84 with 15 bytes per horse number; place follows at 504.
        entry(84 + 15 * (c.h[0] - 1), 2, 2, c.h[0], v, c);
    }
    for (const Combo& c : f.place) {
        const qint64 v = votes(pools.place, c);
        totals[1] += v;
        entry(504 + 15 * (c.h[0] - 1), 2, 2, c.h[0], v, c);
    }
    for (const Combo& c : f.bracket) {
        const qint64 v = votes(pools.bracket, c);
        totals[2] += v;
        // The bracket combination is written as two digits, a × 10 + b; frames 3 and 5 give 35.
        entry(924 + 15 * bracketSlot(c.h[0], c.h[1]), 2, 2, c.h[0] * 10 + c.h[1], v, c);
    }
    const auto series = [&](const std::vector<Combo>& list, qint64 pool, int start, int size, int kumiLen, int ninkiLen,
                            int horses, bool ordered, qint64& total) {
        fillSlots(list, horses, ordered, n, [&](int slot, const Combo& c) {
            const qint64 v = votes(pool, c);
            total += v;
            entry(start + size * slot, kumiLen, ninkiLen,
                  horses == 2 ? joinNumbers({c.h[0], c.h[1]}) : joinNumbers({c.h[0], c.h[1], c.h[2]}), v, c);
        });
    };
    // The blocks sit back to back. 153 × 18 = 2754 bytes after 1464 gives 4218, where wide starts;
    // wide ends at 6972; exacta's 306 × 18 ends at 12480; and trio's 816 × 20 ends at 28800, where
    // the totals start.
    series(f.quinella, pools.quinella, 1464, 18, 4, 3, 2, false, totals[3]);
    series(f.wide, pools.wide, 4218, 18, 4, 3, 2, false, totals[4]);
    series(f.exacta, pools.exacta, 6972, 18, 4, 3, 2, true, totals[5]);
    series(f.trio, pools.trio, 12480, 20, 6, 3, 3, false, totals[6]);
    // Seven 11-digit vote totals, one per bet type in the order above, then seven zero fields.
    for (int k = 0; k < 7; ++k)
        b.num(28800 + 11 * k, 11, totals[k]).num(28877 + 11 * k, 11, 0);
    return b.bytes();
}

QByteArray RecordH6(const Meeting& m, const Race& race, const OddsBook& f) {
    JVRecordBuilder b = raceRecord("H6", kLenH6, m, race, QLatin1Char('2'), m.day);
    const int n = int(race.runners.size());
    b.num(28, 2, n).num(30, 2, race.starters()).num(32, 1, 7);
    for (int k = 0; k < 18; ++k)
        b.num(33 + k, 1, 0);
    const qint64 pool = poolsFor(race, 1.0).trifecta;
    qint64 total = 0;
    // 4896 ordered triples × 21 bytes after 51 ends at 102867, where the total goes.
    fillSlots(f.trifecta, 3, true, n, [&](int slot, const Combo& c) {
        const int pos = 51 + 21 * slot;
        const qint64 v = votes(pool, c);
        total += v;
        b.num(pos, 6, joinNumbers({c.h[0], c.h[1], c.h[2]})).num(pos + 6, 11, v);
        markOrNumber(b, pos + 17, 4, c.ninki);
    });
    b.num(102867, 11, total).num(102878, 11, 0);
    return b.bytes();
}

QByteArray RecordO1(const Meeting& m, const Race& race, const OddsBook& odds, bool final) {
    JVRecordBuilder b = oddsRecord("O1", kLenO1, m, race, odds, final);
    b.num(40, 1, 7).num(41, 1, 7).num(42, 1, 7).num(43, 1, 3);
    for (const Combo& c : odds.win) {
        // Win takes 8 bytes per horse number from 44, place 12 bytes from 268, and bracket 9 bytes
        // per frame pair from 604.
        const int pos = 44 + 8 * (c.h[0] - 1);
        b.num(pos, 2, c.h[0]);
        markOrNumber(b, pos + 2, 4, c.odds);
        markOrNumber(b, pos + 6, 2, c.ninki);
    }
    for (const Combo& c : odds.place) {
        const int pos = 268 + 12 * (c.h[0] - 1);
        b.num(pos, 2, c.h[0]);
        markOrNumber(b, pos + 2, 4, c.odds);
        markOrNumber(b, pos + 6, 4, c.oddsHigh);
        markOrNumber(b, pos + 10, 2, c.ninki);
    }
    for (const Combo& c : odds.bracket) {
        const int pos = 604 + 9 * bracketSlot(c.h[0], c.h[1]);
        b.num(pos, 1, c.h[0]).num(pos + 1, 1, c.h[1]);
        markOrNumber(b, pos + 2, 5, c.odds);
        markOrNumber(b, pos + 7, 2, c.ninki);
    }
    // Pools grow with the same 9:00-to-post progress as the odds.
    const Pools pools = poolsFor(race, progressAt(race, odds.at, final));
    b.num(928, 11, pools.win).num(939, 11, pools.place).num(950, 11, pools.bracket);
    return b.bytes();
}

namespace {

// O2 to O6: one bet type each, in fixed slots after the header.
QByteArray comboOdds(const char* type, int length, const Meeting& m, const Race& race, const OddsBook& odds, bool final,
                     const std::vector<Combo>& list, int horses, bool ordered, int size, int oddsLen, bool range,
                     int ninkiLen, qint64 pool) {
    JVRecordBuilder b = oddsRecord(type, length, m, race, odds, final);
    b.num(40, 1, 7);
    // The combination is 4 digits for pairs and 6 for triples.
    const int kumiLen = 2 * horses;
    fillSlots(list, horses, ordered, int(race.runners.size()), [&](int slot, const Combo& c) {
        const int pos = 41 + size * slot;
        b.num(pos, kumiLen, horses == 2 ? joinNumbers({c.h[0], c.h[1]}) : joinNumbers({c.h[0], c.h[1], c.h[2]}));
        markOrNumber(b, pos + kumiLen, oddsLen, c.odds);
        int at = pos + kumiLen + oddsLen;
        // Only wide writes a high end after the odds.
        if (range) {
            markOrNumber(b, at, oddsLen, c.oddsHigh);
            at += oddsLen;
        }
        markOrNumber(b, at, ninkiLen, c.ninki);
    });
    // The pool goes in the 11 bytes ending one byte before the record's end.
    b.num(length - 12, 11, pool);
    return b.bytes();
}

}  // namespace

QByteArray RecordO2(const Meeting& m, const Race& race, const OddsBook& odds, bool final) {
    // Quinella slot: 4 + 6 + 3 = 13 bytes.
    return comboOdds("O2", kLenO2, m, race, odds, final, odds.quinella, 2, false, 13, 6, false, 3,
                     poolsFor(race, progressAt(race, odds.at, final)).quinella);
}

QByteArray RecordO3(const Meeting& m, const Race& race, const OddsBook& odds, bool final) {
    // Wide slot: 4 + 5 + 5 + 3 = 17 bytes, with the odds range.
    return comboOdds("O3", kLenO3, m, race, odds, final, odds.wide, 2, false, 17, 5, true, 3,
                     poolsFor(race, progressAt(race, odds.at, final)).wide);
}

QByteArray RecordO4(const Meeting& m, const Race& race, const OddsBook& odds, bool final) {
    // Exacta slot: ordered pairs, 4 + 6 + 3 = 13 bytes.
    return comboOdds("O4", kLenO4, m, race, odds, final, odds.exacta, 2, true, 13, 6, false, 3,
                     poolsFor(race, progressAt(race, odds.at, final)).exacta);
}

QByteArray RecordO5(const Meeting& m, const Race& race, const OddsBook& odds, bool final) {
    // Trio slot: 6 + 6 + 3 = 15 bytes.
    return comboOdds("O5", kLenO5, m, race, odds, final, odds.trio, 3, false, 15, 6, false, 3,
                     poolsFor(race, progressAt(race, odds.at, final)).trio);
}

QByteArray RecordO6(const Meeting& m, const Race& race, const OddsBook& odds, bool final) {
    // Trifecta slot: ordered triples, 6 + 7 + 4 = 17 bytes.
    return comboOdds("O6", kLenO6, m, race, odds, final, odds.trifecta, 3, true, 17, 7, false, 4,
                     poolsFor(race, progressAt(race, odds.at, final)).trifecta);
}

QByteArray RecordWH(const Meeting& m, const Race& race) {
    const QDateTime at = WeightsAt(m, race);
    JVRecordBuilder b = raceRecord("WH", kLenWH, m, race, QLatin1Char('1'), m.day);
    b.str(28, 8, mdhm(at));
    for (const Runner& h : race.runners) {
        // 45 bytes per horse number. Scratched runners keep their number and name but get no
        // weight.
        const int p = 36 + 45 * (h.umaban - 1);
        b.num(p, 2, h.umaban).str(p + 2, 36, h.bamei);
        if (h.scratched)
            continue;
        b.num(p + 38, 3, h.weight);
        if (!h.firstStart)
            b.str(p + 41, 1, h.change > 0 ? QStringLiteral("+") : h.change < 0 ? QStringLiteral("-") : QStringLiteral(" "))
                .num(p + 42, 3, std::abs(h.change));
    }
    return b.bytes();
}

QByteArray RecordDM(const Meeting& m, const Race& race) {
    JVRecordBuilder b = raceRecord("DM", kLenDM, m, race, QLatin1Char('2'), m.day);
    // The prediction time is fixed at 09:30 for every race.
    b.str(28, 4, QStringLiteral("0930"));
    int slot = 0;
    for (const Runner& h : race.runners) {
        if (h.scratched)
            continue;
        // Scratched runners are skipped, so entries are packed and a slot is not the horse number
        // − 1.
        const int p = 32 + 15 * slot++;
        b.num(p, 2, h.umaban).str(p + 2, 5, dmTime(h.dmTime)).num(p + 7, 4, h.dmGosaP).num(p + 11, 4, h.dmGosaM);
    }
    return b.bytes();
}

QByteArray RecordWE(const Meeting& m, const WeatherNote& w) {
    const Course& c = m.courses[size_t(w.courseIndex)];
    JVRecordBuilder b("WE", kLenWE);
    // Kind 1 for a first announcement and 2 for any change. The date made comes from the
    // announcement time.
    b.num(3, 1, w.henkoID == 1 ? 1 : 2).str(4, 8, ymd(w.at.date())).str(12, 8, ymd(m.day)).str(20, 2, c.jyo);
    b.num(22, 2, c.kaiji).num(24, 2, c.nichiji).str(26, 8, mdhm(w.at)).num(34, 1, w.henkoID);
    b.num(35, 1, w.after.tenko).num(36, 1, w.after.siba).num(37, 1, w.after.dirt);
    b.num(38, 1, w.before.tenko).num(39, 1, w.before.siba).num(40, 1, w.before.dirt);
    return b.bytes();
}

QByteArray RecordAV(const Meeting& m, const Meeting::Scratch& s) {
    const Race& race = m.races[size_t(s.race)];
    // s.runner is an index into race.runners, not a horse number.
    const Runner& h = race.runners[size_t(s.runner)];
    JVRecordBuilder b = raceRecord("AV", kLenAV, m, race, QLatin1Char('1'), s.at.date());
    b.str(28, 8, mdhm(s.at)).num(36, 2, h.umaban).str(38, 36, h.bamei).str(74, 3, QStringLiteral("001"));
    return b.bytes();
}

QByteArray RecordJC(const Meeting& m, const Meeting::JockeyChange& c) {
    const Race& race = m.races[size_t(c.race)];
    const Runner& h = race.runners[size_t(c.runner)];
    JVRecordBuilder b = raceRecord("JC", kLenJC, m, race, QLatin1Char('1'), c.at.date());
    b.str(28, 8, mdhm(c.at)).num(36, 2, h.umaban).str(38, 36, h.bamei);
    b.num(74, 3, h.futan).str(77, 5, h.jockey->code).str(82, 34, h.jockey->fullName).num(116, 1, h.jockey->minarai);
    // With no recorded change, the before fields repeat the current jockey. Both sides use the
    // same futan.
    const Person* before = h.jockeyBefore ? h.jockeyBefore : h.jockey;
    b.num(117, 3, h.futan).str(120, 5, before->code).str(125, 34, before->fullName).num(159, 1, before->minarai);
    return b.bytes();
}

QByteArray RecordCC(const Meeting& m, const Meeting::CourseChange& c) {
    const Race& race = m.races[size_t(c.race)];
    JVRecordBuilder b = raceRecord("CC", kLenCC, m, race, QLatin1Char('1'), c.at.date());
    b.str(28, 8, mdhm(c.at)).num(36, 4, race.kyori).str(40, 2, race.track);
    b.num(42, 4, race.kyoriBefore).str(46, 2, race.trackBefore).num(48, 1, 1);
    return b.bytes();
}

QByteArray RecordTC(const Meeting& m, const Meeting::PostChange& c) {
    const Race& race = m.races[size_t(c.race)];
    JVRecordBuilder b = raceRecord("TC", kLenTC, m, race, QLatin1Char('1'), c.at.date());
    b.str(28, 8, mdhm(c.at));
    // The hour and minute are written as separate two-digit numbers, the new time first, then the
    // previous one.
    b.num(36, 2, race.post.hour()).num(38, 2, race.post.minute());
    b.num(40, 2, race.postBefore.hour()).num(42, 2, race.postBefore.minute());
    return b.bytes();
}

}  // namespace koravel::jvgen
