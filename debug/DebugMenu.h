#pragma once
// Marks the debug menu's panel. The panel's second child's first child is the list content
// that receives the level buttons (DebugController::CloseDebug empties it).
#include "platform/scene/Component.h"

namespace sf::game {

class DebugMenu : public Component {
public:
    static void describe(TypeBuilder<DebugMenu>&) {}
};

}  // namespace sf::game
