#pragma once

#include <QtGlobal>

namespace koravel {

// The engine's file layer the database opens its files through: the system's own, which
// also counts the writes that the process's file-size limit (ulimit -f) refused. The
// engine reports such a write as a disk I/O error, the export loses even that, and a
// checkpoint after a commit passes over it without a word: the count tells them apart.
// Gives the layer's name for sqlite3_open_v2; registered once, on first use.
const char* FileSizeWatchVfs();

// Writes of the calling thread refused by the file-size limit so far.
quint64 FileSizeRefusals();

}  // namespace koravel
