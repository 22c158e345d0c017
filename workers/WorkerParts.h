#pragma once
// What the worker's state behaviours read, found from the animator's object up through its
// parents (the animator sits on the worker or one of its children).
#include "platform/scene/Ref.h"
#include "platform/scene/SceneObject.h"

namespace sf { class Animator; class NavAgent; }

namespace sf::game {

class AIController;
class AIStakeController;

namespace WorkerParts {

// Animator parameters of a worker's graph.
inline constexpr const char* kBought = "bought";
inline constexpr const char* kGoTruck = "goTruck";
inline constexpr const char* kGoMachine = "goMachine";
inline constexpr const char* kNoJob = "noJob";
inline constexpr const char* kChangeState = "changeState";
inline constexpr const char* kGoesIdle = "goesIdle";

// Arrival distances (strictly closer counts).
inline constexpr float kAtPickUp = 0.7f;
inline constexpr float kAtDelivery = 0.5f;
inline constexpr float kAtRest = 0.5f;

// Items carried; 0 without a carry stack.
int Carried(const AIStakeController* stack);
// Items on the pick-up station's pile; 0 without a route or station.
int Pile(const AIController* route);
// Straight-line distance from the animator's object to `target`; a missing target is never
// reached.
float DistanceTo(const Animator& animator, const Ref<SceneObject>& target);
// Steers the agent to `target` (nothing when either is missing).
void Steer(NavAgent* agent, const Ref<SceneObject>& target);

}  // namespace WorkerParts

}  // namespace sf::game
