/*
 * Builds a new encrypted database file from a SQL schema script and a tab-separated code table,
 * and returns the number of code rows inserted. All work goes into a sibling file named path plus
 * ".new". That file is renamed to the final path only after the schema has run, every row has been
 * inserted and committed, and the target still does not exist. Any failure throws an Error with
 * the "kdmake" source. readText reads both input files and decodes them as UTF-8.
 */
#include "tools/kdmake/KdMake.h"

#include "platform/Error.h"
#include "platform/db/Database.h"

#include <QFile>
#include <QStringList>

namespace koravel {

namespace {

QString readText(const QString& file) {
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        throw Error(QStringLiteral("kdmake"), kErrFileNotFound, QStringLiteral("%1 を読めません。").arg(file));
    return QString::fromUtf8(f.readAll());
}

}  // namespace

int CreateKdMdb(const QString& path, const QString& password, const QString& schemaFile,
                const QString& codeTableFile) {
    // Checked before any work so an existing database is never touched; the check is repeated
    // after building, since the file may appear in between.
    if (QFile::exists(path))
        throw Error(QStringLiteral("kdmake"), kErrPathAccess,
                    QStringLiteral("%1 は既にあります。作り直すときは先に削除してください。").arg(path));
    const QString schema = readText(schemaFile);
    // Blank lines are dropped, so row numbers in later messages count non-empty lines only; the
    // first remaining line is the header.
    const QStringList lines = readText(codeTableFile).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    if (lines.isEmpty())
        throw Error(QStringLiteral("kdmake"), kErrGeneral, QStringLiteral("コード表が空です。"));
    // The header's cells are used unchanged as the column names of the insert.
    const QStringList header = lines.first().trimmed().split(QLatin1Char('\t'));

    const QString partial = path + QStringLiteral(".new");
    // Clears a partial file left by an earlier run that stopped before its rename.
    QFile::remove(partial);
    int rows = 0;
    {
        auto db = Database::create(partial, password);
        db->executeScript(schema);
        QStringList marks;
        for (int i = 0; i < header.size(); ++i)
            marks << QStringLiteral("?");
        // One placeholder per header column: a header of Code, Val, Name1 gives "INSERT INTO
        // CODE_TABLE (Code,Val,Name1) VALUES (?,?,?)".
        const QString insert = QStringLiteral("INSERT INTO CODE_TABLE (%1) VALUES (%2)")
                                   .arg(header.join(QLatin1Char(',')), marks.join(QLatin1Char(',')));
        Database::Transaction tx(*db);
        for (int n = 1; n < lines.size(); ++n) {
            QString line = lines[n];
            // Splitting on '\n' leaves the '\r' of CRLF line ends; without this chop the last cell
            // would carry it.
            if (line.endsWith(QLatin1Char('\r')))
                line.chop(1);
            const QStringList cells = line.split(QLatin1Char('\t'));
            if (cells.size() != header.size())
                throw Error(QStringLiteral("kdmake"), kErrGeneral,
                            QStringLiteral("コード表 %1 行目の項目数が違います。").arg(n + 1));
            QVariantList params;
            for (const QString& c : cells)
                params << c;
            rows += db->execute(insert, params);
        }
        tx.commit();
        // The checkpoint and the switch to journal_mode DELETE fold any write-ahead log into the
        // main file, so the single file renamed below holds the whole database.
        db->execute(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
        db->scalar(QStringLiteral("PRAGMA journal_mode=DELETE"));
    }
    // Made meanwhile by someone else: theirs is kept.
    if (QFile::exists(path)) {
        QFile::remove(partial);
        throw Error(QStringLiteral("kdmake"), kErrPathAccess,
                    QStringLiteral("%1 は既にあります。作り直すときは先に削除してください。").arg(path));
    }
    // QFile::rename does not replace an existing file, so a target created after the check above
    // also makes this fail; the partial file is then removed.
    if (!QFile::rename(partial, path)) {
        QFile::remove(partial);
        throw Error(QStringLiteral("kdmake"), kErrPathAccess, QStringLiteral("%1 を作成できません。").arg(path));
    }
    return rows;
}

}  // namespace koravel
