#include "app/shopfloor/Commands.h"
#include "core/CoreTypes.h"
#include "platform/anim/AnimTypes.h"
#include "platform/tween/TweenSystem.h"
#include "platform/world/NavSystem.h"
#include "platform/world/PhysicsSystem.h"
#include "platform/world/WorldTypes.h"

namespace sf::app {

void installGame() {
    static bool done = false;
    if (done) return;
    done = true;
    // The runtime's facilities: their component types and their per-frame systems.
    registerTypeRegistration(registerAnimTypes);
    registerSystemFactory(makeAnimatorSystem);
    registerTypeRegistration(&registerTweenTypes);
    registerSystemFactory(&makeTweenSystem);
    registerTypeRegistration(registerWorldTypes);
    registerSystemFactory(&makePhysicsSystem);
    registerSystemFactory(&makeNavSystem);
    // The game's subsystems.
    registerTypeRegistration(game::registerCoreTypes);
}

}  // namespace sf::app
