#pragma once
namespace sf::game {
// Registers the debug level menu's component types with the reflection registry.
void registerDebugTypes();
}  // namespace sf::game
