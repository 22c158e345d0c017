/*
 * Moves a served customer one step along its way out; the caller's target reference is itself
 * switched to the exit point on arrival, so later steps head there.
 */
#include "trade/GoingExit.h"

#include "platform/world/NavAgent.h"

namespace sf::game {

namespace {
constexpr float kArrived = 0.3f;
}

void stepTowardsExit(Ref<SceneObject>& target, const Ref<NavAgent>& agent, SceneObject* exitPoint) {
    SceneObject* t = target.get();
    NavAgent* a = agent.get();
    if (!t || !a) return;
    if (exitPoint && distance(t->position(), a->object().position()) < kArrived) {
        target = exitPoint;
        t = exitPoint;
    }
    a->SetDestination(t->position());
}

}  // namespace sf::game
