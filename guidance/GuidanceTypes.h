#pragma once
namespace sf::game {
// Registers the guidance component types: tutorial, leaderboard, prize panel.
void registerGuidanceTypes();
}  // namespace sf::game
