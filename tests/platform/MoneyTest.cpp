/*
 * Checks the fixed-point Money type, whose raw value counts ten-thousandths, so "1200" is raw
 * 12000000. The tests cover parsing text and doubles, rounding that always takes ties to even,
 * overflow on add, negate, multiply and divide, and plain and grouped text output. They also cover
 * Quotient, which takes several factors and divisors exactly and rounds once to a step. Results
 * are read back through raw(), toString() or roundWhole(). Every failing operation is expected to
 * throw Error, while Parse and FromDouble instead return an empty optional.
 */
#include "platform/num/Money.h"

#include "platform/Error.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>

using namespace koravel;

namespace {
// Dereferences the optional without a check, so callers pass only text that Parse accepts.
Money M(const char* text) { return *Money::Parse(QString::fromLatin1(text)); }
}  // namespace

TEST(MoneyTest, ParsesPlainDecimalsOnly) {
    const struct {
        const char* text;
        // An empty value means Parse must refuse the text. Otherwise it is the raw count of
        // ten-thousandths: "0.00015" is exactly 1.5 of them and ties to the even 2, while
        // "0.000050001" lies just past half and rounds up to 1.
        std::optional<std::int64_t> raw;
    } cases[] = {
        {"1200", 12000000},     {"12.3", 123000},      {"-0.5", -5000},   {"+7", 70000},
        {".5", 5000},           {"7.", 70000},         {"0.00005", 0},    {"0.00015", 2},
        {"0.000050001", 1},     {"2.00025", 20002},    {"-2.00035", -20004},
        {"", std::nullopt},     {"-", std::nullopt},   {".", std::nullopt},
        {" 12", std::nullopt},  {"12 ", std::nullopt}, {"1,000", std::nullopt},
        {"1e3", std::nullopt},  {"1.2.3", std::nullopt}, {"0x10", std::nullopt},
        {"99999999999999999999", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const auto value = Money::Parse(QString::fromLatin1(c.text));
        ASSERT_EQ(value.has_value(), c.raw.has_value());
        if (value) {
            EXPECT_EQ(value->raw(), *c.raw);
        }
    }
    EXPECT_FALSE(Money::Parse(QStringLiteral("１２")));  // full-width digits are the caller's choice
}

TEST(MoneyTest, RoundsTiesToEven) {
    const struct {
        const char* value;
        std::int64_t whole;
    } cases[] = {
        {"2.5", 2}, {"3.5", 4}, {"-2.5", -2}, {"-3.5", -4}, {"2.5001", 3}, {"2.4999", 2}, {"0.5", 0}, {"1.5", 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        // "2.5" and "-2.5" fall back to the even 2 and -2, while "3.5" goes up to 4. A value off
        // the tie, such as "2.5001", rounds normally.
        EXPECT_EQ(M(c.value).roundWhole(), c.whole);
    }
    // Products are rounded once, at four decimals.
    EXPECT_EQ((M("0.0001") * M("0.5")).raw(), 0);   // 0.00005 -> 0
    EXPECT_EQ((M("0.0003") * M("0.5")).raw(), 2);   // 0.00015 -> 0.0002
    EXPECT_EQ((M("-0.0003") * M("0.5")).raw(), -2);
    EXPECT_EQ((M("4.0") * M("0.9")).toString(), "3.6");
    // One third is 0.33333…, which rounds down to raw 3333.
    EXPECT_EQ(Money::FromDouble(1.0 / 3)->raw(), 3333);
    EXPECT_EQ(Money::FromDouble(1 / 6.4)->raw(), 1562);   // 0.15625: an exact tie
    EXPECT_EQ(Money::FromDouble(3 / 32.0)->raw(), 938);   // 0.09375
    EXPECT_EQ(Money::FromDouble(-1 / 6.4)->raw(), -1562);
    // Doubles just off a tie round by their exact binary value: 0.00015 is a little below
    // 1.5 ten-thousandths, 0.00025 a little above 2.5, though their double products are ties.
    EXPECT_EQ(Money::FromDouble(0.00015)->raw(), 1);
    EXPECT_EQ(Money::FromDouble(0.00025)->raw(), 3);
    EXPECT_EQ(Money::FromDouble(-0.00025)->raw(), -3);
    // Most tenths, 0.1 among them, have no exact double, so FromDouble must still land on the
    // exact multiple of 1000. For example, 1 / 10.0 must give raw 1000 and 99999 / 10.0 raw
    // 99990000.
    for (int tenths = 0; tenths <= 99999; ++tenths)  // every odds value
        ASSERT_EQ(Money::FromDouble(tenths / 10.0)->raw(), tenths * 1000LL) << tenths;
    // A NaN has no amount, and 1e300 lies far past the raw range, so both give an empty optional
    // rather than a value.
    EXPECT_FALSE(Money::FromDouble(std::numeric_limits<double>::quiet_NaN()));
    EXPECT_FALSE(Money::FromDouble(1e300));
}

TEST(MoneyTest, ProductsThatPass64BitsAreComputedWide) {
    // 10^10 yen times 10^4: the raw product needs about 2^96 before it is scaled back.
    const Money big = Money::FromWhole(10'000'000'000);
    // Raw 10^14 times raw 10^8 is 10^22, past the int64 limit of about 9.2×10^18. Scaling back by
    // 10^4 leaves raw 10^18, which fits.
    EXPECT_EQ((big * Money::FromWhole(10'000)).toString(), "100000000000000");
    // 10^10 squared is 10^20 whole, or raw 10^24 after scaling, which no int64 holds.
    EXPECT_THROW(big * big, Error);
    EXPECT_THROW(Money::FromRaw(std::numeric_limits<std::int64_t>::max()) + Money::FromRaw(1), Error);
    // The int64 minimum has no positive counterpart, so negating it must throw rather than wrap.
    EXPECT_THROW(-Money::FromRaw(std::numeric_limits<std::int64_t>::min()), Error);
    // The extremes print all four decimals. Trailing zeros are trimmed only when they are zeros,
    // as "12.30" becomes "12.3".
    EXPECT_EQ(Money::FromRaw(std::numeric_limits<std::int64_t>::min()).toString(), "-922337203685477.5808");
    EXPECT_EQ(Money::FromRaw(std::numeric_limits<std::int64_t>::max()).toString(), "922337203685477.5807");
}

// toGrouped rounds to whole units ties to even and puts commas every three digits. "1234567.5"
// becomes 1,234,568 because 1234567 is odd, and "-0.05" becomes "0", with no minus sign left on
// zero.
TEST(MoneyTest, WritesPlainAndGroupedText) {
    const struct {
        const char* value;
        const char* plain;
        const char* grouped;
    } cases[] = {
        {"1200", "1200", "1,200"},         {"12.30", "12.3", "12"},  {"-0.05", "-0.05", "0"},
        {"1234567.5", "1234567.5", "1,234,568"}, {"-1000", "-1000", "-1,000"}, {"0", "0", "0"},
        {"100", "100", "100"},           {"0.0001", "0.0001", "0"}, {"-10.005", "-10.005", "-10"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(M(c.value).toString(), QString::fromLatin1(c.plain));
        EXPECT_EQ(M(c.value).toGrouped(), QString::fromLatin1(c.grouped));
    }
}

// The quotient is taken from the exact ratio and rounded once to a ten-thousandth, ties to even,
// whatever the signs.
TEST(MoneyTest, DividesExactlyAndRoundsOnceTiesToEven) {
    constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
    constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
    const struct {
        const char* name;
        std::int64_t dividend, divisor;  // raw
        std::int64_t quotient;           // raw
    } cases[] = {
        {"1 / 4", 10000, 40000, 2500},
        {"1 / 3 rounds down", 10000, 30000, 3333},
        {"2 / 3 rounds up", 20000, 30000, 6667},
        {"-1 / 3", -10000, 30000, -3333},
        {"1 / -3", 10000, -30000, -3333},
        {"-2 / -3", -20000, -30000, 6667},
        {"0 / -7", 0, -70000, 0},
        {"1 / 6.4 = 0.15625 ties to 0.1562", 10000, 64000, 1562},
        {"1 / 160 = 0.00625 ties to 0.0062", 10000, 1600000, 62},
        {"3 / 32 = 0.09375 ties to 0.0938", 30000, 320000, 938},
        {"0.0001 / 2 ties to 0", 1, 20000, 0},
        {"0.0003 / 2 ties to 0.0002", 3, 20000, 2},
        {"-0.0003 / 2 ties to -0.0002", -3, 20000, -2},
        {"-0.0001 / 2 ties to 0", -1, 20000, 0},
        {"just past a tie", 10001, 1600000, 63},
        {"the largest value by 1", kMax, 10000, kMax},
        {"the smallest value by 1", kMin, 10000, kMin},
        {"the largest value by itself", kMax, kMax, 10000},
        {"the largest value by 3: the scaled dividend needs 77 bits", kMax, 30000, 3074457345618258602},
        {"a ten-thousandth by the largest value", 1, kMax, 0},
        {"1 by a ten-thousandth", 10000, 1, 100000000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ((Money::FromRaw(c.dividend) / Money::FromRaw(c.divisor)).raw(), c.quotient);
    }
    const struct {
        const char* name;
        std::int64_t dividend, divisor;
    } failures[] = {
        {"by zero", 10000, 0},
        {"zero by zero", 0, 0},
        {"the smallest value by -1", kMin, -10000},
        {"the largest value by 0.5", kMax, 5000},
    };
    for (const auto& c : failures) {
        SCOPED_TRACE(c.name);
        EXPECT_THROW(Money::FromRaw(c.dividend) / Money::FromRaw(c.divisor), Error);
    }
    try {
        (void)(Money::FromWhole(1) / Money());
        ADD_FAILURE() << "no failure";
    } catch (const Error& e) {
        EXPECT_EQ(e.number(), 11);
        EXPECT_EQ(e.description(), QStringLiteral("0 で除算しました。"));
    }
}

// Several factors and divisors are taken exactly and rounded once, to a multiple of the step.
TEST(MoneyTest, QuotientsOfProductsRoundOnceToTheirStep) {
    // Each case builds its quotient lazily, so a throw would surface inside the loop under its own
    // trace name.
    const struct {
        const char* name;
        std::function<Money()> quotient;
        const char* want;
    } cases[] = {
        {"2000 / (4.0 x 0.45) in hundreds", [] { return Money::Quotient({M("2000")}, {M("4.0"), M("0.45")}, M("100")); }, "1100"},
        {"250 in hundreds ties to 200", [] { return Money::Quotient({M("250")}, {}, M("100")); }, "200"},
        {"350 in hundreds ties to 400", [] { return Money::Quotient({M("350")}, {}, M("100")); }, "400"},
        {"-250 in hundreds ties to -200", [] { return Money::Quotient({M("-250")}, {}, M("100")); }, "-200"},
        {"a negative step rounds as its size", [] { return Money::Quotient({M("350")}, {M("-1")}, M("-100")); }, "-400"},
        {"100 / 1.28 = 78.125 ties to 78.12", [] { return Money::Quotient({M("100")}, {M("1.28")}, M("0.01")); }, "78.12"},
        // 92.114959...: at four decimals first it would be 92.1150, and then 92.12.
        {"100 / 1.0856 rounds once", [] { return Money::Quotient({M("100")}, {M("1.0856")}, M("0.01")); }, "92.11"},
        {"no rounding between the factors", [] { return Money::Quotient({M("0.0001"), M("0.5")}, {M("0.5")}); }, "0.0001"},
        {"no rounding between the divisors", [] { return Money::Quotient({M("1")}, {M("3"), M("3")}); }, "0.1111"},
        {"divisors whose product passes 64 bits",
         [] { return Money::Quotient({M("900000000000000")}, {M("30000000000"), M("30000")}); }, "1"},
        {"no factors: the inverse of the divisors", [] { return Money::Quotient({}, {M("8"), M("5")}); }, "0.025"},
        {"no divisors: the product in steps", [] { return Money::Quotient({M("4.5"), M("0.9")}, {}, M("0.1")); }, "4"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.quotient().toString(), QString::fromLatin1(c.want));
    }
    const Money max = Money::FromRaw(std::numeric_limits<std::int64_t>::max());
    EXPECT_THROW(Money::Quotient({M("1")}, {M("2"), Money()}), Error);
    EXPECT_THROW(Money::Quotient({M("1")}, {M("2")}, Money()), Error);
    EXPECT_THROW(Money::Quotient({max, max, max}, {M("1")}), Error);    // a side past 127 bits
    EXPECT_THROW(Money::Quotient({max}, {M("0.5")}, M("100")), Error);  // a result past 64 bits
}
