/*
 * Cuts fields out of fixed-width CP932 records by 1-based byte position and length. GetFieldStr
 * decodes text and trims blanks. GetFieldLng and GetFieldHex parse numbers; through numberField
 * they throw Error for a field beyond the record, and they also throw for a value too wide for 32
 * bits. GetFieldDate reads one of four date and time layouts. The rest build captions and race
 * keys from fixed positions and compare them with the globals gKaisaibi, gKaijyoNo and gRaceNo.
 */
#include "racedata/JVField.h"

#include "platform/Error.h"
#include "platform/num/Digits.h"
#include "platform/sys/Clock.h"
#include "platform/text/Cp932.h"
#include "racedata/ImportSupport.h"
#include "racedata/JVMessage.h"
#include "shell/Globals.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace koravel {

namespace {

const QChar kIdeographicSpace(0x3000);

bool isBlank(QChar c) { return c == QLatin1Char(' ') || c == kIdeographicSpace; }

// The field's bytes as single-byte characters; a field beyond the record throws.
QByteArray numberField(const QByteArray& rec, int pos, int len, const char* what) {
    // For example, pos 5 with len 4 needs a record of at least 8 bytes. trimmed() then drops ASCII
    // whitespace at both ends.
    if (pos < 1 || len < 0 || qsizetype(pos) - 1 + len > rec.size())
        throw Error(QString::fromLatin1(what), 9,
                    QStringLiteral("レコードの範囲外の項目です（位置 %1、長さ %2、レコード長 %3）。")
                        .arg(pos).arg(len).arg(rec.size()));
    return rec.mid(pos - 1, len).trimmed();
}

// A decimal number with an optional sign and fraction, rounded half to even.
bool parseNumber(const QByteArray& text, std::int32_t& out) {
    if (text.isEmpty())
        return false;
    bool ok = false;
    const double v = text.toDouble(&ok);
    if (!ok || !std::isfinite(v))
        return false;
    for (char c : text)
        if (!(c >= '0' && c <= '9') && c != '+' && c != '-' && c != '.')
            return false;  // no exponents, hex or inner blanks
    // For example, "2.5" gives 2 and "3.5" gives 4.
    const double r = std::nearbyint(v);  // default rounding: half to even
    // Checked before the cast, because converting an out-of-range double to int32 is undefined.
    if (r > 2147483647.0 || r < -2147483648.0)
        throw Error(QStringLiteral("GetFieldLng"), 6, QStringLiteral("オーバーフローしました。"));
    out = std::int32_t(r);
    return true;
}

}  // namespace

QString GetFieldStr(const QByteArray& rec, int pos, int len) {
    QString s;
    // Out of range, s stays empty and the field comes back as a single space.
    if (len > 0 && pos >= 1 && qsizetype(pos) + len - 1 < rec.size())
        s = FromCp932(rec.constData() + pos - 1, len);
    // Apostrophes become U+2019, so no ASCII quote reaches the text.
    s.replace(QLatin1Char('\''), QChar(0x2019));
    qsizetype b = 0, e = s.size();
    while (b < e && isBlank(s[b]))
        ++b;
    while (e > b && isBlank(s[e - 1]))
        --e;
    // A field of nothing but ASCII or ideographic blanks returns " ", never an empty string.
    if (b == e)
        return QStringLiteral(" ");
    // The string is returned without copying when nothing was trimmed.
    return (b == 0 && e == s.size()) ? s : s.mid(b, e - b);
}

std::int32_t GetFieldLng(const QByteArray& rec, int pos, int len) {
    // The common case, digits padded with blanks, is read in place.
    if (pos >= 1 && len >= 0 && qsizetype(pos) - 1 + len <= rec.size()) {
        const char* p = rec.constData() + pos - 1;
        const char* end = p + len;
        while (p < end && *p == ' ')
            ++p;
        while (end > p && end[-1] == ' ')
            --end;
        if (p == end)
            return 0;
        // Nine digits at most (999999999) cannot overflow int32. For example, "  42 " gives 42,
        // while a sign, a dot or a tenth digit falls through to parseNumber.
        if (end - p <= 9) {
            std::int32_t n = 0;
            const char* q = p;
            for (; q < end && *q >= '0' && *q <= '9'; ++q)
                n = n * 10 + (*q - '0');
            if (q == end)
                return n;
        }
    }
    std::int32_t v = 0;
    // Text that is not a plain number gives 0 rather than an error.
    return parseNumber(numberField(rec, pos, len, "GetFieldLng"), v) ? v : 0;
}

std::int32_t GetFieldOdds(const QByteArray& rec, int pos, int len) { return GetFieldLng(rec, pos, len); }

// For example, "1F" gives 31, and "G1" gives 0. "80000000" is above INT32_MAX and throws; a hex
// string too long for toLongLong fails to parse, is all hex, and so throws too.
std::int32_t GetFieldHex(const QByteArray& rec, int pos, int len) {
    const QByteArray text = numberField(rec, pos, len, "GetFieldHex");
    if (text.isEmpty())
        return 0;
    bool ok = false;
    const qlonglong v = text.toLongLong(&ok, 16);
    const QByteArray digits = text.startsWith('-') || text.startsWith('+') ? text.mid(1) : text;
    const bool allHex = !digits.isEmpty() && std::all_of(digits.begin(), digits.end(), [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
    });
    // A number too wide for the 32-bit result is refused, never cut down.
    if ((ok && (v > INT32_MAX || v < INT32_MIN)) || (!ok && allHex))
        throw Error(QStringLiteral("GetFieldHex"), 6, QStringLiteral("オーバーフローしました。"));
    return ok ? std::int32_t(v) : 0;
}

