#pragma once
namespace sf::game {
// The unlock zones and their after-purchase behaviours.
void registerUnlockTypes();
}  // namespace sf::game
