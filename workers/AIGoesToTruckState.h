#pragma once
// The walk to the pick-up point. The pick-up station loads the worker while it stands in the
// station's volume; the worker counts as arrived once within 0.7 of the point with at least
// one item, and gives up ("noJob") as soon as both the pile and its stack are empty.
#include "platform/anim/StateBehaviour.h"
#include "platform/scene/Ref.h"

namespace sf { class NavAgent; }

namespace sf::game {

class AIController;
class AIStakeController;

class AIGoesToTruckState : public StateBehaviour {
public:
    Ref<AIController> aIController;
    Ref<AIStakeController> aIStakeController;
    Ref<NavAgent> agent;

    void onStateEnter(Animator& animator) override;
    void onStateUpdate(Animator& animator) override;
};

}  // namespace sf::game
