#pragma once
// A desk at which customers queue: the wait slots (front first; the front slot's object is
// named "T"), the customer templates and the queue itself. A two-second timer spawns a
// customer whenever a slot is free.
#include <vector>

#include "platform/scene/Component.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/Template.h"

namespace sf::game {

class ProductRecieveDesk : public Component {
public:
    std::vector<Ref<SceneObject>> waitTransforms;
    std::vector<Ref<Template>> seller_customersPrefab;
    std::vector<Ref<SceneObject>> seller_customers;  // queue order: index i waits at slot i

    void onFirstFrame();
    // The one-off first seller of a new game (no "firstcustomer" yet).
    void StartFunction();
    // Spawns a seller once "firstcustomer" exists and a slot is free.
    void InstantiateCustomer();

    static void describe(TypeBuilder<ProductRecieveDesk>& t) {
        t.field<&ProductRecieveDesk::waitTransforms>("waitTransforms");
        t.field<&ProductRecieveDesk::seller_customersPrefab>("seller_customersPrefab");
        t.field<&ProductRecieveDesk::seller_customers>("seller_customers");
        t.operation<&ProductRecieveDesk::InstantiateCustomer>("InstantiateCustomer");
        t.operation<&ProductRecieveDesk::StartFunction>("StartFunction");
    }

private:
    void spawnOne();
};

}  // namespace sf::game
