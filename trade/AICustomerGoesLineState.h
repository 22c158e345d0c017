#pragma once
// Seller walking to its wait slot (trade/CustomerStates.h): faces the receiving desk at Euler (0, 180, 0).
#include "trade/CustomerSellerController.h"
#include "trade/CustomerStates.h"

namespace sf::game {

class AICustomerGoesLineState : public GoesLineState<AICustomerGoesLineState, CustomerSellerController> {
public:
    Ref<CustomerSellerController> customerSellerController;
    static constexpr auto customerLink = &AICustomerGoesLineState::customerSellerController;
};

}  // namespace sf::game
