#include "trade/ProductRecieveDesk.h"

#include "core/PrefKeys.h"
#include "trade/CustomerQueue.h"
#include "trade/CustomerSellerController.h"
#include "core/UISecondManager.h"
#include "platform/scene/Runtime.h"
#include "platform/store/PreferenceStore.h"

namespace sf::game {

void ProductRecieveDesk::onFirstFrame() {
    invokeRepeating<&ProductRecieveDesk::InstantiateCustomer>(2.0f, 2.0f);
    StartFunction();
}

namespace {
bool hasKey(Runtime& rt, const char* key) {
    PreferenceStore* p = rt.prefs();
    return p && p->hasKey(key);
}
}  // namespace

void ProductRecieveDesk::StartFunction() {
    if (hasKey(runtime(), PrefKeys::firstcustomer)) return;
    if (seller_customers.size() < waitTransforms.size()) spawnOne();
}

void ProductRecieveDesk::InstantiateCustomer() {
    if (!hasKey(runtime(), PrefKeys::firstcustomer)) return;
    if (seller_customers.size() < waitTransforms.size()) spawnOne();
}

void ProductRecieveDesk::spawnOne() {
    UISecondManager* anchors = UISecondManager::instance.get();
    SceneObject* at = anchors ? anchors->customerInstantiatePos.get() : nullptr;
    SceneObject* c = CustomerQueue::spawn(runtime(), seller_customersPrefab, at, seller_customers);
    if (!c) return;
    if (auto* cs = c->getComponent<CustomerSellerController>()) {
        cs->prd = this;
        cs->target = waitTransforms[seller_customers.size() - 1];
    }
    CustomerQueue::startBehaviour(*c);
}

}  // namespace sf::game
