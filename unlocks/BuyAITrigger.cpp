#include "unlocks/BuyAITrigger.h"

#include "core/HapticPulse.h"
#include "platform/scene/Runtime.h"
#include "platform/store/PreferenceStore.h"

namespace sf::game {

void BuyAITrigger::CheckIfAlreadyBuy() {
    if (Bought()) Unlock();
}

void BuyAITrigger::Unlock() {
    if (unlocking_) return;
    unlocking_ = true;
    startRoutine(PlaceActivateWithScale());
}

void BuyAITrigger::Complete() {
    {
        PreferenceStore* prefs = runtime().prefs();
        PreferenceStore::WriteGroup group(prefs);
        if (prefs) prefs->setInt(saveName, 1);
        ZeroNegativeBalance();
    }
    Unlock();
    HideCanvases();
}

Routine BuyAITrigger::PlaceActivateWithScale() {
    co_await seconds(0.2f);
    SceneObject* worker = AI_.get();
    // A worker that waits switched off comes to life with the purchase.
    if (worker && !worker->activeSelf()) worker->setActive(true);
    SendAnimatorTrigger(worker, "bought");
    HapticPulse(runtime(), kUnlockPulseMs);
    co_await seconds(0.01f);
    object().setActive(false);
}

}  // namespace sf::game
