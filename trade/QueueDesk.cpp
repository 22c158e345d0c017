/*
 * Fills a desk's queue on a timer and tells which customer can be served, with the customer kind
 * supplying its ready flag, desk link and spawn point as static members.
 */
#include "trade/QueueDesk.h"

#include "trade/CustomerBuyerController.h"
#include "trade/CustomerQueue.h"
#include "trade/CustomerSellerController.h"

namespace sf::game {

template <class Self, class Customer>
void QueueDesk<Self, Customer>::onFirstFrame() {
    invokeRepeating<&Self::InstantiateCustomer>(2.0f, 2.0f);
}

template <class Self, class Customer>
Customer* QueueDesk<Self, Customer>::readyFront() const {
    SceneObject* front = seller_customers.empty() ? nullptr : seller_customers[0].get();
    Customer* c = front ? front->getComponent<Customer>() : nullptr;
    return c && c->*Customer::ready ? c : nullptr;
}

template <class Self, class Customer>
void QueueDesk<Self, Customer>::spawnOne() {
    SceneObject* c = CustomerQueue::spawn(runtime(), seller_customersPrefab, levelAnchor(Customer::spawnPoint), seller_customers);
    if (!c) return;
    if (auto* customer = c->getComponent<Customer>()) {
        customer->*Customer::desk = static_cast<Self*>(this);
        // The new customer is already in the queue: as the third one it gets slot 2.
        customer->target = waitTransforms[seller_customers.size() - 1];
    }
    // Started last, so that the behaviour finds desk and target set.
    CustomerQueue::startBehaviour(*c);
}

// The template bodies live in this .cpp, so each new desk kind needs its own instantiation line
// here.
template class QueueDesk<ProductRecieveDesk, CustomerSellerController>;
template class QueueDesk<ProductSellDesk, CustomerBuyerController>;

}  // namespace sf::game
