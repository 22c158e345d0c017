// Character controller movement: depenetrate, then up / sideways / down passes of
// sweep-and-slide of the character's own capsule. The broadphase is asked once per move for
// everything the whole move could reach; each pass then sweeps against those. Boxes turned
// about the vertical, spheres and upright capsules are swept exactly in closed form
// (CapsuleSweep); any other shape gets Bullet's convex cast.
#include <algorithm>
#include <cmath>

#include "platform/physics/BulletConvert.h"
#include "platform/physics/CapsuleSweep.h"
#include "platform/physics/WorldImpl.h"

namespace sf::physics {

using detail::Body;
using detail::toBt;
using detail::toSf;

namespace {

constexpr int kSlideIterations = 5;
constexpr int kDepenetrationIterations = 4;
constexpr float kMinMove = 1e-5f;
// Contacts shallower than this are left alone; the sweeps treat them as touching.
constexpr float kPenetrationSlop = 1e-4f;
// Hits on surfaces the sweep moves away from or along (normal . direction above this) are
// dropped; without this a capsule resting on the floor could not walk.
constexpr float kFacing = -1e-4f;
// The candidates are gathered this much wider than the move needs, so that pushing the
// capsule out of an overlap by up to this much needs no second broadphase query.
constexpr float kDepenetrationReach = 0.05f;

enum class Pass { Up, Side, Down };

bool blocksCharacter(const btCollisionObject* object, const btCollisionObject* self) {
    if (object == self) return false;
    const Body* body = detail::bodyOf(object);
    return body && body->inWorld && !body->desc.isTrigger;
}

struct SweepCallback : btCollisionWorld::ClosestConvexResultCallback {
    SweepCallback(const btVector3& from, const btVector3& to, const btCollisionObject* self)
        : ClosestConvexResultCallback(from, to), self_(self), dir_((to - from).normalized()) {}

    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return blocksCharacter(static_cast<const btCollisionObject*>(proxy->m_clientObject), self_);
    }

    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& result, bool normalInWorldSpace) override {
        btVector3 normal = normalInWorldSpace
                               ? result.m_hitNormalLocal
                               : result.m_hitCollisionObject->getWorldTransform().getBasis() * result.m_hitNormalLocal;
        if (normal.dot(dir_) > kFacing) return m_closestHitFraction;
        return ClosestConvexResultCallback::addSingleResult(result, normalInWorldSpace);
    }

    const btCollisionObject* self_;
    btVector3 dir_;
};

struct PenetrationCallback : btCollisionWorld::ContactResultCallback {
    explicit PenetrationCallback(const btCollisionObject* self) : self_(self) {}

    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return blocksCharacter(static_cast<const btCollisionObject*>(proxy->m_clientObject), self_);
    }

    btScalar addSingleResult(btManifoldPoint& point, const btCollisionObjectWrapper* wrap0, int, int,
                             const btCollisionObjectWrapper*, int, int) override {
        float distance = point.getDistance();
        if (distance >= deepest) return 0;
        deepest = distance;
        // The normal points from body 1 towards body 0.
        push = toSf(point.m_normalWorldOnB);
        if (wrap0->getCollisionObject() != self_) push = -push;
        return 0;
    }

    const btCollisionObject* self_;
    float deepest = -kPenetrationSlop;
    Vec3 push{};
};

struct MoveState {
    Body& body;
    btConvexShape* shape;
    float skin;
    float cosSlope;
    std::uint8_t flags = kCollidedNone;
    bool grounded = false;
    float supportHeight = 0;  // y of the contact it stands on, when grounded
};

// Removes the part of `motion` that goes into any of the planes, sliding along the crease
// where two of them meet. Returns zero when boxed in.
Vec3 clipToPlanes(Vec3 motion, const Vec3* planes, int count) {
    for (int i = 0; i < count; ++i) {
        if (dot(motion, planes[i]) >= -1e-6f) continue;
        motion -= planes[i] * dot(motion, planes[i]);
        for (int j = 0; j < count; ++j) {
            if (j == i || dot(motion, planes[j]) >= -1e-6f) continue;
            Vec3 crease = cross(planes[i], planes[j]);
            float length = crease.length();
            if (length < 1e-4f) return {};
            crease = crease / length;
            motion = crease * dot(motion, crease);
            for (int k = 0; k < count; ++k)
                if (k != i && k != j && dot(motion, planes[k]) < -1e-6f) return {};
            return motion;
        }
    }
    return motion;
}

