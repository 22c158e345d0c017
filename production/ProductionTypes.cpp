/*
 * Makes the production line known to the platform in one call: a run of typeOf instantiations for
 * its types, then the upgrade stations' content rule handed to the scene checks.
 */
#include "production/ProductionTypes.h"

#include "platform/content/ContentLibrary.h"
#include "production/AddMaterialToDesk.h"
#include "production/AddMaterialToMachine.h"
#include "production/GetDirtyProducts.h"
#include "production/GetMaterialFromMachine.h"
#include "production/LevelSetupPile.h"
#include "production/LevelSetupSeed.h"
#include "production/StackSO.h"
#include "production/StackSystem.h"
#include "production/UpgradeContentCheck.h"
#include "production/MachineController.h"
#include "production/MachineUpgradeUIOpener.h"
#include "production/TrashCanController.h"
#include "production/TruckController.h"

namespace sf::game {

// May be called repeatedly: the typeOf lines run on each call, while the rule hangs on a
// function-local static. Its comma expression calls registerSceneCheck, drops the result and
// yields true, so the initialiser runs on the first call and is skipped afterwards.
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
    typeOf<TruckController>();
    typeOf<TrashCanController>();
    // Type registrations run for every session; the rule is added once.
    static const bool checked = (registerSceneCheck(&checkUpgradeStations), true);
    (void)checked;
}

}  // namespace sf::game
