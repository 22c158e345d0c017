#pragma once
// Private: the state behind PhysicsWorld. Bullet is used as a collision library only
// (btCollisionWorld: broadphase, narrowphase, sweeps); nothing here steps dynamics.
#include <btBulletCollisionCommon.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/physics/CapsuleSweep.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/ShapeStorage.h"
#include "platform/physics/TriggerTracker.h"

namespace sf::physics::detail {

struct CharacterState {
    CharacterSettings settings;
    bool grounded = false;
};

// One slot. Slots are heap-allocated once and reused, because Bullet keeps raw pointers to
// the collision object and its shape; the slot vector can grow without moving them.
struct Body {
    btCollisionObject object;
    ShapeStorage shape;
    ColliderDesc desc;
    Vec3 centerOffset{};  // shape centre after scaling, in the rotated frame
    btVector3 aabbMin{0, 0, 0}, aabbMax{0, 0, 0};  // tight bounds, valid while in the world
    btVector3 fatMin{0, 0, 0}, fatMax{0, 0, 0};    // what the broadphase holds
    std::uint32_t index = 0;
    std::uint32_t generation = 1;
    std::uint32_t activation = 0;  // bumped whenever the body stops taking part in pairs
    bool alive = false;
    bool inWorld = false;  // alive and enabled
    bool dirty = false;    // pose changed since the broadphase last saw it
    bool queued = false;   // in dirtySlots (changed, or a Moving body told again where it is)
    // The last setProxyBounds gave the proxy fatMin / fatMax and found them held by its leaf.
    bool proxyHeld = false;
    // The world transform's basis was made from the rotation turnedBy, which turns
    // centerOffset to turnedOffset (syncTransform; never for a character).
    bool turnKnown = false;
    Quat turnedBy{};
    Vec3 turnedOffset{};
    bool isCharacter = false;
    CharacterState character;

    ColliderId id() const { return ColliderId::make(index, generation); }
};

inline Body* bodyOf(const btCollisionObject* object) {
    return object ? static_cast<Body*>(object->getUserPointer()) : nullptr;
}
inline Body* bodyOf(const btBroadphaseProxy* proxy) {
    return proxy ? bodyOf(static_cast<const btCollisionObject*>(proxy->m_clientObject)) : nullptr;
}

bool passesFilter(const Body* body, const QueryFilter& filter);

// A solid body near a character's move, as its sweeps see it.
struct MoveCandidate {
    btCollisionObject* object = nullptr;
    SweepTarget target;
    btVector3 aabbMin{0, 0, 0}, aabbMax{0, 0, 0};
};

// Keeps pairs that can never report an event (no trigger, or nothing Moving) out of Bullet's
// pair cache, so customers brushing past each other cost no narrowphase work.
struct TriggerPairFilter : btOverlapFilterCallback {
    bool needBroadphaseCollision(btBroadphaseProxy* proxy0, btBroadphaseProxy* proxy1) const override;
};

}  // namespace sf::physics::detail

namespace sf::physics {

struct PhysicsWorld::Impl {
    Impl();
    ~Impl();

    detail::Body* find(ColliderId id) const;
    detail::Body& allocate();
    void release(detail::Body& body);

    // In place, also while in the world: trigger pairs keep no Bullet collision algorithms
    // (which would depend on the shape class), so nothing else needs to know.
    void rebuildShape(detail::Body& body);
    void syncTransform(detail::Body& body);
    void markDirty(detail::Body& body);
    // A pose set to what the body already has: no transform or bounds work, but a Moving
    // body still gets its broadphase call at the flush, in the order it was asked for.
    void markUnmoved(detail::Body& body);
    // Recomputes the tight bounds; tells the broadphase only when they leave the fat ones.
    void updateBounds(detail::Body& body, bool force = false);
    // Gives the proxy its fat bounds again (see setProxyBounds).
    void holdProxy(detail::Body& body);
    void flushDirty();
    void addToWorld(detail::Body& body);
    void removeFromWorld(detail::Body& body);
    // Leaves and re-joins the world as a new activation, so the pair filter is asked again
    // and the pairs it was in end with Leave.
    void rejoin(detail::Body& body);

    void step();

    // What btCollisionWorld::contactTest does, but without its per-call heap allocations:
    // candidates from both broadphase trees on a kept stack, then one pair test each.
    void contactTest(btCollisionObject& probe, btCollisionWorld::ContactResultCallback& callback);
    // Fills `candidates` with the objects of both broadphase trees whose bounds meet `volume`.
    void gatherCandidates(const btDbvtVolume& volume);

    std::size_t overlap(const ColliderShape& shape, Vec3 center, Quat rotation, const QueryFilter& filter,
                        std::vector<OverlapHit>& out);
    std::optional<RaycastHit> raycast(Vec3 origin, Vec3 direction, float maxDistance, const QueryFilter& filter);

    // CharacterMotor.cpp
    MoveResult moveCharacter(detail::Body& body, Vec3 motion);

    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btCollisionWorld world{&dispatcher, &broadphase, &config};
    detail::TriggerPairFilter pairFilter;

    std::vector<std::unique_ptr<detail::Body>> bodies;
    std::vector<std::uint32_t> freeSlots;
    std::vector<std::uint32_t> dirtySlots;
    std::size_t liveCount = 0;

    detail::TriggerTracker tracker;
    std::vector<TriggerEvent> events;

    btNodeStack nodeStack;
    std::vector<btCollisionObject*> candidates;
    std::vector<detail::MoveCandidate> moveCandidates;  // CharacterMotor.cpp, for one move

    // Scratch object for overlap queries; never added to the world.
    btCollisionObject queryObject;
    detail::ShapeStorage queryShape;
};

}  // namespace sf::physics
