/*
 * Walks a served buyer out: entry takes the controller, agent and target from the animator's
 * parents, and each update passes the walk on to stepTowardsExit with the buyers' exit point.
 */
#include "trade/AIBuyerGoingExitState.h"

#include "platform/anim/Animator.h"
#include "platform/world/NavAgent.h"
#include "core/UISecondManager.h"
#include "trade/GoingExit.h"

namespace sf::game {

void AIBuyerGoingExitState::onStateEnter(Animator& animator) {
    customerBuyerController = animator.object().getComponentInParent<CustomerBuyerController>();
    agent = animator.object().getComponentInParent<NavAgent>();
    target = customerBuyerController ? customerBuyerController->target : Ref<SceneObject>();
}

void AIBuyerGoingExitState::onStateUpdate(Animator&) {
    UISecondManager* anchors = UISecondManager::instance.get();
    // Without a UISecondManager instance the exit point is passed as null.
    stepTowardsExit(target, agent, anchors ? anchors->exitPointForCustomerBuyerCustomer.get() : nullptr);
}

}  // namespace sf::game
