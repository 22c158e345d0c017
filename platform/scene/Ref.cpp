#include "platform/scene/Ref.h"

#include <cstdlib>
#include <cstring>

namespace sf::detail {

HandleTable& HandleTable::get() {
    static HandleTable table;
    return table;
}

uint32_t HandleTable::allocate(Object* obj) {
    if (freeHead != 0) {
        uint32_t i = freeHead;
        freeHead = slots[i].nextFree;
        slots[i].ptr = obj;
        slots[i].nextFree = 0;
        ++live;
        return i;
    }
    if (count == 0) count = 1;  // slot 0 stays empty so that a zero Ref means "none"
    if (count >= capacity) {
        uint32_t newCap = capacity ? capacity * 2 : 4096;
        auto* n = static_cast<HandleSlot*>(std::realloc(slots, sizeof(HandleSlot) * newCap));
        SF_ASSERT(n != nullptr, "out of memory for handles");
        for (uint32_t i = capacity; i < newCap; ++i) new (&n[i]) HandleSlot();
        slots = n;
        capacity = newCap;
    }
    uint32_t i = count++;
    slots[i].ptr = obj;
    ++live;
    return i;
}

void HandleTable::release(uint32_t index) {
    HandleSlot& s = slots[index];
    s.ptr = nullptr;
    // Generation 0 is skipped so that a zeroed Ref never matches a live slot.
    if (++s.generation == 0) s.generation = 1;
    s.nextFree = freeHead;
    freeHead = index;
    --live;
}

}  // namespace sf::detail

namespace sf {
Object::Object() : handleIndex_(detail::HandleTable::get().allocate(this)) {}
Object::~Object() { detail::HandleTable::get().release(handleIndex_); }
}  // namespace sf
