#pragma once
namespace sf::game {
// Registers the worker component types, the workers' state behaviours and the content rule
// for their routes.
void registerWorkerTypes();
}  // namespace sf::game
