/*
 * Turns calls such as moveTo or rotateTo into tween records owned by the object they move. Every
 * path goes through start, which creates the record and stores the end value; jumps and
 * shortest-arc rotations then add their own fields. The start value is not read here but in
 * TweenSystem::begin, once the delay has passed. Without a tween system the caller gets an empty
 * handle, on which further setters do nothing.
 */
#include "platform/tween/TransformTweens.h"

#include <algorithm>

#include "platform/tween/TweenSystem.h"
#include "platform/tween/detail/TweenRecord.h"

namespace sf {

using detail::TweenKind;
using detail::TweenRecord;

namespace {

// A record for obj with `to` set to v (3 floats), or none when the runtime has no tweens.
TweenRecord* start(SceneObject& obj, TweenKind kind, Vec3 v, float duration, uint32_t& slot) {
    TweenSystem* sys = detail::tweenSystemFor(obj.runtime());
    if (!sys) return nullptr;
    slot = sys->createRecord(kind, &obj, duration);
    TweenRecord& r = TweenSystem::record(slot);
    r.components = 3;
    r.to[0] = v.x, r.to[1] = v.y, r.to[2] = v.z;
    return &r;
}

Tween vectorTween(SceneObject& obj, TweenKind kind, Vec3 end, float duration) {
    uint32_t slot = 0;
    // slot is written only when start succeeds, so the handle must not be built from it otherwise.
    return start(obj, kind, end, duration, slot) ? TweenSystem::handle(slot) : Tween();
}

Tween jump(SceneObject& obj, TweenKind kind, Vec3 end, float power, int numJumps, float duration) {
    uint32_t slot = 0;
    TweenRecord* r = start(obj, kind, end, duration, slot);
    if (!r) return {};
    r->extra[0] = power;
    // hopAt multiplies the linear fraction by this count. With power 1 and 2 jumps, a quarter of
    // the way gives hop 0.5 and a height of 1 * 4 * 0.5 * 0.5 = 1. At 0 the path stays straight.
    r->jumps = std::max(0, numJumps);
    return TweenSystem::handle(slot);
}

Tween rotate(SceneObject& obj, bool local, Vec3 euler, float duration, RotateMode mode) {
    uint32_t slot = 0;
    // Euler angles blend as three plain numbers, so 0 to 360 passes 180 halfway; as quaternions
    // both ends would be the same orientation and nothing would turn.
    if (mode == RotateMode::Euler)
        return vectorTween(obj, local ? TweenKind::LocalRotateEuler : TweenKind::RotateEuler, euler, duration);
    TweenRecord* r = start(obj, local ? TweenKind::LocalRotate : TweenKind::Rotate, euler, duration, slot);
    if (!r) return {};
    // `to` holds the end orientation, `extra` the angles as named (relative: the turn).
    Quat q = Quat::euler(euler);
    // Replaces the three angles start stored with a quaternion, so all four floats count.
    r->components = 4;
    r->to[0] = q.x, r->to[1] = q.y, r->to[2] = q.z, r->to[3] = q.w;
    // The angles are still needed later: an absolute tween that ends forwards without an
    // Incremental offset assigns them through the Euler setter, and a relative one has begin
    // rebuild `to` from them.
    r->extra[0] = euler.x, r->extra[1] = euler.y, r->extra[2] = euler.z;
    return TweenSystem::handle(slot);
}

}  // namespace

Tween moveTo(SceneObject& obj, Vec3 end, float duration) { return vectorTween(obj, TweenKind::Move, end, duration); }
Tween localMoveTo(SceneObject& obj, Vec3 end, float duration) {
    return vectorTween(obj, TweenKind::LocalMove, end, duration);
}
Tween jumpTo(SceneObject& obj, Vec3 end, float power, int numJumps, float duration) {
    return jump(obj, TweenKind::Jump, end, power, numJumps, duration);
}
Tween localJumpTo(SceneObject& obj, Vec3 end, float power, int numJumps, float duration) {
    return jump(obj, TweenKind::LocalJump, end, power, numJumps, duration);
}
Tween rotateTo(SceneObject& obj, Vec3 eulerDegrees, float duration, RotateMode mode) {
    return rotate(obj, false, eulerDegrees, duration, mode);
}
Tween localRotateTo(SceneObject& obj, Vec3 eulerDegrees, float duration, RotateMode mode) {
    return rotate(obj, true, eulerDegrees, duration, mode);
}
Tween scaleTo(SceneObject& obj, Vec3 end, float duration) { return vectorTween(obj, TweenKind::Scale, end, duration); }
Tween scaleTo(SceneObject& obj, float uniformEnd, float duration) {
    return vectorTween(obj, TweenKind::Scale, Vec3{uniformEnd, uniformEnd, uniformEnd}, duration);
}

}  // namespace sf
