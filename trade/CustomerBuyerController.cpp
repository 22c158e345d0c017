/*
 * Keeps a buyer's walking target in step with its place in the sales desk's queue, listening to
 * ProductSelled while active.
 */
#include "trade/CustomerBuyerController.h"

#include "core/Events.h"
#include "trade/CustomerQueue.h"

namespace sf::game {

CustomerBuyerController::~CustomerBuyerController() {
    // The handler captures this, so it must not outlive the object; zero means already
    // unsubscribed.
    if (subscription_) Events::ProductSelled.unsubscribe(subscription_);
}

void CustomerBuyerController::onActivated() {
    subscription_ = Events::ProductSelled.subscribe([this](ProductSellDesk* d) { UpdateLine(d); });
}

void CustomerBuyerController::onDeactivated() {
    Events::ProductSelled.unsubscribe(subscription_);
    subscription_ = 0;
}

void CustomerBuyerController::UpdateLine(ProductSellDesk* desk) {
    if (!desk || desk != psd.get()) return;
    int index = CustomerQueue::indexOf(desk->seller_customers, object());
    // In a queue A, B, C, once A is removed B has index 0 and takes the first wait slot.
    if (index < 0 || size_t(index) >= desk->waitTransforms.size()) return;
    target = desk->waitTransforms[size_t(index)];
    CustomerQueue::setTrigger(object(), "lineUpdated");
}

}  // namespace sf::game
