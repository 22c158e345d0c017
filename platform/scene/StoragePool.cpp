#include "platform/scene/StoragePool.h"

#include <cstdint>
#include <vector>

// Under the address sanitizer a free block is poisoned, so that a use after destruction is
// still caught while the block waits for its next object.
#if defined(__SANITIZE_ADDRESS__)
#define SF_POOL_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define SF_POOL_ASAN 1
#endif
#endif
#ifdef SF_POOL_ASAN
#include <sanitizer/asan_interface.h>
#endif

namespace sf::detail {

namespace {

#ifdef SF_POOL_ASAN
void poison(void* p, std::size_t n) { ASAN_POISON_MEMORY_REGION(p, n); }
void unpoison(void* p, std::size_t n) { ASAN_UNPOISON_MEMORY_REGION(p, n); }
#else
void poison(void*, std::size_t) {}
void unpoison(void*, std::size_t) {}
#endif

constexpr std::size_t kGrain = 16;        // block sizes are multiples of this, and so aligned
constexpr std::size_t kLargest = 2048;    // larger blocks bypass the pool
constexpr std::size_t kClasses = kLargest / kGrain;
constexpr std::size_t kChunkBytes = 16 * 1024;

struct FreeBlock {
    FreeBlock* next;
};

struct Pool {
    FreeBlock* free[kClasses] = {};
    std::vector<void*> chunks;  // kept for the life of the process

    static std::size_t classOf(std::size_t size) { return (size + kGrain - 1) / kGrain - 1; }
    static std::size_t blockOf(std::size_t c) { return (c + 1) * kGrain; }

    // A chunk carved into blocks of class c, all onto its free list.
    void refill(std::size_t c) {
        const std::size_t block = blockOf(c);
        const std::size_t count = kChunkBytes / block > 8 ? kChunkBytes / block : 8;
        auto* chunk = static_cast<unsigned char*>(::operator new(block * count));
        chunks.push_back(chunk);
        for (std::size_t i = count; i-- > 0;) {
            auto* b = reinterpret_cast<FreeBlock*>(chunk + i * block);
            b->next = free[c];
            free[c] = b;
            poison(b, block);
        }
    }
};

Pool& pool() {
    // Never destroyed: objects may be freed during static destruction.
    static Pool* p = new Pool();
    return *p;
}

}  // namespace

void* poolAllocate(std::size_t size) {
    if (size == 0) size = 1;
    if (size > kLargest) return ::operator new(size);
    Pool& p = pool();
    const std::size_t c = Pool::classOf(size);
    if (!p.free[c]) p.refill(c);
    FreeBlock* b = p.free[c];
    unpoison(b, Pool::blockOf(c));
    p.free[c] = b->next;
    return b;
}

void poolFree(void* block, std::size_t size) noexcept {
    if (!block) return;
    if (size == 0) size = 1;
    if (size > kLargest) {
        ::operator delete(block);
        return;
    }
    Pool& p = pool();
    const std::size_t c = Pool::classOf(size);
    auto* b = static_cast<FreeBlock*>(block);
    b->next = p.free[c];
    p.free[c] = b;
    poison(b, Pool::blockOf(c));
}

}  // namespace sf::detail
