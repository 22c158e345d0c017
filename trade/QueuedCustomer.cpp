/*
 * Moves customers up a desk's queue and out of it. leaveQueue takes the served customer out, then
 * the desk's notice reaches the active customers of that kind, and UpdateLine gives each one still
 * queued at that desk its new slot. The static members at the end bind each kind to its level
 * anchors and its event.
 */
#include "trade/QueuedCustomer.h"

#include "core/Events.h"
#include "core/UISecondManager.h"
#include "trade/CustomerBuyerController.h"
#include "trade/CustomerQueue.h"
#include "trade/CustomerSellerController.h"

namespace sf::game {

SceneObject* levelAnchor(LevelAnchor anchor) {
    UISecondManager* anchors = UISecondManager::instance.get();
    return anchors ? (anchors->*anchor).get() : nullptr;
}

template <class Self, class Desk>
QueuedCustomer<Self, Desk>::~QueuedCustomer() {
    // The handler captures a bare this, so a subscription must not outlive the component.
    if (subscription_) Self::notice().unsubscribe(subscription_);
}

template <class Self, class Desk>
void QueuedCustomer<Self, Desk>::onActivated() {
    subscription_ = Self::notice().subscribe([this](Desk* d) { UpdateLine(d); });
}

template <class Self, class Desk>
void QueuedCustomer<Self, Desk>::onDeactivated() {
    Self::notice().unsubscribe(subscription_);
    subscription_ = 0;
}

template <class Self, class Desk>
void QueuedCustomer<Self, Desk>::UpdateLine(Desk* desk) {
    // The event is shared by all desks of a kind, so a customer ignores notices from any desk but
    // its own.
    if (!desk || desk != (static_cast<Self&>(*this).*Self::desk).get()) return;
    int index = CustomerQueue::indexOf(desk->seller_customers, object());
    // A customer no longer in the queue gets a negative index and keeps its target, as does one
    // queued beyond the last slot.
    if (index < 0 || size_t(index) >= desk->waitTransforms.size()) return;
    // After the front has left, the customer that stood at index 2 finds itself at 1 and walks to
    // slot 1.
    target = desk->waitTransforms[size_t(index)];
    CustomerQueue::setTrigger(object(), "lineUpdated");
}

template <class Self, class Desk>
void QueuedCustomer<Self, Desk>::leaveQueue(Desk* desk) {
    static_cast<Self&>(*this).*Self::served = true;
    // Without a level manager the target stays the old wait slot.
    if (UISecondManager* anchors = UISecondManager::instance.get()) target = anchors->*Self::exitMiddle;
    // Must happen before the notice is raised, or those behind would find their old index and stay
    // put.
    if (desk) CustomerQueue::remove(desk->seller_customers, object());
}

template class QueuedCustomer<CustomerSellerController, ProductRecieveDesk>;
template class QueuedCustomer<CustomerBuyerController, ProductSellDesk>;

// --- the two kinds ---------------------------------------------------------------------------

const LevelAnchor CustomerSellerController::spawnPoint = &UISecondManager::customerInstantiatePos;
const LevelAnchor CustomerSellerController::exitMiddle = &UISecondManager::exitMiddlePoint;
const LevelAnchor CustomerSellerController::exitPoint = &UISecondManager::exitPointForCustomer;
GameEvent<ProductRecieveDesk*>& CustomerSellerController::notice() { return Events::ProductBought; }

const LevelAnchor CustomerBuyerController::spawnPoint = &UISecondManager::customerBuyerInstantiatePos;
const LevelAnchor CustomerBuyerController::exitMiddle = &UISecondManager::exitMiddlePointBuyerCustomer;
const LevelAnchor CustomerBuyerController::exitPoint = &UISecondManager::exitPointForCustomerBuyerCustomer;
GameEvent<ProductSellDesk*>& CustomerBuyerController::notice() { return Events::ProductSelled; }

}  // namespace sf::game
