#pragma once
// Seller walking to its wait slot: reports arrival within 0.3, becomes ready at the slot
// named "T" and faces the desk (Euler 0, 180, 0) when it stops.
#include "platform/anim/StateBehaviour.h"
#include "platform/scene/Ref.h"
#include "platform/scene/SceneObject.h"
#include "trade/CustomerSellerController.h"

namespace sf { class NavAgent; }

namespace sf::game {

class AICustomerGoesLineState : public StateBehaviour {
public:
    Ref<SceneObject> target;
    Ref<CustomerSellerController> customerSellerController;
    Ref<NavAgent> agent;

    void onStateEnter(Animator& animator) override;
    void onStateUpdate(Animator& animator) override;
    void onStateExit(Animator& animator) override;
    void RotationHandler(SceneObject* player);
};

}  // namespace sf::game
