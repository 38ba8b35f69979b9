#include "platform/core/BlockPool.h"

#include <algorithm>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#define SL_POOL_USES_HEAP 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define SL_POOL_USES_HEAP 1
#endif
#endif

namespace Engine {

// Blocks are 16-byte aligned because chunks (and blocks too large for the pool, and every block
// in sanitizer builds) come from the global new; routines keep flags in their low address bits.
static_assert(__STDCPP_DEFAULT_NEW_ALIGNMENT__ >= 16, "the block pool needs a global new aligned to 16 bytes");

#ifndef SL_POOL_USES_HEAP
namespace {

constexpr size_t kGrain = 16;
constexpr size_t kClasses = BlockPool::kMaxBlock / kGrain;
constexpr size_t kFirstChunk = 4 * 1024;
constexpr size_t kLargestChunk = 64 * 1024;

struct FreeBlock {
    FreeBlock* next;
};

struct SizeClass {
    FreeBlock* free = nullptr;
    char* cursor = nullptr;  ///< bump pointer in the newest chunk
    char* end = nullptr;
    size_t nextChunk = kFirstChunk;
};

struct Pool {
    SizeClass classes[kClasses];
    std::vector<void*> chunks;
    size_t live = 0;

    ~Pool() {
        // A block still held (a component or frame kept by something that outlives the thread)
        // must stay valid memory: the chunks are only returned when every block came back.
        if (live != 0) return;
        for (void* c : chunks) ::operator delete(c);
    }

    void* Refill(SizeClass& k, size_t blockSize) {
        size_t bytes = std::max(k.nextChunk, blockSize);
        k.nextChunk = std::min(k.nextChunk * 2, kLargestChunk);
        // The global new aligns to 16 bytes, and every block size is a multiple of 16.
        char* chunk = static_cast<char*>(::operator new(bytes));
        chunks.push_back(chunk);
        k.cursor = chunk + blockSize;
        k.end = chunk + bytes - bytes % blockSize;
        return chunk;
    }
};

Pool& ThreadPool() {
    thread_local Pool pool;
    return pool;
}

}  // namespace
#endif

bool BlockPool::Pooled() {
#ifdef SL_POOL_USES_HEAP
    return false;
#else
    return true;
#endif
}

void* BlockPool::Allocate(size_t size) {
#ifdef SL_POOL_USES_HEAP
    return ::operator new(size);
#else
    if (size == 0) size = 1;
    if (size > kMaxBlock) return ::operator new(size);
    Pool& pool = ThreadPool();
    const size_t index = (size - 1) / kGrain;
    SizeClass& k = pool.classes[index];
    ++pool.live;
    if (FreeBlock* b = k.free) {
        k.free = b->next;
        return b;
    }
    const size_t blockSize = (index + 1) * kGrain;
    if (k.cursor != k.end) {
        void* b = k.cursor;
        k.cursor += blockSize;
        return b;
    }
    return pool.Refill(k, blockSize);
#endif
}

void BlockPool::Free(void* block, size_t size) noexcept {
    if (!block) return;
#ifdef SL_POOL_USES_HEAP
    ::operator delete(block);
#else
    if (size == 0) size = 1;
    if (size > kMaxBlock) {
        ::operator delete(block);
        return;
    }
    Pool& pool = ThreadPool();
    SizeClass& k = pool.classes[(size - 1) / kGrain];
    auto* b = static_cast<FreeBlock*>(block);
    b->next = k.free;
    k.free = b;
    --pool.live;
#endif
}

}  // namespace Engine
