#include "maintenance/Compact.h"

#include "platform/db/Database.h"
#include "platform/settings/Settings.h"
#include "platform/sys/Disk.h"
#include "platform/sys/OffThread.h"
#include "platform/prompt/MsgBox.h"
#include "shell/Globals.h"
#include "shell/ReportError.h"

#include <QFileInfo>
#include <QMap>
#include <QScopeGuard>

namespace koravel {

namespace {

const QString kSource = QStringLiteral("CompactMDB");
const QString kInUse = QStringLiteral("データベースが他の処理で使用中です。");
// Files SQLite keeps beside a database while it is open or after a crash.
const QStringList kSideFiles = {QStringLiteral("-wal"), QStringLiteral("-shm"), QStringLiteral("-journal")};

std::function<void(CompactStep)>& fault() {
    static std::function<void(CompactStep)> f;
    return f;
}

std::function<void()>& progress() {
    static std::function<void()> f;
    return f;
}

void step(CompactStep s) {
    if (fault())
        fault()(s);
}

// The work of a step, off the window's thread.
void offThread(const std::function<void()>& work) {
    RunOffThread([&] {
        step(CompactStep::Work);
        work();
    });
}

qint64 sizeOrZero(const QString& path) { return std::max<qint64>(0, TheDisk().fileSize(path)); }

// A copy and its side files, gone; throws when one stays.
void removeCopy(const QString& copy) {
    for (const QString& f : QStringList{copy} + QStringList{copy + kSideFiles[0], copy + kSideFiles[1], copy + kSideFiles[2]})
        if (!TheDisk().remove(f))
            throw Error(kSource, kErrPathAccess, QStringLiteral("%1 を削除できません。").arg(QFileInfo(f).fileName()));
}

QString quoted(const QString& name) {
    QString q = name;
    q.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + q + QLatin1Char('"');
}

// Rows of every table, by table name.
QMap<QString, qint64> tableRows(Database& db) {
    QStringList names;
    {
        Recordset rs = db.query(
            QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%' ORDER BY name"));
        while (rs.next())
            names << rs.str(0);
    }
    QMap<QString, qint64> rows;
    for (const QString& n : names)
        rows.insert(n, db.scalar(QStringLiteral("SELECT count(*) FROM %1").arg(quoted(n))).toLongLong());
    return rows;
}

QMap<QString, qint64> exportCopy(const QString& file, const QString& copy, const QString& password) {
    // ATTACH opens with the connection's flags, which never create a file: the copy is made first.
    Database::create(copy, password)->close();
    auto src = Database::open(file, password);
    const QMap<QString, qint64> rows = tableRows(*src);
    src->execute(QStringLiteral("ATTACH DATABASE ? AS compact KEY ?"), {copy, password});
    // The copy is written into its file alone. A write-ahead log would hold the whole copy
    // a second time until its checkpoint; the rollback journal, kept in memory, holds only
    // the few pages the copy had before each statement. A copy cut off half way is never
    // put in place: kd.mdb is only read.
    if (src->scalar(QStringLiteral("PRAGMA compact.journal_mode = MEMORY")).toString() != QLatin1String("memory"))
        throw Error(kSource, kErrDatabase + 1, QStringLiteral("最適化用のデータベースを作成できません。"));
    if (progress())
        src->setProgressHandler(1000, progress());
    src->scalar(QStringLiteral("SELECT sqlcipher_export('compact')"));
    src->setProgressHandler(0, {});
    src->execute(QStringLiteral("DETACH DATABASE compact"));
    src->close();
    return rows;
}

void checkCopy(const QString& copy, const QString& password, const QMap<QString, qint64>& rows) {
    auto db = Database::open(copy, password);
    const QString integrity = db->scalar(QStringLiteral("PRAGMA integrity_check")).toString();
    if (integrity != QLatin1String("ok"))
        throw Error(kSource, kErrDatabase + 11, QStringLiteral("最適化したデータベースが壊れています。"));
    if (tableRows(*db) != rows)
        throw Error(kSource, kErrDatabase + 11, QStringLiteral("最適化したデータベースの件数が元と合いません。"));
    db->close();
}

// The connection's log copied into kd.mdb and the connection closed, off the window's
// thread: a log that cannot be emptied (a write refused) fails here, and kd.mdb keeps it.
void closeConnection(std::unique_ptr<Database> db) {
    offThread([&] {
        const auto closed = qScopeGuard([&] { db->close(); });
        db->checkpoint();
    });
}

// Once this program's connections are closed, the log stays beside kd.mdb only while
// another process has the file open; it would be played into the copy at the next open.
void refuseWhileHeld(const QString& file) {
    if (TheDisk().fileSize(file + kSideFiles[0]) >= 0)
        throw Error(kSource, kErrDatabase + 5, kInUse);
}

void replaceFile(const QString& copy, const QString& file) {
    refuseWhileHeld(file);
    for (const QString& side : kSideFiles)
        TheDisk().remove(file + side);
    if (!TheDisk().replace(copy, file))
        throw Error(kSource, kErrPathAccess, QStringLiteral("最適化したデータベースを置き換えられません。"));
}

void reopen(const QString& file, const QString& password) {
    step(CompactStep::Reopen);
    gDB = Database::open(file, password);
}

}  // namespace

QString DatabaseFilePath() { return gAppPath + QStringLiteral("/kd.mdb"); }
QString CompactCopyPath() { return gAppPath + QStringLiteral("/kd2.mdb"); }

void SetCompactFault(std::function<void(CompactStep)> f) { fault() = std::move(f); }
void SetCompactProgress(std::function<void()> tick) { progress() = std::move(tick); }

bool RemoveCompactLeftovers() {
    try {
        removeCopy(CompactCopyPath());
        return true;
    } catch (const Error&) {
        return false;
    }
}

CompactResult CompactMDB(const CompactWindowSteps& window) {
    const QString file = DatabaseFilePath();
    const QString copy = CompactCopyPath();

    // The copy is written beside the file while the file is still there.
    const qint64 size = sizeOrZero(file) + sizeOrZero(file + kSideFiles[0]);
    const DriveSpace drive = TheDisk().space(gAppPath);
    if (drive.available < 0 || 2 * size >= drive.available) {
        Warn(QStringLiteral("使用可能なディスク容量が少ないため、DBの最適化を行なうことができません。") + CR +
             QStringLiteral("ディスクの空き容量を増やしてください。"));
        return CompactResult::NoSpace;
    }
    if (window.begin)
        window.begin();

    const QString password = InstallSettings::load(gAppPath).databasePassword;
    bool replaced = false;
    try {
        step(CompactStep::Close);
        // Rows another handler has not committed yet would be lost with the connection,
        // and its transaction left on a closed database.
        if (gDB && gDB->inTransaction())
            throw Error(kSource, kErrDatabase + 5, kInUse);
        // The connection is opened again with the installation's password: one that no
        // longer opens kd.mdb would leave the program without its database.
        Database::open(file, password)->close();
        if (gDB)
            closeConnection(std::move(gDB));
        refuseWhileHeld(file);
        step(CompactStep::RemoveLeftover);
        removeCopy(copy);
        step(CompactStep::Export);
        QMap<QString, qint64> rows;
        offThread([&] { rows = exportCopy(file, copy, password); });
        step(CompactStep::Check);
        offThread([&] { checkCopy(copy, password, rows); });
        step(CompactStep::Replace);
        replaceFile(copy, file);
        replaced = true;
        reopen(file, password);
    } catch (...) {
        const Error e = AsError(std::current_exception(), kSource);
        if (!replaced) {
            try {
                removeCopy(copy);
            } catch (...) {
                // kd.mdb is whole; a copy left over is removed by the next run.
            }
        }
        // The connection is back before the box gives other handlers their turn.
        std::exception_ptr reopenFailure;
        if (!gDB || !gDB->isOpen()) {
            try {
                reopen(file, password);
            } catch (...) {
                gDB.reset();
                reopenFailure = std::current_exception();
            }
        }
        ReportError(e);
        if (reopenFailure)
            ReportError(AsError(reopenFailure, kSource));
        if (window.end)
            window.end(false);
        return CompactResult::Failed;
    }
    if (window.end)
        window.end(true);
    return CompactResult::Done;
}

}  // namespace koravel
