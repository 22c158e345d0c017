#pragma once
// A desk at which customers queue: the wait slots (front first; the front slot's object is
// named "T"), the customer templates and the queue itself. A two-second timer spawns a
// customer whenever a slot is free.
#include <vector>

#include "platform/scene/Component.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/Template.h"

namespace sf::game {

class ProductSellDesk : public Component {
public:
    std::vector<Ref<SceneObject>> waitTransforms;
    std::vector<Ref<Template>> seller_customersPrefab;
    std::vector<Ref<SceneObject>> seller_customers;  // queue order: index i waits at slot i

    void onFirstFrame();
    // Spawns a buyer when a slot is free.
    void InstantiateCustomer();

    static void describe(TypeBuilder<ProductSellDesk>& t) {
        t.field<&ProductSellDesk::waitTransforms>("waitTransforms");
        t.field<&ProductSellDesk::seller_customersPrefab>("seller_customersPrefab");
        t.field<&ProductSellDesk::seller_customers>("seller_customers");
        t.operation<&ProductSellDesk::InstantiateCustomer>("InstantiateCustomer");
    }

private:
    void spawnOne();
};

}  // namespace sf::game
