/*
 * Adds the worker's side to the drop-off station and points it at the sales desk's pile. The
 * player's unloading starts on entering, in the base class; a worker's is started from
 * onBodyStays, with `workerUnloading_` keeping it to one walk at a time.
 */
#include "production/AddMaterialToDesk.h"

#include "core/TagManager.h"
#include "production/StationLinks.h"

namespace sf::game {

void AddMaterialToDesk::onFirstFrame() {
    AddMaterialBase::onFirstFrame();
    linkedAbove<ISalesPile>(object(), sellProductToCustomer);
}

std::vector<Ref<SceneObject>>* AddMaterialToDesk::StationMaterials() {
    ISalesPile* desk = linkedAbove<ISalesPile>(object(), sellProductToCustomer);
    return desk ? &desk->ProductsToSell() : nullptr;
}

void AddMaterialToDesk::onBodyStays(Collider& other) {
    if (!other.object().compareTag(TagManager::AI_TAG)) return;
    isInTriggerAI = true;
    // Once a walk has ended, the next call with the worker still inside starts another, so items
    // picked up later are unloaded too.
    if (workerUnloading_) return;
    for (Component* c : other.object().components()) {
        if (!dynamic_cast<IWorkerStack*>(c)) continue;
        startRoutine(AIGettingStackMaterials(c));
        return;
    }
}

void AddMaterialToDesk::onBodyLeft(Collider& other) {
    AddMaterialBase::onBodyLeft(other);
    // Clearing the flag is what ends a worker's walk, at its next item; the base class stops only
    // the player's routine.
    if (other.object().compareTag(TagManager::AI_TAG)) isInTriggerAI = false;
}

void AddMaterialToDesk::onDeactivated() {
    // Routines stop with the station; none is running any more.
    workerUnloading_ = false;
}

Routine AddMaterialToDesk::AIGettingStackMaterials(Ref<Component> stackController) {
    workerUnloading_ = true;
    co_await Unload(stackController, false);
    workerUnloading_ = false;
}

void AddMaterialToDesk::describe(TypeBuilder<AddMaterialToDesk>& t) {
    t.base<AddMaterialBase>();
    t.field<&AddMaterialToDesk::levelMachine>("levelMachine");
    t.field<&AddMaterialToDesk::_isDirty>("_isDirty");
    t.field<&AddMaterialToDesk::sellProductToCustomer>("sellProductToCustomer");
}

}  // namespace sf::game
