/*
 * Runs a machine's unlock in order: the price display goes first, the object grows in, and the
 * next zone opens before this one switches off.
 */
#include "unlocks/BuyMachines.h"

#include "core/HapticPulse.h"
#include "platform/scene/Runtime.h"

namespace sf::game {

Routine BuyMachines::PlaceActivateWithScale() {
    tut_event.invoke();
    HideCanvases();
    GrowIn(placeActivate.get());
    co_await seconds(1.0f);
    OpenNextObjectToBuy();
    HapticPulse(runtime(), kUnlockPulseMs);
    co_await nextFrame();
    object().setActive(false);
}

void BuyMachines::OpenNextObjectToBuy() { RevealZone(nextObjectToBuy.get()); }

}  // namespace sf::game
