#pragma once
// Small interfaces through which stations talk to items, machines and after-purchase
// behaviours.
#include "core/Enums.h"

namespace sf::game {

class IItemType {
public:
    virtual ~IItemType() = default;
    virtual DirtyItems GetDirty() const = 0;
    virtual IsDirty ISDirty() const = 0;
};

class IMachineController {
public:
    virtual ~IMachineController() = default;
    virtual void StartWashing() = 0;
    virtual void Press_Finished() = 0;
    virtual void MachineUpgradeUpdate(int currentLevel) = 0;
};

class IBuyTrigger {
public:
    virtual ~IBuyTrigger() = default;
    virtual void PlaceBought() = 0;
};

}  // namespace sf::game
