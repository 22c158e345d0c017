#pragma once
// Private: exact sweeps and penetration of an upright capsule against the shapes a shop is
// built from: boxes turned only about the vertical axis, spheres and upright capsules. The
// capsule is a vertical segment rounded by its radius, so moving it is moving its centre
// point through the other shape widened by the capsule: a box grows into a box rounded by
// the radius (faces, edge cylinders, corner spheres), a sphere or upright capsule into a
// longer upright capsule. A ray against those is closed-form, where the general convex cast
// iterates GJK. Anything else (a tilted box, a lying capsule) is left to the caller.
#include <cstdint>

#include "platform/math/Math.h"

class btCollisionObject;

namespace sf::physics::detail {

// A body's solid shape in world space, as seen by the character.
struct SweepTarget {
    enum class Kind : std::uint8_t { Other, Box, Segment };
    Kind kind = Kind::Other;
    Vec3 center;
    Vec3 axisX, axisY, axisZ;  // box: its local axes in world space (axisY is up or down)
    Vec3 half;                 // box: half extents of the core, without the rounding
    float halfSegment = 0;     // segment: half length of the vertical core (0 for a sphere)
    float radius = 0;          // rounding: a box's margin, a sphere's or capsule's radius
};

// Box, sphere or upright capsule; Kind::Other for every other shape or orientation.
SweepTarget describeTarget(const btCollisionObject& object);

// The moving capsule: vertical core segment of half length `halfSegment` round its centre.
struct UprightCapsule {
    float halfSegment = 0;
    float radius = 0;
};

struct CapsuleHit {
    float fraction = 1;  // of the motion, where the surfaces first touch
    Vec3 normal;         // unit, from the target towards the capsule
    Vec3 point;          // on the target's surface
};

// Sweeps the capsule's centre from `from` by `motion` against a Box or Segment target.
// A hit at a fraction below `maxFraction` fills `hit`. A capsule that already overlaps the
// target reports fraction 0 with the normal that pushes it out the shortest way.
bool sweepCapsule(const SweepTarget& target, UprightCapsule capsule, Vec3 from, Vec3 motion, float maxFraction,
                  CapsuleHit& hit);

// How deep the capsule centred at `center` is inside a Box or Segment target: the signed
// gap between the surfaces (negative inside) and the unit direction that pushes it out.
float capsuleGap(const SweepTarget& target, UprightCapsule capsule, Vec3 center, Vec3& push);

// Whether two targets touch or overlap, when one of them is a Segment (a sphere or an
// upright capsule) and the other a Box or Segment. False in `decided` for any other pair.
bool targetsTouch(const SweepTarget& a, const SweepTarget& b, bool& decided);

}  // namespace sf::physics::detail
