#include "trade/AIGoingExitState.h"

#include "platform/anim/Animator.h"
#include "platform/world/NavAgent.h"
#include "core/UISecondManager.h"

namespace sf::game {

namespace {
constexpr float kArrived = 0.3f;
}

void AIGoingExitState::onStateEnter(Animator& animator) {
    customerSellerController = animator.object().getComponentInParent<CustomerSellerController>();
    agent = animator.object().getComponentInParent<NavAgent>();
    target = customerSellerController ? customerSellerController->target : Ref<SceneObject>();
}

void AIGoingExitState::onStateUpdate(Animator&) {
    SceneObject* t = target.get();
    NavAgent* a = agent.get();
    if (!t || !a) return;
    if (distance(t->position(), a->object().position()) < kArrived) {
        // From the middle point on to the exit; the customer's own target stays as it is.
        UISecondManager* anchors = UISecondManager::instance.get();
        if (SceneObject* exitPoint = anchors ? anchors->exitPointForCustomer.get() : nullptr) {
            target = exitPoint;
            t = exitPoint;
        }
    }
    a->SetDestination(t->position());
}

}  // namespace sf::game
