#pragma once

#include <QString>
#include <memory>

class QLockFile;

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

// Holds the program folder's lock for the whole run so a second copy can tell.
class InstanceLock {
public:
    explicit InstanceLock(const QString& lockFile);
    ~InstanceLock();
    // False when another copy already holds the lock.
    bool acquire();

private:
    std::unique_ptr<QLockFile> lock_;
};

}  // namespace koravel
