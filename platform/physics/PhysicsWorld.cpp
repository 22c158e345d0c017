#include "platform/physics/PhysicsWorld.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/physics/BulletConvert.h"
#include "platform/physics/ConvexOverlap.h"
#include "platform/physics/ProxyBounds.h"
#include "platform/physics/WorldImpl.h"

namespace sf::physics {

using detail::Body;
using detail::toBt;

namespace {

// Bit for bit, so that a pose that compares equal also gives the same transform (and a NaN
// pose the same one again).
template <class T>
bool sameBits(const T& a, const T& b) {
    return std::memcmp(&a, &b, sizeof(T)) == 0;
}

// Broadphase groups; the queries filter on Body flags, the groups only keep Bullet's own
// default filtering out of the way.
constexpr int kSolidGroup = 1;
constexpr int kTriggerGroup = 2;

// Moving colliders sit in the broadphase with bounds this much larger than their shape, so
// one walking at a few units per second is re-inserted only every several steps instead of
// every step. Static ones use their tight bounds.
constexpr float kMovingBoundsMargin = 0.35f;

bool boundsOverlap(const Body& a, const Body& b) {
    return a.aabbMin.x() <= b.aabbMax.x() && b.aabbMin.x() <= a.aabbMax.x() && a.aabbMin.y() <= b.aabbMax.y() &&
           b.aabbMin.y() <= a.aabbMax.y() && a.aabbMin.z() <= b.aabbMax.z() && b.aabbMin.z() <= a.aabbMax.z();
}

ColliderShape characterCapsule(const CharacterSettings& s) {
    float radius = std::max(1e-3f, s.radius);
    return ColliderShape::capsule(radius, std::max(s.height, 2.0f * radius), Axis::Y, s.center);
}

}  // namespace

namespace detail {

bool passesFilter(const Body* body, const QueryFilter& filter) {
    if (!body || !body->inWorld) return false;
    if (body->desc.isTrigger && filter.triggers == TriggerFilter::SolidOnly) return false;
    if (((filter.layerMask >> (body->desc.layer & 31u)) & 1u) == 0) return false;
    return !(filter.ignore && body->id() == filter.ignore);
}

bool TriggerPairFilter::needBroadphaseCollision(btBroadphaseProxy* proxy0, btBroadphaseProxy* proxy1) const {
    const Body* a = bodyOf(proxy0);
    const Body* b = bodyOf(proxy1);
    if (!a || !b) return false;
    bool anyTrigger = a->desc.isTrigger || b->desc.isTrigger;
    bool anyMoving = a->desc.kind == ColliderKind::Moving || b->desc.kind == ColliderKind::Moving;
    return anyTrigger && anyMoving;
}

}  // namespace detail

// --- Impl ------------------------------------------------------------------------------------

PhysicsWorld::Impl::Impl() {
    broadphase.getOverlappingPairCache()->setOverlapFilterCallback(&pairFilter);
    // Pose changes are pushed to the broadphase explicitly (flushDirty), never by scanning.
    world.setForceUpdateAllAabbs(false);
}

PhysicsWorld::Impl::~Impl() {
    // Bodies die before the Bullet world (declaration order is the other way round), so take
    // them out while both are alive.
    for (auto& body : bodies)
        if (body->inWorld) world.removeCollisionObject(&body->object);
}

Body* PhysicsWorld::Impl::find(ColliderId id) const {
    if (!id) return nullptr;
    std::uint32_t index = id.index();
    if (index >= bodies.size()) return nullptr;
    Body* body = bodies[index].get();
    return body->alive && body->generation == id.generation() ? body : nullptr;
}

Body& PhysicsWorld::Impl::allocate() {
    Body* body;
    if (!freeSlots.empty()) {
        body = bodies[freeSlots.back()].get();
        freeSlots.pop_back();
    } else {
        // Bodies are made as many at a time as there are (at least 8), the others left free to
        // be taken in index order as single ones would have been: colliders that come and go
        // past their old high (a money pile's notes) go to the heap a few times, not each time.
        const std::size_t first = bodies.size();
        const std::size_t made = std::max<std::size_t>(8, first);
        bodies.reserve(first + made);
        freeSlots.reserve(first + made);  // releasing takes nothing either
        for (std::size_t i = 0; i < made; ++i) {
            bodies.push_back(std::make_unique<Body>());
            Body* b = bodies.back().get();
            b->index = static_cast<std::uint32_t>(first + i);
            b->object.setUserPointer(b);
            // Bullet would otherwise put idle objects to sleep and skip them.
            b->object.setActivationState(DISABLE_DEACTIVATION);
        }
        for (std::size_t i = made; i-- > 1;) freeSlots.push_back(static_cast<std::uint32_t>(first + i));
        body = bodies[first].get();
    }
    body->alive = true;
    body->dirty = false;
    body->queued = false;
    body->proxyHeld = false;
    body->turnKnown = false;
    body->isCharacter = false;
    body->character = {};
    ++liveCount;
    return *body;
}

void PhysicsWorld::Impl::release(Body& body) {
    removeFromWorld(body);
    body.alive = false;
    ++body.activation;
    if (++body.generation == 0) body.generation = 1;  // 0 would make the id read as "none"
    freeSlots.push_back(body.index);
    --liveCount;
}

void PhysicsWorld::Impl::rebuildShape(Body& body) {
    btConvexShape* shape = body.shape.build(body.desc.shape, body.desc.pose.scale, body.centerOffset);
    body.object.setCollisionShape(shape);
    body.turnKnown = false;
}

void PhysicsWorld::Impl::syncTransform(Body& body) {
    const Pose& pose = body.desc.pose;
    if (body.turnKnown && sameBits(pose.rotation, body.turnedBy)) {
        // Walking without turning: the basis and the turned offset are the ones made last time
        // from the same bits.
        btTransform t = body.object.getWorldTransform();
        t.setOrigin(toBt(pose.position + body.turnedOffset));
        body.object.setWorldTransform(t);
        return;
    }
    const Vec3 turned = pose.rotation * body.centerOffset;
    body.object.setWorldTransform(btTransform(toBt(pose.rotation), toBt(pose.position + turned)));
    // A character's motor sets its transform itself while it moves.
    body.turnKnown = !body.isCharacter;
    body.turnedBy = pose.rotation;
    body.turnedOffset = turned;
}

void PhysicsWorld::Impl::markDirty(Body& body) {
    syncTransform(body);
    if (!body.inWorld) return;
    body.dirty = true;
    if (!body.queued) {
        body.queued = true;
        dirtySlots.push_back(body.index);
    }
}

void PhysicsWorld::Impl::markUnmoved(Body& body) {
    // Static bodies that hold still are left alone by updateBounds anyway.
    if (!body.inWorld || body.queued || body.desc.kind != ColliderKind::Moving) return;
    body.queued = true;
    dirtySlots.push_back(body.index);
}

void PhysicsWorld::Impl::updateBounds(Body& body, bool force) {
    body.object.getCollisionShape()->getAabb(body.object.getWorldTransform(), body.aabbMin, body.aabbMax);
    bool inside = !force && body.fatMin.x() <= body.aabbMin.x() && body.fatMin.y() <= body.aabbMin.y() &&
                  body.fatMin.z() <= body.aabbMin.z() && body.aabbMax.x() <= body.fatMax.x() &&
                  body.aabbMax.y() <= body.fatMax.y() && body.aabbMax.z() <= body.fatMax.z();
    if (inside) {
        // Still tell the broadphase it moved: a proxy left alone for two steps migrates to
        // Bullet's tree of resting objects, and coming back allocates tree nodes.
        if (body.desc.kind == ColliderKind::Moving) holdProxy(body);
        return;
    }
    float margin = body.desc.kind == ColliderKind::Moving ? kMovingBoundsMargin : 0.0f;
    btVector3 grow(margin, margin, margin);
    body.fatMin = body.aabbMin - grow;
    body.fatMax = body.aabbMax + grow;
    body.proxyHeld =
        detail::setProxyBounds(broadphase, body.object.getBroadphaseHandle(), body.fatMin, body.fatMax, &dispatcher);
}

void PhysicsWorld::Impl::holdProxy(Body& body) {
    body.proxyHeld = detail::setProxyBounds(broadphase, body.object.getBroadphaseHandle(), body.fatMin, body.fatMax,
                                            &dispatcher, body.proxyHeld);
}

void PhysicsWorld::Impl::flushDirty() {
    for (std::uint32_t index : dirtySlots) {
        Body& body = *bodies[index];
        if (body.queued && body.inWorld) {
            if (body.dirty)
                updateBounds(body);
            else if (body.desc.kind == ColliderKind::Moving)
                // What updateBounds does for bounds inside the fat ones, without computing them.
                holdProxy(body);
        }
        body.dirty = false;
        body.queued = false;
    }
    dirtySlots.clear();
}

void PhysicsWorld::Impl::addToWorld(Body& body) {
    if (body.inWorld) return;
    syncTransform(body);
    int group = body.desc.isTrigger ? kTriggerGroup : kSolidGroup;
    world.addCollisionObject(&body.object, group, btBroadphaseProxy::AllFilter);
    body.inWorld = true;
    updateBounds(body, true);
}

void PhysicsWorld::Impl::removeFromWorld(Body& body) {
    if (!body.inWorld) return;
    world.removeCollisionObject(&body.object);
    body.inWorld = false;
    body.proxyHeld = false;
    body.dirty = false;  // a stale entry in dirtySlots is skipped by flushDirty
    body.queued = false;
}

void PhysicsWorld::Impl::rejoin(Body& body) {
    bool wasIn = body.inWorld;
    removeFromWorld(body);
    ++body.activation;
    if (wasIn) addToWorld(body);
}

void PhysicsWorld::Impl::step() {
    flushDirty();
    btOverlappingPairCache* pairs = broadphase.getOverlappingPairCache();
    // Updates pairs of bodies inserted or re-inserted since the last step and drops some
    // whose fat bounds parted. No contact manifolds: trigger pairs only need yes or no.
    broadphase.calculateOverlappingPairs(&dispatcher);

    tracker.beginStep();
    btBroadphasePairArray& array = pairs->getOverlappingPairArray();
    for (int i = 0; i < array.size(); ++i) {
        btBroadphasePair& pair = array[i];
        Body* a = detail::bodyOf(pair.m_pProxy0);
        Body* b = detail::bodyOf(pair.m_pProxy1);
        if (!a || !b || !boundsOverlap(*a, *b)) continue;
        // A sphere or upright capsule against one of those or an upright box is a distance
        // to a segment or box; GJK is left the other pairs.
        bool decided;
        bool touch = detail::targetsTouch(detail::describeTarget(a->object), detail::describeTarget(b->object), decided);
        if (!decided)
            touch = detail::convexOverlap(a->shape.get(), a->object.getWorldTransform(), b->shape.get(),
                                          b->object.getWorldTransform());
        if (!touch) continue;

        bool bothTriggers = a->desc.isTrigger && b->desc.isTrigger;
        bool aIsTriggerSide;
        if (!bothTriggers)
            aIsTriggerSide = a->desc.isTrigger;
        else if (a->desc.kind != b->desc.kind)
            aIsTriggerSide = a->desc.kind == ColliderKind::Static;
        else
            aIsTriggerSide = a->index < b->index;
        const Body& trigger = aIsTriggerSide ? *a : *b;
        const Body& other = aIsTriggerSide ? *b : *a;

        detail::PairRecord record;
        record.trigger = {trigger.index, trigger.generation, trigger.activation, trigger.desc.userValue};
        record.other = {other.index, other.generation, other.activation, other.desc.userValue};
        record.otherIsTrigger = bothTriggers;
        tracker.add(record);
    }
    tracker.endStep(events);
}

// --- PhysicsWorld ----------------------------------------------------------------------------

PhysicsWorld::PhysicsWorld() : impl_(std::make_unique<Impl>()) {}
PhysicsWorld::~PhysicsWorld() = default;

ColliderId PhysicsWorld::create(const ColliderDesc& desc) {
    Body& body = impl_->allocate();
    body.desc = desc;
    impl_->rebuildShape(body);
    impl_->syncTransform(body);
    if (desc.enabled) impl_->addToWorld(body);
    return body.id();
}

bool PhysicsWorld::destroy(ColliderId id) {
    Body* body = impl_->find(id);
    if (!body) return false;
    impl_->release(*body);
    return true;
}

bool PhysicsWorld::isValid(ColliderId id) const { return impl_->find(id) != nullptr; }
std::size_t PhysicsWorld::colliderCount() const { return impl_->liveCount; }

bool PhysicsWorld::setPose(ColliderId id, const Pose& pose) {
    Body* body = impl_->find(id);
    if (!body) return false;
    if (body->isCharacter) return setPosition(id, pose.position);
    // Scales decomposed from a transform wobble in the last bits from frame to frame.
    Vec3 was = body->desc.pose.scale;
    bool rescale = false;
    // The same bits differ by nothing (or are NaN, which compares as no change either).
    if (!sameBits(pose.scale, was))
        for (int i = 0; i < 3; ++i)
            rescale = rescale || std::fabs(pose.scale[i] - was[i]) > 1e-5f * std::max(1.0f, std::fabs(was[i]));
    // Most bodies hold still most steps; the same bits give the same transform and bounds.
    if (!rescale && sameBits(pose.position, body->desc.pose.position) && sameBits(pose.rotation, body->desc.pose.rotation)) {
        impl_->markUnmoved(*body);
        return true;
    }
    body->desc.pose = pose;
    if (rescale)
        impl_->rebuildShape(*body);
    else
        body->desc.pose.scale = was;  // keep what the shape was built with, so wobble cannot add up
    impl_->markDirty(*body);
    return true;
}

bool PhysicsWorld::holdStill(ColliderId id) {
    Body* body = impl_->find(id);
    if (!body) return false;
    impl_->markUnmoved(*body);
    return true;
}

bool PhysicsWorld::setPosition(ColliderId id, Vec3 position) {
    Body* body = impl_->find(id);
    if (!body) return false;
    if (sameBits(position, body->desc.pose.position)) {
        impl_->markUnmoved(*body);
        return true;
    }
    body->desc.pose.position = position;
    impl_->markDirty(*body);
    return true;
}

bool PhysicsWorld::setShape(ColliderId id, const ColliderShape& shape) {
    Body* body = impl_->find(id);
    if (!body || body->isCharacter) return false;
    body->desc.shape = shape;
    impl_->rebuildShape(*body);
    impl_->markDirty(*body);
    return true;
}

bool PhysicsWorld::setEnabled(ColliderId id, bool enabled) {
    Body* body = impl_->find(id);
    if (!body) return false;
    if (body->desc.enabled == enabled) return true;
    body->desc.enabled = enabled;
    if (enabled) {
        impl_->addToWorld(*body);
    } else {
        impl_->removeFromWorld(*body);
        ++body->activation;
    }
    return true;
}

bool PhysicsWorld::setTrigger(ColliderId id, bool isTrigger) {
    Body* body = impl_->find(id);
    if (!body || body->isCharacter) return false;
    if (body->desc.isTrigger == isTrigger) return true;
    body->desc.isTrigger = isTrigger;
    impl_->rejoin(*body);
    return true;
}

bool PhysicsWorld::setKind(ColliderId id, ColliderKind kind) {
    Body* body = impl_->find(id);
    if (!body || body->isCharacter) return false;
    if (body->desc.kind == kind) return true;
    body->desc.kind = kind;
    impl_->rejoin(*body);
    return true;
}

bool PhysicsWorld::setLayer(ColliderId id, std::uint8_t layer) {
    Body* body = impl_->find(id);
    if (!body) return false;
    body->desc.layer = layer;
    return true;
}

bool PhysicsWorld::setUserValue(ColliderId id, std::uint64_t userValue) {
    Body* body = impl_->find(id);
    if (!body) return false;
    body->desc.userValue = userValue;
    return true;
}

std::optional<ColliderDesc> PhysicsWorld::describe(ColliderId id) const {
    const Body* body = impl_->find(id);
    if (!body) return std::nullopt;
    return body->desc;
}

std::uint64_t PhysicsWorld::userValue(ColliderId id) const {
    const Body* body = impl_->find(id);
    return body ? body->desc.userValue : 0;
}

const std::vector<TriggerEvent>& PhysicsWorld::step() {
    impl_->step();
    return impl_->events;
}

std::size_t PhysicsWorld::overlapSphere(Vec3 center, float radius, const QueryFilter& filter,
                                        std::vector<OverlapHit>& out) {
    return impl_->overlap(ColliderShape::sphere(radius), center, Quat::identity(), filter, out);
}

std::size_t PhysicsWorld::overlapBox(Vec3 center, Vec3 halfExtents, Quat rotation, const QueryFilter& filter,
                                     std::vector<OverlapHit>& out) {
    return impl_->overlap(ColliderShape::box(halfExtents * 2.0f), center, rotation, filter, out);
}

std::optional<RaycastHit> PhysicsWorld::raycast(Vec3 origin, Vec3 direction, float maxDistance,
                                                const QueryFilter& filter) {
    return impl_->raycast(origin, direction, maxDistance, filter);
}

ColliderId PhysicsWorld::createCharacter(const CharacterSettings& settings, Vec3 position, std::uint64_t userValue) {
    Body& body = impl_->allocate();
    body.isCharacter = true;
    body.character.settings = settings;
    body.desc = {};
    body.desc.shape = characterCapsule(settings);
    body.desc.pose.position = position;
    body.desc.kind = ColliderKind::Moving;
    body.desc.userValue = userValue;
    impl_->rebuildShape(body);
    impl_->addToWorld(body);
    return body.id();
}

bool PhysicsWorld::setCharacterSettings(ColliderId id, const CharacterSettings& settings) {
    Body* body = impl_->find(id);
    if (!body || !body->isCharacter) return false;
    body->character.settings = settings;
    body->desc.shape = characterCapsule(settings);
    impl_->rebuildShape(*body);
    impl_->markDirty(*body);
    return true;
}

bool PhysicsWorld::isCharacter(ColliderId id) const {
    const Body* body = impl_->find(id);
    return body && body->isCharacter;
}

MoveResult PhysicsWorld::move(ColliderId id, Vec3 motion) {
    Body* body = impl_->find(id);
    if (!body || !body->isCharacter) return {};
    if (!body->inWorld) return {body->desc.pose.position, false, kCollidedNone, false};
    return impl_->moveCharacter(*body, motion);
}

bool PhysicsWorld::isGrounded(ColliderId id) const {
    const Body* body = impl_->find(id);
    return body && body->isCharacter && body->character.grounded;
}

}  // namespace sf::physics
