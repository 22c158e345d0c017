/*
 * Keeps a character body in the physics world in step with its scene object. Move sends the
 * object's position in, lets the world resolve the motion and writes the result back, while
 * syncPose only sends the position. Both first pass on edited settings, which are found by
 * comparing the fields with the copy last accepted by the world.
 */
#include "platform/world/CharacterController.h"

#include "platform/physics/PhysicsWorld.h"
#include "platform/scene/Runtime.h"
#include "platform/world/PhysicsSystem.h"

namespace sf {

physics::CharacterSettings CharacterController::settings() const {
    physics::CharacterSettings s;
    s.radius = radius;
    s.height = height;
    s.center = center;
    s.skinWidth = skinWidth;
    s.slopeLimit = slopeLimit;
    s.stepOffset = stepOffset;
    return s;
}

bool CharacterController::Move(Vec3 motion) {
    if (!system_ || !id_) return false;
    physics::PhysicsWorld& w = system_->world();
    SceneObject& o = object();
    applySettings(w);
    w.setPosition(id_, o.position());  // the game may have placed the object by hand
    physics::MoveResult r = w.move(id_, motion);
    // A move that gives no valid result leaves the object where it was.
    if (!r.valid) return false;
    // This is the position the world resolved, which can fall short of the start plus motion when
    // something blocks the way.
    o.setPosition(r.position);
    return true;
}

bool CharacterController::isGrounded() const { return system_ && system_->world().isGrounded(id_); }

physics::ColliderId CharacterController::createBody(physics::PhysicsWorld& world, std::uint64_t userValue) {
    // Remembering what the body was created with lets the first applySettings find nothing to
    // send.
    applied_ = settings();
    return world.createCharacter(applied_, object().position(), userValue);
}

// Field edits made while active (a controller added by code gets its fields afterwards).
void CharacterController::applySettings(physics::PhysicsWorld& world) {
    physics::CharacterSettings s = settings();
    const physics::CharacterSettings& a = applied_;
    if (s.radius == a.radius && s.height == a.height && s.center == a.center && s.skinWidth == a.skinWidth &&
        s.slopeLimit == a.slopeLimit && s.stepOffset == a.stepOffset)
        return;
    // The copy changes only when the world accepts the settings, so refused ones are tried again
    // at the next Move or syncPose.
    if (world.setCharacterSettings(id_, s)) applied_ = s;
}

// Only the position is sent: turning or scaling the object does not tilt or resize the capsule.
void CharacterController::syncPose(physics::PhysicsWorld& world) {
    applySettings(world);
    world.setPosition(id_, object().position());
}

void CharacterController::describe(TypeBuilder<CharacterController>& t) {
    t.base<Collider>();
    t.field<&CharacterController::radius>("radius");
    t.field<&CharacterController::height>("height");
    t.field<&CharacterController::center>("center");
    t.field<&CharacterController::slopeLimit>("slopeLimit");
    t.field<&CharacterController::stepOffset>("stepOffset");
    t.field<&CharacterController::skinWidth>("skinWidth");
}

}  // namespace sf
