#include "trade/AIBuyerGoingExitState.h"

#include "platform/anim/Animator.h"
#include "platform/world/NavAgent.h"
#include "core/UISecondManager.h"

namespace sf::game {

namespace {
constexpr float kArrived = 0.3f;
}

void AIBuyerGoingExitState::onStateEnter(Animator& animator) {
    customerBuyerController = animator.object().getComponentInParent<CustomerBuyerController>();
    agent = animator.object().getComponentInParent<NavAgent>();
    target = customerBuyerController ? customerBuyerController->target : Ref<SceneObject>();
}

void AIBuyerGoingExitState::onStateUpdate(Animator&) {
    SceneObject* t = target.get();
    NavAgent* a = agent.get();
    if (!t || !a) return;
    if (distance(t->position(), a->object().position()) < kArrived) {
        // From the middle point on to the exit; the customer's own target stays as it is.
        UISecondManager* anchors = UISecondManager::instance.get();
        if (SceneObject* exitPoint = anchors ? anchors->exitPointForCustomerBuyerCustomer.get() : nullptr) {
            target = exitPoint;
            t = exitPoint;
        }
    }
    a->SetDestination(t->position());
}

}  // namespace sf::game
