/*
 * Backs global new and delete with malloc and free, raising one shared atomic count on each new.
 */
#include "tests/platform/nav/AllocationCounter.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {
std::atomic<long> gAllocations{0};
}

void* operator new(std::size_t n) {
    ++gAllocations;
    // malloc(0) may return null, which would end in bad_alloc, so a zero size asks for one byte.
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace sf::nav::test {

long allocationCount() { return gAllocations.load(); }

}  // namespace sf::nav::test
