#pragma once
// Tweens of a scene object's transform. The object owns the tween: destroying the object
// kills it silently. World variants work in world space, local ones in the parent's space.
// Several tweens may drive the same property at once; the one started last wins each step.
// Kill the old one first (killTweensOf, or keep its handle) when a new move replaces it.
#include "platform/math/Math.h"
#include "platform/tween/Tween.h"

namespace sf {

class SceneObject;

Tween moveTo(SceneObject& obj, Vec3 end, float duration);
Tween localMoveTo(SceneObject& obj, Vec3 end, float duration);

// Hops numJumps times (0: none) on the way to `end` and lands exactly on it. The straight path
// from start to end follows the ease; on top of it each hop is a parabola over an equal share
// of the time that rises `power` (world or parent-space units, along +y) at its middle.
Tween jumpTo(SceneObject& obj, Vec3 end, float power, int numJumps, float duration);
Tween localJumpTo(SceneObject& obj, Vec3 end, float power, int numJumps, float duration);

enum class RotateMode : int32_t {
    Shortest,  // along the shortest arc to the end orientation (never more than 180 degrees)
    Euler,     // the Euler angles run as numbers: (0, 360, 0) from rest is one full turn
};
// To Euler angles in degrees (applied Z, X, Y).
Tween rotateTo(SceneObject& obj, Vec3 eulerDegrees, float duration, RotateMode mode = RotateMode::Shortest);
Tween localRotateTo(SceneObject& obj, Vec3 eulerDegrees, float duration, RotateMode mode = RotateMode::Shortest);

// Local scale.
Tween scaleTo(SceneObject& obj, Vec3 end, float duration);
Tween scaleTo(SceneObject& obj, float uniformEnd, float duration);

}  // namespace sf
