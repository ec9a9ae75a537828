/*
 * Supplies the program's clock and the helpers built on it. The default clock reports the current
 * moment at a fixed UTC+9 offset, and a test can put another in its place through
 * Replaceable<Clock>. Now, Today and NowStamp all read TheClock(). WaitUntil both measures the
 * time that has passed and pauses on that same clock, so a fake clock that moves forward on pause
 * lets a wait run out without any real delay.
 */
#include "platform/sys/Clock.h"

#include "platform/Replaceable.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimeZone>
#include <QTimer>

namespace koravel {

namespace {

// A fixed offset of 9 × 3600 = 32400 seconds, with no daylight-saving rules, so every date and
// stamp is the same whatever the machine's zone.
const QTimeZone kJapan(9 * 3600);

class SystemClock : public Clock {
public:
    QDateTime now() const override { return QDateTime::currentDateTimeUtc().toTimeZone(kJapan); }
    void pause(int ms) override {
        // A short local loop: timers and sockets are served while we wait, and no CPU is spun.
        QEventLoop loop;
        // The timer is parented to the loop, so it quits that loop; exec() returns after about ms
        // milliseconds.
        QTimer::singleShot(ms, &loop, &QEventLoop::quit);
        loop.exec();
    }
};

}  // namespace

Clock& TheClock() {
    static SystemClock system;
    return Replaceable<Clock>::Use(system);
}

void SetClock(Clock* clock) { Replaceable<Clock>::Set(clock); }

QDateTime Now() { return TheClock().now(); }
QDate Today() { return Now().date(); }
QString NowStamp() { return Now().toString(QStringLiteral("yyyyMMddHHmmss")); }

void DoEvents() { QCoreApplication::processEvents(QEventLoop::AllEvents); }

bool WaitUntil(const std::function<bool()>& done, qint64 limitMs, int stepMs) {
    const QDateTime start = Now();
    while (!done()) {
        // Once the limit has passed, done() is asked one more time so that a condition met during
        // the last pause still counts. Example: with limit 100 and step 20, about five pauses run
        // before this branch is taken.
        if (start.msecsTo(Now()) > limitMs)
            return done();
        TheClock().pause(stepMs);
    }
    return true;
}

}  // namespace koravel
