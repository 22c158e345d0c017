/*
 * Turns a collider description and a scale into a Bullet convex shape held inside the object. Each
 * build() destroys the shape before it, so pointers handed out earlier must be replaced by the new
 * one; get() returns the current shape, or null before the first build.
 */
#include "platform/physics/ShapeStorage.h"

#include <algorithm>
#include <cmath>
#include <type_traits>

namespace sf::physics::detail {

namespace {

// Bullet rounds convex shapes by their margin; boxes keep their full extents but get rounded
// edges of this radius. Small enough to be invisible to the game, large enough for GJK.
constexpr float kBoxMargin = 0.01f;
constexpr float kMinExtent = 1e-4f;

}  // namespace

// Sizes use the absolute scale, so mirroring cannot make them negative, while the centre keeps the
// sign and moves to the mirrored side.
btConvexShape* ShapeStorage::build(const ColliderShape& shape, Vec3 scale, Vec3& centerOut) {
    Vec3 s{std::fabs(scale.x), std::fabs(scale.y), std::fabs(scale.z)};
    centerOut = sf::scale(shape.center, scale);
    switch (shape.type) {
        case ShapeType::Box: {
            btVector3 half(std::max(kMinExtent, std::fabs(shape.size.x) * s.x * 0.5f),
                           std::max(kMinExtent, std::fabs(shape.size.y) * s.y * 0.5f),
                           std::max(kMinExtent, std::fabs(shape.size.z) * s.z * 0.5f));
            auto& box = shape_.emplace<btBoxShape>(half);
            // Thin boxes get a smaller margin: a half extent of 0.02 gives 0.005, while 0.04 and
            // above give the full 0.01.
            box.setMargin(std::min(kBoxMargin, 0.25f * half[half.minAxis()]));
            return &box;
        }
        case ShapeType::Sphere: {
            // A sphere cannot stretch, so the largest axis decides: radius 0.5 at scale (1, 2, 3)
            // becomes 1.5.
            float r = std::max(kMinExtent, std::fabs(shape.radius) * std::max({s.x, s.y, s.z}));
            return &shape_.emplace<btSphereShape>(r);
        }
        case ShapeType::Capsule: {
            int axis = static_cast<int>(shape.direction);
            float axisScale = s[axis];
            float radiusScale = std::max(s[(axis + 1) % 3], s[(axis + 2) % 3]);
            float r = std::max(kMinExtent, std::fabs(shape.radius) * radiusScale);
            float total = std::fabs(shape.height) * axisScale;
            // Bullet's capsule height leaves out the two caps: total 2 with radius 0.5 gives 1,
            // and a total below 2r gives 0, a plain ball.
            float cylinder = std::max(0.0f, total - 2.0f * r);
            switch (shape.direction) {
                case Axis::X: return &shape_.emplace<btCapsuleShapeX>(r, cylinder);
                case Axis::Z: return &shape_.emplace<btCapsuleShapeZ>(r, cylinder);
                case Axis::Y: break;
            }
            return &shape_.emplace<btCapsuleShape>(r, cylinder);
        }
    }
    return nullptr;
}

btConvexShape* ShapeStorage::get() {
    return std::visit(
        [](auto& s) -> btConvexShape* {
            if constexpr (std::is_same_v<std::decay_t<decltype(s)>, std::monostate>)
                return nullptr;
            else
                return &s;
        },
        shape_);
}

}  // namespace sf::physics::detail
