/*
 * Checks the component's own flags and hands routines, timers and activation changes to the
 * runtime, reached through object_, which must be set first.
 */
#include "platform/scene/Component.h"

#include "platform/scene/Runtime.h"

namespace sf {

Component::~Component() = default;

Runtime& Component::runtime() const { return object_->runtime(); }

void Component::setEnabled(bool e) {
    if (enabled_ == e) return;
    enabled_ = e;
    // Under an inactive object only the flag changes, and the runtime is not told.
    if (!object_->activeInHierarchy()) return;
    if (e) runtime().componentBecameActive(*this);
    else runtime().componentBecameInactive(*this);
}

bool Component::isActiveAndEnabled() const { return active_ && !destroyPending_; }
// Tests the conditions for being active rather than active_, which is still false until
// onActivated is due.
bool Component::canHostRoutines() const {
    return enabled_ && !destroyPending_ && !object_->destroyPending() && object_->activeInHierarchy();
}

RoutineHandle Component::startRoutine(Routine r) { return runtime().startRoutine(*this, std::move(r)); }
void Component::stopRoutine(RoutineHandle h) { runtime().stopRoutine(h); }
void Component::stopAllRoutines() { runtime().stopRoutinesOf(*this); }

TimerHandle Component::startTimer(float delay, float period, void (*fn)(Component&)) {
    return runtime().startTimer(*this, delay, period, fn);
}

bool Component::invokeRepeating(std::string_view operation, float delay, float period) {
    const OperationInfo* op = type_->operation(operation);
    // A named timer has no argument to pass, so an operation that takes one is refused like an
    // unknown name.
    if (!op || op->arg != ArgKind::None) return false;
    runtime().startNamedTimer(*this, delay, period, op);
    return true;
}

void Component::stopTimer(TimerHandle h) { runtime().stopTimer(h); }
void Component::cancelInvoke() { runtime().stopTimersOf(*this); }

}  // namespace sf
