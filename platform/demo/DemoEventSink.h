#pragma once
// Receives an animation event (or any designer-wired call) and makes it visible: Pulse
// counts the call and gives the object a short scale punch (up by `punch`, back down, over
// punchDuration seconds of game time). A pulse during a running punch restarts it from the
// object's resting scale, so quick events never make the object grow.
#include <cstdint>

#include "platform/scene/Component.h"
#include "platform/tween/Tween.h"

namespace sf {

class DemoEventSink : public Component {
public:
    float punch = 0.25f;          // extra scale at the top of the punch (0.25: 125 %)
    float punchDuration = 0.3f;   // seconds, up and down
    int32_t pulses = 0;           // calls received (shown in the dump and the inspector)

    void Pulse();

    void onCreated();
    void onDeactivated();
    static void describe(TypeBuilder<DemoEventSink>& t);

private:
    Vec3 rest_{1, 1, 1};
    Tween tween_;
};

}  // namespace sf
