#pragma once
// A disk that fills up on demand: an SQLite file system over the usual one, installed as the
// default so the stores use it without knowing. While `Full` is set, writes, size changes and
// growing the shared memory fail with SQLITE_FULL, as on a disk with no room left; reads go on.
#include <sqlite3.h>

#include <atomic>

namespace profiletest {

class DiskFull {
public:
    static inline std::atomic<bool> Full{false};

    // Idempotent; the layer stays for the rest of the program (transparent while not full).
    static void Install() {
        static const bool installed = [] {
            Real() = sqlite3_vfs_find(nullptr);
            static sqlite3_vfs layer = *Real();
            layer.zName = "curlshot-disk-full";
            layer.szOsFile = static_cast<int>(sizeof(File)) + Real()->szOsFile;
            layer.xOpen = Open;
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
    };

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
        return rc;
    }

    static const sqlite3_io_methods& Methods() {
        static const sqlite3_io_methods methods = {
            3,
            [](sqlite3_file* f) { return R(f)->pMethods->xClose(R(f)); },
            [](sqlite3_file* f, void* p, int n, sqlite3_int64 at) { return R(f)->pMethods->xRead(R(f), p, n, at); },
            [](sqlite3_file* f, const void* p, int n, sqlite3_int64 at) {
                return Full ? SQLITE_FULL : R(f)->pMethods->xWrite(R(f), p, n, at);
            },
            [](sqlite3_file* f, sqlite3_int64 size) {
                return Full ? SQLITE_FULL : R(f)->pMethods->xTruncate(R(f), size);
            },
            [](sqlite3_file* f, int flags) { return R(f)->pMethods->xSync(R(f), flags); },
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
                return R(f)->pMethods->xShmMap(R(f), page, size, extend, out);
            },
            [](sqlite3_file* f, int offset, int n, int flags) {
                return R(f)->pMethods->xShmLock(R(f), offset, n, flags);
            },
            [](sqlite3_file* f) { R(f)->pMethods->xShmBarrier(R(f)); },
            [](sqlite3_file* f, int deleteFlag) { return R(f)->pMethods->xShmUnmap(R(f), deleteFlag); },
            [](sqlite3_file* f, sqlite3_int64 at, int n, void** out) {
                return R(f)->pMethods->xFetch(R(f), at, n, out);
            },
            [](sqlite3_file* f, sqlite3_int64 at, void* p) { return R(f)->pMethods->xUnfetch(R(f), at, p); },
        };
        return methods;
    }
};

}  // namespace profiletest
