/*
 * Checks the test seams. Replaceable<T> keeps a stack of doubles set with Set, and Set(nullptr)
 * takes the newest away. It also keeps a real service placed with Install that sits behind those
 * doubles. Use(fallback) returns the newest double, else the installed service, else the fallback.
 * The file also checks that MsgBox without windows returns a neutral answer, that nested
 * FixedClock scopes restore the outer time, that ScriptedMsgBox reports scripted answers no box
 * consumed, and that gtest prints Qt values and Money readably.
 */
#include "platform/Replaceable.h"

#include "platform/num/Money.h"
#include "platform/sys/Clock.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

using namespace koravel;
using test::FixedClock;
using test::ScriptedMsgBox;

namespace {

struct Service {
    int id = 0;
};

}  // namespace

TEST(ReplaceableTest, TakingADoubleAwayPutsBackTheOneBefore) {
    using Services = Replaceable<Service>;
    Service real{0}, outer{1}, inner{2};
    // Taking a double away when none is set leaves Use on the real service.
    Services::Set(nullptr);  // nothing set: the real one stays
    EXPECT_EQ(Services::Use(real).id, 0);
    Services::Set(&outer);
    Services::Set(&inner);
    EXPECT_EQ(Services::Use(real).id, 2);
    // Removes only the newest double, so the outer one set first serves again.
    Services::Set(nullptr);
    EXPECT_EQ(Services::Use(real).id, 1);
    Services::Set(nullptr);
    EXPECT_EQ(Services::Use(real).id, 0);
}

TEST(ReplaceableTest, AnInstalledRealServiceServesBehindTheDoubles) {
    using Services = Replaceable<Service>;
    Service fallback{0}, installed{1}, dbl{2};
    Services::Install(&installed);
    EXPECT_EQ(Services::Use(fallback).id, 1);
    Services::Set(&dbl);
    EXPECT_EQ(Services::Use(fallback).id, 2);
    Services::Set(nullptr);
    EXPECT_EQ(Services::Use(fallback).id, 1);
    // Clearing the installed service leaves only the fallback passed to Use.
    Services::Install(nullptr);
    EXPECT_EQ(Services::Use(fallback).id, 0);
}

// A program without windows (this one) shows no box: each takes the answer that changes nothing.
TEST(ReplaceableTest, WithoutWindowsABoxTakesTheAnswerThatChangesNothing) {
    const struct {
        unsigned style;
        MsgResult answer;
    } cases[] = {
        {vbYesNo | vbQuestion, vbNo},
        {vbOKCancel | vbExclamation, vbCancel},
        {vbOKOnly | vbCritical, vbOK},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MsgBox(QStringLiteral("line one") + CR + QStringLiteral("line two"), c.style, kMessageTitle), c.answer)
            << c.style;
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
    // Once both scopes end, Now() follows the real clock again, which is checked to within a
    // minute of the UTC time.
    EXPECT_LT(std::abs(Now().secsTo(QDateTime::currentDateTimeUtc())), 60);
}

namespace {
// Scripts one answer but shows no box, so the ScriptedMsgBox reports the unused Yes when it is
// destroyed.
void AnswerNoBoxTakes() {
    ScriptedMsgBox boxes;
    boxes.expect(vbYes);
}
void AnswerLeftWhenCleared() {
    ScriptedMsgBox boxes;
    boxes.expect(vbOK);
    boxes.expect(vbNo);
    // The box takes the first scripted answer, OK. clear() then reports the No that is left over.
    MsgBox(QStringLiteral("one"), vbOKOnly, kMessageTitle);
    boxes.clear();
}
}  // namespace

TEST(ScriptedMsgBoxTest, AnAnswerNoBoxTookFailsTheTest) {
    // Each call must raise exactly one nonfatal failure whose text contains the given string.
    EXPECT_NONFATAL_FAILURE(AnswerNoBoxTakes(), "scripted answers no box took: Yes; boxes shown: 0");
    EXPECT_NONFATAL_FAILURE(AnswerLeftWhenCleared(), "scripted answers no box took: No; boxes shown: 1");
    ScriptedMsgBox boxes;
    boxes.expect(vbYes);
    // A scripted answer that a box consumes leaves nothing to report when boxes goes out of scope.
    EXPECT_EQ(MsgBox(QStringLiteral("?"), vbYesNo | vbQuestion, kMessageTitle), vbYes);
}

TEST(PrintersTest, FailuresShowQtValuesAndAmountsReadably) {
    // Quotes and backslashes are escaped, and other bytes print as upper-case hex escapes.
    EXPECT_EQ(::testing::PrintToString(QByteArray("a\"\\\x01\xff", 5)), R"("a\"\\\x01\xFF")");
    EXPECT_EQ(::testing::PrintToString(test::Jst(2024, 5, 1, 9, 30, 15)), "2024-05-01T09:30:15.000+09:00");
    EXPECT_EQ(::testing::PrintToString(QDateTime()), "invalid QDateTime");
    // Money prints as its plain text, with four decimals here: raw -12345 is -1.2345.
    EXPECT_EQ(::testing::PrintToString(Money::FromRaw(-12345)), "-1.2345");
    EXPECT_EQ(::testing::PrintToString(QStringLiteral("馬券")), "\"馬券\"");
}
