#pragma once
// A desk at which customers queue: the wait slots (front first; the front slot's object is
// named "T"), the customer templates and the queue itself. Its repeating timer tries a spawn
// every two seconds; a spawn takes the free slot at the back of the queue. The receiving desk
// (sellers) and the sales desk (buyers) are thin classes over this one; `Customer` is the
// customer kind (trade/QueuedCustomer.h), which names where its customers appear.
#include <vector>

#include "platform/scene/Component.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/Template.h"

namespace sf::game {

template <class Self, class Customer>
class QueueDesk : public Component {
public:
    std::vector<Ref<SceneObject>> waitTransforms;
    std::vector<Ref<Template>> seller_customersPrefab;  // the name serves both kinds
    std::vector<Ref<SceneObject>> seller_customers;     // queue order: index i waits at slot i

    // Starts the spawn timer: Self::InstantiateCustomer after 2 s, then every 2 s.
    void onFirstFrame();
    // The customer to serve: the front of the queue once it has become ready there, else null.
    Customer* readyFront() const;

protected:
    bool hasFreeSlot() const { return seller_customers.size() < waitTransforms.size(); }
    // Creates one customer at its kind's spawn point, links it to this desk, sends it to the
    // back slot and starts its behaviour.
    void spawnOne();
    static void describeQueue(TypeBuilder<Self>& t) {
        t.template field<&Self::waitTransforms>("waitTransforms");
        t.template field<&Self::seller_customersPrefab>("seller_customersPrefab");
        t.template field<&Self::seller_customers>("seller_customers");
        t.template operation<&Self::InstantiateCustomer>("InstantiateCustomer");
    }
};

}  // namespace sf::game
