#pragma once

#include <QByteArray>
#include <QString>
#include <functional>

namespace koravel {

class JVLink;
class JVMessage;

// An importer turns one record into rows; `label` is nullptr where it shows no caption.
using JVImporter = std::function<void(const QByteArray& rec, JVMessage* label)>;

// The importers by name ("RA", "SE", ..., "O1" to "O6", "JKO1" for the time-series
// odds) with the length of their record type. A record shorter than that, or
// without its CR LF, is refused before the importer sees it.
void SetImporter(const QString& name, int recordLength, JVImporter importer);
void ClearImporters();

enum class Dispatched {
    Imported,  // handed to its importer
    Skipped,   // its file is skipped
    Rejected,  // malformed: nothing written, the read goes on
};

Dispatched DispatchJVRecord(const QByteArray& rec, JVLink& jv, JVMessage* label);
Dispatched DispatchJVRecordRT(const QString& dataSpec, const QByteArray& rec, JVLink& jv, JVMessage* label);

}  // namespace koravel
