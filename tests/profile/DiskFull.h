#pragma once
// A disk that lets the stores down on demand: an SQLite file system over the usual one,
// installed as the default so the stores use it without knowing. While `Full` is set, writes,
// size changes and growing the shared memory fail with SQLITE_FULL, as on a disk with no room
// left; reads go on. With `LimitBytes` set, the files the stores keep may grow to that many
// bytes in all and no further: a small disk. `Writes` counts every write, sync and size change
// (a save's write points), and with `FailAt` set the write of that count fails with an I/O
// error, and with `DeadAfterFailure` every write after it too: the power went at that point.
#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <map>
#include <mutex>
#include <string>

namespace profiletest {

class DiskFull {
public:
    static inline std::atomic<bool> Full{false};
    static inline std::atomic<long long> LimitBytes{0};  // 0: no limit
    static inline std::atomic<long long> Writes{0};
    static inline std::atomic<long long> Syncs{0};  // the syncs asked for, failed or not
    static inline std::atomic<long long> FailAt{0};  // 0: none
    static inline std::atomic<bool> DeadAfterFailure{false};

    // What the files opened through the layer hold now, in bytes (shared memory included).
    static long long BytesUsed() {
        std::lock_guard lock(SizesMutex());
        long long total = 0;
        for (const auto& [name, size] : Sizes()) total += size;
        return total;
    }
    static long long SizeOf(const std::string& file) {
        std::lock_guard lock(SizesMutex());
        auto it = Sizes().find(file);
        return it == Sizes().end() ? 0 : it->second;
    }
    static void ResetFaults() {
        FailAt = 0;
        DeadAfterFailure = false;
        Writes = 0;
        Syncs = 0;
        LimitBytes = 0;
        Full = false;
    }

    // Idempotent; the layer stays for the rest of the program (transparent while not full).
    static void Install() {
        static const bool installed = [] {
            Real() = sqlite3_vfs_find(nullptr);
            static sqlite3_vfs layer = *Real();
            layer.zName = "curlshot-disk-full";
            layer.szOsFile = static_cast<int>(sizeof(File)) + Real()->szOsFile;
            layer.xOpen = Open;
            layer.xDelete = Delete;
            layer.pNext = nullptr;
            return sqlite3_vfs_register(&layer, 1) == SQLITE_OK;
        }();
        (void)installed;
    }

    // Sets Full for a scope.
    struct Scope {
        Scope() { Full = true; }
        ~Scope() { Full = false; }
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;
    };

private:
    struct File {
        sqlite3_file base;
        sqlite3_file* real;
        char name[1024];
    };

    static std::mutex& SizesMutex() {
        static std::mutex m;
        return m;
    }
    static std::map<std::string, long long>& Sizes() {
        static std::map<std::string, long long> sizes;
        return sizes;
    }
    static std::string ShmName(sqlite3_file* f) { return std::string(reinterpret_cast<File*>(f)->name) + "#shm"; }

    // The fault for the next write point, if any: SQLITE_OK lets it through.
    static int NextWrite() {
        if (Full) return SQLITE_FULL;
        const long long n = ++Writes;
        const long long at = FailAt;
        if (at > 0 && (n == at || (DeadAfterFailure && n > at))) return SQLITE_IOERR_WRITE;
        return SQLITE_OK;
    }
    // Whether `file` may become `size` bytes long on a disk of LimitBytes.
    static bool Fits(const std::string& file, long long size) {
        const long long limit = LimitBytes;
        if (limit <= 0) return true;
        std::lock_guard lock(SizesMutex());
        long long total = 0;
        for (const auto& [name, s] : Sizes()) total += name == file ? 0 : s;
        return total + size <= limit;
    }
    static void SetSize(const std::string& file, long long size) {
        std::lock_guard lock(SizesMutex());
        Sizes()[file] = size;
    }
    static int Delete(sqlite3_vfs*, const char* name, int syncDir) {
        // A full disk still lets a file go; a disk that failed does not.
        if (!Full)
            if (const int fault = NextWrite(); fault != SQLITE_OK) return fault;
        {
            std::lock_guard lock(SizesMutex());
            Sizes().erase(name);
        }
        return Real()->xDelete(Real(), name, syncDir);
    }

    static sqlite3_vfs*& Real() {
        static sqlite3_vfs* real = nullptr;
        return real;
    }
    static sqlite3_file* R(sqlite3_file* f) { return reinterpret_cast<File*>(f)->real; }

