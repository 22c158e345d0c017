/*
 * Wraps the transform accessors of a scene object so that one axis can be set in a single call.
 * The plain setters read the current vector, replace one component and write it back, while the
 * SetOnly variants write a fresh vector with the other two components at zero. No state is kept
 * here, so each call works from the object's values at that moment.
 */
#pragma once
// One-line operations on a scene object's transform and active flag. World values are
// relative to the scene, local values to the parent.
#include "platform/scene/SceneObject.h"

namespace sf::game {

struct TransformExtension {
    static void SetActive(SceneObject& t, bool value) { t.setActive(value); }
    static void ResetGlobalPos(SceneObject& t) { t.setPosition({}); }
    // The other two world axes are kept: (1, 2, 3) with X set to 5 becomes (5, 2, 3).
    static void SetGlobalPosX(SceneObject& t, float v) { Vec3 p = t.position(); p.x = v; t.setPosition(p); }
    static void SetGlobalPosY(SceneObject& t, float v) { Vec3 p = t.position(); p.y = v; t.setPosition(p); }
    static void SetGlobalPosZ(SceneObject& t, float v) { Vec3 p = t.position(); p.z = v; t.setPosition(p); }
    static void ResetLocalPos(SceneObject& t) { t.setLocalPosition({}); }
    static void SetLocalPosX(SceneObject& t, float v) { Vec3 p = t.localPosition(); p.x = v; t.setLocalPosition(p); }
    static void SetLocalPosY(SceneObject& t, float v) { Vec3 p = t.localPosition(); p.y = v; t.setLocalPosition(p); }
    static void SetLocalPosZ(SceneObject& t, float v) { Vec3 p = t.localPosition(); p.z = v; t.setLocalPosition(p); }
    // The other two axes are cleared: (1, 2, 3) with X set to 5 becomes (5, 0, 0).
    static void SetOnlyLocalPosX(SceneObject& t, float v) { t.setLocalPosition({v, 0, 0}); }
    static void SetOnlyLocalPosY(SceneObject& t, float v) { t.setLocalPosition({0, v, 0}); }
    static void SetOnlyLocalPosZ(SceneObject& t, float v) { t.setLocalPosition({0, 0, v}); }
    static void ResetGlobalRot(SceneObject& t) { t.setEulerAngles({}); }
    // Replaces one angle of the triple read back from the object; the value is passed on in the
    // unit eulerAngles() uses, without wrapping or clamping.
    static void SetGlobalEulerX(SceneObject& t, float v) { Vec3 e = t.eulerAngles(); e.x = v; t.setEulerAngles(e); }
    static void SetGlobalEulerY(SceneObject& t, float v) { Vec3 e = t.eulerAngles(); e.y = v; t.setEulerAngles(e); }
    static void SetGlobalEulerZ(SceneObject& t, float v) { Vec3 e = t.eulerAngles(); e.z = v; t.setEulerAngles(e); }
    static void SetOnlyGlobalEulerX(SceneObject& t, float v) { t.setEulerAngles({v, 0, 0}); }
    static void SetOnlyGlobalEulerY(SceneObject& t, float v) { t.setEulerAngles({0, v, 0}); }
    static void SetOnlyGlobalEulerZ(SceneObject& t, float v) { t.setEulerAngles({0, 0, v}); }
    static void ResetLocalRot(SceneObject& t) { t.setLocalEulerAngles({}); }
    // These angles are relative to the parent, so the facing in the scene still depends on the
    // parent's rotation.
    static void SetLocalEulerX(SceneObject& t, float v) { Vec3 e = t.localEulerAngles(); e.x = v; t.setLocalEulerAngles(e); }
    static void SetLocalEulerY(SceneObject& t, float v) { Vec3 e = t.localEulerAngles(); e.y = v; t.setLocalEulerAngles(e); }
    static void SetLocalEulerZ(SceneObject& t, float v) { Vec3 e = t.localEulerAngles(); e.z = v; t.setLocalEulerAngles(e); }
    static void SetOnlyLocalEulerX(SceneObject& t, float v) { t.setLocalEulerAngles({v, 0, 0}); }
    static void SetOnlyLocalEulerY(SceneObject& t, float v) { t.setLocalEulerAngles({0, v, 0}); }
    static void SetOnlyLocalEulerZ(SceneObject& t, float v) { t.setLocalEulerAngles({0, 0, v}); }
    // Resets to one on each axis, since a zero scale, unlike a zero position or rotation, would
    // collapse the object to a point.
    static void ResetScale(SceneObject& t) { t.setLocalScale(Vec3::one()); }
    static void SetScale(SceneObject& t, float x, float y, float z) { t.setLocalScale({x, y, z}); }
    // The other two factors are kept, so a uniform (2, 2, 2) with X set to 1 becomes the stretched
    // (1, 2, 2).
    static void SetLocalScaleX(SceneObject& t, float v) { Vec3 s = t.localScale(); s.x = v; t.setLocalScale(s); }
    static void SetLocalScaleY(SceneObject& t, float v) { Vec3 s = t.localScale(); s.y = v; t.setLocalScale(s); }
    static void SetLocalScaleZ(SceneObject& t, float v) { Vec3 s = t.localScale(); s.z = v; t.setLocalScale(s); }
};

}  // namespace sf::game
