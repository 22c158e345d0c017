#pragma once
// Creation state of every customer: sends the graph on to the walk to its slot.
#include "platform/anim/StateBehaviour.h"
#include "platform/scene/Ref.h"
#include "platform/scene/SceneObject.h"

namespace sf { class NavAgent; }

namespace sf::game {

class AICustomerCreatedState : public StateBehaviour {
public:
    void onStateEnter(Animator& animator) override;
};

}  // namespace sf::game
