/*
 * Calls typeOf once for each debug menu component; a new component needs its own line.
 */
#include "debug/DebugTypes.h"

#include "debug/DebugController.h"
#include "debug/DebugMenu.h"
#include "debug/DebugSceneManagement.h"

namespace sf::game {

void registerDebugTypes() {
    typeOf<DebugController>();
    typeOf<DebugMenu>();
    typeOf<DebugSceneManagement>();
}

}  // namespace sf::game
