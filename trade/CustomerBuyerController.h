#pragma once
// On a buyer's root object: where it walks, whether it is ready at the front slot and whether
// it has been sold a product. Queues at the sales desk (trade/QueuedCustomer.h).
#include "trade/ProductSellDesk.h"
#include "trade/QueuedCustomer.h"

namespace sf::game {

class CustomerBuyerController : public QueuedCustomer<CustomerBuyerController, ProductSellDesk> {
public:
    bool isProductBought = false;
    Ref<SceneObject> customerBuyItem;  // the hand point, linked in the template
    bool isCustomerReadyToBuy = false;  // set on arriving at the slot named "T"; never cleared
    Ref<ProductSellDesk> psd;

    // What sets buyers apart, for the shared queue code (the anchors and the event are given
    // in trade/QueuedCustomer.cpp).
    static constexpr auto desk = &CustomerBuyerController::psd;
    static constexpr auto ready = &CustomerBuyerController::isCustomerReadyToBuy;
    static constexpr auto served = &CustomerBuyerController::isProductBought;
    static constexpr float facingYaw = 0;
    static const LevelAnchor spawnPoint, exitMiddle, exitPoint;
    static GameEvent<ProductSellDesk*>& notice();

    static void describe(TypeBuilder<CustomerBuyerController>& t) {
        t.field<&CustomerBuyerController::target>("target");
        t.field<&CustomerBuyerController::isProductBought>("isProductBought");
        t.field<&CustomerBuyerController::customerBuyItem>("customerBuyItem");
        t.field<&CustomerBuyerController::isCustomerReadyToBuy>("isCustomerReadyToBuy");
        t.field<&CustomerBuyerController::psd>("psd");
    }
};

}  // namespace sf::game
