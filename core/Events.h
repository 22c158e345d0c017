#pragma once
// The game's event bus: announcements between parts that hold no reference to each other.
// One per process by the game's rules (see the README's list of what sessions share): every
// part hears every event, and a raise is traced to the current runtime's trace.
#include <string>

#include "core/GameEvent.h"

namespace sf::game {

class ProductRecieveDesk;
class ProductSellDesk;

struct Events {
    static inline GameEvent<> LevelCompletedEvent{"LevelCompletedEvent"};
    static inline GameEvent<> StopConfettiesEvent{"StopConfettiesEvent"};
    static inline GameEvent<> LevelStartedEvent{"LevelStartedEvent"};
    // world position, amount
    static inline GameEvent<Vec3, float> SpawnMoneyEvent{"SpawnMoneyEvent"};
    // pool tag, world position, scale
    static inline GameEvent<std::string, Vec3, float> SpawnVFXForUIEvent{"SpawnVFXForUIEvent"};
    // signed amount
    static inline GameEvent<int> ScoreAdded{"ScoreAdded"};
    static inline GameEvent<> MaterialStackedEvent{"MaterialStackedEvent"};
    static inline GameEvent<> EnginePartFinished{"EnginePartFinished"};
    static inline GameEvent<ProductRecieveDesk*> ProductBought{"ProductBought"};
    static inline GameEvent<ProductSellDesk*> ProductSelled{"ProductSelled"};
    // price paid
    static inline GameEvent<int> ProductBoughtWithMoney{"ProductBoughtWithMoney"};
};

}  // namespace sf::game
