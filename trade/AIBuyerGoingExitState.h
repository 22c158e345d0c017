#pragma once
// Served buyer leaving: to the buyers' exit middle point, then to the buyers' exit point, until
// it is destroyed (trade/CustomerStates.h).
#include "trade/CustomerBuyerController.h"
#include "trade/CustomerStates.h"

namespace sf::game {

class AIBuyerGoingExitState : public GoingExitState<AIBuyerGoingExitState, CustomerBuyerController> {
public:
    Ref<CustomerBuyerController> customerBuyerController;
    static constexpr auto customerLink = &AIBuyerGoingExitState::customerBuyerController;
};

}  // namespace sf::game
