/*
 * On entry, links the state to the seller found from the animator's object upwards; each update
 * then raises "productSelled" for as long as that seller's item is marked sold.
 */
#include "trade/CustomerSellerOnTheLineState.h"

#include "platform/anim/Animator.h"
#include "platform/world/NavAgent.h"

namespace sf::game {

void CustomerSellerOnTheLineState::onStateEnter(Animator& animator) {
    customerSellerController = animator.object().getComponentInParent<CustomerSellerController>();
}

void CustomerSellerOnTheLineState::onStateUpdate(Animator& animator) {
    if (CustomerSellerController* c = customerSellerController.get(); c && c->isProductSelled) animator.setTrigger("productSelled");
}

}  // namespace sf::game
