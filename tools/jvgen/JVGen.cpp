/*
 * Turns a built meeting into a JV-Data folder: the year's schedule as one stored YSCH file, then
 * for each racecourse the stored RACE files, one per record type, and its real-time files per race
 * and per course, then one real-time file for each announced change. Every write goes through
 * Writer, which skips empty lists and counts files and records by type in the summary it returns.
 * Each race's odds are chosen once by currentOdds and shared by its runner, odds and payout
 * records, so they agree.
 */
#include "tools/jvgen/JVGen.h"

#include "tools/jvgen/Meeting.h"
#include "tools/jvgen/Records.h"
#include "tools/sim/JVRecordBuilder.h"

#include <QHash>
#include <QList>
#include <algorithm>
#include <iterator>

namespace koravel::jvgen {

namespace {

QString ymd(const QDate& d) { return d.toString(QStringLiteral("yyyyMMdd")); }
QString two(int n) { return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')); }

class Writer {
public:
    Writer(const QString& folder, JVGenSummary& summary) : out_(folder), summary_(summary) {}

    void stored(const QString& spec, const QString& stamp, const QList<QByteArray>& records, const QString& prefix) {
        // An empty list writes no file and counts nothing, so a type with no records for a course,
        // such as payouts before any race has run, leaves no file.
        if (records.isEmpty())
            return;
        out_.stored(spec, stamp, records, prefix);
        tally(records);
    }
    void realtime(const QString& spec, const QString& key, const QList<QByteArray>& records,
                  const QString& name = QString()) {
        if (records.isEmpty())
            return;
        out_.realtime(spec, key, records, name);
        tally(records);
    }

private:
    // Counts one file per write and each record under its first two bytes, its record type, so
    // summary.records sums stored and real-time files alike.
    void tally(const QList<QByteArray>& records) {
        ++summary_.files;
        for (const QByteArray& r : records)
            ++summary_.records[QString::fromLatin1(r.left(2))];
    }

    sim::JVDataFolder out_;
    JVGenSummary& summary_;
};

// The odds a folder made at `now` shows for a race: closing odds once it has run,
// else the latest, announced no earlier than the sales open and no later than they close.
OddsBook currentOdds(const Meeting& m, const Race& race) {
    if (race.run)
        return RaceOdds(race, race.post, true);
    // std::clamp puts the announcement between 09:00 and two minutes before post: with post 11:30,
    // now 08:15 gives 09:00 and now 11:35 gives 11:28; between those bounds it is now itself.
    const QTime at = std::clamp(m.now, QTime(9, 0), race.post.addSecs(-2 * 60));
    return RaceOdds(race, at, false);
}

QList<QByteArray> oddsRecords(const Meeting& m, const Race& race, const OddsBook& odds) {
    // The six odds records in O1 to O6 order; GenerateJVData relies on this order when it files
    // index k as type O(k+1).
    return {RecordO1(m, race, odds, race.run), RecordO2(m, race, odds, race.run), RecordO3(m, race, odds, race.run),
            RecordO4(m, race, odds, race.run), RecordO5(m, race, odds, race.run), RecordO6(m, race, odds, race.run)};
}

}  // namespace

JVGenSummary GenerateJVData(const QString& folder, const JVGenOptions& options) {
    const Meeting m = BuildMeeting(options);
    JVGenSummary summary;
    summary.day = ymd(m.day);
    summary.scheduleDays = int(m.schedule.size());
    Writer out(folder, summary);
    const QString day = ymd(m.day);

    // The year's schedule; the day's own graded races go into it.
    QList<QByteArray> ys;
    for (const ScheduleDay& sd : m.schedule)
        for (Course c : sd.courses) {
            // Only the meeting day's entries are rewritten: each course's stakes from BuildMeeting
            // are dropped and replaced by its race 11 when that race is graded A, B or C, so a
            // listed or special race 11 leaves the course without stakes.
            if (sd.date == m.day) {
                c.stakes.reset();
                for (const Race& race : m.races)
                    if (race.jyo == c.jyo && race.num == 11 &&
                        QStringLiteral("ABC").contains(race.grade)) {
                        Stakes s;
                        s.tokuNum = race.tokuNum;
                        s.hondai = race.hondai;
                        s.hondaiEng = race.hondaiEng;
                        s.ryakusyo10 = race.ryakusyo10;
                        s.ryakusyo6 = race.ryakusyo6;
                        s.ryakusyo3 = race.ryakusyo3;
                        s.nkai = race.nkai;
                        s.grade = race.grade;
                        s.syubetu = race.syubetu;
                        s.kigo = race.kigo;
                        s.jyuryo = race.jyuryo;
                        s.kyori = race.kyori;
                        s.track = race.track;
                        c.stakes = s;
                    }
            }
            ys << RecordYS(sd, c, m.day);
        }
    // The schedule file is stamped in the year before the meeting, that year followed by a fixed
    // suffix.
    out.stored(QStringLiteral("YSCH"), QStringLiteral("%1%2").arg(m.day.year() - 1).arg(QStringLiteral("1220120000")), ys,
               QStringLiteral("YSCH"));

    // Stored race data, one file per record type and racecourse, made at `now`;
    // the seconds of the time stamps keep runners ahead of the odds that update them.
    const QString stamp = day + m.now.toString(QStringLiteral("HHmm"));
    // Each type's index here becomes the last two digits of its file stamp, so RA ends in 00, SE
    // in 01 and O6 in 10; at now 14:30 the SE file is stamped with the day, 1430 and 01.
    // Reordering the array reorders the stamps.
    static const char* const storedTypes[] = {"RA", "SE", "HR", "H1", "H6", "O1", "O2", "O3", "O4", "O5", "O6"};
    for (const Course& course : m.courses) {
        // Records are gathered per type for one course and written after all its races, one file
        // per type.
        QHash<QString, QList<QByteArray>> files;
        QList<QByteArray> rt12, rt11, rt13;
        for (const Race& race : m.races) {
            if (race.jyo != course.jyo)
                continue;
            ++summary.races;
            summary.runners += int(race.runners.size());
            // Chosen once per race so the SE, O1 to O6 and payout records all quote the same book.
            const OddsBook odds = currentOdds(m, race);
            const QByteArray ra = RecordRA(m, race);
            files[QStringLiteral("RA")] << ra;
            QList<QByteArray> se;
            for (const Runner& h : race.runners)
                se << RecordSE(m, race, h, odds);
            files[QStringLiteral("SE")] << se;
            const QList<QByteArray> o = oddsRecords(m, race, odds);
            for (int k = 0; k < 6; ++k)
                files[QStringLiteral("O%1").arg(k + 1)] << o[k];
            // Only races already run get payout records, and only their RA, SE and HR records go
            // into the course's 0B12 file.
            if (race.run) {
                ++summary.racesRun;
                const QByteArray hr = RecordHR(m, race, odds);
                files[QStringLiteral("HR")] << hr;
                files[QStringLiteral("H1")] << RecordH1(m, race, odds);
                files[QStringLiteral("H6")] << RecordH6(m, race, odds);
                rt12 << ra << se << hr;
            }
            // Weight records appear only once now has reached 70 minutes before post; a mining
            // record goes out for every race.
            if (WeightsOut(race, m.now))
                rt11 << RecordWH(m, race);
            rt13 << RecordDM(m, race);

            // The per-race key is the day, the course code and the two-digit race number: race 7
            // at course 05 ends in 0507.
            const QString key = day + race.jyo + two(race.num);
            out.realtime(QStringLiteral("0B30"), key, o);
            // Each snapshot time gets its own 0B41 file that holds only the O1 record recomputed
            // for that time and is named by key and HHmm.
            for (const QTime& t : SnapshotTimes(race, m.now)) {
                const OddsBook snap = RaceOdds(race, t, false);
                out.realtime(QStringLiteral("0B41"), key, {RecordO1(m, race, snap, false)},
                             QStringLiteral("0B41_%1_%2.jvd").arg(key, t.toString(QStringLiteral("HHmm"))));
                ++summary.snapshots;
            }
        }
        for (int k = 0; k < int(std::size(storedTypes)); ++k) {
            const QString type = QLatin1String(storedTypes[k]);
            // files.value gives an empty list for a type that collected nothing, which Writer
            // skips; the prefix joins the type and the course code.
            out.stored(QStringLiteral("RACE"), stamp + two(k), files.value(type), type + course.jyo);
        }
        const QString suffix = QStringLiteral("_%1_%2.jvd").arg(day, course.jyo);
        out.realtime(QStringLiteral("0B12"), day, rt12, QStringLiteral("0B12") + suffix);
        out.realtime(QStringLiteral("0B11"), day, rt11, QStringLiteral("0B11") + suffix);
        out.realtime(QStringLiteral("0B13"), day, rt13, QStringLiteral("0B13") + suffix);
    }

    // Changes of the day, one file per announcement in the order they were made.
    const auto change = [&](const QDateTime& at, const QString& what, const QByteArray& record) {
        // Each change file is named by its announcement time to the minute, then a tag of kind and
        // place, so the names order by time across kinds even though they are written kind by
        // kind.
        out.realtime(QStringLiteral("0B14"), day, {record},
                     QStringLiteral("0B14_%1_%2.jvd").arg(at.toString(QStringLiteral("yyyyMMddHHmm")), what));
    };
    // Weather tags take the course code and the note's change number, so each note of a course
    // gets its own file.
    for (const WeatherNote& w : m.weather)
        change(w.at, QStringLiteral("WE%1%2").arg(m.courses[size_t(w.courseIndex)].jyo).arg(w.henkoID),
               RecordWE(m, w));
    // A change tag: a two-letter kind, the race's course code and its two-digit number; scratch
    // tags then add the horse number.
    const auto raceTag = [&](const char* type, int race) {
        return QLatin1String(type) + m.races[size_t(race)].jyo + two(m.races[size_t(race)].num);
    };
    for (const auto& s : m.scratches)
        change(s.at, raceTag("AV", s.race) + two(m.races[size_t(s.race)].runners[size_t(s.runner)].umaban),
               RecordAV(m, s));
    for (const auto& c : m.jockeyChanges)
        change(c.at, raceTag("JC", c.race), RecordJC(m, c));
    for (const auto& c : m.courseChanges)
        change(c.at, raceTag("CC", c.race), RecordCC(m, c));
    for (const auto& c : m.postChanges)
        change(c.at, raceTag("TC", c.race), RecordTC(m, c));
    return summary;
}

}  // namespace koravel::jvgen
