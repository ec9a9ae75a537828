#include "platform/num/Money.h"

#include "platform/Error.h"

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
    const Wide magnitude = raw_ < 0 ? -Wide(raw_) : Wide(raw_);
    QString text = QString::number(static_cast<unsigned long long>(magnitude / kScale));
    int fraction = static_cast<int>(magnitude % kScale);
    if (fraction != 0) {
        QString digits = QString::number(fraction).rightJustified(4, u'0');
        while (digits.endsWith(u'0')) digits.chop(1);
        text += u'.' + digits;
    }
    return raw_ < 0 ? u'-' + text : text;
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

}  // namespace koravel
