#pragma once

#include <functional>

namespace koravel {

// Runs `work` on a thread of its own while this thread serves its events: the windows
// keep painting, timers and posted events run; input waits until the work is done.
// The work touches no window, and nothing this thread runs meanwhile touches what the
// work uses. A failure of the work is thrown again here.
void RunOffThread(const std::function<void()>& work);

}  // namespace koravel
