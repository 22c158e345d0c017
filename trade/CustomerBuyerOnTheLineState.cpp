/*
 * Polls isProductBought while the buyer waits. The flag is not cleared here, so "productSelled" is
 * set again on each update until the state is left.
 */
#include "trade/CustomerBuyerOnTheLineState.h"

#include "platform/anim/Animator.h"
#include "platform/world/NavAgent.h"

namespace sf::game {

void CustomerBuyerOnTheLineState::onStateEnter(Animator& animator) {
    customerSellerController = animator.object().getComponentInParent<CustomerBuyerController>();
}

void CustomerBuyerOnTheLineState::onStateUpdate(Animator& animator) {
    if (CustomerBuyerController* c = customerSellerController.get(); c && c->isProductBought) animator.setTrigger("productSelled");
}

}  // namespace sf::game
