#pragma once
// Colliders on scene objects. While its object is active and the component enabled, a
// collider has a body in the runtime's PhysicsSystem whose pose follows the object's world
// transform (synced before every physics step); deactivating, disabling or destroying it takes
// the body out, and every trigger it was inside is told onBodyLeft at once.
//
// Trigger contacts are delivered as onBodyEntered / onBodyStays / onBodyLeft(Collider& other)
// to every active, enabled component of both objects of the pair.
#include <cstdint>
#include <vector>

#include "platform/math/Math.h"
#include "platform/physics/Collider.h"
#include "platform/scene/Component.h"

namespace sf {

namespace physics { class PhysicsWorld; }
class PhysicsSystem;

class Collider : public Component {
public:
    // The body in the collision world; 0 while inactive or without a PhysicsSystem.
    physics::ColliderId colliderId() const { return id_; }
    
    void onActivated();
    void onDeactivated();
    static void describe(TypeBuilder<Collider>&) {}

protected:
    virtual physics::ColliderId createBody(physics::PhysicsWorld& world, std::uint64_t userValue) = 0;
    virtual void syncPose(physics::PhysicsWorld& world);
    // The pose part of a sync: the world pose sent when the chain has moved, else (for a
    // Moving body) word that it holds still.
    void followChain(physics::PhysicsWorld& world, bool watchedHeld = false);
    // Which of the shape colliders this is; None for other bodies (a character). Lets the
    // step tell a settled shape from one with work to do without a virtual call.
    enum class ShapeTag : std::uint8_t { None, Box, Sphere, Capsule };
    ShapeTag shapeTag_ = ShapeTag::None;
    physics::ColliderId id_{};
    PhysicsSystem* system_ = nullptr;
    // A Static body that holds still needs no word to the world at all.
    bool staticBody_ = false;

private:
    friend class PhysicsSystem;
    // Syncs each collider before a step: what syncPose does for each, without its calls for a
    // shape whose fields are as applied and whose chain holds still (most of them, most steps).
    // `watchedHeld`: no watched object has changed since the last call (see rememberChain).
    static void syncAll(const std::vector<Collider*>& colliders, physics::PhysicsWorld& world, bool watchedHeld);
    // The pose versions up the parent chain (the object's first) when the world pose was last
    // synced. While none of them has moved on, neither has the world pose, and the step skips
    // working it out again.
    static constexpr int kChainDepth = 6;
    bool chainUnchanged() const;
    void rememberChain();
    std::uint32_t chainVersions_[kChainDepth]{};
    int chainLength_ = 0;  // 0: nothing remembered (a new body, or a deeper chain)
    // A Static body's chain, once remembered, has every object on it watched
    // (SceneObject::watchPose): while no watched object anywhere has changed, it holds still
    // and is not walked.
    bool chainWatched_ = false;
};

// Box, sphere and capsule colliders share these designer fields.
class ShapeCollider : public Collider {
public:
    Vec3 center{};         // local offset of the shape
    bool isTrigger = false;
    bool isStatic = false;  // solid furniture placed once; otherwise a Moving body

protected:
    virtual physics::ColliderShape shape() const = 0;
    // Whether shape() would give `s` (of this collider's own type), without building it.
    virtual bool shapeIs(const physics::ColliderShape& s) const = 0;
    physics::ColliderId createBody(physics::PhysicsWorld& world, std::uint64_t userValue) override;
    // Also applies field edits made while active (components added by code get their
    // fields after activation).
    void syncPose(physics::PhysicsWorld& world) override;

private:
    friend class Collider;
    // Whether every designer field is what the body was last given (syncPose would change
    // nothing but the pose).
    bool fieldsApplied() const;
    // Gives the body the designer fields that differ from what it has.
    void applyFields(physics::PhysicsWorld& world);
    // What the step does about the fields: nothing while they have the bits they had when
    // last found applied (a bit compare, cheaper than the float compares of fieldsApplied,
    // and what nearly every collider has nearly every step); otherwise fieldsApplied and
    // applyFields as before, and the bits are taken again once the fields are applied.
    void syncFields(physics::PhysicsWorld& world);
    void refreshFields(physics::PhysicsWorld& world);
    bool fieldsAsSeen() const;
    void seeFields();
    physics::ColliderShape applied_{};
    bool appliedTrigger_ = false;
    bool appliedStatic_ = false;
    // The designer fields when fieldsApplied last held (the shape's own in the fields its
    // type uses); valid while fieldsSeen_.
    physics::ColliderShape seen_{};
    bool seenTrigger_ = false;
    bool seenStatic_ = false;
    bool fieldsSeen_ = false;
};

class BoxCollider : public ShapeCollider {
public:
    BoxCollider() { shapeTag_ = ShapeTag::Box; }
    Vec3 size{1, 1, 1};  // full extents, local units
    static void describe(TypeBuilder<BoxCollider>& t);

protected:
    physics::ColliderShape shape() const override;
    bool shapeIs(const physics::ColliderShape& s) const override;
};

class SphereCollider : public ShapeCollider {
public:
    SphereCollider() { shapeTag_ = ShapeTag::Sphere; }
    float radius = 0.5f;
    static void describe(TypeBuilder<SphereCollider>& t);

protected:
    physics::ColliderShape shape() const override;
    bool shapeIs(const physics::ColliderShape& s) const override;
};

enum class CapsuleDirection : std::int32_t { X = 0, Y = 1, Z = 2 };

class CapsuleCollider : public ShapeCollider {
public:
    CapsuleCollider() { shapeTag_ = ShapeTag::Capsule; }
    float radius = 0.5f;
    float height = 2.0f;  // total, caps included
    CapsuleDirection direction = CapsuleDirection::Y;
    static void describe(TypeBuilder<CapsuleCollider>& t);

protected:
    physics::ColliderShape shape() const override;
    bool shapeIs(const physics::ColliderShape& s) const override;
};

template <>
struct EnumNames<CapsuleDirection> {
    static std::vector<std::pair<std::string, int>> values() { return {{"X", 0}, {"Y", 1}, {"Z", 2}}; }
};

}  // namespace sf