struct ProbeCallback : btCollisionWorld::ClosestRayResultCallback {
    ProbeCallback(const btVector3& from, const btVector3& to, const btCollisionObject* self)
        : ClosestRayResultCallback(from, to), self_(self) {}

    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return blocksCharacter(static_cast<const btCollisionObject*>(proxy->m_clientObject), self_);
    }

    btScalar addSingleResult(btCollisionWorld::LocalRayResult& result, bool normalInWorldSpace) override {
        if (result.m_hitFraction <= 0) return m_closestHitFraction;  // started inside: no face here
        return ClosestRayResultCallback::addSingleResult(result, normalInWorldSpace);
    }

    const btCollisionObject* self_;
};

struct SweepHit {
    float fraction = 1;
    Vec3 normal;  // contact normal, facing the capsule
    Vec3 point;
};

bool boxesOverlap(const btVector3& minA, const btVector3& maxA, const btVector3& minB, const btVector3& maxB) {
    return minA.x() <= maxB.x() && minB.x() <= maxA.x() && minA.y() <= maxB.y() && minB.y() <= maxA.y() &&
           minA.z() <= maxB.z() && minB.z() <= maxA.z();
}

struct Motor {
    PhysicsWorld::Impl& impl;
    btCollisionWorld& world;
    MoveState& s;
    detail::UprightCapsule capsule;
    Vec3 capsuleHalf;  // half extents of the capsule's bounds
    float moveReach;   // how far any part of the move can take the capsule
    Vec3 gatheredAt{};
    bool anyOther = false;  // a candidate needs Bullet's tests

    Vec3 capsuleCenter(Vec3 feet) const { return feet + s.body.centerOffset; }

    // Everything solid within the move's reach (plus the overlap allowance) of the feet.
    void gather(Vec3 feet) {
        gatheredAt = feet;
        Vec3 center = capsuleCenter(feet);
        float grow = moveReach + kDepenetrationReach;
        Vec3 half = capsuleHalf + Vec3{grow, grow, grow};
        btDbvtVolume volume = btDbvtVolume::FromMM(toBt(center - half), toBt(center + half));
        impl.gatherCandidates(volume);
        impl.moveCandidates.clear();
        anyOther = false;
        for (btCollisionObject* object : impl.candidates) {
            if (!blocksCharacter(object, &s.body.object)) continue;
            const Body& body = *detail::bodyOf(object);
            detail::MoveCandidate& c = impl.moveCandidates.emplace_back();
            c.object = object;
            c.target = detail::describeTarget(*object);
            c.aabbMin = body.aabbMin;
            c.aabbMax = body.aabbMax;
            anyOther = anyOther || c.target.kind == detail::SweepTarget::Kind::Other;
        }
    }

    // Gathers again once the feet have left the allowance round where they were gathered.
    void regatherIfAway(Vec3 feet) {
        Vec3 d = feet - gatheredAt;
        if (std::max({std::fabs(d.x), std::fabs(d.y), std::fabs(d.z)}) > kDepenetrationReach) gather(feet);
    }

