#include "platform/nav/Crowd.h"

#include <DetourCrowd.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/nav/NavMeshImpl.h"

namespace sf::nav {
namespace {

constexpr int kSlotBits = 12;  // capacity limit 4096
constexpr std::uint32_t kSlotMask = (1u << kSlotBits) - 1;
constexpr std::uint32_t kMaxGeneration = (1u << (32 - kSlotBits)) - 1;
constexpr float kMaxStep = 0.1f;  // seconds per update
// Within this of its destination an agent is settling on it and no longer turns.
constexpr float kSettleDistance = 0.5f;
constexpr float kMinStoppingDistance = 0.01f;
constexpr float kPlacementHalfExtents[3] = {2.f, 2.f, 2.f};
// Below this speed (squared, units^2/s^2) an agent without a move request is at rest: Detour
// zeroes such a velocity itself.
constexpr float kRestSpeedSq = 1e-8f;
// How far the collision pass can carry an agent in a step beyond its own motion.
constexpr float kPushReach = 0.1f;
// An agent on its way re-checks whether it can see past its next corner at this interval
// (seconds) instead of every step (a ray cast along the path each time): meanwhile it follows
// its corridor's own corners, for a fifth of a second's walk at most.
constexpr float kShortcutInterval = 0.2f;
// Detour crowd slots made at first (a shop has a dozen or two agents); see Impl::crowdSize.
constexpr int kFirstCrowdSize = 32;

struct CrowdDeleter {
    void operator()(dtCrowd* c) const { dtFreeCrowd(c); }
};
using CrowdPtr = std::unique_ptr<dtCrowd, CrowdDeleter>;

Vec3 toVec(const float* v) { return {v[0], v[1], v[2]}; }

float wrapYaw(float deg) {
    deg = std::fmod(deg, 360.f);
    if (deg <= -180.f) deg += 360.f;
    if (deg > 180.f) deg -= 360.f;
    return deg;
}

bool validParams(const AgentParams& p, float maxRadius) {
    // Written so that NaN fails every test.
    return p.radius > 0 && p.radius <= maxRadius && p.height > 0 && p.maxSpeed >= 0 && p.maxAcceleration >= 0 &&
           p.stoppingDistance >= 0 && p.angularSpeed >= 0;
}

// What every agent on its way does in a step: turns anticipated, neighbours kept apart, the
// path's polygons re-straightened every half second. Obstacle avoidance and the visibility
// shortcut are set per step (Crowd::Impl::prepareStep).
constexpr unsigned char kSteeringFlags = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_SEPARATION | DT_CROWD_OPTIMIZE_TOPO;

// Obstacle avoidance samples candidate velocities against the neighbours and the walls: the
// bulk of a crowd update. Only an agent on its way needs it; it also keeps it off the walls
// (without, walkers hug the doorway's edges and meet there). One at rest (no destination, or
// arrived) or settling onto its spot (within kSettleDistance of it, which in a queue is where
// it stands pressed against the customer ahead, often for good) wants little velocity of its
// own: walkers go round it, and the crowd's collision pass still pushes it aside when one
// brushes it. Settling steers straight at the spot; a coarser sampling instead (fewer rings
// or one pass) can leave a customer circling just short of its queue place.
dtCrowdAgentParams toDetour(const AgentParams& p, bool avoiding) {
    dtCrowdAgentParams d{};
    d.radius = p.radius;
    d.height = p.height;
    d.maxAcceleration = p.maxAcceleration;
    d.maxSpeed = p.maxSpeed;
    // Ranges as multiples of the radius: what steering looks at, and how far ahead the path is
    // straightened.
    d.collisionQueryRange = p.radius * 12.f;
    d.pathOptimizationRange = p.radius * 30.f;
    d.separationWeight = 2.f;
    d.updateFlags = kSteeringFlags | DT_CROWD_OPTIMIZE_VIS;
    if (avoiding) d.updateFlags |= DT_CROWD_OBSTACLE_AVOIDANCE;
    d.obstacleAvoidanceType = 0;
    d.queryFilterType = 0;
    d.userData = nullptr;
    return d;
}

bool findNearest(const dtCrowd& crowd, Vec3 p, const float* halfExtents, dtPolyRef& ref, float out[3]) {
    const float pos[3] = {p.x, p.y, p.z};
    ref = 0;
    return dtStatusSucceed(crowd.getNavMeshQuery()->findNearestPoly(pos, halfExtents, crowd.getFilter(0), &ref, out)) &&
           ref != 0;
}

}  // namespace

struct Crowd::Impl {
    enum class Goal : std::uint8_t {
        None,        // no destination
        Moving,      // destination requested from the Detour crowd
        Arrived,     // reached; the Detour move request is dropped so the agent rests
        Unresolved,  // the last target had no mesh near it
    };
    struct Slot {
        std::uint32_t generation = 1;
        int dtIndex = -1;  // index in the Detour crowd, -1 = free slot
        AgentParams params;
        float yaw = 0;
        Goal goal = Goal::None;
        Vec3 requested;  // target as the game gave it
        Vec3 resolved;   // target projected onto the mesh
        dtPolyRef resolvedRef = 0;
        bool avoiding = false;  // on its way: obstacle avoidance on
        float shortcutDue = 0;  // seconds until the next visibility shortcut
        // On its way, but held where it is (pressed against the agent ahead in a line, its pull
        // to its spot and its neighbours' push in balance): its last step left its position,
        // velocity (zero) and path exactly as they were.
        bool stuck = false;
    };
    // One agent as the step planning sees it.
    struct Body {
        float x, y, z, radius;
        float reach;  // how far it may get this step: 0 for one that may sit it out
        // For one that may sit the step out: how far beyond a mover's radius and reach it looks
        // (its own radius at rest, what its steering looks at when stuck).
        float senses;
        int slot;
        bool awake;             // takes part in the step (at first: all but those at rest or stuck)
        bool stillBefore;       // no velocity before the step
        bool pathWorked;        // its path may be straightened in this step
        int pathCount;          // its corridor before the step
        dtPolyRef firstPoly, lastPoly;
        float topologyTime;
    };

