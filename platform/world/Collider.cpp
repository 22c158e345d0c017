#include "platform/world/Collider.h"

#include <cstring>

#include "platform/physics/PhysicsWorld.h"
#include "platform/scene/Runtime.h"
#include "platform/world/PhysicsSystem.h"

namespace sf {

void Collider::onActivated() {
    if (auto* ps = runtime().system<PhysicsSystem>()) ps->attach(*this);
}
void Collider::onDeactivated() {
    if (system_) system_->detach(*this);
}

namespace {
template <class T>
bool sameBits(const T& a, const T& b) {
    return std::memcmp(&a, &b, sizeof(T)) == 0;
}
}  // namespace

bool Collider::chainUnchanged() const {
    int n = 0;
    for (const SceneObject* o = &object(); o; o = o->parent(), ++n) {
        if (n >= chainLength_) return false;
        const ChainLink& l = chain_[n];
        if (!sameBits(l.position, o->localPosition()) || !sameBits(l.rotation, o->localRotation()) ||
            !sameBits(l.scale, o->localScale()))
            return false;
    }
    return n == chainLength_;
}

void Collider::rememberChain() {
    int n = 0;
    for (const SceneObject* o = &object(); o; o = o->parent(), ++n) {
        if (n == kChainDepth) {
            chainLength_ = 0;
            return;
        }
        chain_[n] = {o->localPosition(), o->localRotation(), o->localScale()};
    }
    chainLength_ = n;
}

void Collider::syncPose(physics::PhysicsWorld& world) {
    // The world still hears that the body holds still.
    if (chainUnchanged()) {
        world.holdStill(id_);
        return;
    }
    const SceneObject& o = object();
    world.setPose(id_, physics::Pose{o.position(), o.rotation(), o.lossyScale()});
    rememberChain();
}

physics::ColliderId ShapeCollider::createBody(physics::PhysicsWorld& world, std::uint64_t userValue) {
    const SceneObject& o = object();
    physics::ColliderDesc d;
    d.shape = shape();
    d.pose = physics::Pose{o.position(), o.rotation(), o.lossyScale()};
    d.kind = isStatic ? physics::ColliderKind::Static : physics::ColliderKind::Moving;
    d.isTrigger = isTrigger;
    d.userValue = userValue;
    applied_ = d.shape;
    appliedTrigger_ = isTrigger;
    appliedStatic_ = isStatic;
    return world.create(d);
}

namespace {
bool sameShape(const physics::ColliderShape& a, const physics::ColliderShape& b) {
    return a.type == b.type && a.center == b.center && a.size == b.size && a.radius == b.radius &&
           a.height == b.height && a.direction == b.direction;
}
}  // namespace

void ShapeCollider::syncPose(physics::PhysicsWorld& world) {
    physics::ColliderShape s = shape();
    if (!sameShape(s, applied_) && world.setShape(id_, s)) applied_ = s;
    if (isTrigger != appliedTrigger_ && world.setTrigger(id_, isTrigger)) appliedTrigger_ = isTrigger;
    if (isStatic != appliedStatic_ &&
        world.setKind(id_, isStatic ? physics::ColliderKind::Static : physics::ColliderKind::Moving))
        appliedStatic_ = isStatic;
    Collider::syncPose(world);
}

physics::ColliderShape BoxCollider::shape() const { return physics::ColliderShape::box(size, center); }
physics::ColliderShape SphereCollider::shape() const { return physics::ColliderShape::sphere(radius, center); }
physics::ColliderShape CapsuleCollider::shape() const {
    return physics::ColliderShape::capsule(radius, height, physics::Axis(int(direction)), center);
}

namespace {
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
