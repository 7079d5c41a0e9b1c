#pragma once
// A file system layer under SQLite that can be told to fail every read, standing for a disk
// that goes bad while the game runs, or to kill the process right after a given write, standing
// for a game killed at that moment. While it lives it is the default for new connections.
#include <signal.h>
#include <sqlite3.h>
#include <unistd.h>

namespace cafe_test {

class FaultyDisk {
  public:
    FaultyDisk() {
        real_ = sqlite3_vfs_find(nullptr);
        vfs_ = *real_;
        vfs_.zName = "cafe-faulty-disk";
        vfs_.szOsFile = static_cast<int>(sizeof(Wrapped)) + real_->szOsFile;
        vfs_.xOpen = &Open;
        sqlite3_vfs_register(&vfs_, 1);
    }
    ~FaultyDisk() {
        failing_ = false;
        killAfter_ = 0;
        sqlite3_vfs_unregister(&vfs_);
        sqlite3_vfs_register(real_, 1);
    }
    FaultyDisk(const FaultyDisk&) = delete;
    FaultyDisk& operator=(const FaultyDisk&) = delete;

    void FailReads(bool on) { failing_ = on; }
    // The process is killed (SIGKILL) right after its n-th write to any file from now on;
    // 0: never.
    void KillAfterWrites(int n) {
        killAfter_ = n;
        writes_ = 0;
    }

  private:
    struct Wrapped {
        sqlite3_file base;
        sqlite3_file* real;
    };
    static sqlite3_file* R(sqlite3_file* f) { return reinterpret_cast<Wrapped*>(f)->real; }
    static const sqlite3_io_methods* M(sqlite3_file* f) { return R(f)->pMethods; }

    static int Open(sqlite3_vfs*, const char* name, sqlite3_file* file, int flags, int* outFlags) {
        auto* w = reinterpret_cast<Wrapped*>(file);
        w->real = reinterpret_cast<sqlite3_file*>(w + 1);
        const int rc = real_->xOpen(real_, name, w->real, flags, outFlags);
        w->base.pMethods = w->real->pMethods ? &kMethods : nullptr;
        return rc;
    }
    static int Close(sqlite3_file* f) { return M(f)->xClose(R(f)); }
    static int Read(sqlite3_file* f, void* p, int n, sqlite3_int64 o) {
        return failing_ ? SQLITE_IOERR_READ : M(f)->xRead(R(f), p, n, o);
    }
    static int Write(sqlite3_file* f, const void* p, int n, sqlite3_int64 o) {
        const int rc = M(f)->xWrite(R(f), p, n, o);
        if (killAfter_ > 0 && ++writes_ == killAfter_) kill(getpid(), SIGKILL);
        return rc;
    }
    static int Truncate(sqlite3_file* f, sqlite3_int64 s) { return M(f)->xTruncate(R(f), s); }
    static int Sync(sqlite3_file* f, int flags) { return M(f)->xSync(R(f), flags); }
    static int FileSize(sqlite3_file* f, sqlite3_int64* s) { return M(f)->xFileSize(R(f), s); }
    static int Lock(sqlite3_file* f, int l) { return M(f)->xLock(R(f), l); }
    static int Unlock(sqlite3_file* f, int l) { return M(f)->xUnlock(R(f), l); }
    static int Reserved(sqlite3_file* f, int* out) { return M(f)->xCheckReservedLock(R(f), out); }
    static int Control(sqlite3_file* f, int op, void* arg) {
        return M(f)->xFileControl(R(f), op, arg);
    }
    static int Sector(sqlite3_file* f) { return M(f)->xSectorSize(R(f)); }
    static int Device(sqlite3_file* f) { return M(f)->xDeviceCharacteristics(R(f)); }
    static int ShmMap(sqlite3_file* f, int i, int n, int e, void volatile** p) {
        return M(f)->xShmMap(R(f), i, n, e, p);
    }
    static int ShmLock(sqlite3_file* f, int o, int n, int flags) {
        return M(f)->xShmLock(R(f), o, n, flags);
    }
    static void ShmBarrier(sqlite3_file* f) { M(f)->xShmBarrier(R(f)); }
    static int ShmUnmap(sqlite3_file* f, int del) { return M(f)->xShmUnmap(R(f), del); }
    static int Fetch(sqlite3_file* f, sqlite3_int64 o, int n, void** p) {
        // No mapped pages while failing, so every read goes through Read.
        if (failing_) {
            *p = nullptr;
            return SQLITE_OK;
        }
        return M(f)->xFetch(R(f), o, n, p);
    }
    static int Unfetch(sqlite3_file* f, sqlite3_int64 o, void* p) {
        return M(f)->xUnfetch(R(f), o, p);
    }

    static constexpr sqlite3_io_methods kMethods = {
        3,        &Close,      &Read,     &Write,   &Truncate, &Sync,   &FileSize,
        &Lock,    &Unlock,     &Reserved, &Control, &Sector,   &Device, &ShmMap,
        &ShmLock, &ShmBarrier, &ShmUnmap, &Fetch,   &Unfetch};

    static inline sqlite3_vfs* real_ = nullptr;
    static inline bool failing_ = false;
    static inline int killAfter_ = 0;
    static inline int writes_ = 0;
    sqlite3_vfs vfs_{};
};

}  // namespace cafe_test
