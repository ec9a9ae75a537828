#pragma once

// What a demo JV-Data folder is made of: the day, the seed and the time of the data.

#include <QDate>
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

}  // namespace koravel::jvgen
