#pragma once

#include <QStringView>
#include <QtGlobal>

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

}  // namespace koravel
