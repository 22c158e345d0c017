#pragma once
// Frame-by-frame motion routines that a component starts on itself:
//   host.startRoutine(Helper::ScaleChanger(obj, {0,0,0}, {1,1,1}, 0.1f));
// Each step adds the frame's duration to the elapsed time and applies
// t = clamp(elapsed / duration, 0, 1), the first step in the frame the routine starts; the last
// step uses t = 1. A duration of 0 or less assigns nothing. A routine whose object is destroyed
// ends quietly.
#include "platform/scene/Routine.h"
#include "platform/scene/SceneObject.h"

namespace sf::game {

struct Helper {
    static Routine ScaleChanger(Ref<SceneObject> changeScaleObject, Vec3 startScale, Vec3 finishScale, float duration);
    // World Euler angles, interpolated per component with no wrapping of angles.
    static Routine RotationChanger(Ref<SceneObject> changeRotationObject, Vec3 startRotation, Vec3 finishRotation,
                                   float duration);
    static Routine MovetoPoint(Ref<SceneObject> changePositionObject, Vec3 stopPos, float duration);
    static Routine MovetoMovingObject(Ref<SceneObject> changePositionObject, Ref<SceneObject> stopPos, float duration);
    // Along an arc around a centre one unit below the midpoint of start and end; the start
    // offset stays fixed and the centre follows the moving target.
    static Routine MovetoMovingObjectWithRising(Ref<SceneObject> changePositionObject, Ref<SceneObject> stopPos,
                                                float duration);
    static Routine MovetoPointWithRising(Ref<SceneObject> changePositionObject, Vec3 jumpPoint, float duration);
    // Waits 0.3 s, then scales the children to targetSize one after another, from the last
    // child to the first, each over fadeInOutDuration followed by 0.1 s. The child count is
    // read again before each child.
    static Routine FadeIn(Vec3 targetSize, Ref<SceneObject> transformObject, float fadeInOutDuration);
};

}  // namespace sf::game
