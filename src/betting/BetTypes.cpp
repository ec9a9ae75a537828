/*
 * Holds the name and length tables of the eight bet types, together with the parsing and
 * formatting of yen amounts. A bet-type code indexes the tables at code − 1, guarded by IsShubetu,
 * so a code out of range gives an empty or zero result. A typed amount first goes through
 * plainYenText, which trims it, narrows full-width characters and checks thousands separators;
 * Money then parses the result, or IsYenNumber checks its shape. NumberText is the strict parser
 * for numbers the program made itself. The reduction helpers read the "cboChoseiPer" setting and
 * turn a percentage into a factor.
 */
#include "betting/BetTypes.h"

#include "platform/Error.h"
#include "platform/settings/Settings.h"

#include <QStringList>
#include <algorithm>

namespace koravel {

namespace {

const char* const kNames[kShubetuCount] = {"単勝", "複勝", "枠連", "馬連", "ワイド", "馬単", "３連複", "３連単"};
// A horse number takes two digits and a frame number one: 枠連 "12" is frames 1 and 2, 馬連 "0311" is
// horses 3 and 11.
constexpr int kLengths[kShubetuCount] = {2, 2, 2, 4, 4, 4, 6, 6};

bool isDigit(QChar c) { return c >= u'0' && c <= u'9'; }

// Full-width digits and signs as their ASCII forms.
QChar narrow(QChar c) {
    // Full-width digits map by offset: U+FF15 − U+FF10 = 5 gives '5'. The minus sign U+2212 also
    // becomes '-'.
    const char16_t u = c.unicode();
    if (u >= 0xFF10 && u <= 0xFF19)
        return QChar(char16_t(u'0' + (u - 0xFF10)));
    switch (u) {
    case 0xFF0B: return u'+';
    case 0xFF0D:
    case 0x2212: return u'-';
    case 0xFF0E: return u'.';
    case 0xFF0C: return u',';
    default: return c;
    }
}

// U+3000 is the ideographic (full-width) space.
bool isBlank(QChar c) { return c == u' ' || c == u'\t' || c == QChar(0x3000); }

}  // namespace

QString KachishikiName(int shubetu) {
    return IsShubetu(shubetu) ? QString::fromUtf8(kNames[shubetu - 1]) : QString();
}

// A linear search with exact comparison, so a name with a blank around it gives 0.
int ShubetuOf(const QString& kachishiki) {
    for (int t = 1; t <= kShubetuCount; ++t)
        if (kachishiki == QString::fromUtf8(kNames[t - 1]))
            return t;
    return 0;
}

int KaimeLength(int shubetu) { return IsShubetu(shubetu) ? kLengths[shubetu - 1] : 0; }

bool IsKaimeCode(int shubetu, const QString& kaime) {
    const int length = KaimeLength(shubetu);
    // For 馬単, "0311" passes; "311" and "03-11" fail.
    return length > 0 && kaime.size() == length && std::all_of(kaime.begin(), kaime.end(), isDigit);
}

QString KaimeDisplay(int shubetu, const QString& kaime) {
    const QLatin1Char dash('-');
    switch (KaimeLength(shubetu)) {
    case 2:
        // Of the two-character codes, only 枠連 gets a dash: "12" becomes "1-2", while 単勝 "05" stays
        // "05".
        return IsFrameType(shubetu) ? kaime.left(1) + dash + kaime.mid(1, 1) : kaime;
    case 4:
        return kaime.left(2) + dash + kaime.mid(2, 2);
    case 6:
        return kaime.left(2) + dash + kaime.mid(2, 2) + dash + kaime.mid(4, 2);
    default:
        return kaime;
    }
}

namespace {

// The plain decimal of a typed amount: blanks trimmed, full-width characters narrowed and
// thousands separators removed; nothing when a separator stands out of place.
std::optional<QString> plainYenText(QStringView text) {
    // Blanks are trimmed from both ends only; a blank inside the text survives and later fails the
    // parse.
    qsizetype from = 0, to = text.size();
    while (from < to && isBlank(text[from]))
        ++from;
    while (to > from && isBlank(text[to - 1]))
        --to;
    QString plain;
    plain.reserve(to - from);
    for (qsizetype i = from; i < to; ++i)
        plain.append(narrow(text[i]));

    // Separators stand only between groups of three digits of the whole part.
    if (plain.contains(u',')) {
        // The sign is skipped, and only the part before the first '.' is checked for groups.
        qsizetype start = plain.startsWith(u'-') || plain.startsWith(u'+') ? 1 : 0;
        qsizetype end = plain.indexOf(u'.');
        if (end < 0)
            end = plain.size();
        const QStringList groups = plain.mid(start, end - start).split(u',');
        // "12,345" splits into "12" and "345" and passes. "1,00" fails on its two-character group,
        // ",100" on its empty first group, "1234,567" on its four-character first group, and
        // "1.0,5" on the comma after the point.
        if (plain.indexOf(u',', end) >= 0 || groups.size() < 2 || groups[0].isEmpty() || groups[0].size() > 3)
            return std::nullopt;
        for (qsizetype g = 1; g < groups.size(); ++g)
            if (groups[g].size() != 3)
                return std::nullopt;
        plain.remove(u',');
    }
    return plain;
}

}  // namespace

std::optional<Money> ParseYenText(QStringView text) {
    const auto plain = plainYenText(text);
    return plain ? Money::Parse(*plain) : std::nullopt;
}

bool IsYenNumber(QStringView text) {
    const auto plain = plainYenText(text);
    if (!plain)
        return false;
    QStringView v(*plain);
    // One leading sign is allowed; a second one fails in the loop below.
    if (v.startsWith(u'-') || v.startsWith(u'+'))
        v = v.mid(1);
    bool digit = false, point = false;
    // At most one point is allowed, anywhere, and at least one digit is needed: ".5" and "5."
    // pass, while "." and "" fail.
    for (const QChar c : v) {
        if (c == u'.' && !point)
            point = true;
        else if (c >= u'0' && c <= u'9')
            digit = true;
        else
            return false;
    }
    return digit;
}

Money NumberText(const QString& text) {
    // Empty text counts as zero; any other text that Money cannot parse throws.
    if (text.isEmpty())
        return Money();
    if (const auto v = Money::Parse(text))
        return *v;
    throw Error(QStringLiteral("basKoravel"), 13, QStringLiteral("数値に変換できない値があります: ") + text);
}

QString FormatTenths(Money value) {
    // The value is rounded to whole tenths: 12.36 × 10 = 123.6, which rounds to 124 and gives
    // "12.4".
    const std::int64_t tenths = (value * Money::FromWhole(10)).roundWhole();
    // The work is done on the unsigned magnitude, so negating the smallest int64 cannot overflow.
    // For example, −1.26 gives −12.6, which rounds to −13, has magnitude 13 and prints as "-1.3".
    const std::uint64_t magnitude = tenths < 0 ? std::uint64_t(0) - std::uint64_t(tenths) : std::uint64_t(tenths);
    const QString text = QString::number(magnitude / 10) + u'.' + QString::number(magnitude % 10);
    return tenths < 0 ? u'-' + text : text;
}

QString FormatYen(Money value) { return value.toGrouped(); }

// The blank test uses the rounded whole value, so any value that rounds to 0, such as 0.4, shows
// blank.
QString FormatYenOrBlank(Money value) { return value.roundWhole() == 0 ? QString() : value.toGrouped(); }

int ChoseiPer() {
    const QString v = GetSetting(QStringLiteral("cboChoseiPer"), QStringLiteral("10"));
    // Only one or two ASCII digits are accepted: "5" and "30" pass, while "-5", "031" and " 5"
    // fall back to 10.
    if (v.isEmpty() || v.size() > 2 || !std::all_of(v.begin(), v.end(), isDigit))
        return 10;
    const int per = v.toInt();
    // A value above 30 falls back to 10; it is not capped at 30.
    return per <= 30 ? per : 10;
}

Money ChoseiRitu(int per) { return Money::FromWhole(100 - per) * Money::FromRaw(100); }

}  // namespace koravel