    bool sweep(Vec3 feet, Vec3 motion, SweepHit& hit) const {
        Vec3 from = capsuleCenter(feet);
        Vec3 to = from + motion;
        Vec3 dir = motion.normalized();
        btVector3 sweptMin(std::min(from.x, to.x) - capsuleHalf.x, std::min(from.y, to.y) - capsuleHalf.y,
                           std::min(from.z, to.z) - capsuleHalf.z);
        btVector3 sweptMax(std::max(from.x, to.x) + capsuleHalf.x, std::max(from.y, to.y) + capsuleHalf.y,
                           std::max(from.z, to.z) + capsuleHalf.z);
        bool found = false;
        hit.fraction = 1;
        for (const detail::MoveCandidate& c : impl.moveCandidates) {
            if (!boxesOverlap(sweptMin, sweptMax, c.aabbMin, c.aabbMax)) continue;
            if (c.target.kind != detail::SweepTarget::Kind::Other) {
                detail::CapsuleHit h;
                if (detail::sweepCapsule(c.target, capsule, from, motion, hit.fraction, h) &&
                    dot(h.normal, dir) <= kFacing) {
                    hit = {h.fraction, h.normal, h.point};
                    found = true;
                }
                continue;
            }
            btTransform fromT(btQuaternion::getIdentity(), toBt(from)), toT(btQuaternion::getIdentity(), toBt(to));
            SweepCallback callback(fromT.getOrigin(), toT.getOrigin(), &s.body.object);
            callback.m_closestHitFraction = hit.fraction;
            btCollisionWorld::objectQuerySingle(s.shape, fromT, toT, c.object, c.object->getCollisionShape(),
                                                c.object->getWorldTransform(), callback, 0);
            if (!callback.hasHit()) continue;
            hit.fraction = callback.m_closestHitFraction;
            hit.normal = toSf(callback.m_hitNormalWorld).normalized();
            hit.point = toSf(callback.m_hitPointWorld);
            found = true;
        }
        return found;
    }

    // The contact normal of a capsule resting on a box edge is tilted towards the capsule,
    // although it stands on a flat top. A short ray just past the contact, away from the
    // capsule axis, finds the face actually underneath.
    Vec3 supportNormal(Vec3 feet, const SweepHit& hit) const {
        Vec3 center = capsuleCenter(feet);
        Vec3 outward{hit.point.x - center.x, 0, hit.point.z - center.z};
        outward = outward.normalized() * 0.02f;
        Vec3 origin = hit.point + outward + Vec3{0, 0.05f, 0};
        btVector3 from = toBt(origin), to = toBt(origin - Vec3{0, 0.1f, 0});
        ProbeCallback callback(from, to, &s.body.object);
        world.rayTest(from, to, callback);
        return callback.hasHit() ? toSf(callback.m_hitNormalWorld).normalized() : hit.normal;
    }

    void depenetrate(Vec3& feet) {
        for (int i = 0; i < kDepenetrationIterations; ++i) {
            regatherIfAway(feet);
            Vec3 center = capsuleCenter(feet);
            PenetrationCallback callback(&s.body.object);
            for (const detail::MoveCandidate& c : impl.moveCandidates) {
                if (c.target.kind == detail::SweepTarget::Kind::Other) continue;
                Vec3 push;
                float gap = detail::capsuleGap(c.target, capsule, center, push);
                if (gap < callback.deepest) {
                    callback.deepest = gap;
                    callback.push = push;
                }
            }
            if (anyOther) {
                s.body.object.setWorldTransform(btTransform(btQuaternion::getIdentity(), toBt(center)));
                for (const detail::MoveCandidate& c : impl.moveCandidates)
                    if (c.target.kind == detail::SweepTarget::Kind::Other)
                        world.contactPairTest(&s.body.object, c.object, callback);
            }
            if (callback.deepest >= -kPenetrationSlop || callback.push.lengthSquared() == 0) break;
            feet += callback.push.normalized() * (-callback.deepest);
        }
    }

    void slide(Vec3& feet, Vec3 motion, Pass pass) {
        Vec3 planes[kSlideIterations];
        int planeCount = 0;
        for (int iter = 0; iter < kSlideIterations; ++iter) {
            float length = motion.length();
            if (length < kMinMove) return;
            Vec3 dir = motion / length;
            // Sweep one skin further than the move: a surface that the full move would
            // leave closer than the skin still counts (and one touched exactly at the end).
            float reach = length + s.skin;
            SweepHit hit;
            if (!sweep(feet, dir * reach, hit)) {
                feet += motion;
                return;
            }
            // Stop short so the gap along the surface normal is the skin width.
            float facing = std::max(-dot(dir, hit.normal), 1e-3f);
            float advance = std::clamp(hit.fraction * reach - s.skin / facing, 0.0f, length);
            feet += dir * advance;
            motion = dir * (length - advance);

            Vec3 plane = hit.normal;
            switch (pass) {
                case Pass::Up:
                    if (hit.normal.y < 0) s.flags |= kCollidedAbove;
                    return;  // a head bump ends the rise; sliding along ceilings drifts sideways
                case Pass::Down:
                    if (hit.normal.y > 0) s.flags |= kCollidedBelow;
                    if (hit.normal.y >= s.cosSlope || supportNormal(feet, hit).y >= s.cosSlope) {
                        s.grounded = true;
                        s.supportHeight = hit.point.y;
                        return;
                    }
                    break;  // too steep to stand on: slide down it
                case Pass::Side:
                    if (hit.normal.y < s.cosSlope) {
                        // Too steep to climb: treat as an upright wall so sliding never lifts us.
                        s.flags |= kCollidedSides;
                        plane.y = 0;
                        if (plane.lengthSquared() < 1e-8f) return;
                        plane = plane.normalized();
                    }
                    break;
            }
            planes[planeCount++] = plane;
            motion = clipToPlanes(motion, planes, planeCount);
        }
    }

