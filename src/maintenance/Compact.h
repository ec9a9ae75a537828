#pragma once

#include <QString>
#include <functional>

namespace koravel {

// kd.mdb in the program folder, and the compacted copy made beside it.
QString DatabaseFilePath();
QString CompactCopyPath();

// Removes what a compaction cut short left beside kd.mdb (the copy and its -wal, -shm
// and -journal); false when one of them stays. For the start, once this copy of the
// program holds the folder's lock and kd.mdb has opened: the copy is of no use then.
bool RemoveCompactLeftovers();

enum class CompactResult {
    Done,     // kd.mdb is the compacted copy, the connection open on it
    NoSpace,  // refused for lack of disk space; nothing was touched
    Failed,   // a step failed and was reported; kd.mdb is the old file or the complete copy
};

// What the optimisation window says while the work runs; the start's splash says it too.
inline const QString kCompactingMessage = QStringLiteral("データベースの最適化中です.......");

// What the optimisation window does around the work: before it (buttons off, message)
// and after it, whether it went well or not.
struct CompactWindowSteps {
    std::function<void()> begin;
    std::function<void(bool done)> end;
};

// Compacts kd.mdb: an encrypted copy kd2.mdb with the same password, checked, then
// put in its place in one rename, and the connection opened again. Whatever step
// fails, kd.mdb stays whole and the connection is opened again. The copy of the log
// into kd.mdb before the connection closes, the compacted copy and its check run off
// the window's thread, which meanwhile keeps the windows painted.
CompactResult CompactMDB(const CompactWindowSteps& window = {});

// The steps after the space check, in order; Work starts each piece of work off the
// window's thread (the log's copy at Close, the export, the check), on that thread.
enum class CompactStep { Close, RemoveLeftover, Export, Check, Replace, Reopen, Work };
// Tests: called at the start of every step (and of every reopen); may throw to make it fail.
void SetCompactFault(std::function<void(CompactStep)> fault);
// Tests: called again and again, on the copying thread, while the copy is written.
void SetCompactProgress(std::function<void()> tick);

}  // namespace koravel
