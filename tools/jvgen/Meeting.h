#pragma once

// The made-up meeting day behind a demo JV-Data folder: the year's schedule,
// the day's races and runners, their odds through the day and the results of
// the races already run.

#include "tools/jvgen/Options.h"

#include <QDate>
#include <QString>
#include <QTime>
#include <array>
#include <optional>
#include <vector>

namespace koravel::jvgen {

struct Person {
    QString code;       // five digits
    QString shortName;  // up to four full-width characters
    QString fullName;
    int tozai = 1;      // 1 east (Miho), 2 west (Ritto)
    int minarai = 0;    // apprentice allowance: 0 none, 1 to 3 = 1 to 3 kg
};

// A graded race of the schedule.
struct Stakes {
    int tokuNum = 0;
    QString hondai, hondaiEng, ryakusyo10, ryakusyo6, ryakusyo3;
    int nkai = 0;
    QChar grade;       // A G1, B G2, C G3, L listed, E other special
    QString syubetu;   // race kind code
    QString kigo;      // race symbol code
    QChar jyuryo;      // weight rule
    int kyori = 0;
    QString track;
};

struct Course {
    QString jyo;
    int kaiji = 1;
    int nichiji = 1;
    std::optional<Stakes> stakes;  // its graded race of the day, if any
};

struct ScheduleDay {
    QDate date;
    std::vector<Course> courses;  // ascending code
};

struct Going {
    int tenko = 1;  // weather
    int siba = 1;   // turf going
    int dirt = 1;   // dirt going
};

struct Runner {
    int umaban = 0;
    int wakuban = 0;
    QString kettoNum, bamei;
    int sex = 1;  // 1 colt, 2 filly, 3 gelding
    int age = 3;
    QString keiro;
    int tozai = 1;
    const Person* trainer = nullptr;
    const Person* jockey = nullptr;
    const Person* jockeyBefore = nullptr;  // set by a jockey change
    QString banusiCode, banusiName, fukusyoku;
    int futan = 560;  // tenths of a kilogram
    bool blinker = false;
    int weight = 480;
    int change = 0;
    bool firstStart = false;
    double ability = 0;
    int style = 2;  // 1 front, 2 stalker, 3 midfield, 4 closer
    bool scratched = false;

    // Data-mining prediction.
    int dmTime = 0;  // hundredths of a second
    int dmGosaP = 0, dmGosaM = 0;
    int dmRank = 0;

    // Result, once run.
    int finish = 0;
    int time = 0;          // tenths of a second
    int timeDiff = 0;      // tenths to the winner (the winner: minus the gap to the second)
    QString chakusa;       // margin code to the horse ahead
    std::array<int, 4> corner{};  // place at corners 1 to 4 (0 = no such corner)
    int haronL3 = 0, haronL4 = 0;
    qint64 prize = 0;      // hundreds of yen
};

struct Race {
    int courseIndex = 0;
    QString jyo;
    int kaiji = 1, nichiji = 1;
    int num = 1;
    QTime post;        // post time, after a change
    QTime postBefore;  // valid when the post time was changed
    quint64 seed = 0;

    // Kind and conditions.
    int tokuNum = 0;
    QString hondai, hondaiEng, ryakusyo10, ryakusyo6, ryakusyo3;
    QChar kubun = QLatin1Char('0');
    int nkai = 0;
    QChar grade = QLatin1Char(' ');
    QString syubetu;
    QString kigo;
    QChar jyuryo;
    std::array<QString, 5> jyoken;
    int kyori = 1600, kyoriBefore = 0;
    QString track, trackBefore;
    bool turf = true, jump = false;
    std::array<qint64, 7> honsyokin{};  // hundreds of yen
    std::array<qint64, 5> fukasyokin{};

    std::vector<Runner> runners;  // by horse number
    bool run = false;             // results are out
    std::vector<double> logOpen, logFinal;  // odds model: log strength at opening and at the off
    std::vector<int> order;       // finishing order: runner indexes
    std::vector<int> laps;        // tenths, the winner's furlongs
    QString cornerText[4];
    int cornerNo[4] = {0, 0, 0, 0};
    Going going;                  // at the off
    int starters() const;
};

// Odds of every bet type at one moment, in tenths; 0 = no odds (a scratched runner).
struct Combo {
    std::array<int, 3> h{};  // horse (or frame) numbers
    int odds = 0;
    int oddsHigh = 0;        // the upper end for place and wide
    int ninki = 0;
    double prob = 0;
};

struct OddsBook {
    QTime at;                    // announcement time
    std::vector<Combo> win, place, bracket, quinella, wide, exacta, trio, trifecta;
};

// A weather or going announcement of a racecourse.
struct WeatherNote {
    int courseIndex = 0;
    QDateTime at;
    int henkoID = 1;  // 1 first announcement, 2 weather changed, 3 going changed
    Going after, before;
};

struct Meeting {
    JVGenOptions options;
    QDate day;
    QTime now;
    std::vector<ScheduleDay> schedule;
    std::vector<Course> courses;         // the day's racecourses
    std::vector<Going> goings;           // per course, first announcement
    std::vector<WeatherNote> weather;    // announcements up to now
    std::vector<Race> races;             // by course, then race number
    std::vector<Person> jockeys, trainers;

    // Changes announced for the day.
    struct Scratch { int race; int runner; QDateTime at; };
    struct JockeyChange { int race; int runner; QDateTime at; };
    struct CourseChange { int race; QDateTime at; };
    struct PostChange { int race; QDateTime at; };
    std::vector<Scratch> scratches;
    std::vector<JockeyChange> jockeyChanges;
    std::vector<CourseChange> courseChanges;
    std::vector<PostChange> postChanges;
};

Meeting BuildMeeting(const JVGenOptions& options);

// Odds of a race at `at` (clamped to the race's selling hours); final odds for `final`.
OddsBook RaceOdds(const Race& race, const QTime& at, bool final);
// Snapshot times of the time-series odds up to `now`.
std::vector<QTime> SnapshotTimes(const Race& race, const QTime& now);
// Weights announced (about 70 minutes before the off).
bool WeightsOut(const Race& race, const QTime& now);

// The weekday code of a date: 1 Saturday, 2 Sunday, 4 to 8 Monday to Friday.
int YoubiCode(const QDate& date);

}  // namespace koravel::jvgen
