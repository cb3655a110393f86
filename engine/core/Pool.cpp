/*
 * Serves small allocations from free lists, one for each size in 16-byte steps up to 1024 bytes.
 * PoolAllocate pops a block, cutting a chunk of 32 when its list is empty, and PoolFree pushes it
 * back. Chunks are kept for reuse, never returned to the heap, and one mutex guards the lists.
 */
#include "engine/core/Pool.h"

#include <array>
#include <mutex>

namespace engine::detail {
namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kPooled = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kPooled = false;
#else
constexpr bool kPooled = true;
#endif
#else
constexpr bool kPooled = true;
#endif

constexpr std::size_t kGrain = 16;  // the heap's own alignment: every block keeps it
constexpr std::size_t kLargest = 1024;
constexpr std::size_t kBlocksPerChunk = 32;

struct FreeBlock {
    FreeBlock* next;
};

struct Pools {
    std::mutex mutex;
    std::array<FreeBlock*, kLargest / kGrain + 1> free{};
};

Pools& ThePools() {
    static Pools* pools = new Pools();  // outlives every object freed at exit
    return *pools;
}

// Rounds up: 1 to 16 bytes give class 1, 17 gives 2 and 1024 gives 64.
std::size_t ClassOf(std::size_t bytes) { return (bytes + kGrain - 1) / kGrain; }

}  // namespace

void* PoolAllocate(std::size_t bytes) {
    if (!kPooled || bytes == 0 || bytes > kLargest) return ::operator new(bytes);
    const std::size_t c = ClassOf(bytes);
    Pools& pools = ThePools();
    std::lock_guard lock(pools.mutex);
    if (!pools.free[c]) {
        const std::size_t size = c * kGrain;
        auto* chunk = static_cast<unsigned char*>(::operator new(size * kBlocksPerChunk));
        // Pushed from the end, so a new chunk's blocks are handed out in rising address order.
        for (std::size_t i = kBlocksPerChunk; i-- > 0;) {
            auto* block = reinterpret_cast<FreeBlock*>(chunk + i * size);
            block->next = pools.free[c];
            pools.free[c] = block;
        }
    }
    FreeBlock* block = pools.free[c];
    pools.free[c] = block->next;
    return block;
}

// bytes must be the size passed to PoolAllocate, since it picks the list or the heap.
void PoolFree(void* p, std::size_t bytes) noexcept {
    if (!p) return;
    if (!kPooled || bytes == 0 || bytes > kLargest) {
        ::operator delete(p);
        return;
    }
    const std::size_t c = ClassOf(bytes);
    Pools& pools = ThePools();
    std::lock_guard lock(pools.mutex);
    auto* block = static_cast<FreeBlock*>(p);
    block->next = pools.free[c];
    pools.free[c] = block;
}

}  // namespace engine::detail
