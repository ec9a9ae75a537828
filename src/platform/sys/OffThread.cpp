/*
 * Runs the work on a new std::thread while the calling thread runs a local event loop that leaves
 * out user input. When the work ends, the worker posts a queued quit to that loop, and any
 * exception it caught is thrown again after join.
 */
#include "platform/sys/OffThread.h"

#include <QEventLoop>
#include <exception>
#include <thread>

namespace koravel {

void RunOffThread(const std::function<void()>& work) {
    std::exception_ptr failure;
    QEventLoop loop;
    std::thread worker([&] {
        try {
            work();
        } catch (...) {
            failure = std::current_exception();
        }
        // Queued, so the quit runs on the loop's own thread. If it is posted before exec() starts,
        // it waits in the queue and ends the loop once exec() runs.
        QMetaObject::invokeMethod(&loop, [&loop] { loop.quit(); }, Qt::QueuedConnection);
    });
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    // join comes before the rethrow because the worker writes failure.
    worker.join();
    if (failure)
        std::rethrow_exception(failure);
}

}  // namespace koravel
