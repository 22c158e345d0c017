/*
 * Runs a pick-up as a chain of tween callbacks, with no per-frame update: the player's entry
 * starts the first step and each landing starts the next. A step tests the stop conditions afresh,
 * so clearing isInTrigger is enough to end the chain after the item in flight.
 */
#include "production/PickUpStation.h"

#include "core/Events.h"
#include "core/TagManager.h"
#include "platform/tween/Tweens.h"
#include "player/PlayerStackController.h"
#include "production/GetDirtyProducts.h"
#include "production/GetMaterialFromMachine.h"
#include "production/PileTransfer.h"

namespace sf::game {

template <class Self>
void PickUpStation<Self>::onFirstFrame() {
    singleMaterial.reserve(64);  // a pile of the first few dozen items takes nothing from the heap
    static_cast<Self&>(*this).findLinks();
}

template <class Self>
void PickUpStation<Self>::onBodyEntered(Collider& other) {
    if (!other.object().compareTag(TagManager::PLAYER_TAG)) return;
    static_cast<Self&>(*this).findLinks();
    // Must be set before the first step, which returns at once while it is false.
    isInTrigger = true;
    if (auto* stack = other.object().getComponent<PlayerStackController>()) PlayerGettingStackMaterials(*stack);
}

template <class Self>
void PickUpStation<Self>::onBodyLeft(Collider& other) {
    if (other.object().compareTag(TagManager::PLAYER_TAG)) isInTrigger = false;
}

template <class Self>
void PickUpStation<Self>::PlayerGettingStackMaterials(PlayerStackController& stackController) {
    if (singleMaterial.empty() || !isInTrigger || stackController.carriedCount() >= stackController.maxStackCount) return;
    // Looked up before TakeTop, so an item with no slot stays on the pile. With 3 carried this
    // asks for index 3.
    SceneObject* slot = stackController.ActiveSlot(stackController.carriedCount());
    if (!slot) return;  // fewer slots than the capacity: nowhere to put it
    SceneObject* item = PileTransfer::TakeTop(singleMaterial, static_cast<Self&>(*this).PileLayout(), *slot);
    if (!item) return;
    detail::roomForOneMore(stackController.stackedMaterials);
    stackController.stackedMaterials.push_back(item);
    Events::MaterialStackedEvent.raise();
    // Either object may be gone when the jump lands, so the callback holds Refs and continues only
    // if both still resolve.
    localJumpTo(*item, {0, 0, 0}, PileTransfer::kJumpPower, 1, progressTime)
        .onComplete([self = Ref<Self>(static_cast<Self*>(this)), carrier = Ref<PlayerStackController>(&stackController)] {
            Self* s = self.get();
            PlayerStackController* c = carrier.get();
            if (s && c) s->PlayerGettingStackMaterials(*c);
        });
    localRotateTo(*item, {0, 0, 0}, PileTransfer::kRotateSeconds);
}

// The member bodies are in this source file, so a station type not instantiated here would fail to
// link.
template class PickUpStation<GetDirtyProducts>;
template class PickUpStation<GetMaterialFromMachine>;

}  // namespace sf::game
