/*
 * Turns the stick into a CharacterController move and a turn about y each frame. stick picks the
 * input source, and onFrame then updates the fall speed, moves the body and turns the object, in
 * that order.
 */
#include "platform/demo/DemoWalker.h"

#include <algorithm>
#include <cmath>

#include "platform/input/Joystick.h"
#include "platform/scene/Runtime.h"
#include "platform/world/CharacterController.h"

namespace sf {

namespace {
// Signed smallest angle from a to b, degrees.
float deltaAngle(float a, float b) {
    // From 350 to 10: 200 after fmod, then 20. fmod keeps the sign of a negative sum, so 800 to 0
    // gives -440, which the next line lifts to -80.
    float d = std::fmod(b - a + 540.f, 360.f) - 180.f;
    return d < -180.f ? d + 360.f : d;
}
}  // namespace

Vec2 DemoWalker::stick() {
    Joystick* j = joystick.get();
    if (!j) j = runtime().findFirst<Joystick>();
    // A disabled joystick falls through to the run's stick as well.
    if (j && j->isActiveAndEnabled()) return j->Direction();
    const InputState& in = runtime().input();
    if (!in.stickOverride) return {};
    Vec2 s = in.stick;
    const float l = s.length();
    // Caps the length at 1, so (1, 1) is no faster than a straight push.
    return l > 1.f ? s / l : s;
}

void DemoWalker::onFrame() {
    auto* body = getComponent<CharacterController>();
    if (!body) return;
    const float dt = runtime().deltaTime();
    const Vec2 s = stick();
    // Falling speed is capped at 50 units/s and starts from zero after each landing.
    fallSpeed_ = body->isGrounded() ? 0.f : std::min(fallSpeed_ + gravity * dt, 50.f);
    // A small downward push even when grounded keeps the controller touching the floor.
    const Vec3 motion{s.x * speed * dt, -(fallSpeed_ + 0.5f) * dt, s.y * speed * dt};
    body->Move(motion);
    if (turnSpeed > 0 && s.length() > 0) {
        SceneObject& o = object();
        // atan2(x, z) measures from +z: stick up gives 0, stick right 90.
        const float target = std::atan2(s.x, s.y) * 57.2957795f;
        const float now = o.eulerAngles().y;
        const float d = deltaAngle(now, target);
        const float step = turnSpeed * dt;
        o.setEulerAngles({0, now + std::clamp(d, -step, step), 0});
    }
}

void DemoWalker::describe(TypeBuilder<DemoWalker>& t) {
    t.field<&DemoWalker::speed>("speed");
    t.field<&DemoWalker::gravity>("gravity");
    t.field<&DemoWalker::turnSpeed>("turnSpeed");
    t.field<&DemoWalker::joystick>("joystick");
}

}  // namespace sf
