/*
 * Polls the destination each frame, steers the agent towards it and reports arrival. startAt_
 * holds back the start after activation, arrived_ limits the report to one per trip, and
 * tripTarget_ remembers the last position seen so that a jump of the destination can clear
 * arrived_.
 */
#include "platform/demo/DemoNavigator.h"

#include "platform/scene/Runtime.h"
#include "platform/world/NavAgent.h"

namespace sf {

namespace {
// Ignores height, so an object whose pivot is above the floor can still arrive.
float flatDistance(Vec3 a, Vec3 b) { return Vec2{a.x - b.x, a.z - b.z}.length(); }
}  // namespace

void DemoNavigator::onActivated() {
    startAt_ = -1;  // set by the first frame: fields of a component added by code come after this
    arrived_ = false;
}

void DemoNavigator::GoTo(std::string_view path) {
    SceneObject* target = runtime().findByPath(path);
    if (!target) return;
    // startAt_ is left alone: a new destination does not wait for the delay again.
    destination = Ref<SceneObject>(target);
    arrived_ = false;
}

void DemoNavigator::onFrame() {
    SceneObject* dest = destination.get();
    auto* agent = getComponent<NavAgent>();
    const double now = runtime().time();
    if (startAt_ < 0) startAt_ = now + double(delay);
    // The small tolerance keeps rounding in the summed game time from costing an extra frame.
    if (!dest || !agent || now + 1e-5 < startAt_) return;
    const Vec3 target = dest->position();
    if (arrived_ && flatDistance(target, tripTarget_) > arriveDistance) arrived_ = false;  // moved: a new trip
    tripTarget_ = target;
    agent->SetDestination(target);
    if (arrived_ || flatDistance(object().position(), target) > arriveDistance) return;
    // Set before onArrived runs, so a GoTo called from that list can clear it again and start the
    // next trip.
    arrived_ = true;
    Runtime& rt = runtime();
    if (rt.trace().enabled())
        rt.trace().record("event", {{"name", std::string("AgentArrived")},
                                    {"object", object().path()},
                                    {"destination", dest->path()},
                                    {"position", object().position()}});
    onArrived.invoke();
}

void DemoNavigator::describe(TypeBuilder<DemoNavigator>& t) {
    t.field<&DemoNavigator::destination>("destination");
    t.field<&DemoNavigator::delay>("delay");
    t.field<&DemoNavigator::arriveDistance>("arriveDistance");
    t.field<&DemoNavigator::onArrived>("onArrived");
    t.operation<&DemoNavigator::GoTo>("GoTo");
}

}  // namespace sf
