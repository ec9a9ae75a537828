/*
 * Imports racing data into the database for the year's schedule, one meeting day, or a single
 * race. Each import drives one JVCommand: a stored "RACE" read starting 14 days before the day,
 * then realtime reads by spec. The callbacks handed to the command delete the rows the reads
 * replace and set gOddsGet. The globals gKaisaibi, gKaijyoNo and gRaceNo tell the importers which
 * day or race is current. Any failed step returns false at once, without calling finish.
 */
#include "racedata/DayImport.h"

#include "racedata/JVDownload.h"
#include "racedata/JVImporters.h"
#include "racedata/JVMessage.h"
#include "shell/Globals.h"
#include "shell/RaceKey.h"

#include <QDate>
#include <QPair>
#include <QVector>
#include <functional>
#include <optional>

namespace koravel {

namespace {

// The from-time of the stored "RACE" read for `day`: 14 days before it.
QString RaceFrom(const QString& day) {
    // Parses yyyyMMdd, steps back 14 days and appends "000000"; an unparseable day yields an empty
    // date followed by the zeros.
    return QDate::fromString(day, QStringLiteral("yyyyMMdd")).addDays(-14).toString(QStringLiteral("yyyyMMdd")) +
           QStringLiteral("000000");
}

// The RACE and UMA_RACE rows matching `where` (after "WHERE").
void DeleteRaceRows(const QString& where, const QVariantList& args) {
    // RACE and UMA_RACE are cleared with the same condition and arguments.
    DB().execute(QStringLiteral("DELETE FROM RACE WHERE ") + where, args);
    DB().execute(QStringLiteral("DELETE FROM UMA_RACE WHERE ") + where, args);
}

void DeleteRaceOdds(const QString& day, const QString& jyo, const QString& race) {
    DB().execute(QStringLiteral("DELETE FROM odds WHERE kaisaibi = ? AND kaijyoNo = ? AND raceNo = ?"), {day, jyo, race});
}

// The importers keep the records of the current race: while the race import
// runs, that is the imported race. Afterwards each global goes back to what it
// held, unless someone else has changed it meanwhile.
class CurrentRace {
public:
    // The globals are saved before they are overwritten, so the destructor can put them back.
    explicit CurrentRace(const RaceKey& race) : race_(race), saved_{gKaisaibi, gKaijyoNo, gRaceNo} {
        gKaisaibi = race.kaisaibi;
        gKaijyoNo = race.kaijyoNo;
        gRaceNo = race.raceNo;
    }
    // Each field is restored only if it still holds this race's value, so a change made during the
    // import is kept.
    ~CurrentRace() {
        if (gKaisaibi == race_.kaisaibi)
            gKaisaibi = saved_.kaisaibi;
        if (gKaijyoNo == race_.kaijyoNo)
            gKaijyoNo = saved_.kaijyoNo;
        if (gRaceNo == race_.raceNo)
            gRaceNo = saved_.raceNo;
    }
    CurrentRace(const CurrentRace&) = delete;
    CurrentRace& operator=(const CurrentRace&) = delete;

private:
    RaceKey race_;
    RaceKey saved_;
};

}  // namespace

bool ImportYearSchedule(JVLink& jv, JVWindow& window) {
    // The schedule is cleared first, and stays cleared if the read fails.
    gScheduleYear.clear();
    JVCommand command(jv, window);
    if (!command.stored(QStringLiteral("YSCH"), QStringLiteral("20000101000000")))
        return false;
    command.finish();
    return true;
}

bool ImportMeetingDay(JVLink& jv, JVWindow& window, const QString& day, bool odds, bool timeSeries) {
    gKaisaibi = day;
    // Clearing course and race makes the whole day the current scope for the importers.
    gKaijyoNo.clear();
    gRaceNo.clear();
    const QString year = day.left(4), monthDay = day.mid(4, 4);

    JVCommand command(jv, window);
    // Removes the day's race rows; with odds it also removes the day's odds, and gOddsGet records
    // whether odds are being fetched.
    const bool opened = command.stored(QStringLiteral("RACE"), RaceFrom(day), [&] {
        DeleteRaceRows(QStringLiteral("Year = ? AND MonthDay = ?"), {year, monthDay});
        if (odds) {
            gOddsGet = QStringLiteral("1");
            DB().execute(QStringLiteral("DELETE FROM odds WHERE kaisaibi = ?"), {day});
        } else {
            gOddsGet = QStringLiteral("0");
        }
    });
    if (!opened)
        return false;
    // Day-level realtime reads in this fixed order; the first failure ends the import.
    for (const char* spec : {"0B12", "0B13", "0B14", "0B11"})
        if (!command.realtime(QLatin1String(spec), day))
            return false;

    // Race by race, in the order of the racecourse codes.
    const auto eachRace = [&](const QString& spec, bool replacesOdds) {
        // The race list is read and its recordset closed before any realtime read, so no query is
        // left open while the command writes rows.
        QVector<QPair<QString, QString>> races;
        Recordset rs = DB().query(
            QStringLiteral("SELECT JyoCD, RaceNum FROM RACE WHERE Year = ? AND MonthDay = ? ORDER BY JyoCD, RaceNum"),
            {year, monthDay});
        while (rs.next())
            races.append({rs.str(0), rs.str(1)});
        rs.close();
        for (const auto& [jyo, race] : races) {
            std::optional<OddsReplace> replace;
            std::function<void()> opened;
            if (replacesOdds) {
                // With odds, each race gets its own OddsReplace: the command's callback calls
                // opened, and finish runs only after that race's read succeeds.
                replace.emplace(day, jyo, race);
                opened = [&] { replace->opened(); };
            }
            if (!command.realtime(spec, day + jyo + race, opened))
                return false;
            if (replace)
                replace->finish();
        }
        return true;
    };
    // Odds use spec 0B30 and time series use 0B41, each keyed by day, course and race.
    if (odds && !eachRace(QStringLiteral("0B30"), true))
        return false;
    if (timeSeries && !eachRace(QStringLiteral("0B41"), false))
        return false;

    window.setText(QString());
    command.finish();
    return true;
}

bool ImportRace(JVLink& jv, JVWindow& window, const RaceKey& race) {
    // The race stays current for the whole import and is restored on every return path, failures
    // included.
    const CurrentRace current(race);
    JVCommand command(jv, window);
    const QString day = race.kaisaibi;
    const QString raceKey = day + race.kaijyoNo + race.raceNo;

    const auto deleteOdds = [&] { DeleteRaceOdds(day, race.kaijyoNo, race.raceNo); };
    // Only this race's rows and odds are removed, and odds are always marked as fetched.
    const bool stored = command.stored(QStringLiteral("RACE"), RaceFrom(day), [&] {
        DeleteRaceRows(QStringLiteral("Year = ? AND MonthDay = ? AND JyoCD = ? AND RaceNum = ?"),
                       {race.year(), race.monthDay(), race.kaijyoNo, race.raceNo});
        deleteOdds();
        gOddsGet = QStringLiteral("1");
    });
    if (!stored)
        return false;

    const auto deleteDayNotes = [&] {
        DB().execute(QStringLiteral("DELETE FROM TENKO_BABA WHERE Year = ? AND MonthDay = ?"),
                     {race.year(), race.monthDay()});
        DB().execute(QStringLiteral("DELETE FROM HASSOU_JIKOKU_CHANGE WHERE Year = ? AND MonthDay = ?"),
                     {race.year(), race.monthDay()});
    };
    // A single OddsReplace serves the whole table; its opened callback belongs to the 0B30 entry
    // only.
    OddsReplace replace(day, race.kaijyoNo, race.raceNo);
    // Each entry gives a spec, its key (the day or day+course+race, both outliving the array) and
    // an optional deletion callback.
    const struct {
        const char* spec;
        const QString& key;
        std::function<void()> deletes;
    } realtime[] = {
        {"0B12", day, {}},
        {"0B30", raceKey, [&] { replace.opened(); }},
        {"0B11", day, {}},
        {"0B14", day, deleteDayNotes},
        {"0B13", day, {}},
        {"0B41", raceKey, {}},
    };
    // The reads run in table order, and finish is called after every one that succeeds.
    for (const auto& r : realtime) {
        if (!command.realtime(QLatin1String(r.spec), r.key, r.deletes))
            return false;
        replace.finish();
    }

    window.setText(QString());
    command.finish();
    return true;
}

}  // namespace koravel