    explicit Impl(const NavMesh& m) : mesh(m) {}

    const NavMesh& mesh;
    CrowdSettings settings;
    int capacity = 0;
    // Slots of the Detour crowd: its update walks every one of them, so it is made for the
    // agents there are and doubled (up to `capacity`) when it is full.
    int crowdSize = 0;
    std::shared_ptr<const DetourNavData> data;  // outlives `crowd`, which points into it
    CrowdPtr crowd;
    std::vector<Slot> slots;
    std::vector<std::uint32_t> freeSlots;  // stack, lowest index on top
    int count = 0;
    std::uint32_t slotsInUse = 0;   // every live slot's index is below this
    std::vector<Body> bodies;       // kept buffers of prepareStep, one entry per agent
    std::vector<int> sittingOut;    // Detour indices of agents left out of the current step

    Slot* find(AgentId id) {
        const std::uint32_t index = id.value & kSlotMask;
        if (!id || index >= slots.size()) return nullptr;
        Slot& s = slots[index];
        return s.dtIndex >= 0 && s.generation == (id.value >> kSlotBits) ? &s : nullptr;
    }
    const Slot* find(AgentId id) const { return const_cast<Impl*>(this)->find(id); }
    const dtCrowdAgent* agent(const Slot& s) const { return crowd->getAgent(s.dtIndex); }

    CrowdPtr makeCrowd(const DetourNavData& d, int size) const {
        CrowdPtr c(dtAllocCrowd());
        if (!c || !c->init(size, settings.maxAgentRadius, d.mesh)) return nullptr;
        dtQueryFilter* filter = c->getEditableFilter(0);
        filter->setIncludeFlags(kWalkFlag);
        filter->setExcludeFlags(0);
        // Adaptive velocity sampling of medium quality: good enough for aisles, and cheap
        // for a few hundred agents.
        dtObstacleAvoidanceParams avoid = *c->getObstacleAvoidanceParams(0);
        avoid.velBias = 0.5f;
        avoid.adaptiveDivs = 5;
        avoid.adaptiveRings = 2;
        avoid.adaptiveDepth = 2;
        c->setObstacleAvoidanceParams(0, &avoid);
        return c;
    }

