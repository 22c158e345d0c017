#include "platform/scene/Ref.h"

#include <cstdlib>
#include <new>

namespace sf {

namespace detail {
namespace {
// Where Objects constructed now go: the innermost open HandleSpace::Scope, else the loose space.
uint32_t gConstructionSpace = kLooseHandleSpace;
// Spaces are handed out round the directory, so a number comes back as late as possible.
uint32_t gLastClaimed = kLooseHandleSpace;

void claim(uint32_t number) {
    HandleTable& t = gHandleSpaces[number];
    t.claimed = true;
    if (++t.serial == 0) t.serial = 1;
}

uint32_t allocate(uint32_t number, Object* obj) {
    HandleTable& t = gHandleSpaces[number];
    uint32_t slot;
    if (t.freeHead != 0) {
        slot = t.freeHead - 1;
        t.freeHead = t.slots[slot].nextFree;
        t.slots[slot].nextFree = 0;
    } else {
        SF_ASSERT(t.count <= kHandleSlotMask, "too many objects in one handle space");
        if (t.count >= t.capacity) {
            uint32_t newCap = t.capacity ? t.capacity * 2 : 1024;
            auto* n = static_cast<HandleSlot*>(std::realloc(t.slots, sizeof(HandleSlot) * newCap));
            SF_ASSERT(n != nullptr, "out of memory for handles");
            for (uint32_t i = t.capacity; i < newCap; ++i) new (&n[i]) HandleSlot{nullptr, t.epoch, 0};
            t.slots = n;
            t.capacity = newCap;
        }
        slot = t.count++;
    }
    t.slots[slot].ptr = obj;
    ++t.live;
    return (number << kHandleSlotBits) | slot;
}

void release(uint32_t index) {
    HandleTable& t = gHandleSpaces[index >> kHandleSlotBits];
    const uint32_t slot = index & kHandleSlotMask;
    HandleSlot& s = t.slots[slot];
    s.ptr = nullptr;
    // Generation 0 is skipped so that a zeroed Ref never matches a live slot.
    if (++s.generation == 0) s.generation = 1;
    s.nextFree = t.freeHead;
    t.freeHead = slot + 1;
    --t.live;
}
}  // namespace
}  // namespace detail

HandleSpace::HandleSpace() {
    using namespace detail;
    uint32_t n = gLastClaimed;
    for (uint32_t tries = 0;; ++tries) {
        SF_ASSERT(tries < kHandleSpaces, "every handle space is in use");
        n = n + 1 < kHandleSpaces ? n + 1 : kLooseHandleSpace + 1;
        if (!gHandleSpaces[n].claimed) break;
    }
    gLastClaimed = n;
    claim(n);
    number_ = n;
}

HandleSpace::~HandleSpace() {
    using namespace detail;
    HandleTable& t = gHandleSpaces[number_];
    // The next owner of this number starts above every generation a Ref may still hold.
    uint32_t top = t.epoch;
    for (uint32_t i = 0; i < t.count; ++i)
        if (t.slots[i].generation >= top) top = t.slots[i].generation + 1;
    std::free(t.slots);
    const uint32_t serial = t.serial;
    t = HandleTable{};
    t.serial = serial;  // an object still alive from this claim sees the space has gone
    t.epoch = top == 0 ? 1 : top;
    if (gConstructionSpace == number_) gConstructionSpace = kLooseHandleSpace;
}

HandleSpace::Scope::Scope(const HandleSpace& space) : previous_(detail::gConstructionSpace) {
    detail::gConstructionSpace = space.number();
}
HandleSpace::Scope::~Scope() { detail::gConstructionSpace = previous_; }

Object::Object() {
    const uint32_t space = detail::gConstructionSpace;
    // The loose space is claimed on first use and never given back (Objects may be freed
    // during static destruction).
    if (!detail::gHandleSpaces[space].claimed) detail::claim(space);
    handleIndex_ = detail::allocate(space, this);
    spaceSerial_ = detail::gHandleSpaces[space].serial;
}

Object::~Object() {
    const detail::HandleTable& t = detail::gHandleSpaces[handleIndex_ >> detail::kHandleSlotBits];
    // A space whose owner went first has already forgotten this object.
    if (t.claimed && t.serial == spaceSerial_) detail::release(handleIndex_);
}

}  // namespace sf
