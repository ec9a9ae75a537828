#pragma once

#include <QByteArrayView>
#include <QString>
#include <QStringView>
#include <QtGlobal>
#include <algorithm>
#include <array>

namespace koravel {

namespace detail {
inline char16_t unitOf(QChar c) { return c.unicode(); }
inline char16_t unitOf(char c) { return char16_t(static_cast<unsigned char>(c)); }

template <typename Text>
qint64 plainDigits(Text text, int maxDigits) {
    if (text.isEmpty() || text.size() > maxDigits || maxDigits > 18)
        return -1;
    qint64 n = 0;
    for (const auto c : text) {
        const char16_t u = unitOf(c);
        if (u < u'0' || u > u'9')
            return -1;
        n = n * 10 + (u - u'0');
    }
    return n;
}
}  // namespace detail

// The value of a text of 1 to `maxDigits` ASCII digits (at most 18); -1 for anything else.
inline qint64 PlainDigits(QStringView text, int maxDigits) { return detail::plainDigits(text, maxDigits); }
// The same for bytes (Latin-1 or UTF-8 as stored).
inline qint64 PlainDigits(QByteArrayView bytes, int maxDigits) { return detail::plainDigits(bytes, maxDigits); }

// True for a text of one or more ASCII digits; full-width and other digits are not.
inline bool AsciiDigits(QStringView text) {
    return !text.isEmpty() && std::all_of(text.begin(), text.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

// `text` with its ASCII digits written full-width ("12" as "１２"); all else is kept.
inline QString WideDigits(QStringView text) {
    QString out = text.toString();
    for (QChar& c : out)
        if (c >= u'0' && c <= u'9')
            c = QChar(c.unicode() - u'0' + u'０');
    return out;
}

// `n` zero-padded to two digits: 7 as "07", 123 as "123". 0 to 99 come from a table.
inline QString TwoDigits(int n) {
    static const std::array<QString, 100> table = [] {
        std::array<QString, 100> t;
        for (int i = 0; i < 100; ++i)
            t[size_t(i)] = QStringLiteral("%1").arg(i, 2, 10, QLatin1Char('0'));
        return t;
    }();
    if (n >= 0 && n < 100)
        return table[size_t(n)];
    return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
}

}  // namespace koravel
