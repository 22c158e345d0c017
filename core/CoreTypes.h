#pragma once
namespace sf::game {
// Registers the core subsystem's component types with the reflection registry.
void registerCoreTypes();
}  // namespace sf::game
