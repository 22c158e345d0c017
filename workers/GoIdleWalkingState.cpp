/*
 * Steers the worker to its resting point and reports the arrival through a flag. The target is
 * read again on each update, so a moved resting point is followed.
 */
#include "workers/GoIdleWalkingState.h"

#include "platform/anim/Animator.h"
#include "platform/world/NavAgent.h"
#include "workers/AIController.h"
#include "workers/WorkerParts.h"

namespace sf::game {

using namespace WorkerParts;

void GoIdleWalkingState::onStateEnter(Animator& animator) {
    aIController = animator.object().getComponentInParent<AIController>();
    agent = animator.object().getComponentInParent<NavAgent>();
}

void GoIdleWalkingState::onStateUpdate(Animator& animator) {
    AIController* route = aIController.get();
    if (!route) return;
    // Exactly 0.5 away is not yet there. Updates only ever raise the flag, so drifting off again
    // does not clear it.
    if (DistanceTo(animator, route->target_Idle) < kAtRest) animator.setBool(kGoesIdle, true);
    Steer(agent.get(), route->target_Idle);
}

void GoIdleWalkingState::onStateExit(Animator& animator) { animator.setBool(kGoesIdle, false); }

}  // namespace sf::game
