#pragma once
/// Small-block allocator for the engine's most frequent allocations: components, routine states
/// and routine frames. Blocks are grouped by size (16-byte classes up to `kMaxBlock` bytes), so
/// objects of one type created one after the other sit next to each other in memory: a frame pass
/// over thousands of them streams through a few chunks instead of jumping between allocations
/// interleaved with names, transforms and vectors. A freed block goes back to its class's free
/// list and is reused by the next allocation of that size; larger sizes use the global heap.
///
/// Chunks are kept for the life of the thread, so a block stays valid memory for as long as
/// anyone holds it (a component kept alive past its World, a routine frame destroyed late). The
/// engine runs on one thread; each thread has its own pool.
/// Built with AddressSanitizer, every block comes from the global heap so that use-after-free
/// and leaks are still reported.

#include <cstddef>
#include <new>

namespace Engine {

class BlockPool {
public:
    /// Largest size served from the pool (bytes); larger requests go to the global heap.
    static constexpr size_t kMaxBlock = 1024;

    /// A block of at least `size` bytes, aligned to 16 bytes. Never null (throws bad_alloc like new).
    static void* Allocate(size_t size);
    /// Gives back a block from Allocate with the same `size`.
    static void Free(void* block, size_t size) noexcept;
    /// False in sanitizer builds, where every block is its own heap allocation.
    static bool Pooled();
};

/// Standard allocator over BlockPool, for `std::allocate_shared` (components).
template <class T>
struct PoolAllocator {
    using value_type = T;
    PoolAllocator() noexcept = default;
    template <class U>
    PoolAllocator(const PoolAllocator<U>&) noexcept {}
    T* allocate(size_t n) {
        if constexpr (alignof(T) > 16) return static_cast<T*>(::operator new(n * sizeof(T), std::align_val_t(alignof(T))));
        return static_cast<T*>(BlockPool::Allocate(n * sizeof(T)));
    }
    void deallocate(T* p, size_t n) noexcept {
        if constexpr (alignof(T) > 16) {
            ::operator delete(p, std::align_val_t(alignof(T)));
        } else {
            BlockPool::Free(p, n * sizeof(T));
        }
    }
    template <class U>
    friend bool operator==(const PoolAllocator&, const PoolAllocator<U>&) noexcept {
        return true;
    }
};

}  // namespace Engine
