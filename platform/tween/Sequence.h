#pragma once
// A timeline of tweens, intervals and callbacks that plays as one tween. Build it in one go
// before it starts playing (the frame it is created in): appending to a sequence that has
// started, or appending a tween that has already been advanced or sits in another sequence,
// is a programming error (SF_ASSERT).
//
//   Sequence s = makeSequence(item);
//   s.append(jumpTo(item, pile, 1.0f, 1, 0.4f))
//    .join(rotateTo(item, {0, 90, 0}, 0.4f))   // alongside the jump
//    .appendInterval(0.1f)
//    .appendCallback([this] { itemLanded(); });
//
// The sequence owns its children: they play only as part of it, die with it, and a child
// whose own target is destroyed drops out silently while the rest plays on. A child's delay
// and loops (finite; endless counts as one loop) are part of its slot on the timeline.
// Children that reach their point in the same step run in the order they were added. Each
// child keeps its own ease; the sequence's own ease is not used.
#include "platform/tween/Tween.h"

namespace sf {

class Object;
class Runtime;

class Sequence : public Tween {
public:
    Sequence() = default;

    // Places the tween at the end of the timeline.
    Sequence& append(Tween tween);
    // Places the tween at the start of the previously appended item, to run alongside it.
    Sequence& join(Tween tween);
    // Adds `seconds` of nothing at the end of the timeline.
    Sequence& appendInterval(float seconds);
    // Calls fn when the timeline reaches its end as it is now.
    Sequence& appendCallback(TweenCallback fn);

    static Sequence fromId(uint64_t id) { return Sequence(uint32_t(id & 0xffffffffu), uint32_t(id >> 32)); }

private:
    Sequence(uint32_t slot, uint32_t serial) : Tween(slot, serial) {}
};

// A sequence that dies silently with `owner` (any scene object or component).
Sequence makeSequence(const Object& owner);
// A sequence without an owner; it lives until it completes or is killed.
Sequence makeSequence(Runtime& rt);

}  // namespace sf
