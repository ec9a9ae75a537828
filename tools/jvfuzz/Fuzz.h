#pragma once

// jvfuzz: mutated JV-Data through the program's own read loops, dispatch and
// importers into an encrypted kd.mdb, each record checked against what its
// importer may leave: the rows it would store, whole, or no change at all.

#include <QMap>
#include <QString>
#include <cstdio>

namespace koravel::jvfuzz {

struct FuzzOptions {
    quint32 seed = 1;
    qint64 records = 10000;  // records handed to the dispatch
    QString folder;          // where kd.mdb and the data folder go; empty: a temporary folder
};

struct FuzzSummary {
    qint64 records = 0;  // records handed to the dispatch
    qint64 refused = 0;  // nothing written: malformed, filtered, skipped or refused by a key
    qint64 stored = 0;   // the rows the importer stores, whole
    qint64 partial = 0;  // anything else
    qint64 ruleBroken = 0;   // a stored row that breaks the stored text form, or a write outside the record's race
    qint64 failures = 0;     // reads that ended with an error of an importer
    qint64 reads = 0;
    QMap<QString, qint64> storedBy;  // stored records by importer
};

// Runs the fuzzer; every finding is written to `log` as one line.
FuzzSummary RunFuzz(const FuzzOptions& options, std::FILE* log);

}  // namespace koravel::jvfuzz
