#pragma once
namespace sf::game {
// Registers the tutorial's component types.
void registerGuidanceTypes();
}  // namespace sf::game