    // Projects the slot's requested target onto the current mesh; false if no mesh is near.
    bool resolveTarget(Slot& s) {
        const Vec3& e = settings.destinationSearchHalfExtents;
        const float ext[3] = {std::fabs(e.x), std::fabs(e.y), std::fabs(e.z)};
        float pos[3];
        if (!findNearest(*crowd, s.requested, ext, s.resolvedRef, pos)) return false;
        s.resolved = toVec(pos);
        return true;
    }

    void requestMove(Slot& s) {
        const float pos[3] = {s.resolved.x, s.resolved.y, s.resolved.z};
        crowd->requestMoveTarget(s.dtIndex, s.resolvedRef, pos);
        s.shortcutDue = 0;
        setGoal(s, Goal::Moving);
    }

    // Agents on their way and agents at rest steer differently (see toDetour).
    void setGoal(Slot& s, Goal g) {
        s.goal = g;
        s.stuck = false;
        setAvoiding(s, g == Goal::Moving);
    }
    // prepareStep sets it in the Detour agent.
    void setAvoiding(Slot& s, bool avoiding) { s.avoiding = avoiding; }

    float remaining(const Slot& s) const {
        if (s.goal == Goal::None || s.goal == Goal::Unresolved) return 0.f;
        const dtCrowdAgent* a = agent(s);
        const Vec3 pos = toVec(a->npos);
        if (s.goal == Goal::Arrived || a->targetState != DT_CROWDAGENT_TARGET_VALID || a->ncorners == 0)
            return distance(pos, s.resolved);
        float d = 0;
        Vec3 prev = pos;
        for (int i = 0; i < a->ncorners; ++i) {
            Vec3 c = toVec(&a->cornerVerts[i * 3]);
            d += distance(prev, c);
            prev = c;
        }
        // Beyond the look-ahead corners, or past the end of a partial path: straight line.
        if (!(a->cornerFlags[a->ncorners - 1] & DT_STRAIGHTPATH_END) || a->partial) d += distance(prev, s.resolved);
        return d;
    }

