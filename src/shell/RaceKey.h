#pragma once

#include <QString>

namespace koravel {

// The race a window shows, kept apart from the shared current-race globals.
struct RaceKey {
    QString kaisaibi;  // "YYYYMMDD"
    QString kaijyoNo;  // racecourse code, two digits
    QString raceNo;    // "01" to "12"

    QString year() const { return kaisaibi.left(4); }
    QString monthDay() const { return kaisaibi.right(4); }
    bool operator==(const RaceKey&) const = default;
};

}  // namespace koravel
