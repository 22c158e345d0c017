#pragma once
// Counts every heap allocation of the program it is linked into, so that a test or benchmark
// can show that a steady-state frame stays off the heap: take allocationCount() before and
// after and compare. Linking sf_alloc_counter replaces the global operator new and delete
// (all forms), so a program that links it must not replace them itself.
#include <cstddef>

namespace sf::test {

long allocationCount();
// Called with the size of every counted allocation while set (nullptr: none), outside any
// allocation the hook itself makes; for finding where a frame allocates (a backtrace each).
using AllocationHook = void (*)(std::size_t size);
void setAllocationHook(AllocationHook hook);
// malloc that counts, for libraries with their own allocator hooks (Bullet's).
void* countedMalloc(std::size_t size);

}  // namespace sf::test
