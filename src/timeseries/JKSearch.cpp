/*
 * Checks the typed hour and minute of the search and builds the last-time rule that uses them.
 * readField normalises one box through digitsOf, and ReadJKTypedTime pairs the two boxes. The rule
 * from JKSearchLastTime repeats that check on every call and writes any refusal into the caller's
 * object, which must outlive the rule.
 */
#include "timeseries/JKSearch.h"

#include <QRegularExpression>

namespace koravel {

const QString kMsgJKDigits = QStringLiteral("数字を入力してください");
const QString kMsgJKHourRange = QStringLiteral("0～23の数字を入力してください");
const QString kMsgJKMinuteRange = QStringLiteral("0～59の数字を入力してください");
const QString kMsgJKNeedMinute = QStringLiteral("時間を指定した場合は、分を指定してください");
const QString kMsgJKNeedHour = QStringLiteral("分を指定した場合は、時間を指定してください");
const QString kMsgJKBeforeFirst = QStringLiteral("１回目の時刻以降を設定してください");

namespace {

// The typed text as ASCII digits; nothing when it holds anything else.
std::optional<QString> digitsOf(const QString& trimmed) {
    QString out;
    for (QChar c : trimmed) {
        // Full-width digits are shifted to their ASCII counterparts before the digit test.
        if (c >= u'０' && c <= u'９')
            c = QChar(c.unicode() - u'０' + u'0');
        if (c < u'0' || c > u'9')
            return std::nullopt;
        out.append(c);
    }
    return out;
}

// One typed field: blank gives "", else its two digits; a refusal otherwise.
std::optional<JKTimeRefusal> readField(const QString& text, int max, const QString& rangeMessage,
                                       JKTimeRefusal::Field field, QString& out) {
    const QString t = text.trimmed();
    out.clear();
    if (t.isEmpty())
        return std::nullopt;
    const std::optional<QString> d = digitsOf(t);
    if (!d)
        return JKTimeRefusal{kMsgJKDigits, field};
    // Leading zeros do not count; a long number is simply out of range.
    const QString significant = QString(*d).remove(QRegularExpression(QStringLiteral("^0+(?=.)")));
    if (significant.size() > 2 || significant.toInt() > max)
        return JKTimeRefusal{rangeMessage, field};
    // Padding and then keeping the last two characters turns "5" into "05". "007" passes as 7 and
    // gives "07".
    out = (QStringLiteral("0") + *d).right(2);
    return std::nullopt;
}

}  // namespace

std::optional<JKTimeRefusal> ReadJKTypedTime(const QString& hourText, const QString& minuteText, JKTypedTime& out) {
    // Cleared first, so out is empty whenever a refusal is returned.
    out = {};
    JKTypedTime t;
    // The hour box is checked before the minute box, so an hour refusal takes precedence.
    if (auto r = readField(hourText, 23, kMsgJKHourRange, JKTimeRefusal::Hour, t.hh))
        return r;
    if (auto r = readField(minuteText, 59, kMsgJKMinuteRange, JKTimeRefusal::Minute, t.mm))
        return r;
    if (!t.hh.isEmpty() && t.mm.isEmpty())
        return JKTimeRefusal{kMsgJKNeedMinute, JKTimeRefusal::Minute};
    if (t.hh.isEmpty() && !t.mm.isEmpty())
        return JKTimeRefusal{kMsgJKNeedHour, JKTimeRefusal::Hour};
    out = t;
    return std::nullopt;
}

JKLastTimeRule JKSearchLastTime(const JKRace& race, const QString& hassoTime, int lastMinutes, const QString& hourText,
                                const QString& minuteText, std::optional<JKTimeRefusal>& refusal) {
    return [=, &refusal](const QString& t1, const JKHappyoTimes& times) -> QString {
        // Cleared on each call, so a refusal from an earlier build does not linger.
        refusal.reset();
        const QString d3 = MinutesBeforePost(race, hassoTime, lastMinutes)(t1, times);
        if (d3.isEmpty())
            return QString();
        JKTypedTime typed;
        if (auto r = ReadJKTypedTime(hourText, minuteText, typed)) {
            refusal = r;
            return QString();
        }
        // A typed time keeps d3's first four characters and replaces the rest with the typed HHMM.
        const QString target = typed.typed() ? d3.left(4) + typed.hh + typed.mm : d3;
        // Compared as text. A target earlier than the first odds time is refused with the focus on
        // the hour box.
        if (t1 > target) {
            refusal = JKTimeRefusal{kMsgJKBeforeFirst, JKTimeRefusal::Hour};
            return QString();
        }
        // A typed target is moved back to the latest snapshot at or before it. The default d3
        // already comes from that lookup.
        return typed.typed() ? times.at(target) : d3;
    };
}

}  // namespace koravel
