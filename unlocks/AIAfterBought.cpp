/*
 * Runs the steps after a worker is bought as one routine, with unlocking_ ignoring repeated
 * purchases until the zone is deactivated.
 */
#include "unlocks/AIAfterBought.h"

#include "core/HapticPulse.h"
#include "unlocks/BuyZone.h"

namespace sf::game {

void AIAfterBought::PlaceBought() {
    if (unlocking_) return;
    unlocking_ = true;
    startRoutine(AIActivate());
}

Routine AIAfterBought::AIActivate() {
    HideZoneCanvases(object());
    SceneObject* worker = placeActivate.get();
    // A worker that waits switched off comes to life with the purchase.
    if (worker && !worker->activeSelf()) worker->setActive(true);
    // Sent after the activation above, so the trigger goes to a worker that is already switched
    // on.
    SendAnimatorTrigger(placeActivate.get(), "bought");
    co_await seconds(0.1f);
    HapticPulse(runtime(), 50);
    co_await nextFrame();
    OpenNextObjectToBuy();
    // Comes last, as the routine belongs to this zone.
    object().setActive(false);
}

void AIAfterBought::OpenNextObjectToBuy() {
    if (SceneObject* next = nextObjectToBuy.get()) next->setActive(true);
}

}  // namespace sf::game
