#pragma once

#include <QString>
#include <QStringView>
#include <compare>
#include <cstdint>
#include <initializer_list>
#include <optional>

namespace koravel {

// A fixed-point value with four decimal places: a signed 64-bit count of
// ten-thousandths. Every amount, odds value and sum of the program is one.
// Conversions, products and quotients round to the nearest ten-thousandth, ties to even;
// a result outside the 64-bit range throws an Error instead of wrapping.
class Money {
public:
    static constexpr std::int64_t kScale = 10000;

    constexpr Money() = default;
    static constexpr Money FromRaw(std::int64_t tenThousandths) { return Money(tenThousandths); }
    static Money FromWhole(std::int64_t whole);
    // Nothing for NaN, infinities and values outside the range.
    static std::optional<Money> FromDouble(double value);
    // A plain decimal: optional sign, ASCII digits, optional point and digits
    // ("-12", "3.5", ".5", "7."). No blanks, separators, exponent or other digits.
    // More than four decimals round ties to even, exactly in decimal.
    static std::optional<Money> Parse(QStringView text);

    constexpr std::int64_t raw() const { return raw_; }
    double toDouble() const { return static_cast<double>(raw_) / kScale; }
    constexpr bool isZero() const { return raw_ == 0; }

    // The nearest whole number, ties to even (2.5 gives 2, 3.5 gives 4).
    std::int64_t roundWhole() const;
    Money roundedWhole() const { return FromWhole(roundWhole()); }

    // The plain decimal form without separators or trailing zeros: "1200", "12.3", "-0.05".
    QString toString() const;
    // Whole part with thousands separators after rounding ties to even: "1,200", "-35".
    QString toGrouped() const;

    Money operator-() const;
    Money operator+(Money other) const;
    Money operator-(Money other) const;
    Money& operator+=(Money other) { return *this = *this + other; }
    Money& operator-=(Money other) { return *this = *this - other; }
    // The exact product, rounded once to four decimals (ties to even).
    Money operator*(Money other) const;
    // The exact quotient, rounded once to four decimals (ties to even). A zero divisor throws.
    Money operator/(Money divisor) const { return Quotient({*this}, {divisor}); }
    // The product of `factors` over the product of `divisors`, exactly, rounded once to a
    // multiple of `step` (ties to an even multiple): Quotient({t}, {k, s}, FromWhole(100)) is
    // t / (k x s) in whole hundreds. A zero divisor or step throws, and so does a side whose
    // product, scale included, passes 127 bits.
    static Money Quotient(std::initializer_list<Money> factors, std::initializer_list<Money> divisors,
                          Money step = FromRaw(1));

    constexpr auto operator<=>(const Money&) const = default;

private:
    constexpr explicit Money(std::int64_t raw) : raw_(raw) {}
    std::int64_t raw_ = 0;
};

}  // namespace koravel
