#pragma once
// The walk to the resting point: "goesIdle" turns true within 0.5 of it and is cleared on
// leaving the state, so every rest walk starts with it false.
#include "platform/anim/StateBehaviour.h"
#include "platform/scene/Ref.h"

namespace sf { class NavAgent; }

namespace sf::game {

class AIController;

class GoIdleWalkingState : public StateBehaviour {
public:
    Ref<AIController> aIController;
    Ref<NavAgent> agent;

    void onStateEnter(Animator& animator) override;
    void onStateUpdate(Animator& animator) override;
    void onStateExit(Animator& animator) override;
};

}  // namespace sf::game
