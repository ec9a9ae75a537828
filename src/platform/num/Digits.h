#pragma once

#include <QString>
#include <QStringView>
#include <QtGlobal>
#include <algorithm>
#include <array>

namespace koravel {

// The value of a text of 1 to `maxDigits` ASCII digits (at most 18); -1 for anything else.
inline qint64 PlainDigits(QStringView text, int maxDigits) {
    if (text.isEmpty() || text.size() > maxDigits || maxDigits > 18)
        return -1;
    qint64 n = 0;
    for (QChar c : text) {
        if (c < u'0' || c > u'9')
            return -1;
        n = n * 10 + (c.unicode() - u'0');
    }
    return n;
}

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
