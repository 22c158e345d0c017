#pragma once
// The sales desk, where buyers queue (trade/QueueDesk.h): a spawn whenever a slot is free.
#include "trade/QueueDesk.h"

namespace sf::game {

class CustomerBuyerController;

class ProductSellDesk : public QueueDesk<ProductSellDesk, CustomerBuyerController> {
public:
    // Spawns a buyer when a slot is free.
    void InstantiateCustomer() {
        if (hasFreeSlot()) spawnOne();
    }

    static void describe(TypeBuilder<ProductSellDesk>& t) { describeQueue(t); }
};

}  // namespace sf::game
