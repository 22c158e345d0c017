#pragma once
// Private: a Bullet convex shape stored inline (no heap), rebuilt from a ColliderShape and
// a lossy scale.
#include <BulletCollision/CollisionShapes/btBoxShape.h>
#include <BulletCollision/CollisionShapes/btCapsuleShape.h>
#include <BulletCollision/CollisionShapes/btSphereShape.h>

#include <variant>

#include "platform/physics/Collider.h"

namespace sf::physics::detail {

class ShapeStorage {
public:
    // Builds the shape in place and returns it; `centerOut` receives the scaled centre offset
    // in the collider's rotated frame.
    btConvexShape* build(const ColliderShape& shape, Vec3 scale, Vec3& centerOut);
    btConvexShape* get();

private:
    std::variant<std::monostate, btBoxShape, btSphereShape, btCapsuleShape, btCapsuleShapeX,
                 btCapsuleShapeZ>
        shape_;
};

}  // namespace sf::physics::detail
