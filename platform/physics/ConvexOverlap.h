#pragma once
// Private: yes/no overlap of two convex shapes, for trigger pairs.
#include <BulletCollision/CollisionShapes/btConvexShape.h>
#include <LinearMath/btTransform.h>

namespace sf::physics::detail {

// GJK on the shapes' cores (a sphere is a point, a capsule a segment, a box shrunk by its
// margin) and a comparison with the summed margins. Much cheaper than a contact manifold:
// a deep overlap never runs EPA, which triggers full of customers would do every step.
bool convexOverlap(const btConvexShape* a, const btTransform& ta, const btConvexShape* b, const btTransform& tb);

}  // namespace sf::physics::detail
