#include "platform/scene/StoragePool.h"

#include <algorithm>
#include <cstdint>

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

#ifdef SF_POOL_ASAN
void poison(void* p, std::size_t n) noexcept { ASAN_POISON_MEMORY_REGION(p, n); }
void unpoison(void* p, std::size_t n) noexcept { ASAN_UNPOISON_MEMORY_REGION(p, n); }
#else
void poison(void*, std::size_t) noexcept {}
void unpoison(void*, std::size_t) noexcept {}
#endif

namespace {

constexpr std::size_t kGrain = 16;        // block sizes are multiples of this, and so aligned
constexpr std::size_t kLargest = 2048;    // larger blocks bypass the pool
constexpr std::size_t kClasses = kLargest / kGrain;
constexpr std::size_t kChunkBytes = 64 * 1024;

struct FreeBlock {
    FreeBlock* next;
};

// Chunks are chained through a header in front of their blocks (kGrain bytes, so the blocks
// stay aligned), so that keeping them takes nothing from the heap.
struct Chunk {
    Chunk* next;
};
static_assert(sizeof(Chunk) <= kGrain);

struct Pool {
    FreeBlock* free[kClasses] = {};
    std::size_t made[kClasses] = {};  // blocks carved so far, per class
    std::size_t used[kClasses] = {};  // blocks handed out now, per class
    Chunk* chunks = nullptr;          // kept for the life of the process

    static std::size_t classOf(std::size_t size) { return (size + kGrain - 1) / kGrain - 1; }
    static std::size_t blockOf(std::size_t c) { return (c + 1) * kGrain; }

    // A chunk carved into blocks of class c, all onto its free list: a chunk's worth (at
    // least 64 blocks) at first, then as many as the class has so far, so that a kind whose
    // count keeps rising (the notes of a money pile that grows all game) comes back for memory
    // a few times, not at every new high.
    void refill(std::size_t c) {
        carve(c, std::max({kChunkBytes / blockOf(c), std::size_t(64), made[c]}));
    }
    void carve(std::size_t c, std::size_t count) {
        const std::size_t block = blockOf(c);
        auto* raw = static_cast<unsigned char*>(::operator new(kGrain + block * count));
        auto* chunk = reinterpret_cast<Chunk*>(raw);
        chunk->next = chunks;
        chunks = chunk;
        made[c] += count;
        unsigned char* first = raw + kGrain;
        for (std::size_t i = count; i-- > 0;) {
            auto* b = reinterpret_cast<FreeBlock*>(first + i * block);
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
    ++p.used[c];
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
    --p.used[c];
}

void poolKeepAhead() {
    Pool& p = pool();
    for (std::size_t c = 0; c < kClasses; ++c) {
        const std::size_t spare = p.made[c] - p.used[c];
        if (p.used[c] > spare) p.carve(c, p.used[c] - spare);
    }
}

}  // namespace sf::detail
