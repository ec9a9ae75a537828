#pragma once

#include <QString>
#include <functional>

namespace koravel {

// kd.mdb in the program folder, and the compacted copy made beside it.
QString DatabaseFilePath();
QString CompactCopyPath();

enum class CompactResult {
    Done,     // kd.mdb is the compacted copy, the connection open on it
    NoSpace,  // refused for lack of disk space; nothing was touched
    Failed,   // a step failed and was reported; kd.mdb is the old file or the complete copy
};

// What the optimisation window does around the work: before it (buttons off, message)
// and after it, whether it went well or not.
struct CompactWindowSteps {
    std::function<void()> begin;
    std::function<void(bool done)> end;
};

// Compacts kd.mdb: an encrypted copy kd2.mdb with the same password, checked, then
// put in its place in one rename, and the connection opened again. Whatever step
// fails, kd.mdb stays whole and the connection is opened again. The copy and its
// check run off the window's thread, which meanwhile keeps the windows painted.
CompactResult CompactMDB(const CompactWindowSteps& window = {});

// The steps after the space check, in order; Work starts the export and the check
// again, on the thread that runs them.
enum class CompactStep { Close, RemoveLeftover, Export, Check, Replace, Reopen, Work };
// Tests: called at the start of every step (and of every reopen); may throw to make it fail.
void SetCompactFault(std::function<void(CompactStep)> fault);
// Tests: called again and again, on the copying thread, while the copy is written.
void SetCompactProgress(std::function<void()> tick);

}  // namespace koravel
