/*
 * Serves memory from free lists kept by size, and goes to the heap when a list is empty or the
 * size is outside the pooled range. Requests up to 1024 bytes round up to a multiple of 16 and are
 * cut from chunks of 32 blocks; larger ones up to 64 KiB round up to a power of two. The byte
 * count alone picks the list, so a block must be freed with the size it was allocated with. The
 * tracked functions store that size in front of the block for callers that cannot supply it. One
 * mutex guards all the lists.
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

// The link sits in the free block's own first bytes, so a list needs no memory of its own.
struct FreeBlock {
    FreeBlock* next;
};

// Larger blocks (a statement's parser, a database page) in powers of two up to this, one at a
// time: few of them live at once.
constexpr std::size_t kLargestBig = 64 * 1024;
constexpr int kBigClasses = 7;  // 2 KiB, 4 KiB, ... 64 KiB

struct Pools {
    std::mutex mutex;
    std::array<FreeBlock*, kLargest / kGrain + 1> free{};
    std::array<FreeBlock*, kBigClasses> big{};
};

Pools& ThePools() {
    static Pools* pools = new Pools();  // outlives every object freed at exit
    return *pools;
}

// 1 to 16 bytes give class 1, 17 give (17 + 15) / 16 = 2, a 32-byte block.
std::size_t ClassOf(std::size_t bytes) { return (bytes + kGrain - 1) / kGrain; }

int BigClassOf(std::size_t bytes) {
    int c = 0;
    // For 3000 bytes, 2048 is too small and 4096 fits, so the class is 1.
    for (std::size_t size = 2 * kLargest; size < bytes; size *= 2) ++c;
    return c;
}

void* BigAllocate(std::size_t bytes) {
    const int c = BigClassOf(bytes);
    Pools& pools = ThePools();
    {
        std::lock_guard lock(pools.mutex);
        if (FreeBlock* block = pools.big[c]) {
            pools.big[c] = block->next;
            return block;
        }
    }
    // The lock is already released here. The block gets its class's full size, not just `bytes`,
    // so a later request of that class can reuse it.
    return ::operator new((2 * kLargest) << c);
}

void BigFree(void* p, std::size_t bytes) noexcept {
    const int c = BigClassOf(bytes);
    Pools& pools = ThePools();
    std::lock_guard lock(pools.mutex);
    auto* block = static_cast<FreeBlock*>(p);
    block->next = pools.big[c];
    pools.big[c] = block;
}

}  // namespace

void* PoolAllocate(std::size_t bytes) {
    if (kPooled && bytes > kLargest && bytes <= kLargestBig) return BigAllocate(bytes);
    if (!kPooled || bytes == 0 || bytes > kLargest) return ::operator new(bytes);
    const std::size_t c = ClassOf(bytes);
    Pools& pools = ThePools();
    std::lock_guard lock(pools.mutex);
    if (!pools.free[c]) {
        const std::size_t size = c * kGrain;
        auto* chunk = static_cast<unsigned char*>(::operator new(size * kBlocksPerChunk));
        // Filling from the last block down leaves the lowest address at the head, so a new chunk
        // is handed out in address order.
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

void PoolFree(void* p, std::size_t bytes) noexcept {
    if (!p) return;
    if (kPooled && bytes > kLargest && bytes <= kLargestBig) {
        BigFree(p, bytes);
        return;
    }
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

// A tracked block: a header of one grain holding the block's size, then the caller's bytes,
// so the heap's alignment holds for them too.
void* PoolAllocateTracked(std::size_t bytes) {
    // For 100 bytes the header records 116, the size PoolFree needs to find the same list again.
    const std::size_t total = bytes + kGrain;
    auto* block = static_cast<unsigned char*>(PoolAllocate(total));
    *reinterpret_cast<std::size_t*>(block) = total;
    return block + kGrain;
}

void PoolFreeTracked(void* p) noexcept {
    if (!p) return;
    unsigned char* block = static_cast<unsigned char*>(p) - kGrain;
    PoolFree(block, *reinterpret_cast<const std::size_t*>(block));
}

std::size_t PoolTrackedSize(const void* p) noexcept {
    if (!p) return 0;
    return *reinterpret_cast<const std::size_t*>(static_cast<const unsigned char*>(p) - kGrain) - kGrain;
}

}  // namespace engine::detail
