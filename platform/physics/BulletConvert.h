#pragma once
// Private: conversions between the runtime's math types and Bullet's. Both use the same
// quaternion convention (x, y, z, w; v' = q v q*), so values copy across unchanged.
#include <LinearMath/btQuaternion.h>
#include <LinearMath/btTransform.h>
#include <LinearMath/btVector3.h>

#include "platform/math/Math.h"

namespace sf::physics::detail {

inline btVector3 toBt(Vec3 v) { return {v.x, v.y, v.z}; }
inline btQuaternion toBt(Quat q) { return {q.x, q.y, q.z, q.w}; }
inline Vec3 toSf(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
inline Quat toSf(const btQuaternion& q) { return {q.x(), q.y(), q.z(), q.w()}; }

}  // namespace sf::physics::detail
