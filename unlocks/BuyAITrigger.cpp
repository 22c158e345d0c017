#include "unlocks/BuyAITrigger.h"

#include "core/HapticPulse.h"
#include "platform/scene/Runtime.h"

namespace sf::game {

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
