/*
 * Builds one meeting day from its options, the same for the same seed: the year's schedule with
 * each racecourse's meeting and day counters, the day's racecourses and their people, each race
 * with its plan, runners and draw, then the day's announced changes, the weather, the data-mining
 * predictions and, for each race whose post is at least ten minutes before now, the result. Each
 * part draws from its own Rng, seeded by mixing the seed with the day and a fixed constant or with
 * a race's own seed, so the draws of one part do not shift another. The order in BuildMeeting
 * matters: course and post changes come before going, prediction and result, which read distance,
 * surface and post time.
 */
#include "tools/jvgen/Meeting.h"

#include "tools/jvgen/Names.h"

#include <QDateTime>
#include <QHash>
#include <algorithm>
#include <cmath>
#include <numeric>
#include <stdexcept>

namespace koravel::jvgen {

namespace {

// The racecourses of each month: eastern main, western main, local ("" = two only).
const char* const kMonthCourses[12][3] = {
    {"06", "08", "07"}, {"05", "08", "10"}, {"06", "09", "07"}, {"06", "09", "03"},
    {"05", "08", "04"}, {"05", "09", "02"}, {"03", "07", "02"}, {"04", "10", "01"},
    {"06", "09", ""},   {"05", "08", "04"}, {"05", "08", "03"}, {"06", "09", "07"},
};

// Minutes from the first race of the western main course: the local course starts
// earlier, the eastern one later.
const int kCourseOffset[3] = {10, 0, -10};
// With kCourseOffset, race 1 goes at 10:10 at the eastern main course, 10:00 at the western one
// and 09:50 at the local one.
const QTime kFirstRace(10, 0);
// Post times step by this gap, so race 12 at the western main course goes at 10:00 plus 11 × 35
// minutes, 16:25.
constexpr int kRaceGapMinutes = 35;

// Course codes 04, 05 and 07 run left-handed; the turf and dirt track codes below depend on it.
bool leftHanded(const QString& jyo) {
    return jyo == QLatin1String("04") || jyo == QLatin1String("05") || jyo == QLatin1String("07");
}

struct Distances {
    std::vector<int> turf, dirt;
};

// Distance lists by course code. A code must be a key of this table, since the lookup goes
// straight to value(); every code in kMonthCourses and the added 07 has an entry.
const Distances& distances(const QString& jyo) {
    static const QHash<QString, Distances> table = {
        {"01", {{1200, 1500, 1800, 2000, 2600}, {1000, 1700, 2400}}},
        {"02", {{1200, 1800, 2000, 2600}, {1000, 1700, 2400}}},
        {"03", {{1200, 1800, 2000, 2600}, {1150, 1700, 2400}}},
        {"04", {{1000, 1200, 1400, 1600, 1800, 2000, 2200, 2400}, {1200, 1800, 2500}}},
        {"05", {{1400, 1600, 1800, 2000, 2300, 2400, 3400}, {1300, 1400, 1600, 2100}}},
        {"06", {{1200, 1600, 1800, 2000, 2200, 2500, 3600}, {1200, 1800, 2400, 2500}}},
        {"07", {{1200, 1400, 1600, 2000, 2200}, {1200, 1400, 1800, 1900}}},
        {"08", {{1200, 1400, 1600, 1800, 2000, 2200, 2400, 3000, 3200}, {1200, 1400, 1800, 1900}}},
        {"09", {{1200, 1400, 1600, 1800, 2000, 2200, 2400, 3000}, {1200, 1400, 1800, 2000}}},
        {"10", {{1200, 1800, 2000, 2600}, {1000, 1700, 2400}}},
    };
    return table.find(jyo).value();
}

// Jump distances, each drawn with equal chance.
const std::vector<int> kJumpDistances = {2750, 2860, 2880, 2970, 3000, 3110, 3140, 3200, 3300, 3390};

// The 1000 m straight at 04 has its own code; at 04, 08 and 09 a race of 1600 m or more takes the
// outer course half the time. The coin is drawn only when those conditions hold, so the stream
// advances only for such races.
QString turfTrack(const QString& jyo, int kyori, Rng& rng) {
    if (jyo == QLatin1String("04") && kyori == 1000)
        return QStringLiteral("10");  // the straight
    const bool outer = (jyo == QLatin1String("04") || jyo == QLatin1String("08") || jyo == QLatin1String("09")) &&
                       kyori >= 1600 && rng.chance(0.5);
    if (leftHanded(jyo))
        return outer ? QStringLiteral("12") : QStringLiteral("11");
    return outer ? QStringLiteral("18") : QStringLiteral("17");
}

QString dirtTrack(const QString& jyo) { return leftHanded(jyo) ? QStringLiteral("23") : QStringLiteral("24"); }

// What a race is: class and ages.
enum class Klass { Shinba, Misyori, One, Two, Open };
// Age3Up and Age4Up are 13 and 14 so syubetuOf can turn them straight into codes 13 and 14.
enum Ages { Age2 = 2, Age3 = 3, Age3Up = 13, Age4Up = 14 };

// What racePlan fixes for a race before any distance, name or runner is drawn.
struct Plan {
    Klass klass;
    int ages;
    bool jump = false;
    bool special = false;  // a named race below the stakes
    bool stakes = false;   // race 11
    int surface = 2;       // 0 turf, 1 dirt, 2 either
};

// The twelve races of one racecourse in `month`; `courseIndex` 0 is the eastern main course.
Plan racePlan(int num, int month, int courseIndex, Rng& rng) {
    // Young races are for three-year-olds through August and two-year-olds from September; older
    // races are four and up through May and three and up after. Newcomer races run from June for
    // two-year-olds and through March for three-year-olds, none in April and May.
    const int young = month <= 8 ? Age3 : Age2;
    const int older = month <= 5 ? Age4Up : Age3Up;
    const bool newcomers = month >= 6 || month <= 3;
    const int newcomerAges = month >= 6 ? Age2 : Age3;
    switch (num) {
    case 1: return {Klass::Misyori, young, false, false, false, 1};
    case 2: return {Klass::Misyori, young, false, false, false, 2};
    case 3: return {Klass::Misyori, young, false, false, false, 1};
    case 4:
        // Race 4 at the eastern main course is a jump race for the older group; elsewhere it is a
        // young Misyori race on turf.
        if (courseIndex == 0)
            return {Klass::Misyori, older, true, false, false, 0};
        return {Klass::Misyori, young, false, false, false, 0};
    case 5: return newcomers ? Plan{Klass::Shinba, newcomerAges, false, false, false, 0}
                             : Plan{Klass::Misyori, young, false, false, false, 0};
    // The coin is drawn only in newcomer months; otherwise race 6 is a Misyori race on either
    // surface.
    case 6: return newcomers && rng.chance(0.5) ? Plan{Klass::Shinba, newcomerAges, false, false, false, 1}
                                                : Plan{Klass::Misyori, young, false, false, false, 2};
    case 7: return {Klass::One, older, false, false, false, 1};
    case 8: return {Klass::One, older, false, false, false, 0};
    // Race 9 is a special one-win race, half the time for three-year-olds through August; that
    // coin is drawn only through August.
    case 9: return {Klass::One, month <= 8 && rng.chance(0.5) ? Age3 : older, false, true, false, 0};
    case 10: return {Klass::Two, older, false, true, false, 2};
    // Race 11 is the stakes race, for three-year-olds 30% of the time through May.
    case 11: return {Klass::Open, month <= 5 && rng.chance(0.3) ? Age3 : older, false, true, true, 0};
    // Race 12 is two-win at the main courses, index 0 and 1, and one-win at the local course.
    default: return {courseIndex < 2 ? Klass::Two : Klass::One, older, false, false, false, 1};
    }
}

// Jumps give 19 for four and up and 18 otherwise; flat races map Age2 to 11, Age3 to 12, Age3Up to
// 13 and Age4Up to 14.
QString syubetuOf(const Plan& p) {
    if (p.jump)
        return p.ages == Age4Up ? QStringLiteral("19") : QStringLiteral("18");
    return QString::number(10 + (p.ages >= 10 ? p.ages - 10 : p.ages - 1));
}

// Condition codes that BuildMeeting writes into the jyoken slots.
QString jyokenOf(Klass k) {
    switch (k) {
    case Klass::Shinba: return QStringLiteral("701");
    case Klass::Misyori: return QStringLiteral("703");
    case Klass::One: return QStringLiteral("005");
    case Klass::Two: return QStringLiteral("010");
    case Klass::Open: return QStringLiteral("999");
    }
    return QStringLiteral("000");
}

QString klassName(Klass k) {
    switch (k) {
    case Klass::Shinba: return QStringLiteral("新馬");
    case Klass::Misyori: return QStringLiteral("未勝利");
    case Klass::One: return QStringLiteral("１勝クラス");
    case Klass::Two: return QStringLiteral("２勝クラス");
    case Klass::Open: return QStringLiteral("オープン");
    }
    return {};
}

// Only the win classes have a shorter form; the others fall back to the full name.
QString klassShort(Klass k) {
    switch (k) {
    case Klass::One: return QStringLiteral("１勝");
    case Klass::Two: return QStringLiteral("２勝");
    default: return klassName(k);
    }
}

QString agesName(int ages) {
    switch (ages) {
    case Age2: return QStringLiteral("２歳");
    case Age3: return QStringLiteral("３歳");
    case Age3Up: return QStringLiteral("３歳以上");
    default: return QStringLiteral("４歳以上");
    }
}

QString agesShort(int ages) {
    switch (ages) {
    case Age2: return QStringLiteral("２歳");
    case Age3: return QStringLiteral("３歳");
    case Age3Up: return QStringLiteral("３上");
    default: return QStringLiteral("４上");
    }
}

// First-place prize in hundreds of yen.
qint64 firstPrize(const Plan& p, QChar grade) {
    // Jumps pay 74000 whatever the class; open races pay by grade, and any grade other than B, C
    // or L gets 240000. BuildMeeting pays 100, 40, 25, 15 and 10 percent of this to places one to
    // five.
    if (p.jump)
        return 74000;
    switch (p.klass) {
    case Klass::Shinba: return 72000;
    case Klass::Misyori: return 56000;
    case Klass::One: return p.special ? 85000 : 78000;
    case Klass::Two: return p.special ? 118000 : 111000;
    case Klass::Open:
        if (grade == QLatin1Char('B'))
            return 600000;
        if (grade == QLatin1Char('C'))
            return 420000;
        if (grade == QLatin1Char('L'))
            return 260000;
        return 240000;
    }
    return 56000;
}

// A number of four digits that stays with a name.
int tokuNumOf(const QString& name) {
    // A 32-bit polynomial hash that wraps on overflow; 1000 + h % 9000 keeps the result within
    // 1000 to 9999, and the same text always gives the same number.
    quint32 h = 17;
    for (QChar c : name)
        h = h * 31 + c.unicode();
    return 1000 + int(h % 9000);
}

QString fitChars(const QString& text, int chars) { return text.left(chars); }

// A name of a stakes or special race: "〇〇ステークス" and its short forms.
void nameRace(Race& race, const PlaceName& word, int suffix) {
    static const char* const suffixes[][3] = {
        {"ステークス", "Ｓ", " Stakes"}, {"カップ", "Ｃ", " Cup"}, {"賞", "賞", " Sho"},
        {"記念", "記念", " Kinen"},      {"特別", "特別", " Tokubetsu"},
    };
    const QString full = QString::fromUtf8(suffixes[suffix][0]);
    const QString shortSuffix = QString::fromUtf8(suffixes[suffix][1]);
    race.hondai = word.name + full;
    race.hondaiEng = word.roman + QLatin1String(suffixes[suffix][2]);
    // The 10-character form is the full name when it fits, else the name cut so that the short
    // suffix still fits: a five-character word with ステークス makes ten characters and stays whole.
    race.ryakusyo10 = race.hondai.size() <= 10 ? race.hondai : fitChars(word.name, 10 - int(shortSuffix.size())) + shortSuffix;
    // The 6-character form tries the full name, then the name with the short suffix, then the
    // first six characters of the name; the five-character word above gives the word plus Ｓ.
    race.ryakusyo6 = race.hondai.size() <= 6 ? race.hondai
                     : word.name.size() + shortSuffix.size() <= 6 ? word.name + shortSuffix
                                                            : fitChars(word.name, 6);
    race.ryakusyo3 = fitChars(word.name, 3);
    // The number comes from the full name, so the same name gets the same number on every day.
    race.tokuNum = tokuNumOf(race.hondai);
}

struct PeoplePools {
    std::vector<Person> jockeys;   // 20 per racecourse of the day
    std::vector<Person> trainers;  // 20 east, 20 west
};

// Jockeys get codes 01001 onward, twenty per course index, tozai 1 at index 0 and 2 elsewhere; the
// last four of each twenty are apprentices with levels 1, 2, 3 and 1. Trainers get codes 01101 to
// 01140, the first twenty with tozai 1.
PeoplePools makePeople(Rng& rng, int courses) {
    PeoplePools pools;
    QStringList surnames = Surnames();
    std::vector<QString> pool(surnames.begin(), surnames.end());
    // Surnames are shuffled once for the jockeys, taken in turn and reused modulo the pool when it
    // runs short, then shuffled again for the trainers.
    rng.shuffle(pool);
    size_t next = 0;
    const auto given = [&] { return GivenNames()[rng.below(int(GivenNames().size()))]; };
    for (int c = 0; c < courses; ++c)
        for (int i = 0; i < 20; ++i) {
            Person p;
            p.code = QStringLiteral("01%1").arg(c * 20 + i + 1, 3, 10, QLatin1Char('0'));
            p.shortName = pool[next++ % pool.size()].left(4);
            // The full name joins the short name and a given name with an ideographic space,
            // U+3000.
            p.fullName = p.shortName + QChar(0x3000) + given();
            p.tozai = c == 0 ? 1 : 2;
            p.minarai = i >= 16 ? 1 + (i - 16) % 3 : 0;
            pools.jockeys.push_back(p);
        }
    rng.shuffle(pool);
    for (int i = 0; i < 40; ++i) {
        Person p;
        p.code = QStringLiteral("01%1").arg(i + 101, 3, 10, QLatin1Char('0'));
        p.shortName = pool[size_t(i) % pool.size()].left(4);
        p.fullName = p.shortName + QChar(0x3000) + given();
        p.tozai = i < 20 ? 1 : 2;
        pools.trainers.push_back(p);
    }
    return pools;
}

// Weight carried, in tenths of a kilogram, before any apprentice allowance.
int baseFutan(const Race& race, const Runner& r, Rng& rng) {
    const bool filly = r.sex == 2;
    int w;
    // The first test that matches sets the base: jumps, then two-year-olds, then syubetu 12, then
    // other three-year-olds, then the rest; fillies, sex 2, carry 1 or 2 kg less.
    if (race.jump)
        w = filly ? 580 : 600;
    else if (r.age == 2)
        w = filly ? 540 : 550;
    else if (race.syubetu == QLatin1String("12"))
        w = filly ? 550 : 570;
    else if (r.age == 3)
        w = filly ? 530 : 550;
    else
        w = filly ? 560 : 580;
    // jyuryo 2 adds 0, 1 or 2 kg at random; jyuryo 1 replaces the base with 540 + 18 × ability,
    // rounded to a multiple of 5 and kept within 500 to 590: ability 1.0 gives 558, rounded to
    // 560, 56.0 kg.
    if (race.jyuryo == QLatin1Char('2'))
        w += 10 * rng.below(3);
    else if (race.jyuryo == QLatin1Char('1'))
        w = std::clamp(int(std::lround((540 + r.ability * 18) / 5.0)) * 5, 500, 590);
    return w;
}

int ageFor(int ages, bool jump, Rng& rng) {
    // Two- and three-year-old races fix the age; otherwise a weighted step of 0 to 4 years is
    // added to 3 or 4, and jumps may add one more, so four-and-up jumps range from 4 to 9.
    if (ages == Age2 || ages == Age3)
        return ages;
    const int first = ages == Age3Up ? 3 : 4;
    static const std::vector<double> weights = {35, 30, 20, 10, 5};
    return first + rng.weighted(weights) + (jump ? rng.below(2) : 0);
}

QString keiroCode(Rng& rng) {
    static const std::vector<double> weights = {20, 3, 40, 20, 7, 2, 8};
    // A weighted index of 0 to 6, written as 01 to 07.
    return QStringLiteral("%1").arg(rng.weighted(weights) + 1, 2, 10, QLatin1Char('0'));
}

// Frames by the rule of the draw: one horse a frame up to eight, then the outer
// frames take the extra horses.
void assignFrames(std::vector<Runner>& runners) {
    const int n = int(runners.size());
    if (n <= 8) {
        for (int i = 0; i < n; ++i)
            runners[size_t(i)].wakuban = i + 1;
        return;
    }
    // With 18 runners, base is 2 and extra is 2: frames 1 to 6 take two horses each and frames 7
    // and 8 three, 18 in all. Runners must already be in horse-number order.
    const int base = n / 8, extra = n % 8;
    int u = 0;
    for (int f = 1; f <= 8; ++f) {
        const int count = base + (f > 8 - extra ? 1 : 0);
        for (int k = 0; k < count; ++k)
            runners[size_t(u++)].wakuban = f;
    }
}

// The winner's time in tenths for the distance, surface and going.
int baseTime(const Race& race) {
    // Tenths per 200 m: a flat 132 for jumps; on turf 113 at 1200 m, 7 more per extra 1200 m and
    // 2.5 more per going step above 1; on dirt 119 plus 5.4 per extra 600 m, 1.0 less per going
    // step. A 1600 m turf race on going 1 gives 115.33 × 8 = 922.7, so 923 tenths.
    const double furlongs = race.kyori / 200.0;
    double per;
    if (race.jump)
        per = 132.0;
    else if (race.turf)
        per = 113.0 + (race.kyori - 1200) / 1200.0 * 7.0 + (race.going.siba - 1) * 2.5;
    else
        per = 119.0 + (race.kyori - 1200) / 600.0 * 5.4 - (race.going.dirt - 1) * 1.0;
    return int(std::lround(per * furlongs));
}

QString marginCode(int gap) {
    // The gap in tenths to the horse ahead picks the code: none or negative gives the first, 20 or
    // more the last, and 11 to 19 the same as 10.
    if (gap <= 0)
        return QStringLiteral("H  ");
    static const char* const codes[] = {"H  ", "K  ", "12 ", "1  ", "112", "134", "2  ", "212", "3  ", "4  ", "5  "};
    if (gap >= 20)
        return QStringLiteral("T  ");
    return QLatin1String(codes[std::min(gap, 10)]);
}

// The passing order at a corner: "3,5-(1,7)-2,9,8".
QString cornerText(const std::vector<int>& umabanInOrder, Rng& rng) {
    QString out;
    // Each separator is a dash a quarter of the time; 12% of horses are bracketed with the next
    // one, which is then skipped. The bracket coin is drawn only when a next horse exists.
    for (size_t i = 0; i < umabanInOrder.size(); ++i) {
        const QString num = QString::number(umabanInOrder[i]);
        if (i > 0)
            out += rng.chance(0.25) ? QStringLiteral("-") : QStringLiteral(",");
        if (i + 1 < umabanInOrder.size() && rng.chance(0.12)) {
            out += QStringLiteral("(") + num + QStringLiteral(",") + QString::number(umabanInOrder[i + 1]) +
                   QStringLiteral(")");
            ++i;
        } else {
            out += num;
        }
    }
    // Text over 70 characters is rebuilt as a plain comma list; its draws have already been made,
    // so the stream is the same either way.
    if (out.size() > 70) {
        out.clear();
        for (size_t i = 0; i < umabanInOrder.size(); ++i)
            out += (i ? QStringLiteral(",") : QString()) + QString::number(umabanInOrder[i]);
    }
    return out;
}

void runRace(Race& race, Rng& rng) {
    const int n = int(race.runners.size());
    // The finishing order comes from repeated weighted picks without replacement among runners not
    // scratched, with weight exp(logFinal), so a higher value finishes ahead more often.
    std::vector<int> left;
    std::vector<double> w;
    for (int i = 0; i < n; ++i)
        if (!race.runners[size_t(i)].scratched) {
            left.push_back(i);
            w.push_back(std::exp(race.logFinal[size_t(i)]));
        }
    race.order.clear();
    while (!left.empty()) {
        const int k = rng.weighted(w);
        race.order.push_back(left[size_t(k)]);
        left.erase(left.begin() + k);
        w.erase(w.begin() + k);
    }

    // Times: the winner's, then each next horse a little behind the one before.
    int t = baseTime(race) + int(std::lround(rng.normal() * 5.0)) -
            int(std::lround(race.runners[size_t(race.order[0])].ability * 2.0));
    // The winner's time is the base plus noise with a spread of half a second, less 0.2 s per unit
    // of its ability; places two to four each add 0 to 4 tenths to the horse ahead, later places 0
    // to 7.
    std::vector<int> times;
    for (size_t k = 0; k < race.order.size(); ++k) {
        if (k > 0) {
            const int gap = k < 4 ? rng.range(0, 4) : rng.range(0, 7);
            t += gap;
        }
        times.push_back(t);
    }
    for (size_t k = 0; k < race.order.size(); ++k) {
        Runner& r = race.runners[size_t(race.order[k])];
        r.finish = int(k) + 1;
        r.time = times[k];
        // Each margin compares with the horse just ahead.
        r.chakusa = k == 0 ? QStringLiteral("   ") : marginCode(times[k] - times[k - 1]);
        // A loser's timeDiff is its gap to the winner; the winner gets the negative of its lead
        // over second, or 0 when it ran alone.
        r.timeDiff = k == 0 ? (race.order.size() > 1 ? -(times[1] - times[0]) : 0) : times[k] - times[0];
        // Places one to five take the matching prize; the rest get 0.
        r.prize = k < 5 ? race.honsyokin[k] : 0;
    }

    // Furlongs of the winner: a quick start, an even middle, a strong finish.
    const int winner = times[0];
    // Laps are 200 m each with any remainder first: 1150 m gives 6 laps, the first of 150 m.
    const int count = (race.kyori + 199) / 200;
    const int firstLen = race.kyori % 200 == 0 ? 200 : race.kyori % 200;
    const double per = double(winner) / (race.kyori / 200.0);
    race.laps.assign(size_t(count), 0);
    for (int i = 0; i < count; ++i) {
        double lap = per + rng.normal() * 2.0;
        // The first lap runs 0.6 s slower per 200 m, scaled to its length; the last three laps of
        // a flat race run 0.3 s quicker than the mean.
        if (i == 0)
            lap = (per + 6) * firstLen / 200.0;
        else if (i >= count - 3 && !race.jump)
            lap = per - 3 + rng.normal();
        race.laps[size_t(i)] = int(std::lround(lap));
    }
    // Rounding and noise leave the laps off the winner's time; the remainder moves one tenth at a
    // time over laps 1 to count-1 in turn, never the first, so the laps sum exactly to the
    // winner's time. A one-lap race puts it all into lap 0.
    int rest = winner - std::accumulate(race.laps.begin(), race.laps.end(), 0);
    for (int i = 1; rest != 0; i = i % std::max(1, count - 1) + 1) {
        if (count == 1) {
            race.laps[0] += rest;
            break;
        }
        const int step = rest > 0 ? 1 : -1;
        race.laps[size_t(i)] += step;
        rest -= step;
    }
    const auto sumLaps = [&](int from, int k) {
        int s = 0;
        for (int i = from; i < from + k && i < count; ++i)
            s += race.laps[size_t(i)];
        return s;
    };
    // The race's last three laps, the base of each runner's last-600 m time below.
    const int raceL3 = sumLaps(std::max(0, count - 3), 3);

    // Corners: where each runs, from its style early on towards its finish later.
    std::vector<int> corners;
    // The straight course, track 10, has no corners; flat races up to 1600 m record corners 3 and
    // 4, the rest all four.
    if (race.track != QLatin1String("10"))
        corners = race.kyori <= 1600 && !race.jump ? std::vector<int>{3, 4} : std::vector<int>{1, 2, 3, 4};
    // How much finishing place weighs against running style at each corner, rising from 0.15 to
    // 0.55 so later corners lie closer to the finish order.
    static const double finishWeight[4] = {0.15, 0.2, 0.4, 0.55};
    int slot = 0;
    for (int c : corners) {
        std::vector<std::pair<double, int>> score;
        for (size_t k = 0; k < race.order.size(); ++k) {
            const Runner& r = race.runners[size_t(race.order[k])];
            const double fw = finishWeight[c - 1];
            // Lower scores run nearer the front, so style 1 and a good finish both pull a horse
            // forward; sorting the pairs ascending gives positions 1 onward, with runner index
            // breaking equal scores.
            score.push_back({(1 - fw) * (r.style * 4.0) + fw * double(k) + rng.normal() * 1.2, race.order[k]});
        }
        std::sort(score.begin(), score.end());
        std::vector<int> umaban;
        for (size_t pos = 0; pos < score.size(); ++pos) {
            race.runners[size_t(score[pos].second)].corner[size_t(c - 1)] = int(pos) + 1;
            umaban.push_back(race.runners[size_t(score[pos].second)].umaban);
        }
        race.cornerNo[slot] = c;
        race.cornerText[slot] = cornerText(umaban, rng);
        ++slot;
    }
    for (int k : race.order) {
        Runner& r = race.runners[size_t(k)];
        // The last 600 m is the race's own, one tenth more per place behind, 0 to 4 at random and
        // 0.5 s quicker for styles 3 and 4, kept within 320 to 430; the 800 m figure adds about
        // one mean lap.
        r.haronL3 = std::clamp(raceL3 + (r.finish - 1) + rng.range(0, 4) - (r.style >= 3 ? 5 : 0), 320, 430);
        r.haronL4 = r.haronL3 + int(std::lround(per)) + rng.range(-2, 2);
    }
}

// Predicted times of the data-mining service and the ranks they give.
void predict(Race& race, Rng& rng) {
    // Predictions use ten times the scale of baseTime; each unit of ability takes off 45 and the
    // noise has a spread of 25.
    const int base = baseTime(race) * 10;
    std::vector<std::pair<int, int>> ranked;
    for (size_t i = 0; i < race.runners.size(); ++i) {
        Runner& r = race.runners[i];
        if (r.scratched)
            continue;
        r.dmTime = base - int(std::lround(r.ability * 45.0)) + int(std::lround(rng.normal() * 25.0));
        r.dmGosaP = rng.range(20, 90);
        r.dmGosaM = rng.range(20, 90);
        ranked.push_back({r.dmTime, int(i)});
    }
    // Ranks follow predicted time, and stable_sort keeps runner order on ties; scratched runners
    // get no prediction and no new rank.
    std::stable_sort(ranked.begin(), ranked.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (size_t k = 0; k < ranked.size(); ++k)
        race.runners[size_t(ranked[k].second)].dmRank = int(k) + 1;
}

Going initialGoing(int month, Rng& rng) {
    Going g;
    // Rain is twice as likely in June and July; a wet day gets weather 3 or 4, turf going 2 or 3
    // and dirt going 3 or 4, and a dry one weather 1 or 2, turf going 1 and dirt going 1, or 2 a
    // fifth of the time.
    const double rain = month == 6 || month == 7 ? 0.3 : 0.15;
    if (rng.chance(rain)) {
        g.tenko = rng.chance(0.5) ? 3 : 4;
        g.siba = rng.range(2, 3);
        g.dirt = rng.range(3, 4);
    } else {
        g.tenko = rng.chance(0.6) ? 1 : 2;
        g.siba = 1;
        g.dirt = rng.chance(0.2) ? 2 : 1;
    }
    return g;
}

}  // namespace

int Race::starters() const {
    return int(std::count_if(runners.begin(), runners.end(), [](const Runner& r) { return !r.scratched; }));
}

int YoubiCode(const QDate& date) {
    // Qt numbers Monday 1, so each weekday becomes 3 plus its number.
    switch (date.dayOfWeek()) {
    case Qt::Saturday: return 1;
    case Qt::Sunday: return 2;
    default: return 3 + date.dayOfWeek();  // Monday 4 to Friday 8
    }
}

// Body weights show from 70 minutes before post: with post 15:25 they are out from 14:15.
bool WeightsOut(const Race& race, const QTime& now) { return race.post.addSecs(-70 * 60) <= now; }

std::vector<QTime> SnapshotTimes(const Race& race, const QTime& now) {
    std::vector<QTime> times;
    // The half-hourly times stop short of ten minutes before post; the points from there on come
    // from the next loop.
    const QTime last = race.post.addSecs(-10 * 60);
    // The morning's first odds, from the day-before sales, then every half hour of the day's sales.
    times.push_back(QTime(8, 30));
    // The t >= 09:00 test ends the loop should addSecs wrap past midnight.
    for (QTime t(9, 0); t < last && t >= QTime(9, 0); t = t.addSecs(30 * 60))
        times.push_back(t);
    // Ten, five and two minutes before post join only when after 09:00 and later than the last
    // time so far: post 10:00 gives 08:30, 09:00, 09:30, 09:50, 09:55 and 09:58.
    for (int before : {10, 5, 2}) {
        const QTime t = race.post.addSecs(-before * 60);
        if (t > QTime(9, 0) && (times.empty() || t > times.back()))
            times.push_back(t);
    }
    std::vector<QTime> out;
    for (const QTime& t : times)
        if (t <= now)
            out.push_back(t);
    // Times not yet reached are dropped; if none remain, the 08:30 point stays, so each race has
    // at least one snapshot.
    if (out.empty() && !times.empty())
        out.push_back(times.front());
    return out;
}

Meeting BuildMeeting(const JVGenOptions& o) {
    // Throws std::invalid_argument before any draw for an invalid day, or courses outside 1 to 3,
    // or races outside 1 to 12.
    if (!o.day.isValid())
        throw std::invalid_argument("jvgen: no valid day");
    if (o.courses < 1 || o.courses > 3)
        throw std::invalid_argument("jvgen: racecourses are 1 to 3");
    if (o.races < 1 || o.races > 12)
        throw std::invalid_argument("jvgen: races are 1 to 12 a racecourse");

    Meeting m;
    m.options = o;
    m.day = o.day;
    m.now = o.now.isValid() ? o.now : DefaultNow(o.day);
    const int month = m.day.month();
    // This stream serves only the schedule below; every other part seeds its own.
    Rng rng(Mix(o.seed, quint64(m.day.toJulianDay())));

    // The day's racecourses, the eastern and western main ones first.
    std::vector<QString> dayCourses;
    // September lists two courses, so 07 takes the third place; resize then keeps the first
    // o.courses in eastern, western, local order.
    for (const char* c : kMonthCourses[month - 1])
        if (*c)
            dayCourses.push_back(QLatin1String(c));
    if (dayCourses.size() < 3)
        dayCourses.push_back(QStringLiteral("07"));
    dayCourses.resize(size_t(o.courses));

    // The year's meeting days: every weekend from the first Saturday after 4 January to
    // 28 December, and the day itself.
    std::vector<QDate> dates;
    const int year = m.day.year();
    for (QDate d(year, 1, 5); d <= QDate(year, 12, 28); d = d.addDays(1))
        if (d.dayOfWeek() >= Qt::Saturday || d == m.day)
            dates.push_back(d);
    // A day outside 5 January to 28 December is still added and the list sorted, so the counters
    // below run in date order.
    if (std::find(dates.begin(), dates.end(), m.day) == dates.end()) {
        dates.push_back(m.day);
        std::sort(dates.begin(), dates.end());
    }
    QHash<QString, QDate> lastDay;
    QHash<QString, int> kaiji, nichiji;
    for (const QDate& d : dates) {
        ScheduleDay sd;
        sd.date = d;
        std::vector<QString> codes;
        if (d == m.day) {
            // The meeting day uses the courses actually chosen, so its counters can differ from
            // those of the month's table.
            codes = dayCourses;
        } else {
            for (const char* c : kMonthCourses[d.month() - 1])
                if (*c)
                    codes.push_back(QLatin1String(c));
        }
        for (size_t ci = 0; ci < codes.size(); ++ci) {
            const QString& jyo = codes[ci];
            Course c;
            c.jyo = jyo;
            // A course continues its meeting when it last raced within eight days and has held
            // fewer than eight days of it; otherwise its meeting number rises and its day number
            // restarts at 1. Four weekends of Saturday and Sunday give days 1 to 8, and the fifth
            // weekend opens the next meeting.
            if (lastDay.contains(jyo) && lastDay[jyo].daysTo(d) <= 8 && nichiji[jyo] < 8) {
                ++nichiji[jyo];
            } else {
                ++kaiji[jyo];
                nichiji[jyo] = 1;
            }
            lastDay[jyo] = d;
            c.kaiji = kaiji[jyo];
            c.nichiji = nichiji[jyo];
            // Graded races of the other days: most Sundays at the main courses.
            if (d != m.day && ci < 2 && rng.chance(d.dayOfWeek() == Qt::Sunday ? 0.8 : 0.4)) {
                // Stakes for other days go to the first two listed courses on 80% of Sundays and
                // 40% of other days; GenerateJVData fills in the meeting day's own stakes from its
                // race 11.
                Stakes s;
                const PlaceName& word = rng.pick(StakesWords());
                s.hondai = word.name + QStringLiteral("ステークス");
                s.hondaiEng = word.roman + QStringLiteral(" Stakes");
                // The short forms cut the word to 9 and 5 characters before Ｓ, so they stay within
                // 10 and 6.
                s.ryakusyo10 = word.name.left(9) + QStringLiteral("Ｓ");
                s.ryakusyo6 = word.name.left(5) + QStringLiteral("Ｓ");
                s.ryakusyo3 = word.name.left(3);
                s.tokuNum = tokuNumOf(s.hondai);
                s.nkai = rng.range(10, 70);
                s.grade = rng.chance(0.3) ? QLatin1Char('B') : QLatin1Char('C');
                s.syubetu = d.month() <= 5 ? QStringLiteral("14") : QStringLiteral("13");
                s.kigo = QStringLiteral("N04");
                s.jyuryo = rng.chance(0.5) ? QLatin1Char('2') : QLatin1Char('1');
                const Distances& dist = distances(jyo);
                s.kyori = dist.turf[size_t(rng.below(int(dist.turf.size())))];
                s.track = leftHanded(jyo) ? QStringLiteral("11") : QStringLiteral("17");
                c.stakes = s;
            }
            sd.courses.push_back(c);
        }
        // Each schedule day lists its courses by code; m.courses takes them back in eastern,
        // western, local order, the order courseIndex refers to.
        std::sort(sd.courses.begin(), sd.courses.end(), [](const Course& a, const Course& b) { return a.jyo < b.jyo; });
        m.schedule.push_back(sd);
    }
    for (const QString& jyo : dayCourses) {
        for (const ScheduleDay& sd : m.schedule)
            if (sd.date == m.day)
                for (const Course& c : sd.courses)
                    if (c.jyo == jyo)
                        m.courses.push_back(c);
    }

    // Seeded without the day, so the same seed and course count give the same people on any day.
    Rng peopleRng(Mix(o.seed, 101));
    PeoplePools people = makePeople(peopleRng, o.courses);
    m.jockeys = people.jockeys;
    m.trainers = people.trainers;

    // Goings are indexed like m.courses.
    Rng weatherRng(Mix(Mix(o.seed, quint64(m.day.toJulianDay())), 202));
    for (size_t c = 0; c < m.courses.size(); ++c)
        m.goings.push_back(initialGoing(month, weatherRng));

    // The races.
    std::set<QString> names;
    // One stream serves horse names and registration numbers across the whole day, and the same
    // name set goes to every HorseName call.
    Rng horseRng(Mix(Mix(o.seed, quint64(m.day.toJulianDay())), 303));
    // Registration serials start at a random 1000 to 4000 and rise by one per runner; kettoNum
    // joins the birth year, the year minus the age, to 100000 + serial in six digits.
    int serial = horseRng.range(1000, 4000);
    std::vector<size_t> stakesWordsUsed;
    for (size_t ci = 0; ci < m.courses.size(); ++ci) {
        const Course& course = m.courses[ci];
        // ci also indexes kCourseOffset, which holds three entries; the options check keeps
        // courses within 3.
        const QTime start = kFirstRace.addSecs(kCourseOffset[ci] * 60);
        for (int num = 1; num <= o.races; ++num) {
            Race race;
            race.courseIndex = int(ci);
            race.jyo = course.jyo;
            race.kaiji = course.kaiji;
            race.nichiji = course.nichiji;
            race.num = num;
            race.post = start.addSecs((num - 1) * kRaceGapMinutes * 60);
            // Each race has its own stream from the seed, day, course code and race number, so a
            // change in one race's draws leaves every other race as it was; the same seed later
            // feeds its prediction and result.
            race.seed = Mix(Mix(o.seed, quint64(m.day.toJulianDay()) * 100 + quint64(course.jyo.toInt())), quint64(num));
            Rng r(race.seed);

            const Plan plan = racePlan(num, month, int(ci), r);
            race.jump = plan.jump;
            race.syubetu = syubetuOf(plan);
            const QString cond = jyokenOf(plan.klass);
            // Five condition slots, 000 where none applies: two-year-olds fill slot 0,
            // three-year-olds slot 1, three and up slots 1 to 3, four and up slots 2 and 3; slot 4
            // always takes the condition.
            race.jyoken.fill(QStringLiteral("000"));
            switch (plan.ages) {
            case Age2: race.jyoken[0] = cond; break;
            case Age3: race.jyoken[1] = cond; break;
            case Age3Up: race.jyoken[1] = race.jyoken[2] = race.jyoken[3] = cond; break;
            default: race.jyoken[2] = race.jyoken[3] = cond; break;
            }
            race.jyoken[4] = cond;

            // Surface and distance.
            const Distances& dist = distances(course.jyo);
            if (plan.jump) {
                // Jumps count as turf, draw a jump distance and take track 51 at course 06 and 54
                // elsewhere.
                race.turf = true;
                race.kyori = kJumpDistances[size_t(r.below(int(kJumpDistances.size())))];
                race.track = course.jyo == QLatin1String("06") ? QStringLiteral("51") : QStringLiteral("54");
            } else {
                // Surface 2 is a coin flip, drawn only then. Stakes keep distances of 1400 to 2500
                // m, or the whole list when none of them fits.
                race.turf = plan.surface == 0 || (plan.surface == 2 && r.chance(0.5));
                const std::vector<int>& list = race.turf ? dist.turf : dist.dirt;
                std::vector<int> choice;
                for (int k : list)
                    if (!plan.stakes || (k >= 1400 && k <= 2500))
                        choice.push_back(k);
                if (choice.empty())
                    choice = list;
                race.kyori = choice[size_t(r.below(int(choice.size())))];
                race.track = race.turf ? turfTrack(course.jyo, race.kyori, r) : dirtTrack(course.jyo);
            }

            // Name, grade and rules.
            const bool young = plan.ages == Age2 || plan.ages == Age3;
            // Jumps take 000, young races A01 or A03 and older races A04; 12% of young flat
            // Misyori races are for fillies, A20, which also gives every runner sex 2 below, and
            // stakes then override with N04.
            race.kigo = plan.jump ? QStringLiteral("000") : young ? (r.chance(0.5) ? QStringLiteral("A01") : QStringLiteral("A03"))
                                                                 : QStringLiteral("A04");
            const bool fillies = !plan.jump && plan.klass == Klass::Misyori && young && r.chance(0.12);
            if (fillies)
                race.kigo = QStringLiteral("A20");
            if (plan.stakes) {
                QChar grade;
                // Grade by course index: eastern B or C, western C or L, local L or E.
                switch (ci) {
                case 0: grade = r.chance(0.35) ? QLatin1Char('B') : QLatin1Char('C'); break;
                case 1: grade = r.chance(0.6) ? QLatin1Char('C') : QLatin1Char('L'); break;
                default: grade = r.chance(0.4) ? QLatin1Char('L') : QLatin1Char('E'); break;
                }
                race.grade = grade;
                race.kigo = QStringLiteral("N04");
                // Grade B always gets jyuryo 2; the coin is drawn only for the other grades.
                race.jyuryo = grade == QLatin1Char('B') || r.chance(0.6) ? QLatin1Char('2') : QLatin1Char('1');
                size_t w;
                // Redraws until a stakes word not yet used today comes up; with one stakes race
                // per course, the word list must hold at least as many words as there are courses.
                do
                    w = size_t(r.below(int(StakesWords().size())));
                while (std::find(stakesWordsUsed.begin(), stakesWordsUsed.end(), w) != stakesWordsUsed.end());
                stakesWordsUsed.push_back(w);
                // 70% of stakes take their name from the stakes word with suffix 0 or 1, the rest
                // from a place of the course's region with suffix 0 to 3; the word is reserved
                // either way.
                const bool katakana = r.chance(0.7);
                const std::vector<PlaceName>& places = RegionPlaces(course.jyo);
                if (katakana)
                    nameRace(race, StakesWords()[w], r.chance(0.75) ? 0 : 1);
                else
                    nameRace(race, places[size_t(r.below(int(places.size())))], r.range(0, 3));
                // Only grades B and C get a running number and kubun 1.
                if (grade == QLatin1Char('B') || grade == QLatin1Char('C')) {
                    race.nkai = r.range(10, 70);
                    race.kubun = QLatin1Char('1');
                }
            } else if (plan.special) {
                const std::vector<PlaceName>& places = RegionPlaces(course.jyo);
                // Specials take the place at num × 3 plus 0 to 2, wrapped by the list size, with
                // suffix 4.
                nameRace(race, places[size_t((num * 3 + r.below(3)) % int(places.size()))], 4);
                race.grade = QLatin1Char('E');
                race.jyuryo = plan.klass == Klass::Two && r.chance(0.3) ? QLatin1Char('1') : QLatin1Char('4');
            } else {
                // Plain races are named from ages and class, with a jump prefix, and set only the
                // short forms.
                const QString prefix = plan.jump ? QStringLiteral("障害") + agesName(plan.ages) : agesName(plan.ages);
                race.ryakusyo10 = (prefix + klassName(plan.klass)).left(10);
                race.ryakusyo6 = ((plan.jump ? QStringLiteral("障害") : agesShort(plan.ages)) + klassShort(plan.klass)).left(6);
                race.ryakusyo3 = klassShort(plan.klass).left(3);
                // jyuryo 4 for jumps and older races, 3 for young ones.
                race.jyuryo = plan.jump || !young ? QLatin1Char('4') : QLatin1Char('3');
            }
            const qint64 first = firstPrize(plan, race.grade);
            // Misyori pays 56000 first, so places one to five get 56000, 22400, 14000, 8400 and
            // 5600.
            static const int shares[5] = {100, 40, 25, 15, 10};
            for (int k = 0; k < 5; ++k)
                race.honsyokin[size_t(k)] = first * shares[k] / 100;
            // Specials and stakes also fill three fukasyokin from 3000 or 15000 at the same
            // shares.
            if (plan.special || plan.stakes)
                for (int k = 0; k < 3; ++k)
                    race.fukasyokin[size_t(k)] = (plan.stakes ? 15000 : 3000) * shares[k] / 100;

            // Runners.
            const int n = plan.stakes ? r.range(13, 18) : r.range(10, 18);
            // The course's twenty jockeys, shuffled, of whom the first n ride, one horse each;
            // with at most 18 runners, at least two stay free for the jockey change below.
            const std::vector<const Person*> jockeysHere = [&] {
                std::vector<const Person*> js;
                for (int k = 0; k < 20; ++k)
                    js.push_back(&m.jockeys[ci * 20 + size_t(k)]);
                r.shuffle(js);
                js.resize(size_t(n));
                return js;
            }();
            for (int k = 0; k < n; ++k) {
                Runner h;
                h.ability = r.normal();
                h.age = ageFor(plan.ages, plan.jump, r);
                // Fillies-only races give every runner sex 2; otherwise 40% get sex 2 and, at age
                // 3 or more, 8% of the rest sex 3. The inner coin is drawn only at age 3 or more.
                h.sex = fillies ? 2 : r.chance(0.4) ? 2 : (h.age >= 3 && r.chance(0.08) ? 3 : 1);
                h.bamei = HorseName(horseRng, names);
                h.kettoNum = QStringLiteral("%1%2").arg(m.day.year() - h.age).arg(100000 + serial++, 6, 10, QLatin1Char('0'));
                h.keiro = keiroCode(r);
                // At the eastern course 70% of horses have a trainer from the first twenty,
                // elsewhere 70% from the second; tozai follows the trainer.
                const bool east = (ci == 0) == r.chance(0.7);
                h.trainer = &m.trainers[size_t((east ? 0 : 20) + r.below(20))];
                h.tozai = h.trainer->tozai;
                h.jockey = jockeysHere[size_t(k)];
                h.banusiCode = QString::number(r.range(100000, 999999));
                h.banusiName = OwnerName(r);
                h.fukusyoku = RacingColours(r);
                h.blinker = r.chance(0.1);
                h.weight = std::clamp(int(std::lround(476 + r.normal() * 24)), 400, 560);
                h.firstStart = plan.klass == Klass::Shinba;
                // Weight change is 0 for first starters, else an even number from -12 to 12.
                h.change = h.firstStart ? 0 : 2 * r.range(-6, 6);
                static const std::vector<double> styles = {15, 35, 35, 15};
                h.style = r.weighted(styles) + 1;
                race.runners.push_back(h);
            }
            // Weights are set once every runner exists; apprentices carry one kilogram less per
            // level, except in stakes, jumps and jyuryo 1 races.
            for (Runner& h : race.runners) {
                h.futan = baseFutan(race, h, r);
                if (!plan.stakes && !plan.jump && race.jyuryo != QLatin1Char('1'))
                    h.futan -= 10 * h.jockey->minarai;
            }
            // The draw.
            r.shuffle(race.runners);
            // After the shuffle, horse numbers follow position, so assignFrames fills frames in
            // index order.
            for (int k = 0; k < n; ++k)
                race.runners[size_t(k)].umaban = k + 1;
            assignFrames(race.runners);
            // logFinal and logOpen line up with the runners by index after the draw, as runRace
            // reads them.
            for (const Runner& h : race.runners) {
                race.logFinal.push_back(1.25 * h.ability + 0.25 * r.normal());
                race.logOpen.push_back(race.logFinal.back() + 0.35 * r.normal());
            }
            m.races.push_back(std::move(race));
        }
    }

    // The day's changes: they are announced on the day in the morning, or the
    // evening before when the morning has not come yet.
    Rng change(Mix(Mix(o.seed, quint64(m.day.toJulianDay())), 404));
    // A change shows at its time on the day once now has reached it, else at its evening time the
    // day before.
    const auto announced = [&](QTime onTheDay, QTime dayBefore) {
        return onTheDay <= m.now ? QDateTime(m.day, onTheDay) : QDateTime(m.day.addDays(-1), dayBefore);
    };
    const int raceCount = int(m.races.size());
    // One or two scratches, in different races whenever there is more than one race; each is
    // announced the evening before at 17:00 plus its index in minutes.
    const int scratches = raceCount > 1 ? 1 + change.below(2) : 1;
    std::vector<int> scratchRaces;
    for (int s = 0; s < scratches; ++s) {
        int ri;
        do
            ri = change.below(raceCount);
        while (std::find(scratchRaces.begin(), scratchRaces.end(), ri) != scratchRaces.end() && raceCount > 1 &&
               int(scratchRaces.size()) < raceCount);
        scratchRaces.push_back(ri);
        Race& race = m.races[size_t(ri)];
        const int k = change.below(int(race.runners.size()));
        race.runners[size_t(k)].scratched = true;
        m.scratches.push_back({ri, k, QDateTime(m.day.addDays(-1), QTime(17, 0 + s))});
    }
    {
        // One jockey change: a runner not scratched in a random race gets the first jockey of its
        // course's twenty not riding in that race; with at most 18 riders, one is always free.
        const int ri = change.below(raceCount);
        Race& race = m.races[size_t(ri)];
        int k;
        do
            k = change.below(int(race.runners.size()));
        while (race.runners[size_t(k)].scratched);
        const size_t base = size_t(race.courseIndex) * 20;
        for (size_t j = base; j < base + 20; ++j) {
            const Person* p = &m.jockeys[j];
            const bool riding = std::any_of(race.runners.begin(), race.runners.end(),
                                            [&](const Runner& h) { return h.jockey == p; });
            if (!riding) {
                race.runners[size_t(k)].jockeyBefore = race.runners[size_t(k)].jockey;
                race.runners[size_t(k)].jockey = p;
                m.jockeyChanges.push_back({ri, k, announced(QTime(8, 40), QTime(17, 10))});
                break;
            }
        }
    }
    {
        // The last turf race below the specials, from the last racecourse on, moved to
        // the dirt course nearest its distance.
        for (int ri = raceCount - 1; ri >= 0; --ri) {
            Race& race = m.races[size_t(ri)];
            // Dirt races, jumps and races with any grade set, specials and stakes among them, are
            // passed over.
            if (!race.turf || race.jump || race.grade != QLatin1Char(' '))
                continue;
            const std::vector<int>& dirt = distances(race.jyo).dirt;
            race.trackBefore = race.track;
            race.kyoriBefore = race.kyori;
            // min_element keeps the first of equal distances, and the lists run upward, so a tie
            // goes to the shorter one: turf 2000 at 05 becomes dirt 2100, turf 1200 at 01 dirt
            // 1000.
            race.kyori = *std::min_element(dirt.begin(), dirt.end(), [&](int a, int b) {
                return std::abs(a - race.kyoriBefore) < std::abs(b - race.kyoriBefore);
            });
            race.track = dirtTrack(race.jyo);
            race.turf = false;
            m.courseChanges.push_back({ri, announced(QTime(8, 30), QTime(17, 20))});
            break;
        }
    }
    {
        // The last race of the western main course starts ten minutes later.
        const int courseIndex = std::min(1, int(m.courses.size()) - 1);
        for (int ri = raceCount - 1; ri >= 0; --ri)
            if (m.races[size_t(ri)].courseIndex == courseIndex) {
                Race& race = m.races[size_t(ri)];
                race.postBefore = race.post;
                // Changed before going and result are set, so both use the new post time.
                race.post = race.post.addSecs(10 * 60);
                m.postChanges.push_back({ri, announced(QTime(10, 30), QTime(17, 30))});
                break;
            }
    }

    // Weather through the day at the first racecourse.
    for (size_t c = 0; c < m.courses.size(); ++c)
        m.weather.push_back({int(c), QDateTime(m.day.addDays(-1), QTime(16, 0)), 1, m.goings[c], Going{0, 0, 0}});
    {
        const Going before = m.goings[0];
        Going after = before;
        // At 11:45 the first course turns to weather 2 from 1, or 4 from anything else; only a 4
        // can worsen at 13:15, raising both goings one step, at most to 4. Each note is added only
        // once now has reached its time.
        after.tenko = before.tenko == 1 ? 2 : 4;
        if (QTime(11, 45) <= m.now)
            m.weather.push_back({0, QDateTime(m.day, QTime(11, 45)), 2, after, before});
        if (after.tenko == 4 && QTime(13, 15) <= m.now) {
            Going wet = after;
            wet.siba = std::min(4, wet.siba + 1);
            wet.dirt = std::min(4, wet.dirt + 1);
            m.weather.push_back({0, QDateTime(m.day, QTime(13, 15)), 3, wet, after});
        }
    }

    for (Race& race : m.races) {
        // A race starts from its course's first going, then takes each note of that course on the
        // day up to its post time in turn; the evening-before notes are skipped by date.
        race.going = m.goings[size_t(race.courseIndex)];
        for (const WeatherNote& w : m.weather)
            if (w.courseIndex == race.courseIndex && w.at.date() == m.day && w.at.time() <= race.post)
                race.going = w.after;
        Rng r(Mix(race.seed, 505));
        predict(race, r);
        // A race counts as run ten minutes after post; predict and runRace share r, so the
        // result's draws depend on predict coming first.
        race.run = race.post.addSecs(10 * 60) <= m.now;
        if (race.run)
            runRace(race, r);
    }
    return m;
}

}  // namespace koravel::jvgen
