/*
 * Registers the worker types and hooks in the route check. Repeated calls repeat the type and
 * behaviour registrations, while the static local's initialiser runs on the first call only; its
 * comma expression adds the check and then yields true.
 */
#include "workers/WorkerTypes.h"

#include "platform/anim/StateBehaviour.h"
#include "platform/content/ContentLibrary.h"
#include "workers/AIController.h"
#include "workers/AIGoesToMachineState.h"
#include "workers/AIGoesToTruckState.h"
#include "workers/AIIdleState.h"
#include "workers/AIStakeController.h"
#include "workers/GoIdleWalkingState.h"
#include "workers/WorkerContentCheck.h"

namespace sf::game {

void registerWorkerTypes() {
    typeOf<AIController>();
    typeOf<AIStakeController>();
    // The name is a separate string, so renaming the class leaves it unchanged.
    registerStateBehaviour<AIIdleState>("AIIdleState");
    registerStateBehaviour<AIGoesToTruckState>("AIGoesToTruckState");
    registerStateBehaviour<AIGoesToMachineState>("AIGoesToMachineState");
    registerStateBehaviour<GoIdleWalkingState>("GoIdleWalkingState");
    // Type registrations run for every session; the rule is added once.
    static const bool checked = (registerSceneCheck(&checkWorkerRoutes), true);
    (void)checked;
}

}  // namespace sf::game
