#pragma once
// The worker waits: it sets off for the pick-up point when the pile has items and it carries
// none, or for the delivery point when it carries items and the delivery side is not full.
// On entering it turns to yaw 180 so that a resting worker always faces the same way. It
// never sets a destination.
#include "platform/anim/StateBehaviour.h"
#include "platform/scene/Ref.h"

namespace sf { class NavAgent; }

namespace sf::game {

class AIController;
class AIStakeController;

class AIIdleState : public StateBehaviour {
public:
    Ref<NavAgent> agent;
    Ref<AIController> aIController;
    Ref<AIStakeController> aIStakeController;

    void onStateEnter(Animator& animator) override;
    void onStateUpdate(Animator& animator) override;
};

}  // namespace sf::game
