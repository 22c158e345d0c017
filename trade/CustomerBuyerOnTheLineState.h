#pragma once
// Buyer waiting in its slot: leaves once it has been sold a product (trade/CustomerStates.h).
// Its link keeps the name the seller's state has: it holds a buyer.
#include "trade/CustomerBuyerController.h"
#include "trade/CustomerStates.h"

namespace sf::game {

class CustomerBuyerOnTheLineState : public WaitingInLineState<CustomerBuyerOnTheLineState, CustomerBuyerController> {
public:
    Ref<CustomerBuyerController> customerSellerController;
    static constexpr auto customerLink = &CustomerBuyerOnTheLineState::customerSellerController;
};

}  // namespace sf::game
