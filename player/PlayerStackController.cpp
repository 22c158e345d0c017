/*
 * Keeps the carried pile's capacity, seating and feedback in step with the saved upgrades.
 * Stations change `stackedMaterials` themselves; the MaterialStackedEvent they raise afterwards
 * brings control back here through two subscriptions that last from activation to deactivation.
 * Slot choice asks the preference store about the pallet at each call, while `maxStackCount` is a
 * stored result that stays as it is until MaxStackCountUpdated recomputes it.
 */
#include "player/PlayerStackController.h"
#include "core/SavedValue.h"

#include "core/Events.h"
#include "core/PrefKeys.h"
#include "core/Sounds.h"
#include "platform/audio/Audio.h"
#include "platform/store/PreferenceStore.h"
#include "platform/tween/Tweens.h"
#include "player/PlayerFeedback.h"

namespace sf::game {

namespace {
constexpr const char* kCarryBool = "isCarry";
constexpr const char* kPaletTrigger = "palet";
}  // namespace

bool PlayerStackController::HasPalet() const {
    // Only the presence of the key counts, not its value; without a store the pallet counts as not
    // owned.
    PreferenceStore* prefs = runtime().prefs();
    return prefs && prefs->hasKey(PrefKeys::PaletSistemi);
}

int32_t PlayerStackController::computeCapacity() const {
    PreferenceStore* prefs = runtime().prefs();
    const int32_t extra = savedInt(prefs, PrefKeys::maxCollected, 0, kMaxSavedLevel);
    // The bonus goes on top of whichever base applies: base 5 with a saved bonus of 2 gives 7.
    return (HasPalet() ? maxStackCountBasePalet : maxStackCountBase) + extra;
}

SceneObject* PlayerStackController::ActiveSlot(int index) const {
    const auto& slots = HasPalet() ? stackTransformPalet : stackTransform;
    if (index < 0 || index >= int(slots.size())) return nullptr;
    return slots[size_t(index)].get();
}

void PlayerStackController::onCreated() {
    instance = this;
    // The capacity is known from the start, so a station that reaches the player before its
    // first frame already sees the right limit.
    maxStackCount = computeCapacity();
}

void PlayerStackController::onFirstFrame() {
    stackedMaterials.reserve(32);  // the first full carry takes nothing from the heap
    // Computed again, so that anything saved between creation and the first frame is counted.
    maxStackCount = computeCapacity();
    Animator* a = object().getComponentInChildren<Animator>();
    if (a && HasPalet()) a->setTrigger(kPaletTrigger);
    anim = a;
}

void PlayerStackController::MaxStackCountUpdated() { maxStackCount = computeCapacity(); }

void PlayerStackController::StackPositionHandler() {
    // Closes the gap after a removal from the middle: with five items, taking out index 2 moves
    // the old 3 and 4 into slots 2 and 3. Items beyond the last slot stay where they are.
    for (int i = 0; i < carriedCount(); ++i) {
        SceneObject* item = stackedMaterials[size_t(i)].get();
        SceneObject* slot = ActiveSlot(i);
        if (!item || !slot) continue;
        // Keeping the world pose lets the tween start from where the item is seen instead of
        // jumping.
        item->setParent(slot, true);
        localMoveTo(*item, {0, 0, 0}, kReseatSeconds);
    }
}

void PlayerStackController::onActivated() {
    // The handlers hold a Ref and test it, so a raise that outlives the component does nothing.
    maxSub_ = Events::MaterialStackedEvent.subscribe([self = Ref<PlayerStackController>(this)] {
        if (auto* s = self.get()) s->CheckMax();
    });
    paletSub_ = Events::MaterialStackedEvent.subscribe([self = Ref<PlayerStackController>(this)] {
        if (auto* s = self.get()) s->CheckBackPalet();
    });
}

// Pairs with onActivated; without it, each reactivation would add another pair of handlers and
// double the pulses.
void PlayerStackController::onDeactivated() {
    Events::MaterialStackedEvent.unsubscribe(maxSub_);
    Events::MaterialStackedEvent.unsubscribe(paletSub_);
}

void PlayerStackController::CheckMax() {
    PlayerFeedback::HapticPulse(runtime(), kPulseMs);
    // One pop per item moved on or off the stack, climbing while a pile streams in.
    Audio::of(runtime()).playRising(Sounds::Stack, 0.7f);
    if (SceneObject* indicator = PlayerFeedback::FullStackIndicator())
        indicator->setActive(carriedCount() >= maxStackCount);
}

void PlayerStackController::CheckBackPalet() {
    PlayerFeedback::HapticPulse(runtime(), kPulseMs);
    // Derived from the count, so one handler serves pick-up and drop; the list must be changed
    // before the event is raised.
    if (Animator* a = anim.get()) a->setBool(kCarryBool, carriedCount() > 0);
}

void PlayerStackController::describe(TypeBuilder<PlayerStackController>& t) {
    t.field<&PlayerStackController::stackedMaterials>("stackedMaterials");
    t.field<&PlayerStackController::stackTransform>("stackTransform");
    t.field<&PlayerStackController::stackTransformPalet>("stackTransformPalet");
    t.field<&PlayerStackController::maxStackCountBase>("maxStackCountBase", range(0, 1000));
    t.field<&PlayerStackController::maxStackCountBasePalet>("maxStackCountBasePalet", range(0, 1000));
    t.field<&PlayerStackController::maxStackCount>("maxStackCount", range(0, 1000));
    t.field<&PlayerStackController::anim>("anim");
    t.operation<&PlayerStackController::MaxStackCountUpdated>("MaxStackCountUpdated");
    t.operation<&PlayerStackController::StackPositionHandler>("StackPositionHandler");
}

}  // namespace sf::game
