#pragma once
// Seller waiting in its slot: leaves once its item has been bought (trade/CustomerStates.h).
#include "trade/CustomerSellerController.h"
#include "trade/CustomerStates.h"

namespace sf::game {

class CustomerSellerOnTheLineState : public WaitingInLineState<CustomerSellerOnTheLineState, CustomerSellerController> {
public:
    Ref<CustomerSellerController> customerSellerController;
    static constexpr auto customerLink = &CustomerSellerOnTheLineState::customerSellerController;
};

}  // namespace sf::game
