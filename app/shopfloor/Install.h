#pragma once
namespace sf::app {
// Registers the runtime's facilities (their component types and per-frame systems) and the
// game's subsystems with every session. Once per process; later calls do nothing. Tests that
// run the game's content call it too.
void installGame();
}  // namespace sf::app