    // Decides who takes part in the coming Detour step and what each one's steering does.
    //
    // An agent at rest that nothing can reach this step sits it out (Detour skips agents that
    // are not walking): it would not move, and its boundary, neighbour and surface queries
    // would all answer what they did last time. It stays on the proximity grid, so walkers
    // still see it and go round it. One that a mover (or an agent pushed by one) could touch
    // by the end of the step takes part, so the collision pass pushes it aside as before.
    // A stuck agent (see Slot) sits out likewise while nothing awake can come within what its
    // steering looks at (its collision query range): with the same inputs its step would
    // again leave it as it is. Then it does no path upkeep either (corners, surface moves,
    // validity checks, the half-second re-straightening).
    //
    // The visibility shortcut runs only when due and when there is a corner to cut (with the
    // destination as its only corner the path is already a straight line).
    void prepareStep(float dt) {
        bodies.clear();
        sittingOut.clear();
        for (std::uint32_t i = 0; i < slotsInUse; ++i) {
            const Slot& s = slots[i];
            if (s.dtIndex < 0) continue;
            const dtCrowdAgent* a = agent(s);
            if (a->state != DT_CROWDAGENT_STATE_WALKING) continue;
            const float speedSq = a->vel[0] * a->vel[0] + a->vel[1] * a->vel[1] + a->vel[2] * a->vel[2];
            const bool resting =
                s.goal != Goal::Moving && a->targetState == DT_CROWDAGENT_TARGET_NONE && speedSq < kRestSpeedSq;
            const bool stuck = s.stuck && s.goal == Goal::Moving && a->targetState == DT_CROWDAGENT_TARGET_VALID;
            const bool mayRest = resting || stuck;
            bodies.push_back({a->npos[0], a->npos[1], a->npos[2], a->params.radius,
                              mayRest ? 0.f : a->params.maxSpeed * dt,
                              stuck ? a->params.collisionQueryRange : a->params.radius, static_cast<int>(i), !mayRest,
                              speedSq == 0.f, false, a->corridor.getPathCount(), a->corridor.getFirstPoly(),
                              a->corridor.getLastPoly(), a->topologyOptTime});
        }
        // Wake the resting agents that something awake may touch, until none is left to wake.
        for (bool woke = true; woke;) {
            woke = false;
            for (Body& b : bodies) {
                if (b.awake) continue;
                for (const Body& o : bodies) {
                    if (&o == &b) continue;
                    const float reach = o.awake ? b.senses + o.radius + o.reach + kPushReach : b.radius + o.radius;
                    const float dx = b.x - o.x, dz = b.z - o.z;
                    if (dx * dx + dz * dz <= reach * reach) {
                        b.awake = woke = true;
                        break;
                    }
                }
            }
        }
        for (Body& b : bodies) {
            Slot& s = slots[static_cast<size_t>(b.slot)];
            dtCrowdAgent* a = crowd->getEditableAgent(s.dtIndex);
            if (!b.awake) {
                a->state = DT_CROWDAGENT_STATE_INVALID;
                sittingOut.push_back(s.dtIndex);
                continue;
            }
            unsigned char flags = kSteeringFlags;
            if (s.avoiding) flags |= DT_CROWD_OBSTACLE_AVOIDANCE;
            if (s.goal == Goal::Moving) {
                // A path still being planned may arrive in this step: straighten it at once.
                const bool following = a->targetState == DT_CROWDAGENT_TARGET_VALID;
                if (s.shortcutDue > 0) {
                    s.shortcutDue -= dt;
                } else if (!following || a->ncorners >= 2) {
                    flags |= DT_CROWD_OPTIMIZE_VIS;
                    b.pathWorked = true;
                    if (following) s.shortcutDue = kShortcutInterval - dt;
                }
            }
            a->params.updateFlags = flags;
        }
    }

    // Agents left out of the step walk again: every other call sees them as they were. Those
    // that took part and came out of it exactly as they went in are stuck.
    void finishStep() {
        for (int index : sittingOut) crowd->getEditableAgent(index)->state = DT_CROWDAGENT_STATE_WALKING;
        sittingOut.clear();
        for (const Body& b : bodies) {
            if (!b.awake) continue;
            Slot& s = slots[static_cast<size_t>(b.slot)];
            const dtCrowdAgent* a = agent(s);
            s.stuck = s.goal == Goal::Moving && a->targetState == DT_CROWDAGENT_TARGET_VALID && b.stillBefore &&
                      !b.pathWorked && a->vel[0] == 0.f && a->vel[1] == 0.f && a->vel[2] == 0.f &&
                      a->npos[0] == b.x && a->npos[1] == b.y && a->npos[2] == b.z &&
                      a->corridor.getPathCount() == b.pathCount && a->corridor.getFirstPoly() == b.firstPoly &&
                      a->corridor.getLastPoly() == b.lastPoly && a->topologyOptTime >= b.topologyTime;
        }
    }

    // Moves every agent onto the NavMesh's latest build, see Crowd.h.
    void sync() {
        if (mesh.impl_->data != data) rehome(mesh.impl_->data, crowdSize);
    }

    // Makes room when the Detour crowd is full: one of twice the size (up to the capacity), on
    // the same mesh. False if there is no room to grow or no memory.
    bool grow() {
        const int size = std::min(capacity, crowdSize * 2);
        return size > crowdSize && rehome(data, size);
    }

