/*
 * Keeps physics bodies matched to their colliders' fields and world poses while doing as little as
 * possible for those that have not changed. Each sync has two parts: syncFields sends edited
 * designer fields, then followChain sends the pose if an object on the parent chain has moved.
 * Both rest on remembered state, field bits for the first and pose versions for the second, which
 * createBody, applyFields and rememberChain must keep true to what the body has. syncAll does this
 * for a whole list, using shapeTag_ in place of virtual calls.
 */
#include "platform/world/Collider.h"

#include <cstring>

#include "platform/physics/PhysicsWorld.h"
#include "platform/scene/Runtime.h"
#include "platform/world/PhysicsSystem.h"

namespace sf {

void Collider::onActivated() {
    // Without a PhysicsSystem the collider simply stays without a body.
    if (auto* ps = runtime().system<PhysicsSystem>()) ps->attach(*this);
}
void Collider::onDeactivated() {
    if (system_) system_->detach(*this);
}

namespace {
// The shape tests of shapeIs, for BoxCollider::shapeIs and the step's check alike.
[[gnu::always_inline]] inline bool boxIs(const BoxCollider& c, const physics::ColliderShape& s) { return s.center == c.center && s.size == c.size; }
[[gnu::always_inline]] inline bool sphereIs(const SphereCollider& c, const physics::ColliderShape& s) {
    return s.center == c.center && s.radius == c.radius;
}
// The direction is cast by number, so CapsuleDirection and physics::Axis must keep the same
// numbering.
[[gnu::always_inline]] inline bool capsuleIs(const CapsuleCollider& c, const physics::ColliderShape& s) {
    return s.center == c.center && s.radius == c.radius && s.height == c.height &&
           s.direction == physics::Axis(int(c.direction));
}

// The object's world pose in one walk up the chain: what position(), rotation() and
// lossyScale() give, each of which would walk it again (position() through matrices).
physics::Pose worldPose(const SceneObject& o) {
    physics::Pose pose{o.localPosition(), o.localRotation(), o.localScale()};
    for (const SceneObject* p = o.parent(); p; p = p->parent()) {
        Quat r = p->localRotation();
        Vec3 s = p->localScale();
        // The parent's scale is applied first, then its rotation, then its position. A child at x
        // 1 under an unrotated parent at x 10 with scale 2 comes out at 10 + 2 * 1 = 12.
        pose.position = p->localPosition() + r * scale(s, pose.position);
        pose.rotation = r * pose.rotation;
        pose.scale = scale(pose.scale, s);
    }
    return pose;
}
}  // namespace

// Compares the chain with the remembered versions, object first. The length test comes before the
// array read, so a longer chain cannot read past the end, and a remembered length of 0 fails at
// once. The last test catches a shorter chain: with 3 remembered and 2 objects now, both versions
// may match, but 2 is not 3.
bool Collider::chainUnchanged() const {
    int n = 0;
    for (const SceneObject* o = &object(); o; o = o->parent(), ++n)
        if (n >= chainLength_ || chainVersions_[n] != o->poseVersion()) return false;
    return n == chainLength_;
}

void Collider::rememberChain() {
    // Cleared first, so the early return below cannot leave an old watch in force.
    chainWatched_ = false;
    int n = 0;
    for (const SceneObject* o = &object(); o; o = o->parent(), ++n) {
        // A seventh object does not fit. Length 0 makes chainUnchanged fail each time, so such a
        // collider has its pose worked out and sent at each sync: slower, but correct.
        if (n == kChainDepth) {
            chainLength_ = 0;
            return;
        }
        chainVersions_[n] = o->poseVersion();
    }
    chainLength_ = n;
    chainWatched_ = staticBody_;
    // Watching waits until the whole chain is known to fit, since a partly watched chain could
    // move unnoticed.
    if (chainWatched_)
        for (const SceneObject* o = &object(); o; o = o->parent()) o->watchPose();
}

[[gnu::always_inline]] inline void Collider::followChain(physics::PhysicsWorld& world, bool watchedHeld) {
    // staticBody_ is tested again because applyFields can turn a watched Static body into a Moving
    // one, which must still report holding still.
    if (watchedHeld && chainWatched_ && staticBody_) return;  // a Static body holding still
    // A Moving body's world still hears that it holds still.
    if (chainUnchanged()) {
        if (!staticBody_) world.holdStill(id_);
        return;
    }
    world.setPose(id_, worldPose(object()));
    // Taken after the pose is sent, so the next sync compares against what the body now has.
    rememberChain();
}

[[gnu::always_inline]] inline bool ShapeCollider::fieldsApplied() const {
    if (isTrigger != appliedTrigger_ || isStatic != appliedStatic_) return false;
    // The casts rely on each shape's constructor setting its own tag. An untagged shape never
    // counts as applied.
    switch (shapeTag_) {
        case ShapeTag::Box: return boxIs(static_cast<const BoxCollider&>(*this), applied_);
        case ShapeTag::Sphere: return sphereIs(static_cast<const SphereCollider&>(*this), applied_);
        case ShapeTag::Capsule: return capsuleIs(static_cast<const CapsuleCollider&>(*this), applied_);
        case ShapeTag::None: break;
    }
    return false;
}

namespace {
// Stricter than == for zeros: 0.0 and -0.0 differ here, which costs only one pass through
// refreshFields. A NaN would match itself, but its bits are never recorded, because fieldsApplied
// compares with == and fails on it. Use this only for types without padding, whose bytes could
// differ for equal values.
template <class T>
[[gnu::always_inline]] inline bool sameBits(const T& a, const T& b) {
    return std::memcmp(&a, &b, sizeof(T)) == 0;
}
}  // namespace

[[gnu::always_inline]] inline bool ShapeCollider::fieldsAsSeen() const {
    if (!fieldsSeen_ || isTrigger != seenTrigger_ || isStatic != seenStatic_ || !sameBits(center, seen_.center))
        return false;
    switch (shapeTag_) {
        case ShapeTag::Box: return sameBits(static_cast<const BoxCollider&>(*this).size, seen_.size);
        case ShapeTag::Sphere: return sameBits(static_cast<const SphereCollider&>(*this).radius, seen_.radius);
        case ShapeTag::Capsule: {
            const auto& c = static_cast<const CapsuleCollider&>(*this);
            return sameBits(c.radius, seen_.radius) && sameBits(c.height, seen_.height) &&
                   seen_.direction == physics::Axis(int(c.direction));
        }
        case ShapeTag::None: break;
    }
    return false;
}

// Records only the fields the tag's shape uses; the others in seen_ keep old values, and
// fieldsAsSeen does not read them.
void ShapeCollider::seeFields() {
    seen_.center = center;
    switch (shapeTag_) {
        case ShapeTag::Box: seen_.size = static_cast<const BoxCollider&>(*this).size; break;
        case ShapeTag::Sphere: seen_.radius = static_cast<const SphereCollider&>(*this).radius; break;
        case ShapeTag::Capsule: {
            const auto& c = static_cast<const CapsuleCollider&>(*this);
            seen_.radius = c.radius;
            seen_.height = c.height;
            seen_.direction = physics::Axis(int(c.direction));
            break;
        }
        case ShapeTag::None: break;
    }
    seenTrigger_ = isTrigger;
    seenStatic_ = isStatic;
    fieldsSeen_ = true;
}

// While the fields have the bits they had when fieldsApplied last held, it holds now: what it
// compares them with (applied_ and the applied flags) changes only in createBody, which drops
// the bits, and in applyFields, after which refreshFields takes them again.
[[gnu::always_inline]] inline void ShapeCollider::syncFields(physics::PhysicsWorld& world) {
    if (!fieldsAsSeen()) [[unlikely]]
        refreshFields(world);
}

// The slow path, kept out of line so the inlined check stays small. fieldsApplied is asked a
// second time because the world may refuse an edit; the bits then stay unrecorded and the next
// sync tries again.
[[gnu::noinline]] void ShapeCollider::refreshFields(physics::PhysicsWorld& world) {
    if (!fieldsApplied()) applyFields(world);
    fieldsSeen_ = false;
    if (fieldsApplied()) seeFields();
}

void Collider::syncAll(const std::vector<Collider*>& colliders, physics::PhysicsWorld& world, bool watchedHeld) {
    for (Collider* c : colliders) {
        // Other bodies, such as a character, have their own syncPose. The cast below is valid only
        // because the shape colliders alone set a tag.
        if (c->shapeTag_ == ShapeTag::None) {
            c->syncPose(world);
            continue;
        }
        // ShapeCollider::syncPose, without its virtual calls.
        static_cast<ShapeCollider*>(c)->syncFields(world);
        c->followChain(world, watchedHeld);
    }
}

// Leaves watchedHeld at false, so the chain is compared even for a watched Static body.
void Collider::syncPose(physics::PhysicsWorld& world) { followChain(world); }


physics::ColliderId ShapeCollider::createBody(physics::PhysicsWorld& world, std::uint64_t userValue) {
    physics::ColliderDesc d;
    d.shape = shape();
    d.pose = worldPose(object());
    d.kind = isStatic ? physics::ColliderKind::Static : physics::ColliderKind::Moving;
    d.isTrigger = isTrigger;
    d.userValue = userValue;
    // What the body is created with counts as applied, so the first sync has no fields to send.
    // The recorded bits belong to an earlier body and are dropped.
    applied_ = d.shape;
    fieldsSeen_ = false;
    appliedTrigger_ = isTrigger;
    appliedStatic_ = isStatic;
    staticBody_ = isStatic;
    return world.create(d);
}

void ShapeCollider::syncPose(physics::PhysicsWorld& world) {
    // Fields go first: applying an isStatic edit changes staticBody_, which followChain reads to
    // choose what to do.
    syncFields(world);
    followChain(world);
}

// Shape, trigger and kind are sent separately, and each is remembered only if the world accepts
// it. One refusal does not hold back the others, and the refused part still differs at the next
// sync.
void ShapeCollider::applyFields(physics::PhysicsWorld& world) {
    if (!shapeIs(applied_)) {
        physics::ColliderShape s = shape();
        if (world.setShape(id_, s)) applied_ = s;
    }
    if (isTrigger != appliedTrigger_ && world.setTrigger(id_, isTrigger)) appliedTrigger_ = isTrigger;
    if (isStatic != appliedStatic_ &&
        world.setKind(id_, isStatic ? physics::ColliderKind::Static : physics::ColliderKind::Moving))
        appliedStatic_ = staticBody_ = isStatic;
}

physics::ColliderShape BoxCollider::shape() const { return physics::ColliderShape::box(size, center); }
physics::ColliderShape SphereCollider::shape() const { return physics::ColliderShape::sphere(radius, center); }
physics::ColliderShape CapsuleCollider::shape() const {
    return physics::ColliderShape::capsule(radius, height, physics::Axis(int(direction)), center);
}
bool BoxCollider::shapeIs(const physics::ColliderShape& s) const { return boxIs(*this, s); }
bool SphereCollider::shapeIs(const physics::ColliderShape& s) const { return sphereIs(*this, s); }
bool CapsuleCollider::shapeIs(const physics::ColliderShape& s) const { return capsuleIs(*this, s); }


namespace {
// Names Collider as the base, passing over ShapeCollider, so the three shared fields are described
// on each shape type itself. The template keyword is needed because the type of t depends on T.
template <class T>
void describeCommon(TypeBuilder<T>& t) {
    t.template base<Collider>();
    t.template field<&T::center>("center");
    t.template field<&T::isTrigger>("isTrigger");
    t.template field<&T::isStatic>("isStatic");
}
}  // namespace

void BoxCollider::describe(TypeBuilder<BoxCollider>& t) {
    describeCommon(t);
    t.field<&BoxCollider::size>("size");
}
void SphereCollider::describe(TypeBuilder<SphereCollider>& t) {
    describeCommon(t);
    t.field<&SphereCollider::radius>("radius");
}
void CapsuleCollider::describe(TypeBuilder<CapsuleCollider>& t) {
    describeCommon(t);
    t.field<&CapsuleCollider::radius>("radius");
    t.field<&CapsuleCollider::height>("height");
    t.field<&CapsuleCollider::direction>("direction");
}

}  // namespace sf
