#include "maintenance/Retention.h"

#include "maintenance/Compact.h"
#include "platform/db/Database.h"
#include "platform/db/KdTables.h"
#include "platform/sys/Clock.h"
#include "platform/sys/OffThread.h"
#include "platform/prompt/MsgBox.h"
#include "shell/Globals.h"
#include "shell/ReportError.h"

#include <QFileInfo>
#include <QScopeGuard>
#include <optional>

namespace koravel {

namespace {
constexpr int kDefaultDays = 20;

std::function<void(const QString&, const QString&)>& deleteDayHook() {
    static std::function<void(const QString&, const QString&)> f;
    return f;
}

// A stored day of a table: the values of its date columns.
using Day = QStringList;

Day rowDay(Recordset& rs, int columns) {
    Day d;
    for (int i = 0; i < columns; ++i)
        d << rs.text(i);
    return d;
}

// The table's first day in the order of its key, at or after `lead` in the first date column.
std::optional<Day> firstDayFrom(Database& db, const AgedTable& t, const QString& op, const QString& lead) {
    const QString cols = t.dateColumns.join(QLatin1Char(','));
    Recordset rs = db.query(QStringLiteral("SELECT %1 FROM %2 WHERE %3 %4 ? ORDER BY %1 LIMIT 1")
                                .arg(cols, t.name, t.dateColumns[0], op),
                            {lead});
    if (!rs.next())
        return std::nullopt;
    return rowDay(rs, int(t.dateColumns.size()));
}

// The day after `day` in the order of the table's key.
std::optional<Day> nextDay(Database& db, const AgedTable& t, const Day& day) {
    if (t.dateColumns.size() == 2) {
        Recordset rs = db.query(QStringLiteral("SELECT %2 FROM %3 WHERE %1 = ? AND %2 > ? ORDER BY %2 LIMIT 1")
                                    .arg(t.dateColumns[0], t.dateColumns[1], t.name),
                                {day[0], day[1]});
        if (rs.next())
            return Day{day[0], rs.text(0)};
    }
    return firstDayFrom(db, t, QStringLiteral(">"), day[0]);
}

// Deletes the table's rows of `cutoff` and before. The days are walked in the order of
// the key and each is deleted by it, so that no statement scans the table. The key
// orders a year before its days, the text comparison the joined date: both agree for a
// four-character year, and the walk goes on past the cut-off's year only while a year
// could still join into a date on or before it.
void deleteOldDays(Database& db, const AgedTable& t, const QString& cutoff) {
    // Compared as the engine compares texts: their UTF-8 bytes.
    const QByteArray last = cutoff.toUtf8();
    const QByteArray lastLead = last.left(t.dateColumns.size() == 2 ? 4 : last.size());
    QStringList match;
    for (const QString& c : t.dateColumns)
        match << c + QStringLiteral(" = ?");
    const QString remove = QStringLiteral("DELETE FROM %1 WHERE %2").arg(t.name, match.join(QStringLiteral(" AND ")));
    for (std::optional<Day> day = firstDayFrom(db, t, QStringLiteral(">="), QStringLiteral("")); day;
         day = nextDay(db, t, *day)) {
        const QByteArray lead = (*day)[0].toUtf8();
        if (lead > lastLead && !lead.startsWith(lastLead))
            break;
        const QString date = day->join(QString());
        if (date.toUtf8() > last)
            continue;
        if (deleteDayHook())
            deleteDayHook()(t.name, date);
        // One statement a day: each commits on its own, so the log never holds more than a day.
        QVariantList values;
        for (const QString& v : *day)
            values << v;
        db.execute(remove, values);
    }
}

}  // namespace

const QList<AgedTable>& AgedTables() {
    static const QList<AgedTable> tables = [] {
        QList<AgedTable> aged;
        for (const KdTable& t : KdTables())
            if (!t.dateColumns.isEmpty())
                aged.append({t.name, t.dateColumns});
        return aged;
    }();
    return tables;
}

const QStringList& DataTables() {
    static const QStringList tables = [] {
        QStringList data;
        for (const KdTable& t : KdTables())
            if (t.data)
                data << t.name;
        return data;
    }();
    return tables;
}

int RetentionDays(int stored) { return stored >= 2 && stored <= 1000 ? stored : kDefaultDays; }

QString RetentionCutoff(const QDate& today, int days) {
    return today.addDays(-qint64(days)).toString(QStringLiteral("yyyyMMdd"));
}

void DeleteOldRows(Database& db, const QString& cutoff) {
    // Race data and allocation plans, not secrets: their freed pages need not be written
    // over with zeros, which writes most of them a second time. Put back afterwards.
    const bool secure = db.scalar(QStringLiteral("PRAGMA secure_delete")).toInt() != 0;
    db.scalar(QStringLiteral("PRAGMA secure_delete = 0"));
    const auto restore = qScopeGuard([&] {
        try {
            db.scalar(secure ? QStringLiteral("PRAGMA secure_delete = 1") : QStringLiteral("PRAGMA secure_delete = 0"));
        } catch (...) {
            // The connection is closed; the next one starts with the engine's own setting.
        }
    });
    for (const AgedTable& t : AgedTables())
        deleteOldDays(db, t, cutoff);
}

void SetDeleteDayHook(std::function<void(const QString&, const QString&)> hook) { deleteDayHook() = std::move(hook); }

void EmptyDataTables(Database& db) {
    Database::Transaction tx(db);
    for (const QString& t : DataTables())
        db.execute(QStringLiteral("DELETE FROM %1").arg(t));
    tx.commit();
}

void DeleteOldData(const CleanupNotice& notice) {
    Guard(QStringLiteral("DeleteOldData"), [&] {
        TheClock().pause(500);
        // A retention the settings window could not have stored would reach today's rows.
        const QString cutoff = RetentionCutoff(Today(), RetentionDays(gSaveKikan));
        DB();  // throws when there is no connection
        {
            // Nothing else uses the database at this point of the start: the connection is
            // the worker's until it is done, and a use meanwhile finds none.
            std::unique_ptr<Database> db = std::move(gDB);
            const auto giveBack = qScopeGuard([&] {
                gDB = std::move(db);
                if (notice)
                    notice(QString());
            });
            if (notice)
                notice(kDeletingNotice);
            RunOffThread([&] { DeleteOldRows(*db, cutoff); });
        }
        const MsgResult answer =
            MsgBox(QStringLiteral("データベースの最適化を行いますか？") + CR + CR + QStringLiteral("出来るだけ行うように推奨致します。"),
                   vbYesNo | vbQuestion | vbMsgBoxSetForeground, kMessageTitle);
        if (answer == vbYes && QFileInfo(DatabaseFilePath()).isFile()) {
            CompactWindowSteps say;
            if (notice) {
                say.begin = [&] { notice(kCompactingMessage); };
                say.end = [&](bool) { notice(QString()); };
            }
            CompactMDB(say);
        }
    });
}

}  // namespace koravel
