#pragma once
namespace sf::game {
// Registers the player's component types (movement, carry stack, camera rig and the small
// facing behaviours).
void registerPlayerTypes();
}  // namespace sf::game
