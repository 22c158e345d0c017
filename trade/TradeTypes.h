#pragma once
namespace sf::game {
// Registers the trade component types and the customers' state behaviours.
void registerTradeTypes();
}  // namespace sf::game
