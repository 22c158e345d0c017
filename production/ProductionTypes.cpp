#include "production/ProductionTypes.h"

#include "production/AddMaterialToDesk.h"
#include "production/AddMaterialToMachine.h"
#include "production/GetDirtyProducts.h"
#include "production/GetMaterialFromMachine.h"
#include "production/LevelSetupPile.h"
#include "production/LevelSetupSeed.h"
#include "production/StackSO.h"
#include "production/StackSystem.h"
#include "production/MachineController.h"
#include "production/MachineUpgradeUIOpener.h"

namespace sf::game {

void registerProductionTypes() {
    typeOf<StackSO>();
    typeOf<StackSystem>();
    typeOf<GetDirtyProducts>();
    typeOf<GetMaterialFromMachine>();
    typeOf<AddMaterialToMachine>();
    typeOf<AddMaterialToDesk>();
    typeOf<LevelSetupPile>();
    typeOf<LevelSetupSeed>();
    typeOf<WashingMachine>();
    typeOf<RepairMachine>();
    typeOf<AnimationsFunctionController>();
    typeOf<UVAnimationMachine>();
    typeOf<MachineUpgradeUIOpener>();
}

}  // namespace sf::game
