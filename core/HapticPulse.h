#pragma once
// The game's one way to vibrate the device. A pulse reaches Haptics only while the vibration
// setting is on: UIManager's live setting, or, in a level scene opened without the boot scene,
// the saved "Vibration" entry (missing counts as on, as on a new device).
namespace sf {
class Runtime;
}

namespace sf::game {

// milliseconds: 5, 10 or 50 in this game. Returns whether the pulse was delivered.
bool HapticPulse(Runtime& rt, int milliseconds);

}  // namespace sf::game
