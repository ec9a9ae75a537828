/*
 * Platform helpers for processes. They include a replaceable starter of detached programs and a
 * handler that keeps SIGXFSZ from ending the process. InstanceLock holds an exclusive flock on a
 * lock file for as long as it lives, and its destructor releases the lock by closing the
 * descriptor.
 */
#include "platform/sys/Process.h"

#include "platform/Error.h"
#include "platform/Replaceable.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace koravel {

namespace {

class RealProcesses : public Processes {
public:
    bool start(const QString& program, const QString& workingFolder) override {
        // Detached, with an empty argument list: the program is not kept as a child of this
        // process.
        return QProcess::startDetached(program, {}, workingFolder);
    }
};

}  // namespace

Processes& TheProcesses() {
    static RealProcesses real;
    return Replaceable<Processes>::Use(real);
}

void SetProcesses(Processes* p) { Replaceable<Processes>::Set(p); }

void CatchFileSizeSignal() {
    // A handler, not SIG_IGN: an ignored signal would stay ignored in the programs started.
    struct sigaction action {};
    // A lambda that captures nothing converts to the plain function pointer sa_handler needs.
    action.sa_handler = [](int) {};
    sigemptyset(&action.sa_mask);
    ::sigaction(SIGXFSZ, &action, nullptr);
}

InstanceLock::InstanceLock(QString lockFile) : file_(std::move(lockFile)) {}

InstanceLock::~InstanceLock() {
    if (fd_ >= 0)
        ::close(fd_);
}

bool InstanceLock::acquire() {
    // Once the lock is held, later calls return true without opening the file again.
    if (fd_ >= 0)
        return true;
    const QByteArray path = QFile::encodeName(file_);
    // Not inherited: the updater this copy starts must not keep the folder locked.
    const int fd = ::open(path.constData(), O_RDONLY | O_CREAT | O_CLOEXEC | O_NOCTTY, 0644);
    int error = fd < 0 ? errno : 0;
    // With LOCK_NB, flock fails at once with EWOULDBLOCK instead of waiting while another copy
    // holds the lock.
    if (fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        error = errno;
        ::close(fd);
        // Only that error gives false. Any other flock error falls through and throws.
        if (error == EWOULDBLOCK)
            return false;
    }
    if (error != 0)
        throw Error(QStringLiteral("InstanceLock"), kErrPathAccess,
                    QStringLiteral("プログラムのフォルダ %1 にロックファイル %2 を作成できません（%3）。")
                        .arg(QFileInfo(file_).absolutePath(), QFileInfo(file_).fileName(),
                             QString::fromLocal8Bit(std::strerror(error))));
    // The descriptor is kept open, because closing it would release the lock.
    fd_ = fd;
    return true;
}

}  // namespace koravel
