#pragma once
// Served seller leaving: to the exit middle point, then to the sellers' exit point, until it
// is destroyed (trade/CustomerStates.h).
#include "trade/CustomerSellerController.h"
#include "trade/CustomerStates.h"

namespace sf::game {

class AIGoingExitState : public GoingExitState<AIGoingExitState, CustomerSellerController> {
public:
    Ref<CustomerSellerController> customerSellerController;
    static constexpr auto customerLink = &AIGoingExitState::customerSellerController;
};

}  // namespace sf::game
