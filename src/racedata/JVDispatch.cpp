/*
 * Routes each record to an importer by its two-character type prefix, or has JVLink skip the rest
 * of its file. Importers live in one process-wide table filled by SetImporter. DispatchJVRecord
 * serves stored reads and DispatchJVRecordRT serves real-time reads; both check the prefix first.
 * The private run then checks that the importer is registered and that the record has its length
 * and CR LF, and only then calls the importer. Whether odds types are imported depends on the
 * globals gOddsGet and gOpt3Get.
 */
#include "racedata/JVDispatch.h"

#include "platform/jvlink/JVLink.h"
#include "racedata/JVMessage.h"
#include "shell/Globals.h"

#include <QHash>

namespace koravel {

namespace {

// The minimum byte length a record needs before its importer may see it.
struct Entry {
    int length = 0;
    JVImporter import;
};

// A function-local static, so the table exists before any SetImporter call; inserting a name that
// is already there replaces its entry.
QHash<QString, Entry>& importers() {
    static QHash<QString, Entry> table;
    return table;
}

// True only when the first two bytes are ASCII capitals or digits; a record of under two bytes is
// false, so a lone "\r\n" is rejected.
bool isType(const QByteArray& rec) {
    auto ok = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); };
    return rec.size() >= 2 && ok(rec[0]) && ok(rec[1]);
}

Dispatched skip(JVLink& jv) {
    jv.JVSkip();
    return Dispatched::Skipped;
}

// The label names the unsupported type, then the rest of the file is skipped.
Dispatched unknown(const QString& type, JVLink& jv, JVMessage* label) {
    if (label)
        label->setText(QStringLiteral("未対応のデータ:") + type + QStringLiteral("をスキップします"));
    return skip(jv);
}

// Runs the importer `name`, giving it `caption` as its label; what goes wrong
// before it runs is told in the read's `label`.
Dispatched run(const QString& name, const QByteArray& rec, JVLink& jv, JVMessage* label, JVMessage* caption) {
    // The name can differ from the record's prefix (as with "JKO1"), so the unknown message uses
    // the prefix.
    const auto it = importers().constFind(name);
    if (it == importers().constEnd())
        return unknown(QString::fromLatin1(rec.left(2)), jv, label);
    // For example, with a registered length of 100, a 99-byte record, or one ending in "\n" alone,
    // is Rejected. JVSkip is not called, so the read goes on with the next record.
    if (rec.size() < it->length || !rec.endsWith("\r\n")) {
        if (label)
            label->setText(QStringLiteral("不正なレコードを読み飛ばしました（%1、%2バイト）").arg(name.left(2)).arg(rec.size()));
        return Dispatched::Rejected;
    }
    // An exception from the importer passes through to the read loop.
    it->import(rec, caption);
    return Dispatched::Imported;
}

Dispatched run(const QString& name, const QByteArray& rec, JVLink& jv, JVMessage* label) {
    return run(name, rec, jv, label, label);
}

}  // namespace

void SetImporter(const QString& name, int recordLength, JVImporter importer) {
    importers().insert(name, Entry{recordLength, std::move(importer)});
}

void ClearImporters() { importers().clear(); }

Dispatched DispatchJVRecord(const QByteArray& rec, JVLink& jv, JVMessage* label) {
    if (!isType(rec)) {
        if (label)
            label->setText(QStringLiteral("不正なレコードを読み飛ばしました（%1バイト）").arg(rec.size()));
        return Dispatched::Rejected;
    }
    const QString type = QString::fromLatin1(rec.left(2));
    static const QStringList withLabel = {"RA", "SE", "HR", "YS"};
    static const QStringList withoutLabel = {"H1", "H6"};
    static const QStringList odds = {"O1", "O2", "O3", "O4", "O5", "O6"};
    static const QStringList ignored = {"UM", "KS", "CH", "BR", "BN", "RC", "TK", "HN", "SK", "HC"};
    if (withLabel.contains(type))
        return run(type, rec, jv, label);
    // H1 and H6 importers get no caption, but a rejection or unknown importer still shows in the
    // read's label.
    if (withoutLabel.contains(type))
        return run(type, rec, jv, label, nullptr);
    // Odds are imported only when gOddsGet is exactly "1"; any other value skips the file.
    if (odds.contains(type))
        return gOddsGet == QLatin1String("1") ? run(type, rec, jv, label) : skip(jv);
    if (ignored.contains(type))
        return skip(jv);
    return unknown(type, jv, label);
}

Dispatched DispatchJVRecordRT(const QString& dataSpec, const QByteArray& rec, JVLink& jv, JVMessage* label) {
    if (!isType(rec)) {
        if (label)
            label->setText(QStringLiteral("不正なレコードを読み飛ばしました（%1バイト）").arg(rec.size()));
        return Dispatched::Rejected;
    }
    const QString type = QString::fromLatin1(rec.left(2));
    static const QStringList direct = {"RA", "SE", "HR", "H1", "H6", "O2", "O3", "O4",
                                       "WH", "WE", "AV", "JC", "DM", "TC", "CC"};
    // Under data spec "0B41", O1 records go to the "JKO1" importer.
    if (type == QLatin1String("O1"))
        return run(dataSpec == QLatin1String("0B41") ? QStringLiteral("JKO1") : type, rec, jv, label);
    // O5 and O6 are read for any gOpt3Get value other than "0".
    if (type == QLatin1String("O5") || type == QLatin1String("O6"))
        return gOpt3Get != QLatin1String("0") ? run(type, rec, jv, label) : skip(jv);
    if (direct.contains(type))
        return run(type, rec, jv, label);
    // Unlike the stored dispatch, an unlisted type is skipped without a message.
    return skip(jv);
}

}  // namespace koravel
