#include "engine/storage/SqliteMemory.h"

#include <sqlite3.h>

#include <cstring>
#include <mutex>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/Pool.h"

namespace engine {
namespace {

void* Allocate(int bytes) { return bytes > 0 ? detail::PoolAllocateTracked(static_cast<std::size_t>(bytes)) : nullptr; }
void Free(void* p) { detail::PoolFreeTracked(p); }
int Size(void* p) { return static_cast<int>(detail::PoolTrackedSize(p)); }
void* Reallocate(void* p, int bytes) {
    if (!p) return Allocate(bytes);
    const int had = Size(p);
    if (bytes <= had) return p;  // the block's class already holds it
    void* grown = Allocate(bytes);
    if (!grown) return nullptr;
    std::memcpy(grown, p, static_cast<std::size_t>(had));
    Free(p);
    return grown;
}
// The free lists go in steps of 16 bytes; a request is rounded so SQLite can use all of it.
int Roundup(int bytes) { return (bytes + 15) & ~15; }
int Init(void*) { return SQLITE_OK; }
void Shutdown(void*) {}

}  // namespace

void UsePooledMemoryForSqlite() {
    static std::once_flag once;
    std::call_once(once, [] {
        static const sqlite3_mem_methods methods = {Allocate, Free, Reallocate, Size, Roundup, Init, Shutdown, nullptr};
        const int rc = sqlite3_config(SQLITE_CONFIG_MALLOC, &methods);
        if (rc != SQLITE_OK)
            Log::Debug(std::string("Storage: SQLite keeps its own memory (") + sqlite3_errstr(rc) + ")");
    });
}

}  // namespace engine
