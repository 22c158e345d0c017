#pragma once
// Buyer waiting in its slot: leaves once it has been sold a product.
#include "platform/anim/StateBehaviour.h"
#include "platform/scene/Ref.h"
#include "platform/scene/SceneObject.h"
#include "trade/CustomerBuyerController.h"

namespace sf { class NavAgent; }

namespace sf::game {

class CustomerBuyerOnTheLineState : public StateBehaviour {
public:
    Ref<CustomerBuyerController> customerSellerController;  // a buyer, despite the name

    void onStateEnter(Animator& animator) override;
    void onStateUpdate(Animator& animator) override;
};

}  // namespace sf::game
