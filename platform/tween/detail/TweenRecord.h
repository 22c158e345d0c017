#pragma once
// Private to the tween facility: the record behind a Tween handle and the pool that holds
// them. Records sit in fixed pages that never move, so a record (and the callback running in
// it) stays put while callbacks start new tweens.
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/scene/Ref.h"
#include "platform/tween/Ease.h"
#include "platform/tween/InlineFunction.h"
#include "platform/tween/Tween.h"
#include "platform/tween/ValueTweens.h"

namespace sf {
class Runtime;
class SceneObject;
class TweenSystem;
}

namespace sf::detail {

enum class TweenKind : uint8_t {
    Move, LocalMove,                // from/to: position (3)
    Jump, LocalJump,                // from/to: position (3); power, jumps
    Rotate, LocalRotate,            // from/to: quaternion (4), extra: end Euler angles
    RotateEuler, LocalRotateEuler,  // from/to: Euler angles (3)
    Scale,                          // from/to: local scale (3)
    Value,                          // from/to: 1, 3 or 4 floats through get / set
    Sequence,                       // children
    Interval,                       // a gap in a sequence
    Callback,                       // a call in a sequence (stored in onComplete)
};

enum class Placement : uint8_t { Append, Join };

struct TweenRecord {
    uint32_t serial = 0;  // 0 while free
    TweenKind kind = TweenKind::Move;
    Ease ease = kDefaultEase;
    LoopType loopType = LoopType::Restart;
    Placement placement = Placement::Append;
    uint8_t components = 3;   // floats in from / to
    bool started = false;     // from-value read (sequence: laid out)
    bool finished = false;    // played to its end (in a sequence: in the current loop)
    bool dead = false;        // killed, completed at top level, or owner gone
    bool relative = false;
    bool busy = false;        // inside its own step (callbacks running)
    bool completing = false;  // kill(true) from inside its own step is assigning the end
    bool fast = false;        // stepped from its ActiveTween entry, which holds its elapsed time
    TweenSystem* system = nullptr;
    Ref<Object> owner;        // empty: no owner
    double elapsed = 0;       // seconds since it began, its delay included
    double duration = 0;      // one loop (a sequence: its timeline); set through setDuration
    double invDuration = 0;   // 1 / duration, so that a step needs no division
    double startInParent = 0; // in a sequence: where its slot begins
    uint64_t madeInFrame = 0; // the frame that made it (0: made between frames); it steps from the next
    float delay = 0;
    int32_t loops = 1;        // -1: endless
    int32_t loopIndex = 0;    // sequence: the loop being played
    float from[4] = {};
    float to[4] = {};
    float extra[4] = {};      // Rotate: end Euler angles; Jump: power in [0]
    int32_t jumps = 1;
    uint32_t parent = 0;      // enclosing sequence
    uint32_t firstChild = 0, lastChild = 0, nextSibling = 0;
    uint32_t prevOwned = 0, nextOwned = 0;  // records with the same owner
    uint32_t nextFree = 0;
    uint32_t activeIndex = 0; // top level: its entry in the system's active list
    TweenCallback onUpdate;
    TweenCallback onComplete;
    ValueGetter get;
    ValueSetter set;

    void setDuration(double d) {
        duration = d > 0 ? d : 0;
        invDuration = d > 0 ? 1 / d : 0;
    }
};

// A top-level tween's entry in its system's per-frame list, in start order. While `state` is
// Fast the entry carries a copy of what a plain transform tween's step needs (and owns the
// elapsed time), so that the frame's step is a loop over these entries alone; anything that
// changes or ends the tween first hands the elapsed time back to the record (Slow).
struct ActiveTween {
    enum State : uint8_t {
        Slow,  // stepped through its record
        Fast,  // stepped from this entry
        Drop,  // moved into a sequence: the next sweep drops the entry
        Free,  // killed or completed: the next sweep frees the record
    };
    uint32_t slot = 0;
    State state = Slow;
    TweenKind kind = TweenKind::Move;
    Ease ease = kDefaultEase;
    LoopType loopType = LoopType::Restart;
    int32_t loops = 1;
    int32_t jumps = 0;
    Ref<Object> owner;
    SceneObject* target = nullptr;  // the owner, while `owner` reads as alive
    double elapsed = 0;
    double invDuration = 0;
    double playLength = 0;   // all loops, the delay not included
    float delay = 0;
    float power = 0;         // Jump: height of a hop
    float from[3] = {};
    float to[3] = {};
};

// Process-wide, main thread only (one of the few things sessions share, listed in the README):
// a handle can be checked even after the system that ran its tween is gone.
class TweenPool {
public:
    static TweenPool& get() {
        // Never freed: handles may be checked during static destruction.
        static TweenPool* pool = new TweenPool();
        return *pool;
    }
    // A cleared record with a fresh serial.
    uint32_t allocate();
    void release(uint32_t slot);
    TweenRecord& operator[](uint32_t slot) { return pages_[slot >> kPageBits][slot & kPageMask]; }
    TweenRecord* resolve(uint32_t slot, uint32_t serial) {
        if (slot == 0 || slot >= count_ || serial == 0) return nullptr;
        TweenRecord& r = (*this)[slot];
        return r.serial == serial ? &r : nullptr;
    }
    uint32_t capacity() const { return uint32_t(pages_.size()) << kPageBits; }

private:
    static constexpr uint32_t kPageBits = 8;
    static constexpr uint32_t kPageMask = (1u << kPageBits) - 1;
    std::vector<std::unique_ptr<TweenRecord[]>> pages_;
    uint32_t count_ = 1;  // slot 0 is "none"
    uint32_t freeHead_ = 0;
    uint32_t nextSerial_ = 1;
};

// The runtime's tween system; nullptr (and one line on stderr, once) if it has none.
TweenSystem* tweenSystemFor(Runtime& rt);
// The runtime of a scene object or component.
Runtime* runtimeOf(const Object& owner);

}  // namespace sf::detail
