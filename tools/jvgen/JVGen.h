#pragma once

// jvgen: a demo JV-Data folder for one meeting day, the same for the same seed.

#include "tools/jvgen/Options.h"

#include <QMap>
#include <QString>

namespace koravel::jvgen {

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
