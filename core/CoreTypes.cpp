#include "core/CoreTypes.h"

#include "core/ItemController.h"
#include "core/PoolSystem.h"

namespace sf::game {

void registerCoreTypes() {
    typeOf<ItemController>();
    typeOf<PoolSystem>();
    typeOf<GameManager>();
}

}  // namespace sf::game
