#include "platform/world/NavSystem.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "platform/world/NavAgent.h"
#include "platform/world/NavShape.h"

namespace sf {

namespace {
// A hand-placed object further than this from where the system put it is warped.
constexpr float kPlacedThreshold = 1e-3f;
// A hand-set rotation whose quaternion is this far from the written one turns the agent
// (cos of half of about 0.1 degree).
constexpr float kTurnedThreshold = 0.9999996f;
}  // namespace

NavSystem::NavSystem(Runtime& rt, const nav::NavMeshSettings& settings, const nav::CrowdSettings& crowd)
    : rt_(rt), mesh_(settings), crowd_(mesh_, crowd) {
    agents_.reserve(64);
}

NavSystem::~NavSystem() {
    // The session frees the objects first; in other orders the agents must not call back.
    for (const Ref<NavAgent>& r : agents_)
        if (NavAgent* a = r.get()) {
            a->system_ = nullptr;
            a->id_ = {};
        }
}

bool NavSystem::rebuild() {
    mesh_.clearShapes();
    std::vector<NavShape*> shapes;
    rt_.forEachObject([&](SceneObject& o) {
        if (!o.activeInHierarchy()) return;
        shapes.clear();
        o.getComponents<NavShape>(shapes);
        for (NavShape* s : shapes) {
            if (!s->isActiveAndEnabled()) continue;
            nav::NavBox b = s->worldBox();
            if (s->walkable()) mesh_.addWalkable(b);
            else mesh_.addObstacle(b);
        }
    });
    dirty_ = false;
    bool ok = mesh_.build();
    for (const Ref<NavAgent>& r : agents_)
        if (NavAgent* a = r.get(); a && !a->id_) join(*a);
    return ok;
}

void NavSystem::sceneLoaded(int) { rebuild(); }

bool NavSystem::join(NavAgent& a) {
    SceneObject& o = a.object();
    a.applied_ = a.params();
    a.fieldsApplied_ = false;
    a.id_ = crowd_.addAgent(o.position(), a.applied_, o.eulerAngles().y);
    if (!a.id_) return false;
    if (a.hasDestination_) crowd_.setDestination(a.id_, a.destination_);
    o.setPosition(crowd_.position(a.id_));
    a.written_ = o.position();
    return true;
}

void NavSystem::addAgent(NavAgent& a) {
    if (a.system_ == this) return;
    a.system_ = this;
    a.id_ = {};
    agents_.emplace_back(&a);
    if (!dirty_) join(a);
}

void NavSystem::removeAgent(NavAgent& a) {
    if (a.system_ != this) return;
    crowd_.removeAgent(a.id_);
    a.id_ = {};
    a.system_ = nullptr;
    agents_.erase(std::remove(agents_.begin(), agents_.end(), Ref<NavAgent>(a)), agents_.end());
}

void NavSystem::navigation(float dt) {
    if (dirty_) rebuild();
    for (const Ref<NavAgent>& r : agents_) {
        NavAgent* a = r.get();
        if (!a || (!a->id_ && !join(*a))) continue;
        // Parameters whose fields are as they were when the crowd last had them need no check.
        const float fields[6] = {a->speed, a->acceleration, a->angularSpeed, a->stoppingDistance, a->radius, a->height};
        if (!a->fieldsApplied_ || std::memcmp(fields, a->appliedFields_, sizeof fields) != 0) {
            nav::AgentParams p = a->params();
            const nav::AgentParams& q = a->applied_;
            bool applied = true;
            if (p.radius != q.radius || p.height != q.height || p.maxSpeed != q.maxSpeed ||
                p.maxAcceleration != q.maxAcceleration || p.stoppingDistance != q.stoppingDistance ||
                p.angularSpeed != q.angularSpeed) {
                applied = crowd_.setParams(a->id_, p);
                if (applied) a->applied_ = p;
            }
            a->fieldsApplied_ = applied;
            if (applied) std::memcpy(a->appliedFields_, fields, sizeof fields);
        }
        SceneObject& o = a->object();
        Vec3 at = o.position();
        if (distance(at, a->written_) > kPlacedThreshold) crowd_.warp(a->id_, at);
        if (a->updateRotation && a->rotationWritten_ && !a->facingHeld_) {
            Quat now = o.rotation();
            if (std::abs(dot(now, a->writtenRotation_)) < kTurnedThreshold) {
                crowd_.setFacing(a->id_, a->object().eulerAngles().y);
                a->facingHeld_ = true;
            }
        }
    }
    crowd_.update(dt);
    for (const Ref<NavAgent>& r : agents_) {
        NavAgent* a = r.get();
        if (!a || !a->id_) continue;
        SceneObject& o = a->object();
        const Vec3 at = crowd_.position(a->id_);
        o.setPosition(at);
        if (a->updateRotation) {
            if (!a->facingHeld_) {
                // The facing is the yaw rotation of the crowd's facing yaw; an agent that did
                // not turn since the last step gets the rotation made then.
                const float yaw = crowd_.facingYaw(a->id_);
                if (!a->facingMade_ || std::bit_cast<std::uint32_t>(yaw) != std::bit_cast<std::uint32_t>(a->facingYaw_)) {
                    a->facing_ = Quat::angleAxis(yaw, Vec3::up());
                    a->facingYaw_ = yaw;
                    a->facingMade_ = true;
                }
                o.setRotation(a->facing_);
            }
            a->writtenRotation_ = o.rotation();
            a->rotationWritten_ = true;
        } else {
            a->rotationWritten_ = false;
        }
        a->written_ = o.position();
    }
}

std::unique_ptr<RuntimeSystem> makeNavSystem(Runtime& rt) { return std::make_unique<NavSystem>(rt); }

}  // namespace sf
