#pragma once
// Filters and results of PhysicsWorld overlap tests and raycasts.
#include <cstdint>

#include "platform/physics/Collider.h"

namespace sf::physics {

enum class TriggerFilter : std::uint8_t { SolidOnly, IncludeTriggers };

struct QueryFilter {
    TriggerFilter triggers = TriggerFilter::SolidOnly;
    std::uint32_t layerMask = 0xffffffffu;  // bit n accepts colliders of layer n
    ColliderId ignore{};                    // e.g. the caster's own collider
};

struct OverlapHit {
    ColliderId collider{};
    std::uint64_t userValue = 0;
};

struct RaycastHit {
    ColliderId collider{};
    std::uint64_t userValue = 0;
    Vec3 point{};
    Vec3 normal{};        // surface normal at the hit, facing the ray origin
    float distance = 0;   // from the origin along the (normalised) direction
};

}  // namespace sf::physics
