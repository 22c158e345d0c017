#pragma once
// The walk to the delivery point, where the sales desk's drop-off station unloads the worker.
// Arrival within 0.5 clears "changeState"; with nothing carried and nothing on the pile the
// worker goes to rest ("noJob").
#include "platform/anim/StateBehaviour.h"
#include "platform/scene/Ref.h"

namespace sf { class NavAgent; }

namespace sf::game {

class AIController;
class AIStakeController;

class AIGoesToMachineState : public StateBehaviour {
public:
    Ref<AIController> aIController;
    Ref<AIStakeController> aIStakeController;
    Ref<NavAgent> agent;

    void onStateEnter(Animator& animator) override;
    void onStateUpdate(Animator& animator) override;
};

}  // namespace sf::game
