/*
 * Sets the system's real-time clock with clock_settime; the setter can be replaced. An invalid
 * moment and most errors become an Error with kErrGeneral. EPERM and EACCES become kErrPermission.
 */
#include "platform/sys/SystemClock.h"

#include "platform/Error.h"
#include "platform/Replaceable.h"

#include <cerrno>
#include <cstring>
#include <ctime>

namespace koravel {

namespace {

class RealSetter : public SystemClockSetter {
public:
    void setUtc(const QDateTime& utc) override {
        if (!utc.isValid())
            throw Error(QStringLiteral("SetSystemClock"), kErrGeneral, QStringLiteral("時刻が正しくありません。"));
        timespec ts{};
        // Only whole seconds are set: the milliseconds of utc are dropped, since tv_nsec is 0.
        ts.tv_sec = time_t(utc.toSecsSinceEpoch());
        ts.tv_nsec = 0;
        if (clock_settime(CLOCK_REALTIME, &ts) == 0)
            return;
        const int err = errno;
        // Either error code counts as a lack of permission.
        if (err == EPERM || err == EACCES)
            throw Error(QStringLiteral("SetSystemClock"), kErrPermission,
                        QStringLiteral("時刻を設定する権限がありません。"));
        throw Error(QStringLiteral("SetSystemClock"), kErrGeneral,
                    QStringLiteral("時刻を設定できません（%1）。").arg(QString::fromLocal8Bit(std::strerror(err))));
    }
};

}  // namespace

SystemClockSetter& TheSystemClockSetter() {
    static RealSetter real;
    return Replaceable<SystemClockSetter>::Use(real);
}

void SetSystemClockSetter(SystemClockSetter* setter) { Replaceable<SystemClockSetter>::Set(setter); }

}  // namespace koravel
