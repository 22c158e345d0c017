/*
 * Sends a served seller out: links are taken on entry, then each update calls stepTowardsExit with
 * the sellers' exit point.
 */
#include "trade/AIGoingExitState.h"

#include "platform/anim/Animator.h"
#include "platform/world/NavAgent.h"
#include "core/UISecondManager.h"
#include "trade/GoingExit.h"

namespace sf::game {

void AIGoingExitState::onStateEnter(Animator& animator) {
    customerSellerController = animator.object().getComponentInParent<CustomerSellerController>();
    agent = animator.object().getComponentInParent<NavAgent>();
    target = customerSellerController ? customerSellerController->target : Ref<SceneObject>();
}

void AIGoingExitState::onStateUpdate(Animator&) {
    // Looked up on each update rather than kept; without an instance the exit point is null.
    UISecondManager* anchors = UISecondManager::instance.get();
    stepTowardsExit(target, agent, anchors ? anchors->exitPointForCustomer.get() : nullptr);
}

}  // namespace sf::game
