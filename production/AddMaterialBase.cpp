/*
 * Moves accepted items one by one from a carrier's list to the station's pile. A player entering
 * starts a routine that walks a reversed copy of the carried list, while the live list is looked
 * up and changed at each step. Derived stations supply the pile, the accepted kind and state, and
 * the full test; Unload serves player and worker alike, with `byPlayer` choosing the list, the
 * trigger flag and whether the event is raised.
 */
#include "production/AddMaterialBase.h"

#include <algorithm>

#include "core/Events.h"
#include "core/Interfaces.h"
#include "core/TagManager.h"
#include "platform/tween/Tweens.h"
#include "player/PlayerStackController.h"
#include "production/StackSystem.h"
#include "production/StationLinks.h"

namespace sf::game {

void AddMaterialBase::onFirstFrame() {
    // The station's pile takes its first items without the heap.
    if (std::vector<Ref<SceneObject>>* pile = StationMaterials()) pile->reserve(16);
    if (!_stackSystem) _stackSystem = object().getComponent<StackSystem>();
}

bool AddMaterialBase::Accepts(const IItemType* item) const {
    // Kind and state must both match; an object without an item type is refused.
    return item && item->GetDirty() == AcceptedKind() && item->ISDirty() == AcceptedState();
}

void AddMaterialBase::onBodyEntered(Collider& other) {
    if (!other.object().compareTag(TagManager::PLAYER_TAG)) return;
    isInTrigger = true;
    if (auto* stack = other.object().getComponent<PlayerStackController>()) {
        // Ends an earlier walk first, so that two never empty the same stack at once.
        stopRoutine(DropMaterialCorotine);
        DropMaterialCorotine = startRoutine(PlayerDroppingMaterialsToTheMachine(stack));
    }
}

void AddMaterialBase::onBodyLeft(Collider& other) {
    if (!other.object().compareTag(TagManager::PLAYER_TAG)) return;
    stopRoutine(DropMaterialCorotine);
    DropMaterialCorotine = {};
    isInTrigger = false;
}

Routine AddMaterialBase::PlayerDroppingMaterialsToTheMachine(Ref<PlayerStackController> stackController) {
    return Unload(Ref<Component>(stackController), true);
}

Routine AddMaterialBase::Unload(Ref<Component> carrier, bool byPlayer) {
    if (!_stackSystem) _stackSystem = object().getComponent<StackSystem>();
    // The carried list as it stood on entering, top first (in a kept buffer, given back when
    // the unloading ends).
    const std::vector<Ref<SceneObject>>* carriedNow = nullptr;
    // A carrier of neither sort leaves the copy empty, and the walk ends at once.
    if (byPlayer) {
        if (auto* p = dynamic_cast<PlayerStackController*>(carrier.get())) carriedNow = &p->stackedMaterials;
    } else if (auto* w = dynamic_cast<IWorkerStack*>(carrier.get())) {
        carriedNow = &w->WorkerStackedMaterials();
    }
    // Borrowed with room for the whole list, so that copying it takes nothing from the heap.
    detail::SpareVector<Ref<SceneObject>> kept(carriedNow ? carriedNow->size() : 1);
    // The walk needs a copy because it erases from the live list, and other code may change that
    // list during the waits.
    std::vector<Ref<SceneObject>>& copy = kept.items;
    if (carriedNow) copy.assign(carriedNow->begin(), carriedNow->end());
    std::reverse(copy.begin(), copy.end());
    for (const Ref<SceneObject>& ref : copy) {
        // Asked again for every item, since the carrier may have left or the pile filled up during
        // the wait.
        if (!(byPlayer ? isInTrigger : isInTriggerAI)) co_return;
        if (StationFull()) co_return;
        SceneObject* item = ref.get();
        // A refused item is skipped, not a reason to stop: it stays carried and the walk goes on
        // to those below it.
        if (!item || !Accepts(item->getComponent<IItemType>())) continue;
        // Carrier and pile are looked up afresh after each wait, as either may be gone by then.
        Component* who = carrier.get();
        std::vector<Ref<SceneObject>>* pile = StationMaterials();
        if (!who || !pile) co_return;
        std::vector<Ref<SceneObject>>* carried = nullptr;
        if (byPlayer) carried = &static_cast<PlayerStackController*>(who)->stackedMaterials;
        else carried = &dynamic_cast<IWorkerStack*>(who)->WorkerStackedMaterials();
        auto it = std::find(carried->begin(), carried->end(), ref);
        if (it == carried->end()) continue;  // no longer carried (taken elsewhere meanwhile)
        item->setParent(nullptr, true);
        // Erased before the re-seating, so that the remaining items close up over the gap.
        carried->erase(it);
        if (byPlayer) static_cast<PlayerStackController*>(who)->StackPositionHandler();
        else dynamic_cast<IWorkerStack*>(who)->StackPositionHandler();
        detail::roomForOneMore(*pile);  // the pile keeps room for twice its highest
        pile->push_back(ref);
        localRotateTo(*item, {0, 0, 0}, kStepSeconds);
        StackSystem* layout = _stackSystem.get();
        if (SceneObject* marker = layout ? layout->materialDropPos.get() : nullptr)
            localJumpTo(*item, marker->position(), kJumpPower, 1, kStepSeconds);
        // Called after this item's target has been read from the marker; the next item reads the
        // marker again.
        if (layout) layout->DropPointHandle();
        // Raised once the list is already shorter, because the handlers read the carried count. A
        // worker's unloading stays silent.
        if (byPlayer) Events::MaterialStackedEvent.raise();
        // The wait outlasts the 0.1 s tweens, so one item is due to land before the next sets off;
        // ten items start over 9 x 0.12 = 1.08 s.
        co_await seconds(kStepSeconds + kGapSeconds);
    }
}

void AddMaterialBase::describe(TypeBuilder<AddMaterialBase>& t) {
    t.field<&AddMaterialBase::_stackSystem>("_stackSystem");
    t.field<&AddMaterialBase::isInTrigger>("isInTrigger");
    t.field<&AddMaterialBase::isInTriggerAI>("isInTriggerAI");
}

}  // namespace sf::game
