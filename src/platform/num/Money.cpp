#include "platform/num/Money.h"

#include "platform/Error.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace koravel {

namespace {

__extension__ typedef __int128 Wide;

constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();

[[noreturn]] void Overflow() {
    throw Error(QStringLiteral("Money"), 6, QStringLiteral("金額が扱える範囲を超えました。"));
}

[[noreturn]] void DivisionByZero() {
    throw Error(QStringLiteral("Money"), 11, QStringLiteral("0 で除算しました。"));
}

// a x b, failing past 127 bits.
Wide Times(Wide a, Wide b) {
    Wide product = 0;
    if (__builtin_mul_overflow(a, b, &product)) Overflow();
    return product;
}

std::int64_t Narrow(Wide value) {
    if (value > kMax || value < kMin) Overflow();
    return static_cast<std::int64_t>(value);
}

// numerator / divisor (divisor > 0) to the nearest integer, ties to even.
Wide DivideEven(Wide numerator, Wide divisor) {
    Wide q = numerator / divisor;
    Wide r = numerator % divisor;
    if (r < 0) {  // floor division
        q -= 1;
        r += divisor;
    }
    const Wide twice = r * 2;
    if (twice > divisor || (twice == divisor && (q & 1) != 0)) q += 1;
    return q;
}

}  // namespace

Money Money::FromWhole(std::int64_t whole) { return Money(Narrow(Wide(whole) * kScale)); }

std::optional<Money> Money::FromDouble(double value) {
    if (!std::isfinite(value)) return std::nullopt;
    // The double product is within half an ulp of the exact one: unless it lies that close
    // to a half, it rounds the same way, and the extended product below is not needed.
    const double product = value * kScale;
    if (std::fabs(product) < 0x1p52) {
        const double nearest = std::nearbyint(product);
        const double margin = 2 * std::numeric_limits<double>::epsilon() * std::fabs(product);
        if (std::fabs(std::fabs(product - nearest) - 0.5) > margin)
            return Money(static_cast<std::int64_t>(nearest));
    }
    // The scaled value in extended precision, rounded once in the default mode (ties to even).
    const long double scaled = std::rintl(static_cast<long double>(value) * kScale);
    if (scaled >= 0x1p63L || scaled < -0x1p63L) return std::nullopt;
    return Money(static_cast<std::int64_t>(scaled));
}

std::optional<Money> Money::Parse(QStringView text) {
    qsizetype i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == u'-' || text[i] == u'+')) {
        negative = text[i] == u'-';
        ++i;
    }
    Wide whole = 0;
    Wide fraction = 0;     // the first four decimals
    int fractionDigits = 0;
    bool sawDigit = false;
    bool sawPoint = false;
    int roundDigit = -1;   // the fifth decimal
    bool beyond = false;   // any non-zero decimal after the fifth
    for (; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == u'.' && !sawPoint) {
            sawPoint = true;
            continue;
        }
        if (c < u'0' || c > u'9') return std::nullopt;
        const int digit = c.unicode() - u'0';
        sawDigit = true;
        if (!sawPoint) {
            whole = whole * 10 + digit;
            if (whole > Wide(kMax)) return std::nullopt;
        } else if (fractionDigits < 4) {
            fraction = fraction * 10 + digit;
            ++fractionDigits;
        } else if (roundDigit < 0) {
            roundDigit = digit;
        } else if (digit != 0) {
            beyond = true;
        }
    }
    if (!sawDigit) return std::nullopt;
    for (int k = fractionDigits; k < 4; ++k) fraction *= 10;
    Wide raw = whole * kScale + fraction;
    if (roundDigit > 5 || (roundDigit == 5 && (beyond || (raw & 1) != 0))) raw += 1;
    if (negative) raw = -raw;
    if (raw > kMax || raw < kMin) return std::nullopt;
    return Money(static_cast<std::int64_t>(raw));
}

std::int64_t Money::roundWhole() const { return Narrow(DivideEven(raw_, kScale)); }

QString Money::toString() const {
    // Digits from the right into a buffer: the form is read for every odds value of a table.
    char buffer[32];
    char* const end = buffer + sizeof buffer;
    char* p = end;
    const unsigned long long magnitude = raw_ < 0 ? 0ULL - static_cast<unsigned long long>(raw_) : static_cast<unsigned long long>(raw_);
    unsigned long long whole = magnitude / kScale;
    unsigned fraction = static_cast<unsigned>(magnitude % kScale);
    if (fraction != 0) {
        int digits = 4;
        for (; fraction % 10 == 0; fraction /= 10)
            --digits;
        for (int i = 0; i < digits; ++i, fraction /= 10)
            *--p = static_cast<char>('0' + fraction % 10);
        *--p = '.';
    }
    do {
        *--p = static_cast<char>('0' + whole % 10);
        whole /= 10;
    } while (whole != 0);
    if (raw_ < 0)
        *--p = '-';
    return QString::fromLatin1(p, end - p);
}

QString Money::toGrouped() const {
    const std::int64_t whole = roundWhole();
    const Wide magnitude = whole < 0 ? -Wide(whole) : Wide(whole);
    QString digits = QString::number(static_cast<unsigned long long>(magnitude));
    for (qsizetype at = digits.size() - 3; at > 0; at -= 3) digits.insert(at, u',');
    return whole < 0 ? u'-' + digits : digits;
}

Money Money::operator-() const { return Money(Narrow(-Wide(raw_))); }
Money Money::operator+(Money other) const { return Money(Narrow(Wide(raw_) + other.raw_)); }
Money Money::operator-(Money other) const { return Money(Narrow(Wide(raw_) - other.raw_)); }

Money Money::operator*(Money other) const {
    return Money(Narrow(DivideEven(Wide(raw_) * other.raw_, kScale)));
}

Money Money::Quotient(std::initializer_list<Money> factors, std::initializer_list<Money> divisors, Money step) {
    if (step.isZero() || std::any_of(divisors.begin(), divisors.end(), [](Money d) { return d.isZero(); }))
        DivisionByZero();
    // On magnitudes, the sign apart: ties to even round the same either way.
    bool negative = false;
    const auto magnitude = [&negative](Money m) {
        negative = negative != (m.raw_ < 0);
        return m.raw_ < 0 ? -Wide(m.raw_) : Wide(m.raw_);
    };
    // The raw result in steps is the raw factors' product over the raw divisors' and the
    // step's, times kScale once for each divisor beyond the factors and once for the step.
    Wide numerator = 1;
    Wide denominator = step.raw_ < 0 ? -Wide(step.raw_) : Wide(step.raw_);
    const Wide steps = denominator;
    for (const Money f : factors) numerator = Times(numerator, magnitude(f));
    for (const Money d : divisors) denominator = Times(denominator, magnitude(d));
    for (auto scales = std::ssize(divisors) + 1 - std::ssize(factors); scales != 0; scales += scales > 0 ? -1 : 1) {
        if (scales > 0)
            numerator = Times(numerator, kScale);
        else
            denominator = Times(denominator, kScale);
    }
    const Wide result = Times(DivideEven(numerator, denominator), steps);
    return Money(Narrow(negative ? -result : result));
}

}  // namespace koravel
