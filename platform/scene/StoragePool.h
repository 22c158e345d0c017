#pragma once
// Recycled storage for scene objects and components. Customers, items, money notes and
// products come and go all through a game; their blocks go back onto a free list of their
// size class when they are destroyed and are handed out again to the next of that size, so
// a shop in play instantiates and destroys without the heap once it has reached its peak.
//
// Process-wide and main thread only, like the Ref handle table (objects are made there).
// Blocks above the largest class come from the heap each time.
#include <cstddef>
#include <new>

namespace sf::detail {

void* poolAllocate(std::size_t size);
void poolFree(void* block, std::size_t size) noexcept;
// Tops every size class up to as many free blocks as it has in use, once a scene is built:
// what the scene then makes while it plays (customers, a money pile's notes) comes out of them
// until it holds twice what it opened with.
void poolKeepAhead();

// Under the address sanitizer, marks a recycled block free (any use of it is reported until
// it is handed out again) or in use; elsewhere nothing. For the other free lists of the scene
// (routine frames).
void poison(void* block, std::size_t size) noexcept;
void unpoison(void* block, std::size_t size) noexcept;

// Class-scope allocation functions for a type whose instances live in the pool: blocks of the
// dynamic size (the sized delete of a virtual destructor passes it). Over-aligned types get
// the heap's aligned forms.
#define SF_POOLED_STORAGE                                                                        \
    static void* operator new(std::size_t size) { return ::sf::detail::poolAllocate(size); }     \
    static void operator delete(void* p, std::size_t size) noexcept {                            \
        ::sf::detail::poolFree(p, size);                                                         \
    }                                                                                            \
    static void* operator new(std::size_t size, std::align_val_t a) { return ::operator new(size, a); } \
    static void operator delete(void* p, std::size_t size, std::align_val_t a) noexcept {       \
        (void)size;                                                                              \
        ::operator delete(p, a);                                                                 \
    }

}  // namespace sf::detail

#include <algorithm>
#include <bit>
#include <iterator>
#include <vector>

namespace sf::detail {

// Emptied vectors kept with their capacity, for the next object of the kind that gave them:
// an object made from a template fills its lists without the heap once others of its kind
// have come and gone. Kept by size (bucket b holds capacities 2^b .. 2^(b+1) - 1), so that a
// list asks for room for n and gets a buffer that has it. When none is kept, the new buffer
// comes with spares of its size, as many as that size has had made so far: a kind whose count
// keeps rising through a game (the notes of a growing money pile, a longer line of customers)
// meets the heap a few times rather than at every new high, and what is kept stays within
// twice the most that were ever in use. Main thread only.
template <class T>
class SpareVectors {
public:
    // Takes v's buffer (v is left empty); a vector that never held anything is not kept.
    static void give(std::vector<T>& v) {
        if (v.capacity() == 0) return;
        v.clear();
        bucket(floorLog2(v.capacity())).kept.push_back(std::move(v));
        v = std::vector<T>();
    }
    // v gets room for at least n, keeping what it holds: a kept buffer when there is one (its
    // old buffer is kept in turn), else a new one of the next power of two (so that it is kept
    // where a later ask for n finds it).
    static void reserve(std::vector<T>& v, std::size_t n) {
        if (n == 0 || v.capacity() >= n) return;
        const std::size_t need = std::bit_ceil(n);
        std::vector<T> spare;
        for (std::size_t b = floorLog2(need); b < kBuckets; ++b) {
            auto& l = bucket(b).kept;
            if (l.empty()) continue;
            spare = std::move(l.back());
            l.pop_back();
            break;
        }
        if (spare.capacity() == 0) spare = made(need);
        spare.assign(std::make_move_iterator(v.begin()), std::make_move_iterator(v.end()));
        give(v);
        v = std::move(spare);
    }

private:
    static constexpr std::size_t kBuckets = 40;
    struct Bucket {
        std::vector<std::vector<T>> kept;
        std::size_t made = 0;  // buffers made for this bucket so far
    };
    static std::size_t floorLog2(std::size_t c) { return std::size_t(std::bit_width(c)) - 1; }
    static Bucket& bucket(std::size_t b) {
        static auto* l = new Bucket[kBuckets];  // never freed: objects die late
        return l[b < kBuckets ? b : kBuckets - 1];
    }
    // A new buffer of capacity `need` (a power of two), its spares kept beside it.
    static std::vector<T> made(std::size_t need) {
        Bucket& k = bucket(floorLog2(need));
        const std::size_t spares = k.made;
        k.made += 1 + spares;
        // Room for every buffer of the size, so that giving them back takes nothing either.
        k.kept.reserve(k.made);
        for (std::size_t i = 0; i < spares; ++i) {
            std::vector<T> s;
            s.reserve(need);
            k.kept.push_back(std::move(s));
        }
        std::vector<T> v;
        v.reserve(need);
        return v;
    }
};

// Room for one more in a list whose length rises and falls through a game (a pile, the
// active components of a type): once the next one would fill more than half of its room, the
// room grows to four times the length. The list keeps room for twice the longest it has been,
// so one that reached its length while the shop warmed up takes nothing from the heap until
// it grows twice as long.
// `least`: the room it gets the first time, for a list that is empty until the shop is busy.
template <class T>
void roomForOneMore(std::vector<T>& v, std::size_t least = 0) {
    const std::size_t n = v.size() + 1;
    if (2 * n > v.capacity()) v.reserve(std::max(4 * n, least));
}

// A local list that borrows a kept buffer for its lifetime (a routine's snapshot of a pile).
template <class T>
struct SpareVector {
    std::vector<T> items;
    explicit SpareVector(std::size_t n = 1) { SpareVectors<T>::reserve(items, n); }
    ~SpareVector() { SpareVectors<T>::give(items); }
    SpareVector(const SpareVector&) = delete;
    SpareVector& operator=(const SpareVector&) = delete;
};

}  // namespace sf::detail
