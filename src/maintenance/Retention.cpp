#include "maintenance/Retention.h"

#include "maintenance/Compact.h"
#include "platform/db/Database.h"
#include "platform/sys/Clock.h"
#include "platform/ui/MsgBox.h"
#include "shell/Globals.h"
#include "shell/ReportError.h"

#include <QFileInfo>

namespace koravel {

namespace {
const QString kByDay = QStringLiteral("kaisaibi");
const QString kByYearDay = QStringLiteral("Year || MonthDay");
constexpr int kDefaultDays = 20;
}  // namespace

const QList<AgedTable>& AgedTables() {
    static const QList<AgedTable> tables = {
        {QStringLiteral("Kaime"), kByDay},
        {QStringLiteral("odds"), kByDay},
        {QStringLiteral("JKOdds"), kByDay},
        {QStringLiteral("YosoMark"), kByDay},
        {QStringLiteral("RACE"), kByYearDay},
        {QStringLiteral("UMA_RACE"), kByYearDay},
        {QStringLiteral("HARAI"), kByYearDay},
        {QStringLiteral("HASSOU_JIKOKU_CHANGE"), kByYearDay},
        {QStringLiteral("HYOSU"), kByYearDay},
        {QStringLiteral("HYOSU2"), kByYearDay},
        {QStringLiteral("KISYU_CHANGE"), kByYearDay},
        {QStringLiteral("MINING"), kByYearDay},
        {QStringLiteral("RECORD"), kByYearDay},
        {QStringLiteral("TENKO_BABA"), kByYearDay},
        {QStringLiteral("TORIKESI_JYOGAI"), kByYearDay},
    };
    return tables;
}

const QStringList& DataTables() {
    static const QStringList tables = {
        QStringLiteral("Kaime"),      QStringLiteral("odds"),        QStringLiteral("JKOdds"),
        QStringLiteral("ShushiHyoNew"), QStringLiteral("Zandaka"),   QStringLiteral("YosoMark"),
        QStringLiteral("SCHEDULE"),   QStringLiteral("RACE"),        QStringLiteral("UMA_RACE"),
        QStringLiteral("HARAI"),      QStringLiteral("HASSOU_JIKOKU_CHANGE"), QStringLiteral("HYOSU"),
        QStringLiteral("HYOSU2"),     QStringLiteral("KISYU_CHANGE"), QStringLiteral("KISYU_SEISEKI"),
        QStringLiteral("MINING"),     QStringLiteral("RECORD"),      QStringLiteral("TENKO_BABA"),
        QStringLiteral("TORIKESI_JYOGAI"),
    };
    return tables;
}

int RetentionDays(int stored) { return stored >= 2 && stored <= 1000 ? stored : kDefaultDays; }

QString RetentionCutoff(const QDate& today, int days) {
    return today.addDays(-qint64(days)).toString(QStringLiteral("yyyyMMdd"));
}

void DeleteOldRows(Database& db, const QString& cutoff) {
    for (const AgedTable& t : AgedTables())
        db.execute(QStringLiteral("DELETE FROM %1 WHERE %2 <= ?").arg(t.name, t.dateExpr), {cutoff});
}

void EmptyDataTables(Database& db) {
    Database::Transaction tx(db);
    for (const QString& t : DataTables())
        db.execute(QStringLiteral("DELETE FROM %1").arg(t));
    tx.commit();
}

void DeleteOldData() {
    Guard(QStringLiteral("DeleteOldData"), [] {
        TheClock().pause(500);
        // A retention the settings window could not have stored would reach today's rows.
        DeleteOldRows(DB(), RetentionCutoff(Today(), RetentionDays(gSaveKikan)));
        const MsgResult answer =
            MsgBox(QStringLiteral("データベースの最適化を行いますか？") + CR + CR + QStringLiteral("出来るだけ行うように推奨致します。"),
                   vbYesNo | vbQuestion | vbMsgBoxSetForeground, kMessageTitle);
        if (answer == vbYes && QFileInfo(DatabaseFilePath()).isFile())
            CompactMDB();
    });
}

}  // namespace koravel
