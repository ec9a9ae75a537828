#pragma once

#include <QString>

namespace koravel {

// Starts programs of the program folder. Tests record the starts instead.
class Processes {
public:
    virtual ~Processes() = default;
    // Starts `program` as a separate process with no arguments; false when it cannot.
    virtual bool start(const QString& program, const QString& workingFolder) = 0;
};

Processes& TheProcesses();
void SetProcesses(Processes* p);

// A write past the process's file-size limit (ulimit -f) then fails with EFBIG, as on a
// full disk, instead of killing the process. Programs it starts get the usual signal.
void CatchFileSizeSignal();

// Holds the program folder's lock for the whole run so a second copy can tell.
// The system frees it when its holder ends, however it ends.
class InstanceLock {
public:
    explicit InstanceLock(QString lockFile);
    ~InstanceLock();
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;
    // False when another running copy holds the lock; throws when the lock
    // cannot be taken at all (a folder that cannot be written, for one).
    bool acquire();

private:
    QString file_;
    int fd_ = -1;
};

}  // namespace koravel
