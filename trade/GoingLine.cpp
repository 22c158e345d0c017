/*
 * Steers a customer to its queue place one step at a time and tells the front place by its name. A
 * step with the target or agent gone does nothing; an arriving step still renews the destination.
 */
#include "trade/GoingLine.h"

#include "platform/anim/Animator.h"
#include "platform/world/NavAgent.h"

namespace sf::game {

namespace {
// Arrival distance: strictly closer than this counts as arrived.
constexpr float kArrived = 0.3f;
}

void stepTowardsLine(Animator& animator, const Ref<SceneObject>& target, const Ref<NavAgent>& agent) {
    SceneObject* t = target.get();
    NavAgent* a = agent.get();
    if (!t || !a) return;
    if (distance(t->position(), a->object().position()) < kArrived) animator.setTrigger("onLine");
    a->SetDestination(t->position());
}

bool reachedFrontPlace(const Ref<SceneObject>& target) {
    SceneObject* t = target.get();
    return t && t->name() == "T";
}

}  // namespace sf::game