    // Moves every agent into a new Detour crowd of `size` slots on `latest`, keeping its
    // position (pushed out to the nearest walkable point if an obstacle now covers it),
    // velocity, parameters and destination; agents on their way plan their paths anew, which
    // Detour has for them within the next step or two. False if out of memory (nothing moves).
    bool rehome(const std::shared_ptr<const DetourNavData>& latest, int size) {
        CrowdPtr fresh = makeCrowd(*latest, size);
        if (!fresh) return false;
        for (Slot& s : slots) {
            if (s.dtIndex < 0) continue;
            const dtCrowdAgent* old = agent(s);
            float pos[3] = {old->npos[0], old->npos[1], old->npos[2]};
            // Furniture may have landed on the agent: look further and further out for a free
            // spot. Where the floor vanished altogether the agent stays, stranded, until warped.
            for (float reach : {2.f, 8.f, 32.f}) {
                const float ext[3] = {reach, 2.f, reach};
                dtPolyRef ref;
                float placed[3];
                if (!findNearest(*fresh, toVec(pos), ext, ref, placed)) continue;
                std::copy(placed, placed + 3, pos);
                break;
            }
            const dtCrowdAgentParams dp = toDetour(s.params, s.avoiding);
            const int index = fresh->addAgent(pos, &dp);  // cannot fail: at least as large
            std::copy(old->vel, old->vel + 3, fresh->getEditableAgent(index)->vel);
            s.dtIndex = index;
        }
        crowd = std::move(fresh);  // before `data`: the old crowd may point into the old mesh
        data = latest;
        crowdSize = size;
        for (Slot& s : slots) {
            if (s.dtIndex < 0 || s.goal == Goal::None) continue;
            const Goal before = s.goal;
            if (!resolveTarget(s)) {
                setGoal(s, Goal::Unresolved);
                continue;
            }
            // An arrived agent stays at rest; update() walks it back if its spot moved away.
            if (before == Goal::Arrived)
                setGoal(s, Goal::Arrived);
            else
                requestMove(s);
        }
        return true;
    }

    // Frees a live slot; its id and every earlier one go stale.
    void release(AgentId id) {
        const std::uint32_t index = id.value & kSlotMask;
        Slot& s = slots[index];
        s.dtIndex = -1;
        s.generation = s.generation == kMaxGeneration ? 1 : s.generation + 1;
        freeSlots.push_back(index);
        --count;
    }

