/*
 * Decides when a resting worker sets off. Entering the state looks up the agent, the route and the
 * carry stack, and the updates reuse those references. Each update raises at most one trigger, and
 * when neither condition holds it asks again on the next one.
 */
#include "workers/AIIdleState.h"

#include "platform/anim/Animator.h"
#include "platform/world/NavAgent.h"
#include "production/AddMaterialToMachine.h"
#include "workers/AIController.h"
#include "workers/AIStakeController.h"
#include "workers/WorkerParts.h"

namespace sf::game {

using namespace WorkerParts;

void AIIdleState::onStateEnter(Animator& animator) {
    agent = animator.object().getComponentInParent<NavAgent>();
    aIController = animator.object().getComponentInParent<AIController>();
    aIStakeController = animator.object().getComponentInParent<AIStakeController>();
    const Vec3 rest{0, 180, 0};
    // The agent's object and the animator's parent need not be the same object, so both are
    // turned.
    if (NavAgent* a = agent.get()) a->object().setEulerAngles(rest);
    if (SceneObject* parent = animator.object().parent()) parent->setEulerAngles(rest);
}

void AIIdleState::onStateUpdate(Animator& animator) {
    const int carried = Carried(aIStakeController.get());
    // With 5 items on the pile and 2 carried this fails, and the delivery check below decides
    // instead.
    if (Pile(aIController.get()) >= 1 && carried == 0) {
        animator.setTrigger(kGoTruck);
        return;
    }
    if (carried < 1) return;
    // A delivery point without its AddMaterialToMachine leaves the worker undecided (the
    // content check rejects such a scene).
    AIController* route = aIController.get();
    SceneObject* delivery = route ? route->target_Machine.get() : nullptr;
    AddMaterialToMachine* side = delivery ? delivery->getComponent<AddMaterialToMachine>() : nullptr;
    if (side && !side->CheckIsMax()) animator.setTrigger(kGoMachine);
}

}  // namespace sf::game
