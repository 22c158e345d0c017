/*
 * Passes an agent's settings and orders to the crowd held by its NavSystem, and answers questions
 * from it. Activation adds the agent and deactivation removes it; in between, orders need both
 * system_ and id_. Destination and facing state are also kept here, so SetDestination can tell a
 * repeated order from a new one.
 */
#include "platform/world/NavAgent.h"

#include "platform/scene/Runtime.h"
#include "platform/world/NavSystem.h"

namespace sf {

namespace {
// A destination this far from the last one counts as a new one (releases a held facing).
constexpr float kNewDestination = 0.05f;
}  // namespace

nav::AgentParams NavAgent::params() const {
    nav::AgentParams p;
    p.radius = radius;
    p.height = height;
    p.maxSpeed = speed;
    p.maxAcceleration = acceleration;
    // Keeps the distance above zero: 0 or a negative value becomes 0.01, while 0.5 passes
    // unchanged.
    p.stoppingDistance = stoppingDistance < 0.01f ? 0.01f : stoppingDistance;
    p.angularSpeed = angularSpeed;
    return p;
}

bool NavAgent::SetDestination(Vec3 target) {
    // Repeating nearly the same target keeps a held facing: 0.03 away keeps it, 0.08 releases it.
    // After Stop there is no destination to compare with, so the next order releases it whatever
    // the target.
    if (facingHeld_ && (!hasDestination_ || distance(target, destination_) > kNewDestination)) {
        // Walking off somewhere else: the motion turns the agent again, from the held facing.
        facingHeld_ = false;
        if (system_ && id_) system_->crowd().setFacing(id_, object().eulerAngles().y);
    }
    // Remembered before the check below, so the destination is kept even when there is no crowd
    // agent and the result is false.
    hasDestination_ = true;
    destination_ = target;
    if (!system_ || !id_) return false;
    return system_->crowd().setDestination(id_, target);
}

void NavAgent::Stop() {
    // destination_ keeps its old value; only this flag says whether it counts.
    hasDestination_ = false;
    if (system_ && id_) system_->crowd().stop(id_);
}

bool NavAgent::Warp(Vec3 position) {
    SceneObject& o = object();
    if (!system_ || !id_) {
        // Without a crowd agent the object is still placed, so false here does not mean it stayed
        // put. When the crowd refuses the warp below, it does stay.
        o.setPosition(position);
        return false;
    }
    if (!system_->crowd().warp(id_, position)) return false;
    // The crowd's own position is read back, since it may differ from the one asked for, and the
    // object and written_ both take it.
    o.setPosition(system_->crowd().position(id_));
    written_ = o.position();
    return true;
}

// Without a system this gives 0, the same as no distance left, so use arrived() to learn whether
// the agent got there.
float NavAgent::remainingDistance() const { return system_ ? system_->crowd().remainingDistance(id_) : 0.f; }
bool NavAgent::hasPath() const { return system_ && system_->crowd().hasPath(id_); }
bool NavAgent::arrived() const { return system_ && system_->crowd().arrived(id_); }
Vec3 NavAgent::velocity() const { return system_ ? system_->crowd().velocity(id_) : Vec3{}; }

void NavAgent::onActivated() {
    if (auto* nav = runtime().system<NavSystem>()) nav->addAgent(*this);
}
void NavAgent::onDeactivated() {
    // An agent that was never added has no system_ and nothing to remove.
    if (system_) system_->removeAgent(*this);
}

void NavAgent::describe(TypeBuilder<NavAgent>& t) {
    t.field<&NavAgent::speed>("speed");
    t.field<&NavAgent::acceleration>("acceleration");
    t.field<&NavAgent::angularSpeed>("angularSpeed");
    t.field<&NavAgent::stoppingDistance>("stoppingDistance");
    t.field<&NavAgent::radius>("radius");
    t.field<&NavAgent::height>("height");
    t.field<&NavAgent::updateRotation>("updateRotation");
    t.operation<&NavAgent::Stop>("Stop");
}

}  // namespace sf
