#pragma once
// A character that walks on the navigation mesh. While active it is an agent of the runtime's
// NavSystem, which moves it in the navigation step and writes its position (and, with
// updateRotation, its facing) into the object's transform. Setting the object's position by
// hand between steps is honoured as a warp. A rotation set by hand (a customer turning to
// face its desk, a worker at rest) turns the agent and holds, even while it coasts to a stop,
// until the agent is sent to another destination; from there it turns towards its motion.
// Without a mesh near the object (no NavSystem, or
// the mesh is not built yet) the agent waits and joins the crowd at a later step.
#include "platform/math/Math.h"
#include "platform/nav/Crowd.h"
#include "platform/scene/Component.h"

namespace sf {

class NavSystem;

class NavAgent : public Component {
public:
    float speed = 3.5f;             // units/s
    float acceleration = 8.0f;      // units/s^2
    float angularSpeed = 120.0f;    // degrees/s
    float stoppingDistance = 0.0f;  // units (at least 1 cm is used)
    float radius = 0.5f;            // units; at most 0.8
    float height = 2.0f;            // units
    bool updateRotation = true;

    // Cheap when called every frame with the same target. False when no mesh is near it.
    bool SetDestination(Vec3 target);
    void Stop();
    // Moves the agent (and its object) to the mesh point nearest to `position`.
    bool Warp(Vec3 position);

    float remainingDistance() const;
    bool hasPath() const;
    bool arrived() const;
    Vec3 velocity() const;
    bool onCrowd() const { return bool(id_); }  // joined the crowd (a mesh was near)

    void onActivated();
    void onDeactivated();
    static void describe(TypeBuilder<NavAgent>& t);

private:
    friend class NavSystem;
    nav::AgentParams params() const;

    NavSystem* system_ = nullptr;  // set while active
    nav::AgentId id_{};
    nav::AgentParams applied_{};
    // The fields (speed .. height) as they were when applied_ was last found to match them.
    bool fieldsApplied_ = false;
    float appliedFields_[6] = {};
    Vec3 written_{};               // object position the system wrote last
    Quat writtenRotation_{};       // object rotation the system wrote last (with updateRotation)
    bool rotationWritten_ = false;
    bool facingHeld_ = false;      // a rotation set by hand holds until a new destination
    bool facingMade_ = false;      // facing_ is the rotation of facingYaw_
    float facingYaw_ = 0;          // crowd facing yaw the system last turned into a rotation
    Quat facing_{};
    bool hasDestination_ = false;  // kept for an agent that has not joined the crowd yet
    Vec3 destination_{};
};

}  // namespace sf
