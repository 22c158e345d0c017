/*
 * Registers the zone and after-purchase types, and adds the save-key rule to the scene checks.
 */
#include "unlocks/UnlockTypes.h"

#include "unlocks/AIAfterBought.h"
#include "unlocks/BuyAITrigger.h"
#include "unlocks/BuyExtraCarriage.h"
#include "unlocks/BuyMachines.h"
#include "unlocks/BuyPlaceTrigger.h"
#include "unlocks/PlaceAfterBought.h"
#include "unlocks/ZoneContentCheck.h"

namespace sf::game {

void registerUnlockTypes() {
    typeOf<BuyPlaceTrigger>();
    typeOf<PlaceAfterBought>();
    typeOf<AIAfterBought>();
    typeOf<BuyMachines>();
    typeOf<BuyAITrigger>();
    typeOf<BuyExtraCarriage>();
    // A local static is initialised once, so calling this function again does not register the
    // check twice.
    static const bool checked = (registerSceneCheck(&checkZoneKeys), true);
    (void)checked;
}

}  // namespace sf::game
