/*
 * Picks the data time: the current minute when the meeting is today, else 17:00.
 */
#include "tools/jvgen/Options.h"

#include "platform/sys/Clock.h"

#include <QDateTime>

namespace koravel::jvgen {

QTime DefaultNow(const QDate& day) {
    const QDateTime now = Now();
    return now.date() == day ? QTime(now.time().hour(), now.time().minute()) : QTime(17, 0);
}

}  // namespace koravel::jvgen
