#pragma once

#include <QDateTime>
#include <functional>

namespace koravel {

// Time as the program sees it: the local time of Japan (UTC+9) whatever the
// machine's zone. Tests install a clock of their own and move it.
class Clock {
public:
    virtual ~Clock() = default;
    virtual QDateTime now() const = 0;
    // Yields to the event loop for about `ms` milliseconds (a fake clock
    // handles pending events and moves on by `ms` instead).
    virtual void pause(int ms) = 0;
};

Clock& TheClock();
// Replaces the clock (tests); nullptr restores the system clock.
void SetClock(Clock* clock);

// Now in Japan; its date; "YYYYMMDDHHMMSS".
QDateTime Now();
QDate Today();
QString NowStamp();

// Handles the pending window events once.
void DoEvents();

// Handles the pending window events when `ms` real milliseconds have passed
// since it last did: loops over many small steps stay responsive without
// paying for a full event round on every step.
void DoEventsEvery(int ms = 20);

// Yields until `done` holds or `limitMs` have passed on the clock; true when done.
bool WaitUntil(const std::function<bool()>& done, qint64 limitMs, int stepMs = 20);

}  // namespace koravel
