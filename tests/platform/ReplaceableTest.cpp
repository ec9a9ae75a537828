#include "platform/Replaceable.h"

#include "platform/sys/Clock.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

using namespace koravel;
using test::FixedClock;

namespace {

struct Service {
    int id = 0;
};

}  // namespace

TEST(ReplaceableTest, TakingADoubleAwayPutsBackTheOneBefore) {
    using Services = Replaceable<Service>;
    Service real{0}, outer{1}, inner{2};
    Services::Set(nullptr);  // nothing set: the real one stays
    EXPECT_EQ(Services::Use(real).id, 0);
    Services::Set(&outer);
    Services::Set(&inner);
    EXPECT_EQ(Services::Use(real).id, 2);
    Services::Set(nullptr);
    EXPECT_EQ(Services::Use(real).id, 1);
    Services::Set(nullptr);
    EXPECT_EQ(Services::Use(real).id, 0);
}

TEST(ReplaceableTest, AFixedClockInsideAnotherLeavesTheOuterOne) {
    const QDateTime outerStart = test::Jst(2024, 5, 1, 9);
    {
        FixedClock outer(outerStart);
        {
            FixedClock inner(test::Jst(2030, 1, 1));
            EXPECT_EQ(Now(), test::Jst(2030, 1, 1));
        }
        EXPECT_EQ(Now(), outerStart);
    }
    EXPECT_LT(std::abs(Now().secsTo(QDateTime::currentDateTimeUtc())), 60);
}
