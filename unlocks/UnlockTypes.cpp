#include "unlocks/UnlockTypes.h"

#include "unlocks/AIAfterBought.h"
#include "unlocks/BuyAITrigger.h"
#include "unlocks/BuyExtraCarriage.h"
#include "unlocks/BuyMachines.h"
#include "unlocks/BuyPlaceTrigger.h"
#include "unlocks/PlaceAfterBought.h"

namespace sf::game {

void registerUnlockTypes() {
    typeOf<BuyPlaceTrigger>();
    typeOf<PlaceAfterBought>();
    typeOf<AIAfterBought>();
    typeOf<BuyMachines>();
    typeOf<BuyAITrigger>();
    typeOf<BuyExtraCarriage>();
}

}  // namespace sf::game
