#pragma once

#include <QDateTime>

namespace koravel {

// Sets the computer's clock. The moment is given in UTC; the system keeps its own
// time zone. Throws koravel::Error, number kErrPermission when the system refuses
// for lack of permission. Tests record the moment instead.
class SystemClockSetter {
public:
    virtual ~SystemClockSetter() = default;
    virtual void setUtc(const QDateTime& utc) = 0;
};

SystemClockSetter& TheSystemClockSetter();
// Replaces the setter (tests); nullptr puts back the one before (in the end the real one).
void SetSystemClockSetter(SystemClockSetter* setter);

}  // namespace koravel
