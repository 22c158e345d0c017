#pragma once
namespace sf::game {
// Registers the production line's component and data-asset types (piles, stations and the
// level-setup helpers).
void registerProductionTypes();
}  // namespace sf::game
