/*
 * Fires "customerCreated" on entry, so a new customer's graph can move on.
 */
#include "trade/AICustomerCreatedState.h"

#include "platform/anim/Animator.h"
#include "platform/world/NavAgent.h"

namespace sf::game {

void AICustomerCreatedState::onStateEnter(Animator& animator) { animator.setTrigger("customerCreated"); }

}  // namespace sf::game
