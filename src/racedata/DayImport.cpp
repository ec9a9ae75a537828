#include "racedata/DayImport.h"

#include "racedata/JVDownload.h"
#include "racedata/JVMessage.h"
#include "shell/Globals.h"

#include <QDate>
#include <QPair>
#include <QVector>

namespace koravel {

bool ImportYearSchedule(JVLink& jv, JVWindow& window) {
    gScheduleYear.clear();
    JVCommand command(jv, window);
    if (!command.stored(QStringLiteral("YSCH"), QStringLiteral("20000101000000")))
        return false;
    command.finish();
    return true;
}

bool ImportMeetingDay(JVLink& jv, JVWindow& window, const QString& day, bool odds, bool timeSeries) {
    gKaisaibi = day;
    gKaijyoNo.clear();
    gRaceNo.clear();
    const QString year = day.left(4), monthDay = day.mid(4, 4);
    const QString from =
        QDate::fromString(day, QStringLiteral("yyyyMMdd")).addDays(-14).toString(QStringLiteral("yyyyMMdd")) +
        QStringLiteral("000000");

    JVCommand command(jv, window);
    const bool opened = command.stored(QStringLiteral("RACE"), from, [&] {
        DB().execute(QStringLiteral("DELETE FROM RACE WHERE Year = ? AND MonthDay = ?"), {year, monthDay});
        DB().execute(QStringLiteral("DELETE FROM UMA_RACE WHERE Year = ? AND MonthDay = ?"), {year, monthDay});
        if (odds) {
            gOddsGet = QStringLiteral("1");
            DB().execute(QStringLiteral("DELETE FROM odds WHERE kaisaibi = ?"), {day});
        } else {
            gOddsGet = QStringLiteral("0");
        }
    });
    if (!opened)
        return false;
    for (const char* spec : {"0B12", "0B13", "0B14", "0B11"})
        if (!command.realtime(QLatin1String(spec), day))
            return false;

    // Race by race, in the order of the racecourse codes.
    const auto eachRace = [&](const QString& spec, bool deleteOdds) {
        QVector<QPair<QString, QString>> races;
        Recordset rs = DB().query(
            QStringLiteral("SELECT JyoCD, RaceNum FROM RACE WHERE Year = ? AND MonthDay = ? ORDER BY JyoCD, RaceNum"),
            {year, monthDay});
        while (rs.next())
            races.append({rs.str(0), rs.str(1)});
        rs.close();
        for (const auto& [jyo, race] : races) {
            std::function<void()> deletes;
            if (deleteOdds)
                deletes = [&, jyo = jyo, race = race] {
                    DB().execute(QStringLiteral("DELETE FROM odds WHERE kaisaibi = ? AND kaijyoNo = ? AND raceNo = ?"),
                                 {day, jyo, race});
                };
            if (!command.realtime(spec, day + jyo + race, deletes))
                return false;
        }
        return true;
    };
    if (odds && !eachRace(QStringLiteral("0B30"), true))
        return false;
    if (timeSeries && !eachRace(QStringLiteral("0B41"), false))
        return false;

    window.setText(QString());
    command.finish();
    return true;
}

}  // namespace koravel
