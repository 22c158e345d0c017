#pragma once
// Floor-building shorthands and geometry checks shared by the navigation tests.
#include <algorithm>
#include <cmath>

#include "platform/math/Math.h"
#include "platform/nav/NavMesh.h"

namespace sf::nav::test {

// Floor slab whose top face is at y = 0.
inline NavBox slab(float cx, float cz, float sx, float sz) { return {{cx, -0.1f, cz}, {sx, 0.2f, sz}, 0}; }

// Obstacle standing on the floor.
inline NavBox block(float cx, float cz, float sx, float sz, float yaw = 0, float height = 2) {
    return {{cx, height * 0.5f, cz}, {sx, height, sz}, yaw};
}

// Horizontal distance from p to the box's footprint; 0 when p is inside it.
inline float footprintDistance(Vec3 p, const NavBox& b) {
    Quat q = Quat::angleAxis(b.yawDegrees, Vec3::up());
    Vec3 local = q.inverse() * Vec3{p.x - b.center.x, 0, p.z - b.center.z};
    float dx = std::max(0.f, std::fabs(local.x) - b.size.x * 0.5f);
    float dz = std::max(0.f, std::fabs(local.z) - b.size.z * 0.5f);
    return std::sqrt(dx * dx + dz * dz);
}

inline float distanceXZ(Vec3 a, Vec3 b) { return std::hypot(a.x - b.x, a.z - b.z); }

}  // namespace sf::nav::test
