#pragma once
// On a seller's root object: where it walks, whether it is ready at the front slot and whether
// its item has been bought. Queues at the receiving desk (trade/QueuedCustomer.h).
#include "trade/ProductRecieveDesk.h"
#include "trade/QueuedCustomer.h"

namespace sf::game {

class CustomerSellerController : public QueuedCustomer<CustomerSellerController, ProductRecieveDesk> {
public:
    bool isProductSelled = false;
    Ref<SceneObject> customerSellItem;  // linked in the template
    bool isCustomerReady = false;       // set on arriving at the slot named "T"; never cleared
    Ref<ProductRecieveDesk> prd;

    // What sets sellers apart, for the shared queue code (the anchors and the event are given
    // in trade/QueuedCustomer.cpp).
    static constexpr auto desk = &CustomerSellerController::prd;
    static constexpr auto ready = &CustomerSellerController::isCustomerReady;
    static constexpr auto served = &CustomerSellerController::isProductSelled;
    static constexpr float facingYaw = 180;
    static const LevelAnchor spawnPoint, exitMiddle, exitPoint;
    static GameEvent<ProductRecieveDesk*>& notice();

    static void describe(TypeBuilder<CustomerSellerController>& t) {
        t.field<&CustomerSellerController::target>("target");
        t.field<&CustomerSellerController::isProductSelled>("isProductSelled");
        t.field<&CustomerSellerController::customerSellItem>("customerSellItem");
        t.field<&CustomerSellerController::isCustomerReady>("isCustomerReady");
        t.field<&CustomerSellerController::prd>("prd");
    }
};

}  // namespace sf::game
