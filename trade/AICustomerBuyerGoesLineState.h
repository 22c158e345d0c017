#pragma once
// Buyer walking to its wait slot (trade/CustomerStates.h): faces the sales desk at Euler (0, 0, 0).
#include "trade/CustomerBuyerController.h"
#include "trade/CustomerStates.h"

namespace sf::game {

class AICustomerBuyerGoesLineState : public GoesLineState<AICustomerBuyerGoesLineState, CustomerBuyerController> {
public:
    Ref<CustomerBuyerController> customerBuyerController;
    static constexpr auto customerLink = &AICustomerBuyerGoesLineState::customerBuyerController;
};

}  // namespace sf::game
