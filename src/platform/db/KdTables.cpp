/*
 * Lists the tables of kd.mdb once, as a static built on first call, each with the columns that
 * date its rows and whether the initialisation empties it. The list's order is the order the
 * clean-up and the initialisation walk.
 */
#include "platform/db/KdTables.h"

namespace koravel {

const QList<KdTable>& KdTables() {
    // The two ways a row carries its date: one `kaisaibi` column, or `Year` with `MonthDay`.
    static const QStringList byDay = {QStringLiteral("kaisaibi")};
    static const QStringList byYearDay = {QStringLiteral("Year"), QStringLiteral("MonthDay")};
    // An empty column list means the clean-up never deletes by age. The third member, false only
    // for the last two entries, keeps those tables when the others are emptied.
    static const QList<KdTable> tables = {
        {QStringLiteral("Kaime"), byDay},
        {QStringLiteral("odds"), byDay},
        {QStringLiteral("JKOdds"), byDay},
        {QStringLiteral("ShushiHyoNew"), {}},
        {QStringLiteral("Zandaka"), {}},
        {QStringLiteral("YosoMark"), byDay},
        {QStringLiteral("SCHEDULE"), {}},
        {QStringLiteral("RACE"), byYearDay},
        {QStringLiteral("UMA_RACE"), byYearDay},
        {QStringLiteral("HARAI"), byYearDay},
        {QStringLiteral("HASSOU_JIKOKU_CHANGE"), byYearDay},
        {QStringLiteral("HYOSU"), byYearDay},
        {QStringLiteral("HYOSU2"), byYearDay},
        {QStringLiteral("KISYU_CHANGE"), byYearDay},
        {QStringLiteral("KISYU_SEISEKI"), {}},
        {QStringLiteral("MINING"), byYearDay},
        {QStringLiteral("RECORD"), byYearDay},
        {QStringLiteral("TENKO_BABA"), byYearDay},
        {QStringLiteral("TORIKESI_JYOGAI"), byYearDay},
        {QStringLiteral("CODE_TABLE"), {}, false},
        {QStringLiteral("LoginInfo"), {}, false},
    };
    return tables;
}

}  // namespace koravel