QDateTime GetFieldDate(const QByteArray& rec, int pos, int kind, const QDate& base) {
    // The field lengths for kinds 0 to 3; any other kind returns a null QDateTime before the
    // record is touched.
    static const int lengths[] = {8, 4, 4, 8};
    if (kind < 0 || kind > 3)
        return {};
    // numberField throws when the field runs past the record, whatever the kind.
    const QString t = QString::fromLatin1(numberField(rec, pos, lengths[kind], "GetFieldDate"));
    const int year = base.isValid() ? base.year() : Today().year();
    switch (kind) {
    case 0: {
        const QDate d = QDate::fromString(t, QStringLiteral("yyyyMMdd"));
        return d.isValid() ? QDateTime(d, QTime(0, 0)) : QDateTime();
    }
    case 1: {
        // The four MMdd digits are prefixed with the current year.
        const QDate d = QDate::fromString(QString::number(Today().year()) + t, QStringLiteral("yyyyMMdd"));
        return d.isValid() ? QDateTime(d, QTime(0, 0)) : QDateTime();
    }
    case 2: {
        const QTime tm = QTime::fromString(t, QStringLiteral("HHmm"));
        return tm.isValid() ? QDateTime(QDate(1899, 12, 30), tm) : QDateTime();
    }
    default: {
        // The MMddHHmm digits are prefixed with the base date's year, or the current year when
        // base is invalid.
        const QDateTime dt = QDateTime::fromString(QString::number(year) + t, QStringLiteral("yyyyMMddHHmm"));
        return dt.isValid() ? dt : QDateTime();
    }
    }
}

QString GetJyoName(const QString& code) {
    static const char* const kNames[] = {"札幌", "函館", "福島", "新潟", "東京", "中山", "中京", "京都", "阪神", "小倉"};
    bool ok = false;
    // The code is trimmed and read as an integer, so " 5" and "05" both give 5. Codes 1 to 10 map
    // to a name, 30 to 61 to one shared text, and the rest to another.
    const int n = code.trimmed().toInt(&ok);
    if (ok && n >= 1 && n <= 10)
        return QString::fromUtf8(kNames[n - 1]);
    if (ok && n >= 30 && n <= 61)
        return QStringLiteral("地方");
    return QStringLiteral("その他");
}

bool IsCurrentRace(const QByteArray& rec, bool dayOnly) {
    // Fields are compared as GetFieldStr returns them, trimmed. An empty gKaijyoNo or gRaceNo
    // matches any record.
    if (GetFieldStr(rec, 12, 8) != gKaisaibi)
        return false;
    if (dayOnly)
        return true;
    if (!gKaijyoNo.isEmpty() && GetFieldStr(rec, 20, 2) != gKaijyoNo)
        return false;
    if (!gRaceNo.isEmpty() && GetFieldStr(rec, 26, 2) != gRaceNo)
        return false;
    return true;
}

namespace {

// The "yyyyMMdd" field at `pos` as "yyyy/MM/dd", empty when it is not a day. Every
// record shows it, so eight plain digits are read without a date parser.
QString dayText(const QByteArray& rec, int pos) {
    if (pos >= 1 && qsizetype(pos) + 7 <= rec.size()) {
        const QByteArrayView field(rec.constData() + pos - 1, 8);
        // A negative PlainDigits result sends the field to the GetFieldDate fallback.
        if (PlainDigits(field, 8) >= 0) {
            const auto number = [&](int from, int len) { return int(PlainDigits(field.sliced(from, len), len)); };
            if (!QDate::isValid(number(0, 4), number(4, 2), number(6, 2)))
                return QString();
            QString text = QString::fromLatin1(field.data(), 8);
            // The later index is inserted first, so index 4 still points inside the original
            // digits.
            text.insert(6, QLatin1Char('/'));
            text.insert(4, QLatin1Char('/'));
            return text;
        }
    }
    // This fallback throws when the field lies beyond the record.
    const QDateTime day = GetFieldDate(rec, pos, 0);
    return day.isValid() ? day.toString(QStringLiteral("yyyy/MM/dd")) : QString();
}

}  // namespace

void ShowImportCaption(JVMessage* label, const QString& title, const QByteArray& rec, bool dateOnly) {
    // With no label there is no caption and no yield either.
    if (!label)
        return;
    QString text = title + QLatin1Char(' ') + dayText(rec, 12);
    if (!dateOnly)
        text += QLatin1Char(':') + GetJyoName(GetFieldStr(rec, 20, 2)) + QLatin1Char(':') +
                QString::number(GetFieldLng(rec, 26, 2)) + QLatin1Char('R');
    label->setText(text);
    // Lets the new caption paint, on ImportYield's 20 ms clock.
    ImportYield();
}

JVRaceKey GetRaceKey(const QByteArray& rec) {
    // Six trimmed strings; a blank field comes back as " ".
    return {GetFieldStr(rec, 12, 4), GetFieldStr(rec, 16, 4), GetFieldStr(rec, 20, 2),
            GetFieldStr(rec, 22, 2), GetFieldStr(rec, 24, 2), GetFieldStr(rec, 26, 2)};
}

}  // namespace koravel
