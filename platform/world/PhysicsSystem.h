#pragma once
// The collision world of one runtime. Before each fixed step it syncs every active collider's
// pose from its object; after it, it delivers the step's trigger contacts to the components
// of both objects (see Collider.h) and traces them: every enter and leave, and a pair's stay
// on its first stay step and then on every kStayTraceSteps-th one (each 0.5 s of game time),
// so a customer waiting a minute at a desk costs a few trace lines, not 3,000.
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/physics/PhysicsWorld.h"
#include "platform/scene/Runtime.h"

namespace sf {

class Collider;

class PhysicsSystem : public RuntimeSystem {
public:
    explicit PhysicsSystem(Runtime& rt);
    ~PhysicsSystem() override;

    physics::PhysicsWorld& world() { return world_; }
    // The component owning a body, or null (stale id, or a body not made by a component).
    Collider* colliderOf(physics::ColliderId id) const;

    FrameProfiler::Section profileSection() const override { return FrameProfiler::Physics; }

    void physicsStep(float dt) override;

    // Fixed steps between two traced stays of one pair: 0.5 s at the 0.02 s step.
    static constexpr std::uint32_t kStayTraceSteps = 25;

    // Called by Collider on activation / deactivation.
    void attach(Collider& c);
    void detach(Collider& c);

private:
    // A trigger pair that has been told Enter and not yet Leave.
    struct Contact {
        physics::ColliderId trigger, other;
        std::uint32_t staySteps = 0;  // stay steps delivered so far (for the trace)
    };
    enum Phase { Entered = 0, Stays = 1, Left = 2 };
    void deliver(Phase phase, Collider& trigger, Collider& other, bool traced = true);
    void tellObject(Phase phase, SceneObject& obj, Collider& other);
    long findContact(physics::ColliderId trigger, physics::ColliderId other) const;

    Runtime& rt_;
    physics::PhysicsWorld world_;
    // With a body; each detaches itself on deactivation. Refs, because the runtime frees its
    // objects without hooks when it goes, before or after this system.
    std::vector<Ref<Collider>> colliders_;
    // The same, in the same order, for the step's sync, which reads them without the Refs'
    // lookups: a collider detaches when it deactivates, before it can be destroyed, and only
    // the runtime's own teardown frees one without that (when no step runs).
    std::vector<Collider*> synced_;
    // The component owning each body, by the body's slot in the world: the lookup for every
    // trigger event, without a cast from the body's user value.
    std::vector<Ref<Collider>> bySlot_;
    std::vector<Contact> contacts_;
    std::uint64_t watchedSeen_ = 0;  // SceneObject::watchedPoseChanges at the last sync
    std::vector<Ref<Component>> listeners_;  // scratch for one delivery
};

// For registerSystemFactory.
std::unique_ptr<RuntimeSystem> makePhysicsSystem(Runtime& rt);

}  // namespace sf
