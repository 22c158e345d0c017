#pragma once
// Seller waiting in its slot: leaves once its item has been bought.
#include "platform/anim/StateBehaviour.h"
#include "platform/scene/Ref.h"
#include "platform/scene/SceneObject.h"
#include "trade/CustomerSellerController.h"

namespace sf { class NavAgent; }

namespace sf::game {

class CustomerSellerOnTheLineState : public StateBehaviour {
public:
    Ref<CustomerSellerController> customerSellerController;

    void onStateEnter(Animator& animator) override;
    void onStateUpdate(Animator& animator) override;
};

}  // namespace sf::game
