/*
 * Builds, from database queries alone, what the analysis screen shows around a race: the six
 * header lines with the deadline and post-time moments, the status-bar ticker text, the payout
 * panel, odds lists and a favourite score. ReadRaceHeader reads the RACE row first and then fills
 * each line inside its own guarded part, so a failing query or code lookup costs only that part;
 * the post-time part must run before the weather part, which searches announcements up to the post
 * time it sets. TickerText compares the moments ReadRaceHeader produced with the current Japan
 * time. CheckDsHonmei reads the win and quinella lists through ReadOddsList and scores them with
 * DsHonmeiScore, which depends on that list order.
 */
#include "analysis/RaceHeader.h"

#include "platform/num/Digits.h"
#include "racedata/CodeTable.h"
#include "racedata/RaceList.h"
#include "shell/Globals.h"

#include <QHash>
#include <QStringList>
#include <QTimeZone>
#include <algorithm>
#include <cmath>

namespace koravel {

namespace {

// A fixed UTC+9 offset with no daylight saving; TickerText converts the current time into it so
// its stamps compare directly with the stored moments.
const QTimeZone kJapan(9 * 3600);

// A code's name, trimmed; false when the code list has none for it.
bool codeName(const char* code, CodeColumn column, const QString& val, QString& name) {
    // `name` is written only when the code list has an entry, so a caller's earlier value survives
    // a miss.
    const std::optional<QString> found = CodeName(QLatin1String(code), column, val);
    if (!found)
        return false;
    name = found->trimmed();
    return true;
}

// 1234567 as "1,234,567".
QString grouped(qint64 value) {
    // The digits of the magnitude are grouped and the sign is added afterwards, so no comma lands
    // next to the minus. Commas go in from the right end leftwards, so earlier positions stay
    // valid: for 1234567 one goes in at 4 and then one at 1.
    QString digits = QString::number(value < 0 ? -value : value);
    for (qsizetype at = digits.size() - 3; at > 0; at -= 3)
        digits.insert(at, QLatin1Char(','));
    return value < 0 ? QLatin1Char('-') + digits : digits;
}

// A stored number; false for a blank or a text that is not one.
bool number(const QString& text, qint64& out) {
    bool ok = false;
    // Qt sets `out` to 0 when the text is not a whole number, so callers see 0 together with
    // false.
    out = text.trimmed().toLongLong(&ok);
    return ok;
}

QString gradeMark(const QString& grade) {
    static const QHash<QString, QString> marks = {
        {QStringLiteral("A"), QStringLiteral("（Ｇ１）")},     {QStringLiteral("B"), QStringLiteral("（Ｇ２）")},
        {QStringLiteral("C"), QStringLiteral("（Ｇ３）")},     {QStringLiteral("D"), QStringLiteral("（重賞）")},
        {QStringLiteral("E"), QStringLiteral("（特別競走）")}, {QStringLiteral("F"), QStringLiteral("（Ｊ・Ｇ１）")},
        {QStringLiteral("G"), QStringLiteral("（Ｊ・Ｇ２）")}, {QStringLiteral("H"), QStringLiteral("（Ｊ・Ｇ３）")},
    };
    return marks.value(grade);
}

// "本賞金：300万円 、 120万円 ": the non-zero prizes (in 100 yen) in 10,000 yen.
QString prizes(const QHash<QString, QString>& row, const char* column, int count, bool& any) {
    // Each numbered column `column`1 to `count` is read in turn. Blanks, non-numbers and zeros are
    // passed over, and "、 " goes only between prizes that are shown. `any` is reset on every call,
    // so it reflects this call alone.
    QString text;
    any = false;
    for (int n = 1; n <= count; ++n) {
        qint64 amount = 0;
        if (!number(row.value(QLatin1String(column) + QString::number(n)), amount) || amount == 0)
            continue;
        if (any)
            text += QStringLiteral("、 ");
        // The stored unit is 100 yen, so dividing by 100 and rounding gives units of 10,000 yen:
        // 30000 becomes 300, shown as "300万円 ".
        const qint64 man = std::llround(double(amount) / 100.0);
        text += (man == 0 ? QString() : grouped(man)) + QStringLiteral("万円 ");
        any = true;
    }
    return text;
}

// Runs one part of the header; a failure is kept (the first one) and the part stays empty.
template <typename Body>
void part(std::exception_ptr& first, Body&& body) {
    // Everything thrown is caught here. Only the first exception is kept, and later ones are
    // dropped so that the remaining parts still run.
    try {
        body();
    } catch (...) {
        if (!first)
            first = std::current_exception();
    }
}

// This list builds both the SELECT list and the keys of the row hash, so every name here must be a
// RACE column, and the two stay in step.
const char* const kRaceColumns[] = {
    "GradeCD",     "Hondai",      "SyubetuCD",   "JyokenCD5",   "KigoCD",      "TrackCD",     "Kyori",
    "TorokuTosu",  "Honsyokin1",  "Honsyokin2",  "Honsyokin3",  "Honsyokin4",  "Honsyokin5",  "Honsyokin6",
    "Honsyokin7",  "Fukasyokin1", "Fukasyokin2", "Fukasyokin3", "Fukasyokin4", "Fukasyokin5", "HassoTime",
    "TenkoCD",     "SibaBabaCD",  "DirtBabaCD"};

// The newest weather and going announcement of the day and racecourse up to `upTo` ("MMDDHHMM").
bool newestTenkoBaba(const RaceKey& race, const QString& upTo, const char* ids, QHash<QString, QString>& out) {
    // Descending HappyoTime makes the first row the latest announcement at or before `upTo`. `ids`
    // must hold at least two characters, and each one is bound as its own HenkoID value. On a hit,
    // all three keys in `out` are overwritten.
    auto rs = DB().query(QStringLiteral("SELECT AtoTenkoCD, AtoSibaBabaCD, AtoDirtBabaCD FROM TENKO_BABA "
                                        "WHERE Year = ? AND MonthDay = ? AND JyoCD = ? AND HappyoTime <= ? "
                                        "AND HenkoID IN (?, ?) ORDER BY HappyoTime DESC"),
                         {race.year(), race.monthDay(), race.kaijyoNo, upTo, QString(QLatin1Char(ids[0])),
                          QString(QLatin1Char(ids[1]))});
    if (!rs.next())
        return false;
    for (const char* c : {"AtoTenkoCD", "AtoSibaBabaCD", "AtoDirtBabaCD"})
        out.insert(QLatin1String(c), rs.str(QLatin1String(c)).trimmed());
    return true;
}

// A blank code becomes "0", so the "not yet announced" checks treat blank and "0" alike.
QString orZero(const QString& code) { return code.isEmpty() ? QStringLiteral("0") : code; }

}  // namespace

// The colon becomes U+FF1A, the full-width colon, after the digits are widened.
QString FullWidth(const QString& text) { return WideDigits(text).replace(u':', QChar(0xFF1A)); }

QString FullWidthRaceNo(const QString& raceNo) {
    QString n = raceNo.trimmed();
    // The first character is never removed, so a run of zeros keeps one: "05" becomes "5", "00"
    // becomes "0", and "11" stays as it is.
    while (n.size() > 1 && n.startsWith(QLatin1Char('0')))
        n.remove(0, 1);
    return FullWidth(n);
}

RaceHeader ReadRaceHeader(const RaceKey& race, const QString& jyoName, std::exception_ptr* failure) {
    RaceHeader h;
    std::exception_ptr first;
    const QString d = race.kaisaibi;

    QHash<QString, QString> row;
    part(first, [&] {
        QString columns;
        for (const char* c : kRaceColumns)
            columns += (columns.isEmpty() ? QString() : QStringLiteral(", ")) + QLatin1String(c);
        auto rs = DB().query(QStringLiteral("SELECT %1 FROM RACE WHERE Year = ? AND MonthDay = ? AND JyoCD = ? "
                                            "AND RaceNum = ?")
                                 .arg(columns),
                             {race.year(), race.monthDay(), race.kaijyoNo, race.raceNo});
        if (!rs.next()) {
            h.lines[0] = jyoName + QLatin1Char(' ') + FullWidthRaceNo(race.raceNo) + QStringLiteral("Ｒ ");
            return;
        }
        for (const char* c : kRaceColumns)
            row.insert(QLatin1String(c), rs.str(QLatin1String(c)).trimmed());
        h.found = true;
    });
    // Without a row the remaining parts would read an empty hash, so the header returns here. Any
    // failure is reported the same way as at the end.
    if (!h.found) {
        if (failure)
            *failure = first;
        else if (first)
            std::rethrow_exception(first);
        return h;
    }

    // Line 0: date, racecourse, race number, name or kind and condition.
    part(first, [&] {
        QString line = d.left(4) + QStringLiteral("年") + d.mid(4, 2) + QStringLiteral("月") + d.mid(6, 2) +
                       QStringLiteral("日 ") + jyoName + QStringLiteral("　") + FullWidthRaceNo(race.raceNo);
        const QString grade = gradeMark(row.value(QStringLiteral("GradeCD")));
        // With a race name, the name and grade mark are shown. Otherwise the grade mark is
        // followed by up to three names from the code lists, each added only when its code has a
        // name; any that are missing are simply left out.
        if (!row.value(QStringLiteral("Hondai")).isEmpty()) {
            line += QStringLiteral("Ｒ ") + row.value(QStringLiteral("Hondai")) + grade;
        } else {
            line += QStringLiteral("Ｒ") + grade;
            const struct {
                const char* code;
                CodeColumn column;
                const char* field;
            } names[] = {{"2005", CodeColumn::Name4, "SyubetuCD"},
                          {"2007", CodeColumn::Name1, "JyokenCD5"},
                          {"2006", CodeColumn::Name1, "KigoCD"}};
            for (const auto& n : names) {
                QString name;
                if (codeName(n.code, n.column, row.value(QLatin1String(n.field)), name))
                    line += QLatin1Char(' ') + name;
            }
        }
        h.lines[0] = line;
    });

    // Line 2: track, distance and runners entered.
    part(first, [&] {
        QString track;
        if (!codeName("2009", CodeColumn::Name1, row.value(QStringLiteral("TrackCD")), track))
            return;
        qint64 tosu = 0;
        // A numeric runner count is reprinted without leading zeros ("08" becomes "8"); any other
        // text is shown as stored.
        const QString runners = number(row.value(QStringLiteral("TorokuTosu")), tosu)
                                    ? QString::number(tosu)
                                    : row.value(QStringLiteral("TorokuTosu"));
        h.lines[2] = track + QStringLiteral("　") + row.value(QStringLiteral("Kyori")) + QStringLiteral("m ") + runners +
                     QStringLiteral("頭");
    });

    // Lines 3 and 4: prize money and added money.
    part(first, [&] {
        bool any = false;
        h.lines[3] = QStringLiteral("本賞金：") + prizes(row, "Honsyokin", 7, any);
        const QString added = prizes(row, "Fukasyokin", 5, any);
        h.lines[4] = QStringLiteral("付加賞金：") + (any ? added : QStringLiteral("なし"));
    });

    // Line 1 and the two moments: the newest post-time change, else the race's post time.
    part(first, [&] {
        // This default, the date plus "000000", is what stays when neither a change nor the race
        // row gives a usable post time.
        h.hassoTime = d + QStringLiteral("000000");
        QString hour, minute;
        bool given = false;
        auto rs = DB().query(QStringLiteral("SELECT AtoJi, AtoFun FROM HASSOU_JIKOKU_CHANGE WHERE Year = ? AND "
                                            "MonthDay = ? AND JyoCD = ? AND RaceNum = ? ORDER BY HappyoTime DESC"),
                             {race.year(), race.monthDay(), race.kaijyoNo, race.raceNo});
        // The newest post-time change wins over the race row's own "HHMM" post time.
        if (rs.next()) {
            hour = rs.str(0).trimmed();
            minute = rs.str(1).trimmed();
            given = true;
        } else if (const QString post = row.value(QStringLiteral("HassoTime")); !post.isEmpty()) {
            hour = post.left(2);
            minute = post.mid(2, 2);
            given = true;
        }
        rs.close();
        // On real times: a post time just after midnight has its deadline on the day before.
        Deadline deadline;
        if (!given || !ComputeDeadline(d, hour, minute, deadline))
            return;
        // Appending "00" gives the "YYYYMMDDHHMMSS" form that TickerText compares against.
        h.shimekiriTime = deadline.moment + QStringLiteral("00");
        h.hassoTime = d + hour + minute + QStringLiteral("00");
        // For hour "15" and minute "40" the post-time part reads "発走時刻 [１５：４０]".
        h.lines[1] = QStringLiteral("電投締切 [") +
                     FullWidth(deadline.hhmm.left(2) + QLatin1Char(':') + deadline.hhmm.mid(2, 2)) +
                     QStringLiteral("] 発走時刻 [") + FullWidth(hour + QLatin1Char(':') + minute) +
                     QLatin1Char(']');
    });

    // Line 5: weather and going; not yet announced in the race row, the newest
    // announcement up to the post time.
    part(first, [&] {
        QString weather = orZero(row.value(QStringLiteral("TenkoCD")));
        QString turf = orZero(row.value(QStringLiteral("SibaBabaCD")));
        QString dirt = orZero(row.value(QStringLiteral("DirtBabaCD")));
        // hassoTime has the form "YYYYMMDDHHMM00", so taking 8 characters from position 4 yields
        // "MMDDHHMM", the form HappyoTime is compared in. This is why the post-time part must run
        // first.
        const QString upTo = h.hassoTime.mid(4, 8);
        QHash<QString, QString> note;
        // Weather falls back to an announcement only when the race row has none. The turf and dirt
        // going are replaced together, and only when both are missing.
        if (weather == QLatin1String("0") && newestTenkoBaba(race, upTo, "12", note))
            weather = orZero(note.value(QStringLiteral("AtoTenkoCD")));
        if (turf == QLatin1String("0") && dirt == QLatin1String("0") && newestTenkoBaba(race, upTo, "13", note)) {
            turf = orZero(note.value(QStringLiteral("AtoSibaBabaCD")));
            dirt = orZero(note.value(QStringLiteral("AtoDirtBabaCD")));
        }
        QString line, name;
        // Each item appears only for a non-zero code that has a name, so a line with nothing known
        // stays empty.
        if (weather != QLatin1String("0") && codeName("2011", CodeColumn::Name1, weather, name))
            line += QStringLiteral("天候：") + name + QStringLiteral("　");
        if (turf != QLatin1String("0") && codeName("2010", CodeColumn::Name1, turf, name))
            line += QStringLiteral("馬場状態(芝)：") + name + QStringLiteral("　");
        if (dirt != QLatin1String("0") && codeName("2010", CodeColumn::Name1, dirt, name))
            line += QStringLiteral("馬場状態(ダート)：") + name;
        h.lines[5] = line;
    });

    // The first kept failure is handed back through `failure`, or rethrown when there is none.
    // Either way, the parts that succeeded keep their lines.
    if (failure)
        *failure = first;
    else if (first)
        std::rethrow_exception(first);
    return h;
}

QString TickerText(const QString& panel, const QDateTime& now, const QString& shimekiriTime,
                   const QString& hassoTime) {
    const QDateTime at = now.toTimeZone(kJapan);
    auto stamp = [](const QDateTime& t) { return t.toString(QStringLiteral("yyyyMMddHHmmss")); };
    const QString n = stamp(at);
    // Fixed-width "yyyyMMddHHmmss" stamps compare as text in time order. A moment counts only when
    // it lies strictly after now and strictly before now plus `seconds`; an empty moment never
    // counts.
    auto within = [&](const QString& moment, int seconds) {
        return !moment.isEmpty() && n < moment && moment < stamp(at.addSecs(seconds));
    };
    auto scroll = [&](const QString& text) {
        // An empty panel starts the text afresh after 90 ideographic spaces. A non-empty panel
        // loses its first character, so a text of length L runs 90 + L ticks before the panel
        // empties and it starts again.
        return panel.isEmpty() ? QString(kTickerLead, QChar(0x3000)) + text : panel.mid(1);
    };
    // The deadline window is tested first, so it takes precedence when both windows are open.
    if (within(shimekiriTime, 5 * 60))
        return scroll(kShimekiriWarning);
    if (within(hassoTime, 3 * 60))
        return scroll(kHassoWarning);
    return QString();
}

namespace {

// How a stored combination code is split for display.
enum class KumiForm { AsStored, Frames, Pair, Triple };

struct HaraiType {
    const char* head;
    const char* kumi;  // combination column without its number
    const char* pay;
    int rows;
    const char* empty;
    KumiForm form;
    const char* flag;
};

// Indexed by bet type minus 1. Each entry gives the head, the column stems, how many rows are read
// (at most kHaraiRows), the all-zero code that marks an unused slot, the display form and the
// special-payout flag column.
const HaraiType kHaraiTable[kHaraiTypes] = {
    {"単勝", "PayTansyoUmaban", "PayTansyoPay", 3, "00", KumiForm::AsStored, "TokubaraiFlag1"},
    {"複勝", "PayFukusyoUmaban", "PayFukusyoPay", 5, "00", KumiForm::AsStored, "TokubaraiFlag2"},
    {"枠連", "PayWakurenKumi", "PayWakurenPay", 3, "00", KumiForm::Frames, "TokubaraiFlag3"},
    {"馬連", "PayUmarenKumi", "PayUmarenPay", 3, "0000", KumiForm::Pair, "TokubaraiFlag4"},
    {"ワイド", "PayWideKumi", "PayWidePay", 7, "0000", KumiForm::Pair, "TokubaraiFlag5"},
    {"馬単", "PayUmatanKumi", "PayUmatanPay", 6, "0000", KumiForm::Pair, "TokubaraiFlag7"},
    {"３連複", "PaySanrenpukuKumi", "PaySanrenpukuPay", 3, "000000", KumiForm::Triple, "TokubaraiFlag8"},
    {"３連単", "PaySanrentanKumi", "PaySanrentanPay", 6, "000000", KumiForm::Triple, "TokubaraiFlag9"},
};

QString formatKumi(const QString& kumi, KumiForm form) {
    const QLatin1Char dash('-');
    switch (form) {
    case KumiForm::AsStored: return kumi;
    // Frames are one digit each ("12" becomes "1-2"), horses two digits each ("0102" becomes
    // "01-02", "010203" becomes "01-02-03").
    case KumiForm::Frames: return kumi.left(1) + dash + kumi.mid(1, 1);
    case KumiForm::Pair: return kumi.left(2) + dash + kumi.mid(2, 2);
    case KumiForm::Triple: return kumi.left(2) + dash + kumi.mid(2, 2) + dash + kumi.mid(4, 2);
    }
    // Reached only by a value outside the enumerators; the code is then shown as stored.
    return kumi;
}

// "1,230 "; a text that is no number shows as it is.
QString formatPay(const QString& pay) {
    // "1230" becomes "1,230 ". The trailing space is kept on both paths.
    qint64 v = 0;
    return (number(pay, v) ? grouped(v) : pay) + QLatin1Char(' ');
}

}  // namespace

// `type` is 1-based and is not range-checked, so callers must pass 1 to 8.
QString HaraiHead(int type) { return QString::fromUtf8(kHaraiTable[type - 1].head); }
int HaraiRowCount(int type) { return kHaraiTable[type - 1].rows; }

// Without a HARAI row, kakutei stays false, every cell stays empty and the title keeps its
// default.
HaraiInfo ReadHaraiInfo(const RaceKey& race) {
    HaraiInfo info;
    auto rs = DB().query(QStringLiteral("SELECT * FROM HARAI WHERE Year = ? AND MonthDay = ? AND JyoCD = ? AND RaceNum = ?"),
                         {race.year(), race.monthDay(), race.kaijyoNo, race.raceNo});
    if (!rs.next())
        return info;
    info.kakutei = true;
    auto col = [&](const QString& name) { return rs.str(name).trimmed(); };
    // A flag counts only when its trimmed text is exactly "1".
    auto flagged = [&](const char* name, int n) { return col(QLatin1String(name) + QString::number(n)) == u"1"; };

    QStringList horses, frames;
    for (int n = 1; n <= 28; ++n)
        if (flagged("HenkanUma", n))
            horses << QString::number(n) + QStringLiteral("番");
    for (int n = 1; n <= 8; ++n)
        if (flagged("HenkanWaku", n))
            frames << QString::number(n) + QStringLiteral("枠");
    for (int n = 1; n <= 8; ++n)
        if (flagged("HenkanDoWaku", n))
            frames << QString::number(n) + QStringLiteral("枠同枠");
    // Refunded horses are numbers 1 to 28. Frame refunds are listed first by frame and then by
    // same-frame flag, and they join the title only when at least one horse is refunded.
    if (!horses.isEmpty()) {
        info.title += QStringLiteral("　返還馬番:") + horses.join(QStringLiteral("、"));
        if (!frames.isEmpty())
            info.title += QStringLiteral("　返還枠番:") + frames.join(QStringLiteral("、"));
    }

    for (int t = 0; t < kHaraiTypes; ++t) {
        const HaraiType& type = kHaraiTable[t];
        auto& cells = info.cells[t];
        // A special payout replaces the whole column with one amount in the first cell.
        if (col(QLatin1String(type.flag)) == u"1") {
            cells[0].kin = QStringLiteral("特払:70 ");
            continue;
        }
        for (int i = 1; i <= type.rows; ++i) {
            const QString kumi = col(QLatin1String(type.kumi) + QString::number(i));
            // A skipped slot leaves its cell empty, so each payout keeps the row position of its
            // numbered column.
            if (kumi.isEmpty() || kumi == QLatin1String(type.empty))
                continue;
            cells[i - 1].kumi = formatKumi(kumi, type.form);
            cells[i - 1].kin = formatPay(col(QLatin1String(type.pay) + QString::number(i)));
        }
    }
    return info;
}

QVector<OddsEntry> ReadOddsList(const RaceKey& race, const QString& shubetu) {
    QVector<OddsEntry> list;
    // Positive odds come first, ascending and then by combination; zero, negative and NULL odds
    // fall to the ELSE branch and sort last by combination. The loop stores all of those as 0.
    auto rs = DB().query(QStringLiteral("SELECT kaime, odds1 FROM odds WHERE kaisaibi = ? AND kaijyoNo = ? AND "
                                        "raceNo = ? AND shubetu = ? "
                                        "ORDER BY CASE WHEN odds1 > 0 THEN 0 ELSE 1 END, "
                                        "CASE WHEN odds1 > 0 THEN odds1 END, kaime"),
                         {race.kaisaibi, race.kaijyoNo, race.raceNo, shubetu});
    while (rs.next()) {
        const double odds = rs.value(1).toDouble();
        list.append({rs.str(0).trimmed(), odds > 0 ? odds : 0});
    }
    return list;
}

namespace {

// Whether a / b, rounded to four decimal places, is 1.6 or more; never for b = 0.
bool gap(double a, double b) {
    // Rounding to four decimals keeps float noise from deciding a ratio at the threshold: 4.8 /
    // 3.0 gives 16000 and counts.
    if (b == 0)
        return false;
    return std::llround(a / b * 10000.0) >= 16000;
}

// A combination code holds two two-character horse codes, the first at positions 0 and 1 and the
// second at 2 and 3.
QString firstHorse(const OddsEntry& e) { return e.kaime.left(2); }
QString secondHorse(const OddsEntry& e) { return e.kaime.mid(2, 2); }
bool holds(const OddsEntry& e, const QString& horse) { return firstHorse(e) == horse || secondHorse(e) == horse; }
QString partner(const OddsEntry& e, const QString& horse) {
    return firstHorse(e) == horse ? secondHorse(e) : firstHorse(e);
}

}  // namespace

// Win part: one point for each of the first up to five adjacent pairs (ranks 1 to 6) where the
// next odds are at least 1.6 times the current ones. With odds of 2.0 and 3.2 the pair scores,
// since the ratio is exactly 1.6. A quinella list that is empty discards this part and yields -1.
int DsHonmeiScore(const QVector<OddsEntry>& win, const QVector<OddsEntry>& quinella) {
    if (win.isEmpty())
        return -1;
    int s = 0;
    for (int j = 0; j < 5 && j + 1 < win.size(); ++j)
        if (win[j].odds != 0 && gap(win[j + 1].odds, win[j].odds))
            ++s;
    if (quinella.isEmpty())
        return -1;

    // The axis: the first horse met twice.
    QString axis;
    // Rows are walked in favourite order while appearances per horse are counted. For rows 0102,
    // 0304 and 0105, horse "01" reaches two in the third row and becomes the axis. When no horse
    // repeats, only the win part counts.
    QHash<QString, int> seen;
    for (const OddsEntry& e : quinella) {
        for (const QString& horse : {firstHorse(e), secondHorse(e)})
            if (++seen[horse] == 2) {
                axis = horse;
                break;
            }
        if (!axis.isEmpty())
            break;
    }
    if (axis.isEmpty())
        return s;

    // Its first two partners and the odds of the pair they make.
    QString p1, p2;
    // p1 and p2 are the axis's first two distinct partners in list order.
    for (const OddsEntry& e : quinella) {
        if (!holds(e, axis))
            continue;
        if (p1.isEmpty())
            p1 = partner(e, axis);
        else if (partner(e, axis) != p1) {
            p2 = partner(e, axis);
            break;
        }
    }
    double x = 0;
    if (!p2.isEmpty()) {
        // The pair code puts the lower horse code first. x stays 0 when there is no second partner
        // or the pair is not in the list.
        const QString pair = p1 < p2 ? p1 + p2 : p2 + p1;
        for (const OddsEntry& e : quinella)
            if (e.kaime == pair) {
                x = e.odds;
                break;
            }
    }

    // `c` numbers the axis's rows. For rows 2 to 5 a point is given when their odds are at least
    // 1.6 times those of the previous axis row, and row 2 scores once more when x is at least 1.6
    // times its odds. For axis odds 3.0 and 5.0 with x = 8.0, both score. The list's last row
    // never scores, and a zero in `prev` stops scoring for the next row.
    double prev = x;
    int c = 0;
    for (int i = 0; i < quinella.size(); ++i) {
        const OddsEntry& e = quinella[i];
        if (!holds(e, axis))
            continue;
        ++c;
        if (i + 1 < quinella.size() && prev != 0) {
            if (c >= 2 && c <= 5 && gap(e.odds, prev))
                ++s;
            if (c == 2 && gap(x, e.odds))
                ++s;
        }
        prev = e.odds;
    }
    return s;
}

// With no win odds the quinella list is not read at all. The threshold means at least 5 points, so
// -1 never shows the indicator.
bool CheckDsHonmei(const RaceKey& race) {
    const QVector<OddsEntry> win = ReadOddsList(race, QStringLiteral("1"));
    if (win.isEmpty())
        return false;
    return DsHonmeiScore(win, ReadOddsList(race, QStringLiteral("4"))) > 4;
}

}  // namespace koravel
