#pragma once
// The receiving desk, where sellers queue (trade/QueueDesk.h). A new game gets one seller at
// once and no other until "firstcustomer" is saved (the first sale's money laid out); from then
// on a spawn whenever a slot is free.
#include "trade/QueueDesk.h"

namespace sf::game {

class CustomerSellerController;

class ProductRecieveDesk : public QueueDesk<ProductRecieveDesk, CustomerSellerController> {
public:
    void onFirstFrame();
    // The one-off first seller of a new game (no "firstcustomer" yet).
    void StartFunction();
    // Spawns a seller once "firstcustomer" exists and a slot is free.
    void InstantiateCustomer();

    static void describe(TypeBuilder<ProductRecieveDesk>& t) {
        describeQueue(t);
        t.operation<&ProductRecieveDesk::StartFunction>("StartFunction");
    }
};

}  // namespace sf::game
