#include "platform/sys/Process.h"

#include <QLockFile>
#include <QProcess>

namespace koravel {

namespace {

class RealProcesses : public Processes {
public:
    bool start(const QString& program, const QString& workingFolder) override {
        return QProcess::startDetached(program, {}, workingFolder);
    }
};

Processes*& current() {
    static Processes* p = nullptr;
    return p;
}

}  // namespace

Processes& TheProcesses() {
    static RealProcesses real;
    return current() ? *current() : real;
}

void SetProcesses(Processes* p) { current() = p; }

InstanceLock::InstanceLock(const QString& lockFile) : lock_(std::make_unique<QLockFile>(lockFile)) {
    lock_->setStaleLockTime(0);  // never stale by age: only a holder that is gone frees it
}

InstanceLock::~InstanceLock() = default;

bool InstanceLock::acquire() {
    // QLockFile takes over a lock whose holder is no longer running.
    return lock_->tryLock(0);
}

}  // namespace koravel
