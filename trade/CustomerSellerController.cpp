/*
 * Keeps a queued seller's walking target in step with its place in the desk's queue: a
 * ProductBought notice for its own desk makes it look up its index again, take the wait slot of
 * that index and fire "lineUpdated".
 */
#include "trade/CustomerSellerController.h"

#include "core/Events.h"
#include "trade/CustomerQueue.h"

namespace sf::game {

CustomerSellerController::~CustomerSellerController() {
    if (subscription_) Events::ProductBought.unsubscribe(subscription_);
}

void CustomerSellerController::onActivated() {
    subscription_ = Events::ProductBought.subscribe([this](ProductRecieveDesk* d) { UpdateLine(d); });
}

void CustomerSellerController::onDeactivated() {
    Events::ProductBought.unsubscribe(subscription_);
    subscription_ = 0;
}

void CustomerSellerController::UpdateLine(ProductRecieveDesk* desk) {
    if (!desk || desk != prd.get()) return;
    int index = CustomerQueue::indexOf(desk->seller_customers, object());
    // A seller no longer in the queue (-1), or at index 3 when the desk has three slots, keeps its
    // old target.
    if (index < 0 || size_t(index) >= desk->waitTransforms.size()) return;
    target = desk->waitTransforms[size_t(index)];
    CustomerQueue::setTrigger(object(), "lineUpdated");
}

}  // namespace sf::game
