#pragma once
// Free lists by size for the engine's small objects that come and go in numbers: scene
// objects, components and their life tokens. Building a level makes a few hundred of them and
// the next level's build takes the same blocks back, so play does not go to the heap for them.
// Blocks are kept for the process's lifetime; a list grows a chunk at a time from the heap.
// Under AddressSanitizer every block goes to the heap as usual, so a use after destruction is
// still caught.
#include <cstddef>
#include <new>

namespace engine::detail {

void* PoolAllocate(std::size_t bytes);
void PoolFree(void* p, std::size_t bytes) noexcept;

// The same lists for libraries that free a block without saying its size (Bullet's and
// SQLite's allocators): each block carries its size just before it. Rebuilding a level or
// saving the profile then takes back the blocks the last one gave up.
void* PoolAllocateTracked(std::size_t bytes);
void PoolFreeTracked(void* p) noexcept;
// What a tracked block can hold.
std::size_t PoolTrackedSize(const void* p) noexcept;

// For allocate_shared: the control block with its object is one pooled block.
template <class T>
struct PoolAllocator {
    using value_type = T;
    PoolAllocator() = default;
    template <class U>
    PoolAllocator(const PoolAllocator<U>&) noexcept {}
    T* allocate(std::size_t n) { return static_cast<T*>(PoolAllocate(n * sizeof(T))); }
    void deallocate(T* p, std::size_t n) noexcept { PoolFree(p, n * sizeof(T)); }
    template <class U>
    bool operator==(const PoolAllocator<U>&) const noexcept {
        return true;
    }
};

}  // namespace engine::detail
