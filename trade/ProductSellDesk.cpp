/*
 * Tries to add a buyer every two seconds and, while the queue is shorter than the list of wait
 * slots, creates one, links it to this desk and only then starts its behaviour.
 */
#include "trade/ProductSellDesk.h"

#include "trade/CustomerBuyerController.h"
#include "trade/CustomerQueue.h"
#include "core/UISecondManager.h"

namespace sf::game {

void ProductSellDesk::onFirstFrame() { invokeRepeating<&ProductSellDesk::InstantiateCustomer>(2.0f, 2.0f); }

void ProductSellDesk::InstantiateCustomer() {
    if (seller_customers.size() < waitTransforms.size()) spawnOne();
}

void ProductSellDesk::spawnOne() {
    UISecondManager* anchors = UISecondManager::instance.get();
    SceneObject* at = anchors ? anchors->customerBuyerInstantiatePos.get() : nullptr;
    SceneObject* c = CustomerQueue::spawn(runtime(), seller_customersPrefab, at, seller_customers);
    if (!c) return;
    if (auto* cb = c->getComponent<CustomerBuyerController>()) {
        cb->psd = this;
        // The queue already counts the new buyer here, so its own index is size() - 1.
        cb->target = waitTransforms[seller_customers.size() - 1];
    }
    CustomerQueue::startBehaviour(*c);
}

}  // namespace sf::game
