#pragma once
// Generation-checked links to runtime-owned things (scene objects and components).
// A Ref is an index into one process-wide slot table plus the generation the slot had when
// the Ref was taken. Index 0 is never used, so a default Ref is empty. Destroying the target
// bumps the slot's generation, and every Ref to it reads as empty from then on: a link can
// never reach a destroyed object.
#include <cstdint>
#include <functional>
#include <type_traits>

#include "platform/scene/Assert.h"

namespace sf {

class Object;

namespace detail {
struct HandleSlot {
    Object* ptr = nullptr;
    uint32_t generation = 1;
    uint32_t nextFree = 0;
};
// Table of every live runtime object. Main thread only.
struct HandleTable {
    static HandleTable& get();
    uint32_t allocate(Object* obj);  // returns index; the slot's generation is current
    void release(uint32_t index);    // bumps the generation
    Object* resolve(uint32_t index, uint32_t generation) const {
        if (index == 0 || index >= count) return nullptr;
        const HandleSlot& s = slots[index];
        return s.generation == generation ? s.ptr : nullptr;
    }
    uint32_t generationOf(uint32_t index) const { return slots[index].generation; }
    HandleSlot* slots = nullptr;
    uint32_t count = 0;
    uint32_t capacity = 0;
    uint32_t freeHead = 0;
    uint32_t live = 0;
};
}  // namespace detail

// Base of everything a Ref can point at.
class Object {
public:
    Object();
    virtual ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;
    uint32_t handleIndex() const { return handleIndex_; }
    uint32_t handleGeneration() const { return detail::HandleTable::get().generationOf(handleIndex_); }

private:
    uint32_t handleIndex_;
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
    T* get() const {
        Object* o = detail::HandleTable::get().resolve(index_, generation_);
        return static_cast<T*>(o);
    }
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
