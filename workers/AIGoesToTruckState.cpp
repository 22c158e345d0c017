/*
 * Steers the worker to its pick-up point on each update and signals the animator when it is loaded
 * or has no work.
 */
#include "workers/AIGoesToTruckState.h"

#include "platform/anim/Animator.h"
#include "platform/world/NavAgent.h"
#include "workers/AIController.h"
#include "workers/AIStakeController.h"
#include "workers/WorkerParts.h"

namespace sf::game {

using namespace WorkerParts;

void AIGoesToTruckState::onStateEnter(Animator& animator) {
    aIController = animator.object().getComponentInParent<AIController>();
    aIStakeController = animator.object().getComponentInParent<AIStakeController>();
    agent = animator.object().getComponentInParent<NavAgent>();
}

void AIGoesToTruckState::onStateUpdate(Animator& animator) {
    AIController* route = aIController.get();
    if (!route) return;
    const int carried = Carried(aIStakeController.get());
    // An empty pile alone is no reason to rest, since a worker already carrying something still
    // has a delivery to make.
    if (Pile(route) <= 0 && carried <= 0) animator.setTrigger(kNoJob);
    // Within range but carrying nothing, the worker keeps this state's target until its first item
    // arrives.
    if (DistanceTo(animator, route->target_Truck) < kAtPickUp && carried >= 1) animator.setBool(kChangeState, true);
    Steer(agent.get(), route->target_Truck);
}

}  // namespace sf::game
