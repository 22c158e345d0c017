/*
 * Forwards to the vibration helper and to the current level's UISecondManager; a missing manager
 * or indicator gives null.
 */
#include "player/PlayerFeedback.h"

#include "core/HapticPulse.h"
#include "core/UISecondManager.h"

namespace sf::game {

// The game:: prefix is needed: without it the name would resolve to this member and call itself
// endlessly.
void PlayerFeedback::HapticPulse(Runtime& rt, int milliseconds) { game::HapticPulse(rt, milliseconds); }

SceneObject* PlayerFeedback::FullStackIndicator() {
    UISecondManager* level = UISecondManager::instance.get();
    return level ? level->max_UI.get() : nullptr;
}

}  // namespace sf::game
