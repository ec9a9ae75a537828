/*
 * Wraps the engine's default file layer in a second, registered layer that forwards every call
 * unchanged and counts, per thread, the file-growing operations that failed with EFBIG. openFile
 * places the system layer's file right behind the wrapper's own record, and the per-version method
 * tables forward each call to it. FileSizeWatchVfs builds and registers the layer once, and
 * FileSizeRefusals reads the calling thread's count. A caller compares the count before and after
 * a statement to tell a refused write from other I/O errors.
 */
#include "platform/db/FileSizeWatch.h"

#include <algorithm>
#include <cerrno>
#include <sqlite3.h>

namespace koravel {

namespace {

// Per thread, because the errno checked in growing() is per thread and each statement runs on one
// thread.
thread_local quint64 refusals = 0;

// Our file: the system layer's file lies right after it, in the same allocation.
struct WatchedFile {
    sqlite3_file base;
    sqlite3_file* real;
};

// Valid only for files opened through openFile, which sets `real` before any method can be called.
sqlite3_file* real(sqlite3_file* f) { return reinterpret_cast<WatchedFile*>(f)->real; }
const sqlite3_io_methods& io(sqlite3_file* f) { return *real(f)->pMethods; }
sqlite3_vfs* root(sqlite3_vfs* vfs) { return static_cast<sqlite3_vfs*>(vfs->pAppData); }

// An operation of the system layer that may make a file longer.
template <typename Op>
int growing(Op op) {
    // Cleared first so that an EFBIG left over from an earlier call is not counted for an
    // operation that fails for another reason.
    errno = 0;
    const int rc = op();
    // Counts only a failed operation whose errno is EFBIG; a success never counts, whatever errno
    // holds.
    if (rc != SQLITE_OK && errno == EFBIG)
        ++refusals;
    return rc;
}

// Built at compile time from captureless lambdas, which convert to plain function pointers. Only
// writes, truncations and shared-memory mapping go through growing(); every other method forwards
// unchanged.
constexpr sqlite3_io_methods methods(int version) {
    sqlite3_io_methods m{};
    m.iVersion = version;
    m.xClose = [](sqlite3_file* f) { return io(f).xClose(real(f)); };
    m.xRead = [](sqlite3_file* f, void* p, int n, sqlite3_int64 at) { return io(f).xRead(real(f), p, n, at); };
    m.xWrite = [](sqlite3_file* f, const void* p, int n, sqlite3_int64 at) {
        return growing([&] { return io(f).xWrite(real(f), p, n, at); });
    };
    m.xTruncate = [](sqlite3_file* f, sqlite3_int64 size) {
        return growing([&] { return io(f).xTruncate(real(f), size); });
    };
    m.xSync = [](sqlite3_file* f, int flags) { return io(f).xSync(real(f), flags); };
    m.xFileSize = [](sqlite3_file* f, sqlite3_int64* size) { return io(f).xFileSize(real(f), size); };
    m.xLock = [](sqlite3_file* f, int lock) { return io(f).xLock(real(f), lock); };
    m.xUnlock = [](sqlite3_file* f, int lock) { return io(f).xUnlock(real(f), lock); };
    m.xCheckReservedLock = [](sqlite3_file* f, int* out) { return io(f).xCheckReservedLock(real(f), out); };
    m.xFileControl = [](sqlite3_file* f, int op, void* arg) { return io(f).xFileControl(real(f), op, arg); };
    m.xSectorSize = [](sqlite3_file* f) { return io(f).xSectorSize(real(f)); };
    m.xDeviceCharacteristics = [](sqlite3_file* f) { return io(f).xDeviceCharacteristics(real(f)); };
    // Version 2 and 3 members are filled only when the system layer's file has them, so the engine
    // never calls a method the wrapper cannot forward.
    if (version >= 2) {
        m.xShmMap = [](sqlite3_file* f, int region, int size, int extend, void volatile** p) {
            return growing([&] { return io(f).xShmMap(real(f), region, size, extend, p); });
        };
        m.xShmLock = [](sqlite3_file* f, int at, int n, int flags) { return io(f).xShmLock(real(f), at, n, flags); };
        m.xShmBarrier = [](sqlite3_file* f) { io(f).xShmBarrier(real(f)); };
        m.xShmUnmap = [](sqlite3_file* f, int del) { return io(f).xShmUnmap(real(f), del); };
    }
    if (version >= 3) {
        m.xFetch = [](sqlite3_file* f, sqlite3_int64 at, int n, void** p) { return io(f).xFetch(real(f), at, n, p); };
        m.xUnfetch = [](sqlite3_file* f, sqlite3_int64 at, void* p) { return io(f).xUnfetch(real(f), at, p); };
    }
    return m;
}

// By the version of the system layer's file, which says what it offers.
const sqlite3_io_methods kMethods[3] = {methods(1), methods(2), methods(3)};

// The engine gives `file` a block of szOsFile bytes, which makeVfs sized to hold both the wrapper
// and the system layer's file.
int openFile(sqlite3_vfs* vfs, const char* name, sqlite3_file* file, int flags, int* outFlags) {
    auto* watched = reinterpret_cast<WatchedFile*>(file);
    watched->real = reinterpret_cast<sqlite3_file*>(watched + 1);
    // Cleared so that `inner` below reads null when the system layer's open leaves it unset.
    watched->real->pMethods = nullptr;
    const int rc = root(vfs)->xOpen(root(vfs), name, watched->real, flags, outFlags);
    const sqlite3_io_methods* inner = watched->real->pMethods;
    // A null pMethods after a failed open tells the engine not to call xClose. The version is
    // clamped: a system file of version 2 gets kMethods[1], and one above 3 gets kMethods[2].
    file->pMethods = rc == SQLITE_OK && inner ? &kMethods[std::clamp(inner->iVersion, 1, 3) - 1] : nullptr;
    return rc;
}

sqlite3_vfs makeVfs(sqlite3_vfs* system) {
    sqlite3_vfs v{};
    v.iVersion = system->iVersion;
    // For example, a system szOsFile of 120 gives the wrapper's record plus 120 bytes, enough for
    // both.
    v.szOsFile = int(sizeof(WatchedFile)) + system->szOsFile;
    v.mxPathname = system->mxPathname;
    v.zName = "koravel-fsize";
    // Kept in pAppData, so every forwarding lambda reaches the system layer through root().
    v.pAppData = system;
    v.xOpen = openFile;
    v.xDelete = [](sqlite3_vfs* s, const char* n, int sync) { return root(s)->xDelete(root(s), n, sync); };
    v.xAccess = [](sqlite3_vfs* s, const char* n, int flags, int* out) {
        return root(s)->xAccess(root(s), n, flags, out);
    };
    v.xFullPathname = [](sqlite3_vfs* s, const char* n, int size, char* out) {
        return root(s)->xFullPathname(root(s), n, size, out);
    };
    v.xDlOpen = [](sqlite3_vfs* s, const char* n) { return root(s)->xDlOpen(root(s), n); };
    v.xDlError = [](sqlite3_vfs* s, int size, char* out) { root(s)->xDlError(root(s), size, out); };
    v.xDlSym = [](sqlite3_vfs* s, void* h, const char* n) { return root(s)->xDlSym(root(s), h, n); };
    v.xDlClose = [](sqlite3_vfs* s, void* h) { root(s)->xDlClose(root(s), h); };
    v.xRandomness = [](sqlite3_vfs* s, int size, char* out) { return root(s)->xRandomness(root(s), size, out); };
    v.xSleep = [](sqlite3_vfs* s, int us) { return root(s)->xSleep(root(s), us); };
    v.xCurrentTime = [](sqlite3_vfs* s, double* out) { return root(s)->xCurrentTime(root(s), out); };
    v.xGetLastError = [](sqlite3_vfs* s, int size, char* out) { return root(s)->xGetLastError(root(s), size, out); };
    if (system->iVersion >= 2)
        v.xCurrentTimeInt64 = [](sqlite3_vfs* s, sqlite3_int64* out) {
            return root(s)->xCurrentTimeInt64(root(s), out);
        };
    if (system->iVersion >= 3) {
        v.xSetSystemCall = [](sqlite3_vfs* s, const char* n, sqlite3_syscall_ptr p) {
            return root(s)->xSetSystemCall(root(s), n, p);
        };
        v.xGetSystemCall = [](sqlite3_vfs* s, const char* n) { return root(s)->xGetSystemCall(root(s), n); };
        v.xNextSystemCall = [](sqlite3_vfs* s, const char* n) { return root(s)->xNextSystemCall(root(s), n); };
    }
    return v;
}

}  // namespace

const char* FileSizeWatchVfs() {
    static const char* const name = [] {
        sqlite3_vfs* system = sqlite3_vfs_find(nullptr);
        if (!system)
            return static_cast<const char*>(nullptr);
        // Static so the registered layer outlives this call. It is registered as non-default (0),
        // so other opens keep the system layer.
        static sqlite3_vfs vfs = makeVfs(system);
        // Yields null when no default layer exists or registration fails. The static
        // initialisation runs once, even with several threads calling.
        return sqlite3_vfs_register(&vfs, 0) == SQLITE_OK ? vfs.zName : nullptr;
    }();
    return name;
}

quint64 FileSizeRefusals() { return refusals; }

}  // namespace koravel