    // Up (jump or step), sideways, then down (gravity plus whatever the step lifted).
    void run(Vec3& feet, Vec3 motion, float stepUp) {
        Vec3 horizontal{motion.x, 0, motion.z};
        float rise = 0;
        float up = std::max(motion.y, 0.0f) + stepUp;
        if (up > 0) {
            float before = feet.y;
            slide(feet, {0, up, 0}, Pass::Up);
            rise = feet.y - before;
            if (motion.y <= 0) s.flags &= static_cast<std::uint8_t>(~kCollidedAbove);  // bumped only by the step
        }
        if (horizontal.lengthSquared() > kMinMove * kMinMove) slide(feet, horizontal, Pass::Side);
        float down = std::max(-motion.y, 0.0f) + std::min(rise, stepUp);
        if (down > 0) slide(feet, {0, -down, 0}, Pass::Down);
    }
};

}  // namespace

MoveResult PhysicsWorld::Impl::moveCharacter(Body& body, Vec3 motion) {
    flushDirty();  // other colliders moved this frame must be swept against where they are now
    const CharacterSettings& settings = body.character.settings;
    MoveState state{body, body.shape.get(), std::max(0.0f, settings.skinWidth),
                    std::cos(std::clamp(settings.slopeLimit, 0.0f, 90.0f) * kDegToRad)};
    const auto* shape = static_cast<const btCapsuleShape*>(body.shape.get());
    detail::UprightCapsule capsule{shape->getHalfHeight(), shape->getRadius()};
    bool walking = motion.x * motion.x + motion.z * motion.z > kMinMove * kMinMove;
    float stepUp = (body.character.grounded && walking && motion.y <= 0) ? std::max(0.0f, settings.stepOffset) : 0;
    // No pass goes further from the start along any axis than this: the rise (motion up and
    // the step) plus the sideways slide (never longer than asked, though it may climb or
    // drop along a slope) above it, the fall (at most motion down after the rise) plus the
    // slide below and, sideways, the slide plus the fall sliding down steep faces. Each
    // sweep reaches a skin further.
    float reach = std::fabs(motion.y) + stepUp + std::sqrt(motion.x * motion.x + motion.z * motion.z) + state.skin +
                  1e-3f;
    Motor motor{*this, world, state, capsule,
                Vec3{capsule.radius, capsule.halfSegment + capsule.radius, capsule.radius}, reach};

    Vec3 start = body.desc.pose.position;
    motor.gather(start);
    motor.depenetrate(start);
    motor.regatherIfAway(start);
    Vec3 feet = start;
    motor.run(feet, motion, stepUp);
    bool stepTooHigh = state.grounded && state.supportHeight > start.y + stepUp + state.skin;
    bool stepNowhere = !state.grounded && feet.y > start.y + kMinMove;
    if (stepUp > 0 && (stepTooHigh || stepNowhere)) {
        // The step landed on something taller than the step offset (the rim of a ledge the
        // raised capsule reached over) or where we cannot stand (up a steep slope): walk
        // again without it.
        feet = start;
        state.flags = kCollidedNone;
        state.grounded = false;
        motor.run(feet, motion, 0);
    }

    body.character.grounded = state.grounded;
    body.desc.pose.position = feet;
    markDirty(body);
    return {feet, state.grounded, state.flags, true};
}

}  // namespace sf::physics
