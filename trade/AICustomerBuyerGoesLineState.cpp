/*
 * Walks a buyer to its wait slot: entry caches the links, each update steps towards the slot, and
 * leaving the state marks a buyer at the front as ready and turns it.
 */
#include "trade/AICustomerBuyerGoesLineState.h"

#include "platform/anim/Animator.h"
#include "platform/world/NavAgent.h"
#include "trade/GoingLine.h"

namespace sf::game {

void AICustomerBuyerGoesLineState::onStateEnter(Animator& animator) {
    customerBuyerController = animator.object().getComponentInParent<CustomerBuyerController>();
    agent = animator.object().getComponentInParent<NavAgent>();
    // Copied on entry, so a slot that UpdateLine assigns later is read when the state is entered
    // again.
    target = customerBuyerController ? customerBuyerController->target : Ref<SceneObject>();
}

void AICustomerBuyerGoesLineState::onStateUpdate(Animator& animator) { stepTowardsLine(animator, target, agent); }

void AICustomerBuyerGoesLineState::onStateExit(Animator& animator) {
    if (reachedFrontPlace(target))
        if (CustomerBuyerController* c = customerBuyerController.get()) c->isCustomerReadyToBuy = true;
    RotationHandler(animator.object().parent());
}

void AICustomerBuyerGoesLineState::RotationHandler(SceneObject* player) {
    if (player) player->setEulerAngles({0, 0, 0});
}

}  // namespace sf::game
