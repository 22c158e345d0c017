/*
 * Calls typeOf once for each core component type, so one call to registerCoreTypes registers them
 * together; a type left out of the list is not registered here.
 */
#include "core/CoreTypes.h"

#include "core/DebugControllerBase.h"
#include "core/GameEventRelay.h"
#include "core/ItemController.h"
#include "core/MoneyCounter.h"
#include "core/PoolSystem.h"
#include "core/UIManager.h"
#include "core/UISecondManager.h"

namespace sf::game {

void registerCoreTypes() {
    typeOf<ItemController>();
    typeOf<PoolSystem>();
    typeOf<GameManager>();
    typeOf<DebugControllerBase>();
    typeOf<Managers::UIManager>();
    typeOf<UISecondManager>();
    typeOf<GameEventRelay>();
    typeOf<MoneyCounter>();
}

}  // namespace sf::game
