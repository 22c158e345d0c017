#pragma once
// Plain descriptions of colliders in a PhysicsWorld: handle, shape, pose and flags.
// Distances are in world units (metres), angles in degrees.
#include <cstdint>

#include "platform/math/Math.h"

namespace sf::physics {

// Generation-checked handle: low 32 bits are the slot index, high 32 bits the slot's
// generation (never 0 for a live collider), so value 0 means "none" and a handle kept
// after destroy() no longer matches its slot and is ignored by every call.
struct ColliderId {
    std::uint64_t value = 0;

    constexpr std::uint32_t index() const { return static_cast<std::uint32_t>(value); }
    constexpr std::uint32_t generation() const { return static_cast<std::uint32_t>(value >> 32); }
    constexpr explicit operator bool() const { return value != 0; }
    constexpr bool operator==(const ColliderId&) const = default;
    static constexpr ColliderId make(std::uint32_t index, std::uint32_t generation) {
        return {(static_cast<std::uint64_t>(generation) << 32) | index};
    }
};

// Static: walls, desks, machines; placed once and moved rarely. Moving: items, customers, the
// player; their pose is set every frame. Only pairs with at least one Moving side report
// trigger events, so a wall standing inside a static trigger stays silent.
enum class ColliderKind : std::uint8_t { Static, Moving };

enum class ShapeType : std::uint8_t { Box, Sphere, Capsule };
enum class Axis : std::uint8_t { X, Y, Z };

// Shape in the collider's local frame. `center` is the offset from the pose position, in
// local (rotated, scaled) space.
struct ColliderShape {
    ShapeType type = ShapeType::Box;
    Vec3 center{};
    Vec3 size{1, 1, 1};   // box: full extents
    float radius = 0.5f;  // sphere and capsule
    float height = 2.0f;  // capsule: total height including both caps (at least 2 * radius)
    Axis direction = Axis::Y;  // capsule axis

    static ColliderShape box(Vec3 size, Vec3 center = {}) {
        ColliderShape s;
        s.type = ShapeType::Box;
        s.size = size;
        s.center = center;
        return s;
    }
    static ColliderShape sphere(float radius, Vec3 center = {}) {
        ColliderShape s;
        s.type = ShapeType::Sphere;
        s.radius = radius;
        s.center = center;
        return s;
    }
    static ColliderShape capsule(float radius, float height, Axis direction = Axis::Y, Vec3 center = {}) {
        ColliderShape s;
        s.type = ShapeType::Capsule;
        s.radius = radius;
        s.height = height;
        s.direction = direction;
        s.center = center;
        return s;
    }
};

// World pose. `scale` is the lossy world scale of the owner: a box takes it per axis, a
// sphere takes the largest absolute component, a capsule scales its height by the axis
// component and its radius by the larger of the other two. Negative scales act as positive.
struct Pose {
    Vec3 position{};
    Quat rotation{};
    Vec3 scale{1, 1, 1};
};

struct ColliderDesc {
    ColliderShape shape{};
    Pose pose{};
    ColliderKind kind = ColliderKind::Static;
    bool isTrigger = false;
    bool enabled = true;
    std::uint8_t layer = 0;       // 0..31; only queries look at it (QueryFilter::layerMask)
    std::uint64_t userValue = 0;  // opaque to the world; reported in events and query hits
};

}  // namespace sf::physics
