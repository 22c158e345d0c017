#include "unlocks/BuyExtraCarriage.h"

#include "core/HapticPulse.h"
#include "platform/scene/Runtime.h"
#include "platform/store/PreferenceStore.h"
#include "player/PlayerStackController.h"

namespace sf::game {

void BuyExtraCarriage::CheckIfAlreadyBuy() {
    if (!Bought()) return;
    // The carry stack reads the same key at its own start-up; nothing to replay here.
    if (SceneObject* p = placeActivate.get()) p->setActive(false);
    object().setActive(false);
}

void BuyExtraCarriage::Complete() {
    RecordPurchase();
    startRoutine(PlaceActivateWithScale());
    HideCanvases();
}

Routine BuyExtraCarriage::PlaceActivateWithScale() {
    tut_event.invoke();
    if (SceneObject* p = placeActivate.get()) p->setActive(false);
    SceneObject* who = player.get();
    if (PlayerStackController* stack = who ? who->getComponent<PlayerStackController>() : nullptr) {
        // The pallet's capacity applies from the purchase, not only from the next start.
        stack->MaxStackCountUpdated();
        stack->StackPositionHandler();
        stack->CheckMax();
    }
    SendAnimatorTrigger(who, "palet");
    co_await seconds(1.0f);
    HapticPulse(runtime(), kUnlockPulseMs);
    object().setActive(false);
}

}  // namespace sf::game