    static int Open(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* file, int flags, int* outFlags) {
        File* f = reinterpret_cast<File*>(file);
        f->real = reinterpret_cast<sqlite3_file*>(f + 1);
        const int rc = Real()->xOpen(Real(), name, f->real, flags, outFlags);
        f->base.pMethods = f->real->pMethods ? &Methods() : nullptr;
        f->name[0] = '\0';
        if (rc == SQLITE_OK && name && f->real->pMethods) {
            std::snprintf(f->name, sizeof f->name, "%s", name);
            sqlite3_int64 size = 0;
            if (f->real->pMethods->xFileSize(f->real, &size) == SQLITE_OK) SetSize(f->name, size);
        }
        return rc;
    }

    static const sqlite3_io_methods& Methods() {
        static const sqlite3_io_methods methods = {
            3,
            [](sqlite3_file* f) { return R(f)->pMethods->xClose(R(f)); },
            [](sqlite3_file* f, void* p, int n, sqlite3_int64 at) { return R(f)->pMethods->xRead(R(f), p, n, at); },
            [](sqlite3_file* f, const void* p, int n, sqlite3_int64 at) {
                if (const int fault = NextWrite(); fault != SQLITE_OK) return fault;
                const std::string name = reinterpret_cast<File*>(f)->name;
                const long long size = std::max(SizeOf(name), static_cast<long long>(at) + n);
                if (!Fits(name, size)) return SQLITE_FULL;
                const int rc = R(f)->pMethods->xWrite(R(f), p, n, at);
                if (rc == SQLITE_OK) SetSize(name, size);
                return rc;
            },
            [](sqlite3_file* f, sqlite3_int64 size) {
                if (const int fault = NextWrite(); fault != SQLITE_OK) return fault;
                const std::string name = reinterpret_cast<File*>(f)->name;
                if (size > SizeOf(name) && !Fits(name, size)) return SQLITE_FULL;
                const int rc = R(f)->pMethods->xTruncate(R(f), size);
                if (rc == SQLITE_OK) SetSize(name, size);
                return rc;
            },
            // The tests' disk never loses its power, so a sync is only a write point here: a
            // thousand saves take no longer on a slow disk than on a fast one.
            [](sqlite3_file*, int) {
                ++Syncs;
                if (const int fault = NextWrite(); fault != SQLITE_OK && fault != SQLITE_FULL)
                    return SQLITE_IOERR_FSYNC;
                return SQLITE_OK;
            },
            [](sqlite3_file* f, sqlite3_int64* size) { return R(f)->pMethods->xFileSize(R(f), size); },
            [](sqlite3_file* f, int lock) { return R(f)->pMethods->xLock(R(f), lock); },
            [](sqlite3_file* f, int lock) { return R(f)->pMethods->xUnlock(R(f), lock); },
            [](sqlite3_file* f, int* out) { return R(f)->pMethods->xCheckReservedLock(R(f), out); },
            [](sqlite3_file* f, int op, void* arg) {
                // Size hints grow the file too.
                if (Full && (op == SQLITE_FCNTL_SIZE_HINT || op == SQLITE_FCNTL_CHUNK_SIZE)) return SQLITE_FULL;
                return R(f)->pMethods->xFileControl(R(f), op, arg);
            },
            [](sqlite3_file* f) { return R(f)->pMethods->xSectorSize(R(f)); },
            [](sqlite3_file* f) { return R(f)->pMethods->xDeviceCharacteristics(R(f)); },
            [](sqlite3_file* f, int page, int size, int extend, void volatile** out) {
                if (Full && extend) return SQLITE_FULL;
                const long long needed = (static_cast<long long>(page) + 1) * size;
                const std::string shm = ShmName(f);
                if (extend && needed > SizeOf(shm) && !Fits(shm, needed)) return SQLITE_FULL;
                const int rc = R(f)->pMethods->xShmMap(R(f), page, size, extend, out);
                if (rc == SQLITE_OK && extend && needed > SizeOf(shm)) SetSize(shm, needed);
                return rc;
            },
            [](sqlite3_file* f, int offset, int n, int flags) {
                return R(f)->pMethods->xShmLock(R(f), offset, n, flags);
            },
            [](sqlite3_file* f) { R(f)->pMethods->xShmBarrier(R(f)); },
            [](sqlite3_file* f, int deleteFlag) {
                if (deleteFlag) SetSize(ShmName(f), 0);
                return R(f)->pMethods->xShmUnmap(R(f), deleteFlag);
            },
            [](sqlite3_file* f, sqlite3_int64 at, int n, void** out) {
                return R(f)->pMethods->xFetch(R(f), at, n, out);
            },
            [](sqlite3_file* f, sqlite3_int64 at, void* p) { return R(f)->pMethods->xUnfetch(R(f), at, p); },
        };
        return methods;
    }
};

}  // namespace profiletest
