/*
 * Looks up the pile's StackSystem at the first request and keeps it, so a station asking before
 * the first frame gets the same layout.
 */
#include "production/LevelSetupPile.h"

#include "production/StackSystem.h"

namespace sf::game {

StackSystem* LevelSetupPile::layout() {
    if (!_stackSystem) _stackSystem = object().getComponent<StackSystem>();
    return _stackSystem.get();
}

void LevelSetupPile::onFirstFrame() { layout(); }

void LevelSetupPile::describe(TypeBuilder<LevelSetupPile>& t) {
    t.field<&LevelSetupPile::materials>("materials");
    t.field<&LevelSetupPile::_stackSystem>("_stackSystem");
}

}  // namespace sf::game
