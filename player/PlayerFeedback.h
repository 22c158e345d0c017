#pragma once
// The two level-wide things the carry stack reports to: the vibration pulse (gated by the
// vibration setting) and the full-stack indicator on the screen. Kept behind one place so the
// carry stack does not care where the setting and the indicator live.
#include "platform/scene/Runtime.h"

namespace sf::game {

struct PlayerFeedback {
    // A vibration pulse of `milliseconds`, dropped while vibration is switched off.
    static void HapticPulse(Runtime& rt, int milliseconds);
    // The level's full-stack indicator, or nullptr when the level has none.
    static SceneObject* FullStackIndicator();
};

}  // namespace sf::game
