#pragma once

// jvgen: a demo JV-Data folder for one meeting day, the same for the same seed.

#include <QDate>
#include <QMap>
#include <QString>
#include <QTime>

namespace koravel::jvgen {

struct JVGenOptions {
    QDate day;         // the meeting day
    quint32 seed = 1;
    QTime now;         // races whose results are out by then have run; invalid: DefaultNow(day)
    int courses = 3;   // racecourses racing on the day, 1 to 3
    int races = 12;    // races per racecourse, 1 to 12
};

// The current time in Japan when `day` is today, else 17:00.
QTime DefaultNow(const QDate& day);

// What a folder holds.
struct JVGenSummary {
    QString day;               // "YYYYMMDD"
    int scheduleDays = 0;      // meeting days of the year
    int races = 0;
    int runners = 0;
    int racesRun = 0;
    int snapshots = 0;         // time-series odds records
    int files = 0;
    QMap<QString, int> records;  // by record type, every file
};

// Writes the folder: stored/YSCH, stored/RACE and rt/<spec>/<key> under `folder`.
// Throws std::exception on a bad option or a file that cannot be written.
JVGenSummary GenerateJVData(const QString& folder, const JVGenOptions& options);

}  // namespace koravel::jvgen
