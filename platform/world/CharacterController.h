#pragma once
// A walking character's body: an upright capsule moved by Move(), sliding along solid
// colliders and climbing steps up to stepOffset. It is a Moving, non-trigger body, so it
// enters triggers. Put gravity into the motion (y < 0) to stay grounded.
#include "platform/math/Math.h"
#include "platform/physics/CharacterController.h"
#include "platform/world/Collider.h"

namespace sf {

class CharacterController : public Collider {
public:
    float radius = 0.5f;
    float height = 2.0f;      // total, caps included
    Vec3 center{0, 1, 0};     // capsule centre from the object's position (its feet)
    float slopeLimit = 45.0f;  // degrees
    float stepOffset = 0.3f;
    float skinWidth = 0.02f;

    // Moves the object by `motion` (world units) through the collision world. Without a body
    // (inactive, or no PhysicsSystem) the object is not moved. Returns false then.
    bool Move(Vec3 motion);
    bool isGrounded() const;

    static void describe(TypeBuilder<CharacterController>& t);

protected:
    physics::ColliderId createBody(physics::PhysicsWorld& world, std::uint64_t userValue) override;
    void syncPose(physics::PhysicsWorld& world) override;

private:
    physics::CharacterSettings settings() const;
    void applySettings(physics::PhysicsWorld& world);
    physics::CharacterSettings applied_{};
};

}  // namespace sf
