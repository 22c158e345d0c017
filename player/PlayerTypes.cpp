/*
 * Calls typeOf for the seven player component types from one place, registerPlayerTypes; a further
 * component type meant to be registered with them needs its own line there.
 */
#include "player/PlayerTypes.h"

#include "player/CameraController.h"
#include "player/CursorFollower.h"
#include "player/LookatCamera.h"
#include "player/PlayerMovement.h"
#include "player/PlayerStackController.h"
#include "player/RotateAround.h"
#include "player/UpgradeCharacterSystem.h"

namespace sf::game {

void registerPlayerTypes() {
    typeOf<PlayerMovement>();
    typeOf<PlayerStackController>();
    typeOf<CameraController>();
    typeOf<LookatCamera>();
    typeOf<RotateAround>();
    typeOf<CursorFollower>();
    typeOf<UpgradeCharacterSystem>();
}

}  // namespace sf::game
