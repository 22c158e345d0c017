#pragma once
// Served buyer leaving: walks to its target (the buyers' exit middle point), then to the
// buyers' exit point, until it is destroyed.
#include "platform/anim/StateBehaviour.h"
#include "platform/scene/Ref.h"
#include "platform/scene/SceneObject.h"
#include "trade/CustomerBuyerController.h"

namespace sf { class NavAgent; }

namespace sf::game {

class AIBuyerGoingExitState : public StateBehaviour {
public:
    Ref<SceneObject> target;
    Ref<CustomerBuyerController> customerBuyerController;
    Ref<NavAgent> agent;

    void onStateEnter(Animator& animator) override;
    void onStateUpdate(Animator& animator) override;
};

}  // namespace sf::game
