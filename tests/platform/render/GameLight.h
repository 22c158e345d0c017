#pragma once
// The game's light as the render tests take it (all colours linear): the sun travelling
// (0.4, -1, 0.75) at 0.75 of a warm white, sky and ground ambient, shadows taking 0.85 of the
// sun.
#include "platform/math/Math.h"

namespace sf::render::testlight {

inline const Vec3 kToLight = Vec3{-0.4f, 1.f, -0.75f}.normalized();
inline const Vec3 kLight{0.75f, 0.70f, 0.63f};
inline const Vec3 kSky{0.46f, 0.51f, 0.63f}, kGround{0.27f, 0.22f, 0.2f};
inline const Vec3 kBase = (kSky + kGround) * 0.5f, kSlope = (kSky - kGround) * 0.5f;
inline constexpr float kShadow = 0.85f;

}  // namespace sf::render::testlight