    AgentId makeId(std::uint32_t index) const { return AgentId{(slots[index].generation << kSlotBits) | index}; }
};

Crowd::Crowd(const NavMesh& mesh, const CrowdSettings& settings) : impl_(std::make_unique<Impl>(mesh)) {
    Impl& m = *impl_;
    m.settings = settings;
    if (!(m.settings.maxAgentRadius > 0)) m.settings.maxAgentRadius = CrowdSettings{}.maxAgentRadius;
    m.capacity = std::clamp(settings.maxAgents, 1, static_cast<int>(kSlotMask) + 1);
    m.slots.resize(static_cast<size_t>(m.capacity));
    m.freeSlots.reserve(m.slots.size());
    for (int i = m.capacity - 1; i >= 0; --i) m.freeSlots.push_back(static_cast<std::uint32_t>(i));
    m.bodies.reserve(m.slots.size());
    m.sittingOut.reserve(m.slots.size());
    m.data = mesh.impl_->data;
    m.crowdSize = std::min(m.capacity, kFirstCrowdSize);
    m.crowd = m.makeCrowd(*m.data, m.crowdSize);
}

Crowd::~Crowd() = default;

AgentId Crowd::addAgent(Vec3 position, const AgentParams& params, float yawDegrees) {
    Impl& m = *impl_;
    m.sync();
    if (!m.crowd || m.freeSlots.empty() || !validParams(params, m.settings.maxAgentRadius)) return {};
    if (m.count >= m.crowdSize && !m.grow()) return {};
    dtPolyRef ref;
    float pos[3];
    if (!findNearest(*m.crowd, position, kPlacementHalfExtents, ref, pos)) return {};
    const dtCrowdAgentParams dp = toDetour(params, false);
    const int index = m.crowd->addAgent(pos, &dp);
    if (index < 0) return {};
    const std::uint32_t slotIndex = m.freeSlots.back();
    m.freeSlots.pop_back();
    m.slotsInUse = std::max(m.slotsInUse, slotIndex + 1);
    Impl::Slot& s = m.slots[slotIndex];
    s.dtIndex = index;
    s.params = params;
    s.yaw = wrapYaw(yawDegrees);
    s.goal = Impl::Goal::None;
    s.avoiding = false;
    s.stuck = false;
    ++m.count;
    return m.makeId(slotIndex);
}

bool Crowd::removeAgent(AgentId id) {
    Impl& m = *impl_;
    Impl::Slot* s = m.find(id);
    if (!s) return false;
    m.crowd->removeAgent(s->dtIndex);
    m.release(id);
    return true;
}

bool Crowd::setParams(AgentId id, const AgentParams& params) {
    Impl& m = *impl_;
    Impl::Slot* s = m.find(id);
    if (!s || !validParams(params, m.settings.maxAgentRadius)) return false;
    m.sync();
    s->params = params;
    s->stuck = false;
    const dtCrowdAgentParams dp = toDetour(params, s->avoiding);
    m.crowd->updateAgentParameters(s->dtIndex, &dp);
    return true;
}

std::optional<AgentParams> Crowd::params(AgentId id) const {
    const Impl::Slot* s = impl_->find(id);
    if (!s) return std::nullopt;
    return s->params;
}

bool Crowd::contains(AgentId id) const { return impl_->find(id) != nullptr; }
int Crowd::agentCount() const { return impl_->count; }
int Crowd::capacity() const { return impl_->capacity; }

bool Crowd::setDestination(AgentId id, Vec3 target) {
    Impl& m = *impl_;
    Impl::Slot* s = m.find(id);
    if (!s) return false;
    m.sync();
    const float skip = m.settings.retargetDistance;
    if (s->goal != Impl::Goal::None && (target - s->requested).lengthSquared() <= skip * skip)
        return s->goal != Impl::Goal::Unresolved;
    s->requested = target;
    if (!m.resolveTarget(*s)) {
        m.crowd->resetMoveTarget(s->dtIndex);
        m.setGoal(*s, Impl::Goal::Unresolved);
        return false;
    }
    m.requestMove(*s);
    return true;
}

bool Crowd::stop(AgentId id) {
    Impl& m = *impl_;
    Impl::Slot* s = m.find(id);
    if (!s) return false;
    m.sync();
    m.crowd->resetMoveTarget(s->dtIndex);
    m.setGoal(*s, Impl::Goal::None);
    return true;
}

bool Crowd::warp(AgentId id, Vec3 position) {
    Impl& m = *impl_;
    Impl::Slot* s = m.find(id);
    if (!s) return false;
    m.sync();
    dtPolyRef ref;
    float pos[3];
    if (!findNearest(*m.crowd, position, kPlacementHalfExtents, ref, pos)) return false;
    // Detour has no teleport: re-adding resets the corridor, the neighbours and the velocity.
    m.crowd->removeAgent(s->dtIndex);
    const dtCrowdAgentParams dp = toDetour(s->params, s->avoiding);
    s->dtIndex = m.crowd->addAgent(pos, &dp);  // reuses the Detour slot just freed
    if (s->dtIndex < 0) {                      // cannot happen; but never leave a slot pointing nowhere
        m.release(id);
        return false;
    }
    if (s->goal == Impl::Goal::Moving) m.requestMove(*s);
    return true;
}

void Crowd::syncWithMesh() { impl_->sync(); }

void Crowd::update(float dt) {
    Impl& m = *impl_;
    m.sync();
    if (!m.crowd || !(dt > 0)) return;
    dt = std::min(dt, kMaxStep);
    m.prepareStep(dt);
    m.crowd->update(dt, nullptr);
    m.finishStep();

    for (std::uint32_t i = 0; i < m.slotsInUse; ++i) {
        Impl::Slot& s = m.slots[i];
        if (s.dtIndex < 0) continue;
        const dtCrowdAgent* a = m.agent(s);

        // Facing follows the actual motion while the agent walks a path; below a tenth of the
        // top speed the heading of a shuffling agent is noise, and so are the last steps onto
        // its destination and the nudges of its neighbours once there: it keeps its facing.
        const float vx = a->vel[0], vz = a->vel[2];
        const float minSpeed = std::max(0.05f, 0.1f * s.params.maxSpeed);
        const float left = s.goal == Impl::Goal::Moving ? m.remaining(s) : 0.f;
        const bool walking = s.goal == Impl::Goal::Moving && left > kSettleDistance;
        if (walking && vx * vx + vz * vz > minSpeed * minSpeed) {
            const float delta = wrapYaw(std::atan2(vx, vz) * kRadToDeg - s.yaw);
            const float step = s.params.angularSpeed * dt;
            s.yaw = wrapYaw(s.yaw + std::clamp(delta, -step, step));
        }

        const float stopping = std::max(s.params.stoppingDistance, kMinStoppingDistance);
        if (s.goal == Impl::Goal::Moving) {
            // A path still being planned counts as far to go.
            m.setAvoiding(s, walking || a->targetState != DT_CROWDAGENT_TARGET_VALID);
            if (a->targetState == DT_CROWDAGENT_TARGET_VALID && left <= stopping) {
                m.crowd->resetMoveTarget(s.dtIndex);
                m.setGoal(s, Impl::Goal::Arrived);
            }
        } else if (s.goal == Impl::Goal::Arrived) {
            if (distance(toVec(a->npos), s.resolved) > stopping + m.settings.resumeDistance) m.requestMove(s);
        }
    }
}

Vec3 Crowd::position(AgentId id) const {
    const Impl::Slot* s = impl_->find(id);
    return s ? toVec(impl_->agent(*s)->npos) : Vec3{};
}

Vec3 Crowd::velocity(AgentId id) const {
    const Impl::Slot* s = impl_->find(id);
    return s ? toVec(impl_->agent(*s)->vel) : Vec3{};
}

Vec3 Crowd::desiredVelocity(AgentId id) const {
    const Impl::Slot* s = impl_->find(id);
    return s ? toVec(impl_->agent(*s)->dvel) : Vec3{};
}

std::optional<Vec3> Crowd::destination(AgentId id) const {
    const Impl::Slot* s = impl_->find(id);
    if (!s || (s->goal != Impl::Goal::Moving && s->goal != Impl::Goal::Arrived)) return std::nullopt;
    return s->resolved;
}

float Crowd::remainingDistance(AgentId id) const {
    const Impl::Slot* s = impl_->find(id);
    return s ? impl_->remaining(*s) : 0.f;
}

bool Crowd::hasPath(AgentId id) const {
    const Impl::Slot* s = impl_->find(id);
    return s && s->goal == Impl::Goal::Moving && impl_->agent(*s)->targetState == DT_CROWDAGENT_TARGET_VALID;
}

bool Crowd::pathPending(AgentId id) const {
    const Impl::Slot* s = impl_->find(id);
    if (!s || s->goal != Impl::Goal::Moving) return false;
    const unsigned char t = impl_->agent(*s)->targetState;
    return t == DT_CROWDAGENT_TARGET_REQUESTING || t == DT_CROWDAGENT_TARGET_WAITING_FOR_QUEUE ||
           t == DT_CROWDAGENT_TARGET_WAITING_FOR_PATH;
}

bool Crowd::pathPartial(AgentId id) const {
    const Impl::Slot* s = impl_->find(id);
    return hasPath(id) && impl_->agent(*s)->partial;
}

bool Crowd::arrived(AgentId id) const {
    const Impl::Slot* s = impl_->find(id);
    return s && s->goal == Impl::Goal::Arrived;
}

bool Crowd::setFacing(AgentId id, float yawDegrees) {
    Impl::Slot* s = impl_->find(id);
    if (!s) return false;
    s->yaw = wrapYaw(yawDegrees);
    return true;
}

float Crowd::facingYaw(AgentId id) const {
    const Impl::Slot* s = impl_->find(id);
    return s ? s->yaw : 0.f;
}

Quat Crowd::facing(AgentId id) const { return Quat::angleAxis(facingYaw(id), Vec3::up()); }

}  // namespace sf::nav
