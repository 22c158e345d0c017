/*
 * Steers the worker to its delivery point on each update and sets the animator parameters that end
 * the walk.
 */
#include "workers/AIGoesToMachineState.h"

#include "platform/anim/Animator.h"
#include "platform/world/NavAgent.h"
#include "workers/AIController.h"
#include "workers/AIStakeController.h"
#include "workers/WorkerParts.h"

namespace sf::game {

using namespace WorkerParts;

void AIGoesToMachineState::onStateEnter(Animator& animator) {
    aIController = animator.object().getComponentInParent<AIController>();
    aIStakeController = animator.object().getComponentInParent<AIStakeController>();
    agent = animator.object().getComponentInParent<NavAgent>();
}

void AIGoesToMachineState::onStateUpdate(Animator& animator) {
    AIController* route = aIController.get();
    if (!route) return;
    // Both counts must be empty: with nothing carried but 3 items on the pile, no rest is asked
    // for.
    if (Carried(aIStakeController.get()) <= 0 && Pile(route) <= 0) {
        animator.setTrigger(kNoJob);
        animator.setBool(kChangeState, false);
    }
    // Arrival is judged by distance alone, whatever the worker still carries.
    if (DistanceTo(animator, route->target_Machine) < kAtDelivery) animator.setBool(kChangeState, false);
    Steer(agent.get(), route->target_Machine);
}

}  // namespace sf::game
