#include "unlocks/BuyMachines.h"

#include "core/HapticPulse.h"
#include "platform/scene/Runtime.h"
#include "platform/store/PreferenceStore.h"

namespace sf::game {

void BuyMachines::CheckIfAlreadyBuy() {
    if (Bought()) Unlock();
}

void BuyMachines::Unlock() {
    if (unlocking_) return;
    unlocking_ = true;
    startRoutine(PlaceActivateWithScale());
}

void BuyMachines::Complete() {
    {
        PreferenceStore* prefs = runtime().prefs();
        PreferenceStore::WriteGroup group(prefs);
        if (prefs) prefs->setInt(saveName, 1);
        ZeroNegativeBalance();
    }
    Unlock();
    HideCanvases();
}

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
