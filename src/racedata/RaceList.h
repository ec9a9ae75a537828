#pragma once

#include <QDateTime>
#include <QString>
#include <QVector>

namespace koravel {

// One listed race of a meeting day.
struct RaceListRec {
    QString JyoCD;
    QString JyoName;
    QString RaceNum;
    QString RaceName;
    QString ShimekiriTime;  // deadline "HHMM", "" when the race has no usable post time
    QString HassoTime;      // post time "HHMM", "" likewise
    QString ShimekiriAt;    // deadline as "YYYYMMDDHHMM" (the day before for a post time just after midnight)
};

// The post time minus 2 minutes, on real times. Gives false for a post time
// that is not a time of day.
struct Deadline {
    QString hhmm;    // "HHMM"
    QString moment;  // "YYYYMMDDHHMM"
};
bool ComputeDeadline(const QString& kaisaibi, const QString& hour, const QString& minute, Deadline& out);

// Years of the schedule, ascending.
QStringList ScheduleYears();

// Meeting days of a year, ascending, as the day list shows them ("05月25日 (日)").
struct ScheduleDay {
    QString monthDay;
    QString caption;
};
QVector<ScheduleDay> ScheduleDays(const QString& year);
// The last day not after `today` ("YYYYMMDD"); -1 when every day lies ahead.
int ChooseScheduleDay(const QVector<ScheduleDay>& days, const QString& year, const QString& today);

// Racecourses of a day, ascending code, with the caption of their button.
struct ScheduleJyo {
    QString code;
    QString caption;
};
QVector<ScheduleJyo> ScheduleRacecourses(const QString& kaisaibi);

// Races of a day, of one racecourse or ("00") all, by post time.
QVector<RaceListRec> LoadRaceRows(const QString& kaisaibi, const QString& jyoCD);

enum class DeadlineColour { Red, Blue, Black };
// Blue before the deadline, red in its last 5 minutes, black once it has come.
// A race without a deadline is black.
DeadlineColour ColourOf(const RaceListRec& race, const QDateTime& now);

// "1R　": the race number as a number, "R" and a full-width space.
QString RaceNoCaption(const QString& raceNum);
// "15時58分"
QString DeadlineCaption(const QString& hhmm);

}  // namespace koravel
