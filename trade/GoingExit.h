#pragma once
// The walk out that sellers and buyers share once served: to `target` (the customer's exit
// middle point), then on to the exit point of its kind, until it is destroyed.
#include "platform/scene/Ref.h"
#include "platform/scene/SceneObject.h"

namespace sf { class NavAgent; }

namespace sf::game {

// One step of the walk; `exitPoint` is where to go once the middle point is reached (the
// customer's own target stays as it is).
void stepTowardsExit(Ref<SceneObject>& target, const Ref<NavAgent>& agent, SceneObject* exitPoint);

}  // namespace sf::game
