#pragma once
// Tweens: a property of a scene object (or any value reached through a getter and a setter)
// runs from where it stands to an end value over a duration, shaped by an easing curve.
//
// Rules the game relies on:
//  - The from-value is read when the tween starts playing, after its delay, so a new tween
//    on a property takes it from where it stands.
//  - The last step assigns the end value itself, not an eased approximation of it.
//  - Each tween has an owner (the object it moves, or the owner passed to a value tween).
//    When the owner is destroyed the tween dies silently: no callback is called.
//  - A tween started outside the tween step (in onFrame, a routine, a timer, ...) is advanced
//    in the same frame's tween step by that whole frame's duration. A tween started inside
//    the tween step (from a tween callback) is first advanced in the next frame.
//  - Callbacks run in the tween step: onUpdate after each step that set a value (the last
//    one included), then onComplete. Killing any tween, the running one included, from a
//    callback is safe.
//  - Completion allows for float rounding of accumulated frame durations: a 0.5 s tween
//    at 60 frames per second ends on frame 30.
//  - Tweens keep running while their object is inactive; game time scale applies.
//  - When no ease is named the tween uses OutQuad (kDefaultEase).
#include <cstdint>

#include "platform/scene/TypeInfo.h"
#include "platform/tween/Ease.h"
#include "platform/tween/InlineFunction.h"

namespace sf {

enum class LoopType : int32_t {
    Restart,      // each loop runs from the start value to the end value again
    Yoyo,         // every second loop runs backwards
    Incremental,  // each loop continues from where the previous one ended
};

template <>
struct EnumNames<LoopType> {
    static std::vector<std::pair<std::string, int>> values();
};

// Captures up to 48 bytes are stored without a heap allocation (see InlineFunction).
using TweenCallback = InlineFunction<void()>;

// Designer-set tween parameters, a record for content fields:
//   "jump": {"duration": 0.4, "ease": "OutQuad", "delay": 0, "loops": 1, "loopType": "Restart"}
struct TweenSettings {
    float duration = 0.3f;  // seconds of one loop
    Ease ease = kDefaultEase;
    float delay = 0;        // seconds before the tween starts playing
    int loops = 1;          // -1: endless
    LoopType loopType = LoopType::Restart;

    static void describe(TypeBuilder<TweenSettings>& t) {
        t.field<&TweenSettings::duration>("duration");
        t.field<&TweenSettings::ease>("ease");
        t.field<&TweenSettings::delay>("delay");
        t.field<&TweenSettings::loops>("loops");
        t.field<&TweenSettings::loopType>("loopType");
    }
};

// Handle to a running tween or sequence. Generation-checked: once the tween has completed or
// was killed (or its owner destroyed) the handle reads as inactive and every call on it does
// nothing, even after its slot was reused. A default handle (id 0) is "none".
// The setters return the handle, so they chain: moveTo(o, p, 0.3f).setEase(Ease::OutBack);
// they take effect at the next step (set the delay before the tween starts, of course).
class Tween {
public:
    Tween() = default;

    // Waiting for its delay or playing. False once completed, killed, or its owner is gone.
    // A tween inside a sequence is active until it has played its part of the current loop.
    bool isActive() const;
    explicit operator bool() const { return isActive(); }

    // Stops the tween. complete = true first jumps to the end value and calls the update and
    // completion callbacks as its last step would (an endless tween ends on the end value of
    // one run; a sequence completes its remaining children in order). Called from inside the
    // tween's own step (its update callback, its setter, a child's callback) it assigns the
    // end value and calls only the completion callback.
    void kill(bool complete = false);

    Tween& onComplete(TweenCallback fn);
    Tween& onUpdate(TweenCallback fn);
    Tween& setEase(Ease ease);
    Tween& setDelay(float seconds);
    // loops >= 1, or -1 for endless. Sequences loop with Restart only; the other types act
    // as Restart on a sequence.
    Tween& setLoops(int loops, LoopType type = LoopType::Restart);
    // The end value is an offset from the start value (for rotations: Euler degrees turned
    // further in the object's own frame).
    Tween& setRelative(bool relative = true);
    Tween& setDuration(float seconds);
    // Duration, ease, delay and loops in one go.
    Tween& apply(const TweenSettings& settings);

    // Seconds of one loop (for a sequence: its timeline as laid out now). 0 when inactive.
    float duration() const;

    uint64_t id() const { return (uint64_t(serial_) << 32) | slot_; }
    static Tween fromId(uint64_t id) { return Tween(uint32_t(id & 0xffffffffu), uint32_t(id >> 32)); }
    friend bool operator==(const Tween& a, const Tween& b) { return a.id() == b.id(); }

protected:
    Tween(uint32_t slot, uint32_t serial) : slot_(slot), serial_(serial) {}
    uint32_t slot_ = 0;
    uint32_t serial_ = 0;
};

}  // namespace sf
