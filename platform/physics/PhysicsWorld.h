#pragma once
// The collision world: colliders addressed by generation-checked handles, trigger events per
// fixed step, overlap and ray queries, and character controllers. No rigid-body dynamics:
// nothing moves unless the game moves it.
//
// Not thread-safe; use from the simulation thread. Calls with a stale or zero id do nothing
// and return false (or an empty result).
#include <cstddef>
#include <memory>
#include <optional>
#include <vector>

#include "platform/physics/CharacterController.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Query.h"
#include "platform/physics/TriggerEvent.h"

namespace sf::physics {

class PhysicsWorld {
public:
    PhysicsWorld();
    ~PhysicsWorld();
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    // --- colliders ---------------------------------------------------------------------
    ColliderId create(const ColliderDesc& desc);
    // Pairs it was part of report Leave at the next step().
    bool destroy(ColliderId id);
    bool isValid(ColliderId id) const;
    std::size_t colliderCount() const;

    // Cheap when only position/rotation change; a changed scale rebuilds the shape (no
    // allocation). `rotation` must be a unit quaternion. Characters take the position only.
    bool setPose(ColliderId id, const Pose& pose);
    bool setPosition(ColliderId id, Vec3 position);
    // The pose it has again (what setPose with the same pose does, without comparing it).
    bool holdStill(ColliderId id);
    bool setShape(ColliderId id, const ColliderShape& shape);
    // Disabled colliders are out of the world: no events, no queries, no blocking.
    bool setEnabled(ColliderId id, bool enabled);
    bool setTrigger(ColliderId id, bool isTrigger);
    bool setKind(ColliderId id, ColliderKind kind);
    bool setLayer(ColliderId id, std::uint8_t layer);
    bool setUserValue(ColliderId id, std::uint64_t userValue);

    // Current description (for characters: the capsule derived from its settings).
    std::optional<ColliderDesc> describe(ColliderId id) const;
    std::uint64_t userValue(ColliderId id) const;  // 0 when stale

    // --- fixed step --------------------------------------------------------------------
    // Call once per fixed step (0.02 s). Returns this step's trigger events (see TriggerPhase
    // for when each is sent), sorted by trigger slot, then other slot (Leave of an old pair
    // before Enter of a new one on the same slots), so the order only depends on the calls
    // made. The reference stays valid until the next step(); its storage is reused.
    const std::vector<TriggerEvent>& step();

    // --- queries (see the pending poses; no need to step first) --------------------------
    // Colliders overlapping the volume, sorted by slot index. `out` is cleared first.
    std::size_t overlapSphere(Vec3 center, float radius, const QueryFilter& filter,
                              std::vector<OverlapHit>& out);
    std::size_t overlapBox(Vec3 center, Vec3 halfExtents, Quat rotation, const QueryFilter& filter,
                           std::vector<OverlapHit>& out);
    // First hit along the ray within maxDistance; `direction` need not be normalised.
    // A collider that already contains the origin is not reported.
    std::optional<RaycastHit> raycast(Vec3 origin, Vec3 direction, float maxDistance,
                                      const QueryFilter& filter = {});

    // --- character controllers ---------------------------------------------------------
    // The returned id is a collider id: destroy, setEnabled, setUserValue, setPosition and
    // queries work on it; setShape, setTrigger and setKind are refused.
    ColliderId createCharacter(const CharacterSettings& settings, Vec3 position,
                               std::uint64_t userValue = 0);
    bool setCharacterSettings(ColliderId id, const CharacterSettings& settings);
    bool isCharacter(ColliderId id) const;
    // Moves by `motion` (world units for this frame), sliding along solid colliders. Put
    // gravity in motion.y to stay on the floor: grounded needs a downward motion or a step.
    MoveResult move(ColliderId id, Vec3 motion);
    bool isGrounded(ColliderId id) const;

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace sf::physics
