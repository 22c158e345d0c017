/*
 * Small queries and one command shared by the worker states. Missing references become neutral
 * results, so callers can pass what they looked up without testing it first.
 */
#include "workers/WorkerParts.h"

#include <limits>

#include "platform/anim/Animator.h"
#include "platform/world/NavAgent.h"
#include "production/GetMaterialFromMachine.h"
#include "workers/AIController.h"
#include "workers/AIStakeController.h"

namespace sf::game::WorkerParts {

int Carried(const AIStakeController* stack) { return stack ? int(stack->stackedMaterials.size()) : 0; }

int Pile(const AIController* route) {
    const GetMaterialFromMachine* station = route ? route->machineController.get() : nullptr;
    return station ? int(station->singleMaterial.size()) : 0;
}

float DistanceTo(const Animator& animator, const Ref<SceneObject>& target) {
    const SceneObject* t = target.get();
    if (!t) return std::numeric_limits<float>::infinity();
    // Height counts too: 0.3 off in x and 0.4 in y make 0.5, which is not below kAtRest.
    return distance(t->position(), animator.object().position());
}

void Steer(NavAgent* agent, const Ref<SceneObject>& target) {
    if (const SceneObject* t = target.get(); t && agent) agent->SetDestination(t->position());
}

}  // namespace sf::game::WorkerParts
