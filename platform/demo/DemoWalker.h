#pragma once
// Walks a CharacterController on the same object with the on-screen joystick: stick right is
// world +x, stick up is world +z (away from a camera behind the scene), at `speed` units per
// second for a full deflection. Gravity keeps the body on the floor; the object turns to face
// where it walks. Without a joystick link it uses the first Joystick of the runtime, and
// without any Joystick it reads the run's stick (keys, input script) directly.
#include "platform/scene/Component.h"

namespace sf {

class Joystick;

class DemoWalker : public Component {
public:
    float speed = 4;        // units/s at full stick
    float gravity = 9.81f;  // units/s^2 pulling down while not grounded
    float turnSpeed = 720;  // degrees/s towards the walking direction; <= 0: no turning
    Ref<Joystick> joystick;

    // The stick this frame (dead zone applied), x right, y up.
    Vec2 stick();

    void onFrame();
    static void describe(TypeBuilder<DemoWalker>& t);

private:
    float fallSpeed_ = 0;  // units/s, downwards
};

}  // namespace sf
