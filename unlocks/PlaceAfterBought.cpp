#include "unlocks/PlaceAfterBought.h"

#include "core/HapticPulse.h"
#include "platform/world/Collider.h"
#include "unlocks/BuyZone.h"

namespace sf::game {

void PlaceAfterBought::onCreated() {
    if (isStart) return;
    if (auto* box = object().getComponent<BoxCollider>()) box->setEnabled(false);
    for (int i = 0; i < 2; ++i)
        if (SceneObject* c = object().child(i)) c->setActive(false);
}

void PlaceAfterBought::PlaceBought() {
    // One unlock at a time: the bought check of a zone that is also being paid for right now
    // would otherwise grow the object twice.
    if (unlocking_) return;
    unlocking_ = true;
    startRoutine(PlaceActivateWithScale());
}

Routine PlaceAfterBought::PlaceActivateWithScale() {
    a.invoke();
    HideZoneCanvases(object());
    GrowIn(placeActivate.get());
    co_await seconds(kUnlockSeconds);
    u_event.invoke();
    HapticPulse(runtime(), 50);
    co_await nextFrame();
    OpenNextObjectToBuy();
    object().setActive(false);
}

void PlaceAfterBought::OpenNextObjectToBuy() { RevealZone(nextObjectToBuy.get()); }

}  // namespace sf::game
