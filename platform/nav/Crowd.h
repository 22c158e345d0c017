#pragma once
// A crowd of characters walking on a NavMesh: each agent follows a path to its destination,
// stays on the mesh (so never walks through obstacles) and steers around the other agents.
//
// When the NavMesh is rebuilt (new zone, furniture moved), the crowd moves onto the new mesh
// at its next update() or syncWithMesh(): every agent keeps its position (pushed out to the
// nearest walkable point if an obstacle now covers it), velocity, parameters, facing and
// destination, and plans a new path. The NavMesh must outlive the Crowd. Game thread only.
#include <cstdint>
#include <memory>
#include <optional>

#include "platform/math/Math.h"

namespace sf::nav {

class NavMesh;

// Generation-checked handle: a removed agent's id never addresses a later agent.
// 0 = none. Every call taking a stale or null id does nothing and returns false / zero.
struct AgentId {
    std::uint32_t value = 0;
    constexpr explicit operator bool() const { return value != 0; }
    constexpr bool operator==(const AgentId&) const = default;
};

struct AgentParams {
    float radius = 0.4f;            // units; at most CrowdSettings::maxAgentRadius
    float height = 1.8f;            // units
    float maxSpeed = 3.5f;          // units/s
    float maxAcceleration = 8.0f;   // units/s^2
    float stoppingDistance = 0.2f;  // arrived when the remaining path is this short (min 1 cm)
    float angularSpeed = 540.0f;    // degrees/s the facing turns towards the motion
};

struct CrowdSettings {
    int maxAgents = 256;          // 1..4096; addAgent returns 0 when full
    float maxAgentRadius = 0.8f;  // agents with a larger radius are refused
    // setDestination ignores a target within this distance of the current one, so calling it
    // every frame with the same (or a slightly jittering) target costs a distance check.
    float retargetDistance = 0.1f;
    // An arrived agent pushed further than stoppingDistance + this from its destination
    // walks back to it.
    float resumeDistance = 0.5f;
    // Destinations off the mesh resolve to the nearest mesh point within this box.
    Vec3 destinationSearchHalfExtents{3, 2, 3};
};

class Crowd {
public:
    explicit Crowd(const NavMesh& mesh, const CrowdSettings& settings = {});
    ~Crowd();
    Crowd(const Crowd&) = delete;
    Crowd& operator=(const Crowd&) = delete;

    // Places the agent at the mesh point nearest to `position` (within 2 units), facing
    // yawDegrees. Returns 0 when the crowd is full, the params are invalid (non-positive radius
    // or height, negative speed or acceleration, radius above maxAgentRadius) or no mesh is near.
    AgentId addAgent(Vec3 position, const AgentParams& params = {}, float yawDegrees = 0);
    bool removeAgent(AgentId id);
    bool setParams(AgentId id, const AgentParams& params);  // false also for invalid params
    std::optional<AgentParams> params(AgentId id) const;
    bool contains(AgentId id) const;
    int agentCount() const;
    int capacity() const;

    // Meant to be called every frame: a target within retargetDistance of the current one is
    // a no-op returning the previous result. Returns false when no mesh is near the target
    // (the agent then stops). Never allocates.
    bool setDestination(AgentId id, Vec3 target);
    // Drops the destination; the agent slows down at its max acceleration.
    bool stop(AgentId id);
    // Moves the agent to the mesh point nearest to `position` (within 2 units) with zero
    // velocity, keeping its destination. False if no mesh is near.
    bool warp(AgentId id, Vec3 position);

    // Turns the agent to face yawDegrees at once; its facing turns towards its motion from
    // there once it moves. False for an unknown agent.
    bool setFacing(AgentId id, float yawDegrees);

    // Advances every agent by dt seconds (clamped to 0.1 s, so a hitch slows the crowd down
    // instead of making it jump); dt <= 0 does nothing but adopt a rebuilt mesh.
    void update(float dt);
    // Adopts the NavMesh's latest build now; update() and the agent edits do it anyway.
    void syncWithMesh();

    Vec3 position(AgentId id) const;
    Vec3 velocity(AgentId id) const;
    Vec3 desiredVelocity(AgentId id) const;  // before avoidance and acceleration limits
    // Destination projected onto the mesh, if the agent has one.
    std::optional<Vec3> destination(AgentId id) const;
    // Path length to the destination along the next few corners, straight line beyond them;
    // 0 without a destination.
    float remainingDistance(AgentId id) const;
    bool hasPath(AgentId id) const;      // following a path to its destination (false once arrived)
    bool pathPending(AgentId id) const;  // destination set, path still being planned
    bool pathPartial(AgentId id) const;  // destination unreachable: heading for the closest point
    bool arrived(AgentId id) const;      // came within stoppingDistance of its destination
    float facingYaw(AgentId id) const;   // degrees, (-180, 180]
    Quat facing(AgentId id) const;       // yaw rotation of facingYaw

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace sf::nav
