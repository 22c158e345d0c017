#pragma once
// Jumps its object onto a spot with a jump tween: once when the scene starts (after `delay`
// seconds of game time, if jumpOnStart) and again whenever Jump or Restart is called. On
// landing it traces {"kind": "event", "name": "JumpLanded", "object", "position"} and runs
// onLanded (a designer-wired list: a puff of particles, a sound).
//
// Restart puts the object back where it stood when the scene started and jumps again, so a
// button can replay the jump as often as it is pressed. A missing spot does nothing. A jump in
// flight always lands (the tween belongs to the object), but an inactive or destroyed jumper
// reports nothing.
#include "platform/scene/Component.h"
#include "platform/tween/Tween.h"

namespace sf {

class DemoJumper : public Component {
public:
    Ref<SceneObject> spot;
    Vec3 spotOffset{};      // landing point from the spot's position (world axes)
    float power = 1.5f;     // units of rise of each hop
    int32_t numJumps = 1;
    float duration = 0.8f;  // seconds of the whole jump
    float delay = 0;        // seconds after the scene starts
    bool jumpOnStart = true;
    EventList onLanded;

    // From where the object stands now; a jump in flight is replaced.
    void Jump();
    // Back to the start position first.
    void Restart();
    bool jumping() const { return tween_.isActive(); }
    int landings() const { return landings_; }

    void onCreated();
    void onFirstFrame();
    static void describe(TypeBuilder<DemoJumper>& t);

private:
    void landed();

    Vec3 start_{};
    Tween tween_;
    int landings_ = 0;
};

}  // namespace sf
