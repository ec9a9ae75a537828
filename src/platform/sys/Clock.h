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
// Replaces the clock (tests); nullptr puts back the one before (in the end the system clock).
void SetClock(Clock* clock);

// Now in Japan; its date; "YYYYMMDDHHMMSS".
QDateTime Now();
QDate Today();
QString NowStamp();

// Handles the pending window events once.
void DoEvents();

// Yields until `done` holds or `limitMs` have passed on the clock; true when done.
bool WaitUntil(const std::function<bool()>& done, qint64 limitMs, int stepMs = 20);

}  // namespace koravel
