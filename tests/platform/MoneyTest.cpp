#include "platform/num/Money.h"

#include "platform/Error.h"

#include <gtest/gtest.h>

#include <limits>

using namespace koravel;

namespace {
Money M(const char* text) { return *Money::Parse(QString::fromLatin1(text)); }
}  // namespace

TEST(MoneyTest, ParsesPlainDecimalsOnly) {
    const struct {
        const char* text;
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
        EXPECT_EQ(M(c.value).roundWhole(), c.whole);
    }
    // Products are rounded once, at four decimals.
    EXPECT_EQ((M("0.0001") * M("0.5")).raw(), 0);   // 0.00005 -> 0
    EXPECT_EQ((M("0.0003") * M("0.5")).raw(), 2);   // 0.00015 -> 0.0002
    EXPECT_EQ((M("-0.0003") * M("0.5")).raw(), -2);
    EXPECT_EQ((M("4.0") * M("0.9")).toString(), "3.6");
    EXPECT_EQ(Money::FromDouble(1.0 / 3)->raw(), 3333);
    EXPECT_EQ(Money::FromDouble(1 / 6.4)->raw(), 1562);   // 0.15625: an exact tie
    EXPECT_EQ(Money::FromDouble(3 / 32.0)->raw(), 938);   // 0.09375
    EXPECT_EQ(Money::FromDouble(-1 / 6.4)->raw(), -1562);
    // Doubles just off a tie round by their exact binary value: 0.00015 is a little below
    // 1.5 ten-thousandths, 0.00025 a little above 2.5, though their double products are ties.
    EXPECT_EQ(Money::FromDouble(0.00015)->raw(), 1);
    EXPECT_EQ(Money::FromDouble(0.00025)->raw(), 3);
    EXPECT_EQ(Money::FromDouble(-0.00025)->raw(), -3);
    for (int tenths = 0; tenths <= 99999; ++tenths)  // every odds value
        ASSERT_EQ(Money::FromDouble(tenths / 10.0)->raw(), tenths * 1000LL) << tenths;
    EXPECT_FALSE(Money::FromDouble(std::numeric_limits<double>::quiet_NaN()));
    EXPECT_FALSE(Money::FromDouble(1e300));
}

TEST(MoneyTest, ProductsThatPass64BitsAreComputedWide) {
    // 10^10 yen times 10^4: the raw product needs about 2^96 before it is scaled back.
    const Money big = Money::FromWhole(10'000'000'000);
    EXPECT_EQ((big * Money::FromWhole(10'000)).toString(), "100000000000000");
    EXPECT_THROW(big * big, Error);
    EXPECT_THROW(Money::FromRaw(std::numeric_limits<std::int64_t>::max()) + Money::FromRaw(1), Error);
    EXPECT_THROW(-Money::FromRaw(std::numeric_limits<std::int64_t>::min()), Error);
    EXPECT_EQ(Money::FromRaw(std::numeric_limits<std::int64_t>::min()).toString(), "-922337203685477.5808");
    EXPECT_EQ(Money::FromRaw(std::numeric_limits<std::int64_t>::max()).toString(), "922337203685477.5807");
}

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
