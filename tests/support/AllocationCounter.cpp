#include "tests/support/AllocationCounter.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <new>

namespace {
std::atomic<long> gAllocations{0};
std::atomic<sf::test::AllocationHook> gHook{nullptr};
thread_local bool tInHook = false;

void count(std::size_t n) {
    gAllocations.fetch_add(1, std::memory_order_relaxed);
    if (sf::test::AllocationHook hook = gHook.load(std::memory_order_relaxed); hook && !tInHook) {
        tInHook = true;
        hook(n);
        tInHook = false;
    }
}

void* counted(std::size_t n) {
    count(n);
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void* countedAligned(std::size_t n, std::align_val_t a) {
    count(n);
    const std::size_t align = std::max(sizeof(void*), std::size_t(a));
    if (void* p = std::aligned_alloc(align, (n + align - 1) / align * align)) return p;
    throw std::bad_alloc();
}
}  // namespace

long sf::test::allocationCount() { return gAllocations.load(std::memory_order_relaxed); }
void sf::test::setAllocationHook(AllocationHook hook) { gHook.store(hook, std::memory_order_relaxed); }
void* sf::test::countedMalloc(std::size_t n) {
    count(n);
    return std::malloc(n);
}

// The replacements pair malloc with free on purpose; this operator new is the one behind
// every operator delete of the program.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

void* operator new(std::size_t n) { return counted(n); }
void* operator new[](std::size_t n) { return counted(n); }
void* operator new(std::size_t n, std::align_val_t a) { return countedAligned(n, a); }
void* operator new[](std::size_t n, std::align_val_t a) { return countedAligned(n, a); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }

// The nothrow forms too (std::stable_sort's temporary buffer takes one): left to the library,
// they would hand out memory that the operator delete above gives to free.
void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
    count(n);
    return std::malloc(n ? n : 1);
}
void* operator new[](std::size_t n, const std::nothrow_t& t) noexcept { return operator new(n, t); }
void* operator new(std::size_t n, std::align_val_t a, const std::nothrow_t&) noexcept {
    count(n);
    const std::size_t align = std::max(sizeof(void*), std::size_t(a));
    return std::aligned_alloc(align, (n + align - 1) / align * align);
}
void* operator new[](std::size_t n, std::align_val_t a, const std::nothrow_t& t) noexcept {
    return operator new(n, a, t);
}
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept { std::free(p); }
