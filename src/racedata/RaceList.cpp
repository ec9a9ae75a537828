/*
 * Reads the meeting schedule and a day's races from the database and turns them into list rows and
 * captions. ScheduleYears, ScheduleDays and ScheduleRacecourses feed the year, day and racecourse
 * choices. LoadRaceRows builds one row per race, taking the post time from the latest post-time
 * change when there is one, and derives the betting deadline through ComputeDeadline. ColourOf
 * then compares that deadline with the current time. Times are handled as UTC, so the machine's
 * time zone and daylight saving never shift the minute arithmetic.
 */
#include "racedata/RaceList.h"

#include "platform/num/Digits.h"
#include "racedata/CodeTable.h"
#include "shell/Globals.h"

#include <QTimeZone>

namespace koravel {

namespace {

// Two ASCII digits.
bool twoDigits(const QString& s) { return s.size() == 2 && AsciiDigits(s); }

// A "YYYYMMDDHHMM" moment, free of the machine's time zone.
QDateTime moment(const QString& text) {
    // fromString reads the text as local time; setTimeZone keeps the same date and clock fields
    // and only reinterprets them as UTC, so secsTo between two moments counts plain wall-clock
    // minutes.
    QDateTime t = QDateTime::fromString(text, QStringLiteral("yyyyMMddHHmm"));
    t.setTimeZone(QTimeZone::utc());
    return t;
}

}  // namespace

bool ComputeDeadline(const QString& kaisaibi, const QString& hour, const QString& minute, Deadline& out) {
    // Padding is trimmed first, but a single digit still fails: " 9" trims to "9", which is not
    // two digits.
    const QString h = hour.trimmed(), m = minute.trimmed();
    if (!twoDigits(h) || !twoDigits(m))
        return false;
    // Two-digit values that are not a time of day, such as "25" or "60", make QTime invalid, and
    // the function gives false.
    const QTime post(h.toInt(), m.toInt());
    const QDate day = QDate::fromString(kaisaibi, QStringLiteral("yyyyMMdd"));
    if (!post.isValid() || !day.isValid())
        return false;
    // Subtracting on a full date-time lets the deadline cross midnight: "20080525" at 15:40 gives
    // "1538" and "200805251538", while 00:01 gives "2359" and "200805242359", the day before.
    const QDateTime at = QDateTime(day, post, QTimeZone::utc()).addSecs(-120);
    out.hhmm = at.toString(QStringLiteral("HHmm"));
    out.moment = at.toString(QStringLiteral("yyyyMMddHHmm"));
    return true;
}

QStringList ScheduleYears() {
    QStringList years;
    // Years come back as stored text; ORDER BY sorts them ascending, which matches numeric order
    // for four-digit years.
    auto rs = DB().query(QStringLiteral("SELECT DISTINCT Year FROM SCHEDULE ORDER BY Year"));
    while (rs.next())
        years << rs.str(0);
    return years;
}

QVector<ScheduleDay> ScheduleDays(const QString& year) {
    QVector<ScheduleDay> days;
    // A day has one schedule row per racecourse, so MIN picks a single weekday name per day. The
    // LEFT JOIN keeps a day whose weekday code has no name; its caption then ends in "()".
    auto rs = DB().query(QStringLiteral(
        "SELECT s.MonthDay, MIN(c.Name2) FROM SCHEDULE s "
        "LEFT JOIN CODE_TABLE c ON c.Code = '2002' AND c.Val = s.YoubiCD "
        "WHERE s.Year = ? GROUP BY s.MonthDay ORDER BY s.MonthDay"),
        {year});
    while (rs.next()) {
        const QString md = rs.str(0);
        const QString weekday = rs.str(1).trimmed();
        // The month-day "0525" with weekday "日" becomes "05月25日 (日)"; cboMMDD_Click later reads
        // the month and day back from characters 0–1 and 3–4 of this caption.
        days.append({md, md.left(2) + QStringLiteral("月") + md.mid(2, 2) + QStringLiteral("日 (") + weekday +
                             QLatin1Char(')')});
    }
    return days;
}

int ChooseScheduleDay(const QVector<ScheduleDay>& days, const QString& year, const QString& today) {
    int chosen = -1;
    // Fixed-width digit strings compare in date order, so a plain string comparison works. Because
    // the days arrive ascending, the last match is the latest day not after today; with today
    // "20080525", the days 0518, 0525 and 0601 give index 1.
    for (int i = 0; i < days.size(); ++i)
        if (year + days[i].monthDay <= today)
            chosen = i;
    return chosen;
}

QVector<ScheduleJyo> ScheduleRacecourses(const QString& kaisaibi) {
    QVector<ScheduleJyo> out;
    auto rs = DB().query(QStringLiteral(
        "SELECT DISTINCT s.JyoCD, c.Name4 FROM SCHEDULE s "
        "LEFT JOIN CODE_TABLE c ON c.Code = '2001' AND c.Val = s.JyoCD "
        "WHERE s.Year = ? AND s.MonthDay = ? ORDER BY s.JyoCD"),
        {kaisaibi.left(4), kaisaibi.mid(4, 4)});
    while (rs.next()) {
        const QString code = rs.str(0);
        const QString name = rs.str(1).trimmed();
        // A racecourse code with no name in the code table still gets a button, captioned with its
        // code.
        out.append({code, name.isEmpty() ? QStringLiteral("場コード：") + code : name});
    }
    return out;
}

QVector<RaceListRec> LoadRaceRows(const QString& kaisaibi, const QString& jyoCD) {
    // "00" stands for every racecourse; then there is no racecourse filter, and races sort by post
    // time with the racecourse code breaking ties.
    const bool all = jyoCD == QLatin1String("00");
    const QString sql = QStringLiteral(
        "SELECT r.JyoCD, c.Name4 AS JyoName, r.RaceNum, r.Ryakusyo10, r.SyubetuCD, r.JyokenCD5, r.HassoTime "
        "FROM RACE r LEFT JOIN CODE_TABLE c ON c.Code = '2001' AND c.Val = r.JyoCD "
        "WHERE r.Year = ? AND r.MonthDay = ?") +
                        (all ? QStringLiteral(" ORDER BY r.HassoTime, r.JyoCD")
                             : QStringLiteral(" AND r.JyoCD = ? ORDER BY r.HassoTime"));
    QVariantList params{kaisaibi.left(4), kaisaibi.mid(4, 4)};
    if (!all)
        params << jyoCD;

    QVector<RaceListRec> races;
    auto rs = DB().query(sql, params);
    while (rs.next()) {
        RaceListRec r;
        r.JyoCD = rs.str(QStringLiteral("JyoCD"));
        r.JyoName = rs.str(QStringLiteral("JyoName"));
        r.RaceNum = rs.str(QStringLiteral("RaceNum"));
        r.RaceName = rs.str(QStringLiteral("Ryakusyo10"));
        // A race without a short name is captioned from its race-kind name plus its condition
        // name, joined by a space; either part may be empty when its code has no name.
        if (r.RaceName.trimmed().isEmpty()) {
            r.RaceName = CodeName(QStringLiteral("2005"), CodeColumn::Name4, rs.str(QStringLiteral("SyubetuCD"))).value_or(QString());
            const QString condition =
                CodeName(QStringLiteral("2007"), CodeColumn::Name1, rs.str(QStringLiteral("JyokenCD5"))).value_or(QString());
            if (!condition.isEmpty())
                r.RaceName += QLatin1Char(' ') + condition;
        }

        QString hour, minute;
        // One query per race; only the first row is read, so the most recently announced post-time
        // change wins over the post time stored with the race.
        auto change = DB().query(QStringLiteral("SELECT AtoJi, AtoFun FROM HASSOU_JIKOKU_CHANGE "
                                                "WHERE Year = ? AND MonthDay = ? AND JyoCD = ? AND RaceNum = ? "
                                                "ORDER BY HappyoTime DESC"),
                                 {kaisaibi.left(4), kaisaibi.mid(4, 4), r.JyoCD, r.RaceNum});
        if (change.next()) {
            hour = change.str(0);
            minute = change.str(1);
        } else {
            // The stored post time is read as "HHMM". A blank or short value fails ComputeDeadline
            // below, leaving the row's three time fields empty.
            const QString post = rs.str(QStringLiteral("HassoTime"));
            hour = post.mid(0, 2);
            minute = post.mid(2, 2);
        }
        Deadline d;
        if (ComputeDeadline(kaisaibi, hour, minute, d)) {
            // The post time is rebuilt from the trimmed parts, so both sources give the same
            // "HHMM" shape.
            r.HassoTime = hour.trimmed() + minute.trimmed();
            r.ShimekiriTime = d.hhmm;
            r.ShimekiriAt = d.moment;
        }
        races.append(r);
    }
    return races;
}

DeadlineColour ColourOf(const RaceListRec& race, const QDateTime& now) {
    if (race.ShimekiriAt.isEmpty())
        return DeadlineColour::Black;
    // Both sides are "YYYYMMDDHHMM", so the string comparison is a minute-precision time
    // comparison; from the deadline minute on, the row is black.
    const QString stamp = now.toString(QStringLiteral("yyyyMMddHHmm"));
    if (stamp >= race.ShimekiriAt)
        return DeadlineColour::Black;
    // Both moments are whole minutes, so the division is exact. With a deadline of 15:38, 15:33
    // gives 5 minutes and red, while 15:32 gives 6 and blue.
    return moment(stamp).secsTo(moment(race.ShimekiriAt)) / 60 <= 5 ? DeadlineColour::Red : DeadlineColour::Blue;
}

QString RaceNoCaption(const QString& raceNum) {
    return QString::number(raceNum.trimmed().toInt()) + QStringLiteral("R　");
}

QString DeadlineCaption(const QString& hhmm) {
    // Anything other than four characters, including a race without a deadline, gives an empty
    // caption.
    if (hhmm.size() != 4)
        return QString();
    return hhmm.left(2) + QStringLiteral("時") + hhmm.mid(2, 2) + QStringLiteral("分");
}

}  // namespace koravel
