#pragma once
// Generation-checked links to runtime-owned things (scene objects, components, templates and
// data assets).
//
// Every such thing has a slot in the handle space of whoever made it: each runtime has one
// for its objects and components, each content library one for its templates and assets.
// A Ref is 8 bytes: the space's number and the slot in one 32-bit index, plus the generation
// the slot had when the Ref was taken. Destroying the target bumps the slot's generation, so
// every Ref to it reads as empty from then on: a link can never reach a destroyed object.
// Since a Ref names its space, a Ref minted in one session never reaches another session's
// object, whatever that session allocates; a space whose owner is gone reads as empty, and a
// space number used again starts its generations above every one handed out before.
//
// What stays process-wide here is the directory of spaces (kHandleSpaces entries, numbered in
// the Ref itself, so that a lookup is two loads and a compare with no call) and the loose
// space for things built outside any runtime or library (an asset a test makes by hand).
// Main thread only.
#include <cstdint>
#include <functional>
#include <type_traits>

#include "platform/scene/Assert.h"

namespace sf {

class Object;

namespace detail {
constexpr uint32_t kHandleSlotBits = 24;
constexpr uint32_t kHandleSlotMask = (1u << kHandleSlotBits) - 1;
constexpr uint32_t kHandleSpaces = 1u << (32 - kHandleSlotBits);
// Space 0 is never claimed, so a zero index (a default Ref) always misses.
constexpr uint32_t kLooseHandleSpace = 1;

struct HandleSlot {
    Object* ptr = nullptr;
    uint32_t generation = 1;
    uint32_t nextFree = 0;
};

// One space's slots. `count` is 0 while nobody owns the space, so every lookup misses.
struct HandleTable {
    HandleSlot* slots = nullptr;
    uint32_t count = 0;
    uint32_t capacity = 0;
    uint32_t freeHead = 0;  // slot + 1 of the first free slot, 0 for none
    uint32_t live = 0;
    uint32_t serial = 0;    // bumped by every claim, so an object outliving its space is told
    uint32_t epoch = 1;     // generation of fresh slots: above any the space handed out before
    bool claimed = false;
};

inline HandleTable gHandleSpaces[kHandleSpaces];

inline Object* resolveHandle(uint32_t index, uint32_t generation) {
    const HandleTable& t = gHandleSpaces[index >> kHandleSlotBits];
    const uint32_t slot = index & kHandleSlotMask;
    if (slot >= t.count) return nullptr;
    const HandleSlot& s = t.slots[slot];
    return s.generation == generation ? s.ptr : nullptr;
}
inline uint32_t handleGenerationOf(uint32_t index) {
    const HandleTable& t = gHandleSpaces[index >> kHandleSlotBits];
    const uint32_t slot = index & kHandleSlotMask;
    return slot < t.count ? t.slots[slot].generation : 0;
}
}  // namespace detail

// A handle space of one owner (a runtime, a content library). While a HandleSpace::Scope of
// it is open, every Object constructed goes into it; outside any scope, into the loose space.
class HandleSpace {
public:
    HandleSpace();
    // Objects still in the space afterwards read as empty through every Ref and leave quietly.
    ~HandleSpace();
    HandleSpace(const HandleSpace&) = delete;
    HandleSpace& operator=(const HandleSpace&) = delete;
    uint32_t number() const { return number_; }
    // Objects in the space now.
    uint32_t liveCount() const { return detail::gHandleSpaces[number_].live; }

    class Scope {
    public:
        explicit Scope(const HandleSpace& space);
        ~Scope();
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        uint32_t previous_;
    };

private:
    uint32_t number_;
};

// Base of everything a Ref can point at.
class Object {
public:
    Object();
    virtual ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;
    uint32_t handleIndex() const { return handleIndex_; }
    uint32_t handleGeneration() const { return detail::handleGenerationOf(handleIndex_); }

private:
    uint32_t handleIndex_;
    uint32_t spaceSerial_;  // the claim of the space it was made in (in the padding after the index)
};

template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(const T* target) {
        if (target) {
            index_ = target->handleIndex();
            generation_ = target->handleGeneration();
        }
    }
    Ref(const T& target) : Ref(&target) {}
    template <class U, class = std::enable_if_t<std::is_base_of_v<T, U> && !std::is_same_v<T, U>>>
    Ref(const Ref<U>& other) : index_(other.index()), generation_(other.generation()) {}

    // The target, or nullptr once it has been destroyed. Valid within the current call only.
    T* get() const { return static_cast<T*>(detail::resolveHandle(index_, generation_)); }
    T* operator->() const {
        T* p = get();
        SF_ASSERT(p != nullptr, "use of an empty or destroyed Ref");
        return p;
    }
    T& operator*() const { return *operator->(); }
    explicit operator bool() const { return get() != nullptr; }
    bool alive() const { return get() != nullptr; }
    bool empty() const { return index_ == 0; }
    void reset() { index_ = 0; generation_ = 0; }

    uint32_t index() const { return index_; }
    uint32_t generation() const { return generation_; }
    uint64_t id() const { return (uint64_t(generation_) << 32) | index_; }
    static Ref fromId(uint64_t id) {
        Ref r;
        r.index_ = uint32_t(id & 0xffffffffu);
        r.generation_ = uint32_t(id >> 32);
        return r;
    }
    // Downcast; empty when the target is not a U.
    template <class U>
    Ref<U> as() const {
        return Ref<U>(dynamic_cast<U*>(get()));
    }

    friend bool operator==(const Ref& a, const Ref& b) {
        return a.index_ == b.index_ && a.generation_ == b.generation_;
    }
    friend bool operator==(const Ref& a, const T* b) { return a.get() == b; }

private:
    uint32_t index_ = 0;
    uint32_t generation_ = 0;
};

}  // namespace sf

template <class T>
struct std::hash<sf::Ref<T>> {
    size_t operator()(const sf::Ref<T>& r) const noexcept { return std::hash<uint64_t>()(r.id()); }
};
