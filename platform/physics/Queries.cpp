// Overlap tests and raycasts of PhysicsWorld.
#include <algorithm>

#include "platform/physics/BulletConvert.h"
#include "platform/physics/WorldImpl.h"

namespace sf::physics {

using detail::Body;
using detail::toBt;
using detail::toSf;

namespace {

// Gathers the colliders that touch the query object. It keeps references to the filter and the
// output list, so it must not outlive the overlap() call that passes them in.
struct OverlapCallback : btCollisionWorld::ContactResultCallback {
    OverlapCallback(const btCollisionObject* query, const QueryFilter& filter, std::vector<OverlapHit>& out)
        : query_(query), filter_(filter), out_(out) {}

    // contactPairTest does not ask this itself, so contactTest calls it for each candidate before
    // the pair test.
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return detail::passesFilter(detail::bodyOf(proxy), filter_);
    }

    btScalar addSingleResult(btManifoldPoint& point, const btCollisionObjectWrapper* wrap0, int, int,
                             const btCollisionObjectWrapper* wrap1, int, int) override {
        // Bullet also reports points of shapes that are near but still apart, with a positive
        // distance. Only touching (0) or penetrating (negative) points count as overlap.
        if (point.getDistance() > 0) return 0;
        // The two objects can come in either order, so the hit is whichever one is not the query.
        const btCollisionObject* object = wrap0->getCollisionObject() == query_ ? wrap1->getCollisionObject()
                                                                                 : wrap0->getCollisionObject();
        const Body* body = detail::bodyOf(object);
        if (!body) return 0;
        // Several contact points per collider arrive back to back; duplicates left over are
        // removed after sorting.
        if (!out_.empty() && out_.back().collider == body->id()) return 0;
        out_.push_back({body->id(), body->desc.userValue});
        return 0;
    }

    const btCollisionObject* query_;
    const QueryFilter& filter_;
    std::vector<OverlapHit>& out_;
};

struct RayCallback : btCollisionWorld::ClosestRayResultCallback {
    RayCallback(const btVector3& from, const btVector3& to, const QueryFilter& filter)
        : ClosestRayResultCallback(from, to), filter_(filter) {}

    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return detail::passesFilter(detail::bodyOf(proxy), filter_);
    }

    // For a skipped hit the closest fraction is returned unchanged, so the ray is not shortened
    // and hits farther along still count.
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& result, bool normalInWorldSpace) override {
        // Bullet reports a convex that contains the origin at fraction 0; the game wants what
        // the ray runs into (a camera ray starting inside a room trigger must not stop there).
        if (result.m_hitFraction <= 0) return m_closestHitFraction;
        return ClosestRayResultCallback::addSingleResult(result, normalInWorldSpace);
    }

    const QueryFilter& filter_;
};

struct CandidateCollector : btDbvt::ICollide {
    explicit CandidateCollector(std::vector<btCollisionObject*>& out) : out_(out) {}
    void Process(const btDbvtNode* leaf) override {
        auto* proxy = static_cast<btBroadphaseProxy*>(leaf->data);
        out_.push_back(static_cast<btCollisionObject*>(proxy->m_clientObject));
    }
    std::vector<btCollisionObject*>& out_;
};

}  // namespace

// Each call replaces the list. The leaves hold the broadphase's fat bounds, so an object listed
// here may still miss the volume and needs an exact test.
void PhysicsWorld::Impl::gatherCandidates(const btDbvtVolume& volume) {
    candidates.clear();
    CandidateCollector collector(candidates);
    for (btDbvt& tree : broadphase.m_sets)
        if (tree.m_root) tree.collideTVNoStackAlloc(tree.m_root, volume, nodeStack, collector);
}

// The probe needs its shape and transform set before this call. The loop walks the shared
// candidates list, so a callback must not start another gatherCandidates or contactTest.
void PhysicsWorld::Impl::contactTest(btCollisionObject& probe, btCollisionWorld::ContactResultCallback& callback) {
    btVector3 aabbMin, aabbMax;
    probe.getCollisionShape()->getAabb(probe.getWorldTransform(), aabbMin, aabbMax);
    gatherCandidates(btDbvtVolume::FromMM(aabbMin, aabbMax));
    for (btCollisionObject* object : candidates) {
        if (object == &probe || !callback.needsCollision(object->getBroadphaseHandle())) continue;
        world.contactPairTest(&probe, object, callback);
    }
}

std::size_t PhysicsWorld::Impl::overlap(const ColliderShape& shape, Vec3 center, Quat rotation,
                                        const QueryFilter& filter, std::vector<OverlapHit>& out) {
    out.clear();
    // Pending poses must reach the broadphase first, or the trees would be searched with old
    // bounds.
    flushDirty();
    Vec3 offset;
    // The offset that build() reports is not applied, so the shape sits exactly at center.
    queryObject.setCollisionShape(queryShape.build(shape, Vec3::one(), offset));
    queryObject.setWorldTransform(btTransform(toBt(rotation), toBt(center)));
    OverlapCallback callback(&queryObject, filter, out);
    contactTest(queryObject, callback);
    // Sorting by slot index puts repeats of a collider side by side, as std::unique needs, and
    // makes the result independent of tree order.
    std::sort(out.begin(), out.end(),
              [](const OverlapHit& a, const OverlapHit& b) { return a.collider.index() < b.collider.index(); });
    out.erase(std::unique(out.begin(), out.end(),
                          [](const OverlapHit& a, const OverlapHit& b) { return a.collider == b.collider; }),
              out.end());
    return out.size();
}

std::optional<RaycastHit> PhysicsWorld::Impl::raycast(Vec3 origin, Vec3 direction, float maxDistance,
                                                      const QueryFilter& filter) {
    Vec3 dir = direction.normalized();
    // The negated comparison rejects a NaN distance too.
    if (!(maxDistance > 0) || dir.lengthSquared() == 0) return std::nullopt;
    flushDirty();
    btVector3 from = toBt(origin);
    btVector3 to = toBt(origin + dir * maxDistance);
    RayCallback callback(from, to, filter);
    world.rayTest(from, to, callback);
    if (!callback.hasHit()) return std::nullopt;
    const Body* body = detail::bodyOf(callback.m_collisionObject);
    if (!body) return std::nullopt;
    RaycastHit hit;
    hit.collider = body->id();
    hit.userValue = body->desc.userValue;
    hit.point = toSf(callback.m_hitPointWorld);
    hit.normal = toSf(callback.m_hitNormalWorld).normalized();
    // The fraction runs from 0 at the origin to 1 at maxDistance, since dir has unit length: 0.25
    // of a 20 unit ray gives 5.
    hit.distance = callback.m_closestHitFraction * maxDistance;
    return hit;
}

}  // namespace sf::physics
