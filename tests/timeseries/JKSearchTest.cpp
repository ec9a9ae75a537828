// The time-series search: the typed last odds time and the candidate source list.

#include "platform/Error.h"
#include "tests/support/Fixtures.h"
#include "tests/support/TestSupport.h"
#include "tests/timeseries/JKFixture.h"
#include "timeseries/JKSearch.h"
#include "timeseries/KohoUmaHyo.h"

#include <gtest/gtest.h>

using namespace koravel;
using namespace koravel::test;

namespace {

// Parses a decimal text into Money; each text given here has to parse.
Money Value(const char* text) { return *Money::Parse(QString::fromLatin1(text)); }

TEST(JKTypedTime, AcceptedAndRefused) {
    using F = JKTimeRefusal;
    const struct {
        const char* hour;
        const char* minute;
        const char* hh;  // nullptr: refused
        const char* mm;
        const char* message;
        F::Field focus;
    } cases[] = {
        {"", "", "", "", nullptr, F::Hour},
        {"  ", "　", "", "", nullptr, F::Hour},
        {"9", "5", "09", "05", nullptr, F::Hour},
        {" 9 ", "05", "09", "05", nullptr, F::Hour},
        {"0", "0", "00", "00", nullptr, F::Hour},
        {"23", "59", "23", "59", nullptr, F::Hour},
        {"００９", "３０", "09", "30", nullptr, F::Hour},
        {"24", "00", nullptr, nullptr, "0～23の数字を入力してください", F::Hour},
        {"99999", "00", nullptr, nullptr, "0～23の数字を入力してください", F::Hour},
        {"12", "60", nullptr, nullptr, "0～59の数字を入力してください", F::Minute},
        {"a", "10", nullptr, nullptr, "数字を入力してください", F::Hour},
        {"9.5", "10", nullptr, nullptr, "数字を入力してください", F::Hour},
        {"-1", "10", nullptr, nullptr, "数字を入力してください", F::Hour},
        {"1e1", "10", nullptr, nullptr, "数字を入力してください", F::Hour},
        {"9 5", "10", nullptr, nullptr, "数字を入力してください", F::Hour},
        {"10", "+5", nullptr, nullptr, "数字を入力してください", F::Minute},
        {"10", "", nullptr, nullptr, "時間を指定した場合は、分を指定してください", F::Minute},
        {"", "10", nullptr, nullptr, "分を指定した場合は、時間を指定してください", F::Hour},
        // The hour is read before the minute.
        {"x", "y", nullptr, nullptr, "数字を入力してください", F::Hour},
        {"25", "", nullptr, nullptr, "0～23の数字を入力してください", F::Hour},
    };
    // Blank boxes, including a full-width space, are accepted with empty hh and mm. Digits,
    // full-width ones too, are zero-padded to two places, so "００９" gives "09". Signs, decimals,
    // exponents and inner spaces are refused as non-numbers.
    for (const auto& c : cases) {
        // The brackets keep blank and space-only inputs visible in the trace.
        SCOPED_TRACE(std::string("[") + c.hour + "][" + c.minute + "]");
        JKTypedTime t;
        const auto refusal = ReadJKTypedTime(QString::fromUtf8(c.hour), QString::fromUtf8(c.minute), t);
        if (c.hh) {
            EXPECT_FALSE(refusal.has_value());
            EXPECT_EQ(t.hh, QLatin1String(c.hh));
            EXPECT_EQ(t.mm, QLatin1String(c.mm));
        } else {
            ASSERT_TRUE(refusal.has_value());
            EXPECT_EQ(refusal->message, QString::fromUtf8(c.message));
            EXPECT_EQ(refusal->focus, c.focus);
            // Even when the hour is valid, as with "10" and a blank minute, a refusal leaves t
            // untyped.
            EXPECT_FALSE(t.typed());
        }
    }
}

TEST(KohoUma, WholeNumbersOfTheSheet) {
    JKUmaRec u;
    u.Wakuban = QStringLiteral("3");
    u.Umaban = QStringLiteral("05");
    u.Bamei = QStringLiteral("ウマ05");
    const char* odds[] = {"10.5", "3", "8", "2.5", "6", "2"};
    for (int i = 0; i < 6; ++i)
        u.Col[size_t(i)] = Value(odds[i]);
    // The odds keep their exact values, and the indicator columns become whole numbers. J, K, L,
    // Y, AF and AG drop the sign and round halves to even (-3.5 to 4, -2.5 to 2). Z and AE keep
    // the sign (-2.5 to -2, -7.6 to -8). AO and AP round halves away from zero (12.5 to 13, -12.5
    // to -13).
    const struct {
        int col;
        const char* value;
        const char* whole;
    } cases[] = {
        {jk::J, "-3.5", "4"},   {jk::K, "-2.5", "2"},   {jk::L, "2.5", "2"},    {jk::Y, "-7.6", "8"},
        {jk::AF, "-59.7", "60"}, {jk::AG, "0.4", "0"},  {jk::Z, "-2.5", "-2"},  {jk::AE, "-7.6", "-8"},
        {jk::AD, "3.5", "4"},   {jk::AO, "12.5", "13"}, {jk::AP, "-12.5", "-13"}, {jk::AQ, "11.5", "12"},
        {jk::AS, "204.698", "205"},
    };
    for (const auto& c : cases)
        u.Col[size_t(c.col)] = Value(c.value);
    const KohoUmaRec k = KohoUmaOf(u);
    EXPECT_EQ(k.Wakuban, QStringLiteral("3"));
    EXPECT_EQ(k.Umaban, QStringLiteral("05"));
    EXPECT_EQ(k.Bamei, QStringLiteral("ウマ05"));
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(k.Value[size_t(i)], Value(odds[i]));
    for (const auto& c : cases) {
        SCOPED_TRACE(JKLetter(JKGridColumn(c.col)).toStdString());
        EXPECT_EQ(k.Value[size_t(c.col)].toString(), QLatin1String(c.whole));
    }
    // KohoUmaOf fills none of the And or Or lists.
    EXPECT_TRUE(k.AtamaAnd.isEmpty() && k.HimoAnd.isEmpty() && k.AtamaOr.isEmpty() && k.HimoOr.isEmpty());

    // A column whose odds are missing is 0.
    JKUmaRec noT3 = u;
    // With T3 cleared, AS becomes 0, but J, which does not need T3, still reads 4.
    noT3.Col[jk::H] = Money();
    EXPECT_TRUE(KohoUmaOf(noT3).Value[jk::AS].isZero());
    EXPECT_EQ(KohoUmaOf(noT3).Value[jk::J].toString(), QStringLiteral("4"));

    // Beyond 16 bits the search fails rather than store a wrong value.
    JKUmaRec huge = u;
    // J is stored without its sign, so -32768 becomes 32768, which does not fit 16 bits and
    // throws; Z keeps the sign, and -32768 fits.
    huge.Col[jk::J] = Value("-32768");
    EXPECT_THROW(KohoUmaOf(huge), Error);
    huge.Col[jk::J] = Value("32767.4");
    EXPECT_EQ(KohoUmaOf(huge).Value[jk::J].toString(), QStringLiteral("32767"));
    huge.Col[jk::Z] = Value("-32768");
    EXPECT_EQ(KohoUmaOf(huge).Value[jk::Z].toString(), QStringLiteral("-32768"));
}

class JKSearchTest : public test::DatabaseTest {
protected:
    // Two runners, a race row with two starters and two entries, then win 10 and place 3 for horse
    // 1 and win 5 and place 2 for horse 2 at six times from 09:00 to 15:35.
    void SetUp() override {
        DatabaseTest::SetUp();
        AddRunners(2);
        AddRaceRow(QStringLiteral("02"), QStringLiteral("02"));
        for (const char* t : {"03220900", "03220938", "03221000", "03221200", "03221530", "03221535"}) {
            AddSnapshot(QLatin1String(t), 1, 10, 3);
            AddSnapshot(QLatin1String(t), 2, 5, 2);
        }
    }
};

TEST_F(JKSearchTest, TheTypedTimeChoosesTheLastOddsTime) {
    const struct {
        const char* post;
        const char* hour;
        const char* minute;
        const char* t3;       // "": no last time
        const char* message;  // refused
    } cases[] = {
        {"20260322154000", "", "", "03221530", nullptr},
        {"20260322154000", "12", "05", "03221200", nullptr},
        {"20260322154000", "9", "40", "03220938", nullptr},
        {"20260322154000", "23", "59", "03221535", nullptr},
        // Before the first odds time (09:38), typed or by default.
        {"20260322154000", "9", "30", "", "１回目の時刻以降を設定してください"},
        {"20260322094500", "", "", "", "１回目の時刻以降を設定してください"},
        {"20260322154000", "24", "00", "", "0～23の数字を入力してください"},
        // No post time: the boxes are not looked at.
        {"", "x", "", "", nullptr},
    };
    // Blank boxes take the post time less 10, which is 15:30. A typed time takes the latest
    // snapshot not after it: 12:05 gives 12:00 and 23:59 gives 15:35. A 09:45 post puts the
    // default at 09:35, before 09:38, and is refused like a typed 09:30.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.post) + " " + c.hour + ":" + c.minute);
        std::optional<JKTimeRefusal> refusal;
        // Every case uses the 09:40 first-time cut, so t1 is 09:38, the latest snapshot by then;
        // JKSearchLastTime gets 10 minutes before post as its default.
        const JKUmaHyo hyo = MakeJKUmaHyo(kJKRace, 9, 40,
                                          JKSearchLastTime(kJKRace, QLatin1String(c.post), 10, QString::fromUtf8(c.hour),
                                                           QString::fromUtf8(c.minute), refusal));
        EXPECT_EQ(hyo.t1, QStringLiteral("03220938"));
        EXPECT_EQ(hyo.t3, QLatin1String(c.t3));
        // complete() holds just when a last time was chosen, which the cases with an empty t3
        // check.
        EXPECT_EQ(hyo.complete(), *c.t3 != 0);
        if (c.message) {
            ASSERT_TRUE(refusal.has_value());
            EXPECT_EQ(refusal->message, QString::fromUtf8(c.message));
        } else {
            EXPECT_FALSE(refusal.has_value());
        }
    }
}

}  // namespace
