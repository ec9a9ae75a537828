/*
 * Implements the shared import helpers: a counting JVLink that tallies reads by record type, a
 * window that prints each title once plus every error, and the table list behind the row counts.
 */
#include "tools/jvimport/ImportTool.h"

#include "shell/Globals.h"

namespace koravel {

int CountingJVLink::JVRead(QByteArray& buffer, int size, QString& fileName) {
    const int rc = inner_.JVRead(buffer, size, fileName);
    // Only positive results count; the key is the buffer's first two bytes, such as RA.
    if (rc > 0)
        ++records_[QString::fromLatin1(buffer.left(2))];
    return rc;
}

void StreamWindow::setText(const QString& text) {
    text_ = text;
    if (!out_ || text.isEmpty())
        return;
    const QString title = text.section(QLatin1Char(' '), 0, 0);
    // text_ is already updated, so text() still returns a suppressed repeat.
    if (titles_.contains(title) && !text.contains(QLatin1String("Error")))
        return;
    titles_.insert(title);
    std::fprintf(out_, "%s\n", text.toLocal8Bit().constData());
}

const QStringList& ImportedTables() {
    static const QStringList tables = {"SCHEDULE", "RACE", "UMA_RACE", "HARAI", "HYOSU", "HYOSU2",
                                       "TENKO_BABA", "HASSOU_JIKOKU_CHANGE", "odds", "JKOdds"};
    return tables;
}

QMap<QString, qint64> TableRows() {
    QMap<QString, qint64> rows;
    // Table names come from the fixed list above, never from outside.
    for (const QString& t : ImportedTables())
        rows[t] = DB().scalar(QStringLiteral("SELECT count(*) FROM ") + t).toLongLong();
    return rows;
}

}  // namespace koravel
