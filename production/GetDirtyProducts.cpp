#include "production/GetDirtyProducts.h"

#include "core/Events.h"
#include "core/TagManager.h"
#include "platform/tween/Tweens.h"
#include "player/PlayerStackController.h"
#include "production/PileTransfer.h"
#include "production/StackSystem.h"
#include "production/StationLinks.h"

namespace sf::game {

void GetDirtyProducts::findLinks() {
    if (linked_) return;
    linked_ = true;
    if (!_buyProduct) {
        if (IReceivingPile* holder = object().getComponentInParent<IReceivingPile>())
            _buyProduct = dynamic_cast<Component*>(holder);
    }
    // The receiving pile's layout sits on the buying spot's object, above this station.
    fallbackLayout_ = object().getComponentInParent<StackSystem>();
}

void GetDirtyProducts::onFirstFrame() { findLinks(); }

StackSystem* GetDirtyProducts::PileLayout() const {
    if (auto* holder = dynamic_cast<IReceivingPile*>(_buyProduct.get())) return holder->ReceivingStackSystem();
    return fallbackLayout_.get();
}

void GetDirtyProducts::onBodyEntered(Collider& other) {
    if (!other.object().compareTag(TagManager::PLAYER_TAG)) return;
    findLinks();
    isInTrigger = true;
    if (auto* stack = other.object().getComponent<PlayerStackController>()) PlayerGettingStackMaterials(*stack);
}

void GetDirtyProducts::onBodyLeft(Collider& other) {
    if (other.object().compareTag(TagManager::PLAYER_TAG)) isInTrigger = false;
}

void GetDirtyProducts::PlayerGettingStackMaterials(PlayerStackController& stackController) {
    if (singleMaterial.empty() || !isInTrigger || stackController.carriedCount() >= stackController.maxStackCount) return;
    SceneObject* slot = stackController.ActiveSlot(stackController.carriedCount());
    if (!slot) return;  // fewer slots than the capacity: nowhere to put it
    SceneObject* item = PileTransfer::TakeTop(singleMaterial, PileLayout(), *slot);
    if (!item) return;
    stackController.stackedMaterials.push_back(item);
    Events::MaterialStackedEvent.raise();
    localJumpTo(*item, {0, 0, 0}, PileTransfer::kJumpPower, 1, progressTime)
        .onComplete([self = Ref<GetDirtyProducts>(this), carrier = Ref<PlayerStackController>(&stackController)] {
            GetDirtyProducts* s = self.get();
            PlayerStackController* c = carrier.get();
            if (s && c) s->PlayerGettingStackMaterials(*c);
        });
    localRotateTo(*item, {0, 0, 0}, PileTransfer::kRotateSeconds);
}

void GetDirtyProducts::describe(TypeBuilder<GetDirtyProducts>& t) {
    t.field<&GetDirtyProducts::singleMaterial>("singleMaterial");
    t.field<&GetDirtyProducts::isInTrigger>("isInTrigger");
    t.field<&GetDirtyProducts::_buyProduct>("_buyProduct");
    t.field<&GetDirtyProducts::progressTime>("progressTime");
}

}  // namespace sf::game
