#pragma once
// Served seller leaving: walks to its target (the exit middle point), then to the
// sellers' exit point, until it is destroyed.
#include "platform/anim/StateBehaviour.h"
#include "platform/scene/Ref.h"
#include "platform/scene/SceneObject.h"
#include "trade/CustomerSellerController.h"

namespace sf { class NavAgent; }

namespace sf::game {

class AIGoingExitState : public StateBehaviour {
public:
    Ref<SceneObject> target;
    Ref<CustomerSellerController> customerSellerController;
    Ref<NavAgent> agent;

    void onStateEnter(Animator& animator) override;
    void onStateUpdate(Animator& animator) override;
};

}  // namespace sf::game
