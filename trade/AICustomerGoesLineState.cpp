/*
 * Walks a seller to its wait slot with links taken on entry; when the state ends, the seller is
 * turned to its fixed yaw and may become ready.
 */
#include "trade/AICustomerGoesLineState.h"

#include "platform/anim/Animator.h"
#include "platform/world/NavAgent.h"
#include "trade/GoingLine.h"

namespace sf::game {

void AICustomerGoesLineState::onStateEnter(Animator& animator) {
    customerSellerController = animator.object().getComponentInParent<CustomerSellerController>();
    agent = animator.object().getComponentInParent<NavAgent>();
    target = customerSellerController ? customerSellerController->target : Ref<SceneObject>();
}

void AICustomerGoesLineState::onStateUpdate(Animator& animator) { stepTowardsLine(animator, target, agent); }

void AICustomerGoesLineState::onStateExit(Animator& animator) {
    // A seller whose target is not the front place leaves this state without becoming ready.
    if (reachedFrontPlace(target))
        if (CustomerSellerController* c = customerSellerController.get()) c->isCustomerReady = true;
    RotationHandler(animator.object().parent());
}

void AICustomerGoesLineState::RotationHandler(SceneObject* player) {
    if (player) player->setEulerAngles({0, 180, 0});
}

}  // namespace sf::game
