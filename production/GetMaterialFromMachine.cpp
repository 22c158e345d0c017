/*
 * Moves items one at a time from a machine's output list to the workers standing in the trigger,
 * and passes a leaving body on to the shared pick-up handling. The pile's layout is asked from the
 * linked machine at each use, so the station keeps no layout of its own. A transfer passes the
 * limit and slot checks first, then leaves the pile, joins the worker's list and is tweened into
 * place.
 */
#include "production/GetMaterialFromMachine.h"

#include "core/TagManager.h"
#include "platform/tween/Tweens.h"
#include "production/PileTransfer.h"
#include "production/StackSystem.h"
#include "production/StationLinks.h"

namespace sf::game {

void GetMaterialFromMachine::findLinks() {
    if (linked_) return;
    // Set before the search, so the search runs once even when it finds no machine.
    linked_ = true;
    linkedAbove<IMachinePiles>(object(), machineController);
}

StackSystem* GetMaterialFromMachine::PileLayout() const {
    if (auto* machine = dynamic_cast<IMachinePiles*>(machineController.get())) return machine->OutputStackSystem();
    return nullptr;
}

void GetMaterialFromMachine::onBodyStays(Collider& other) {
    if (!other.object().compareTag(TagManager::AI_TAG)) return;
    isInTriggerAI = true;
    if (auto* worker = other.object().getComponent<IWorkerStack>()) AIGettingStackMaterials(*worker);
}

void GetMaterialFromMachine::onBodyLeft(Collider& other) {
    PickUpStation::onBodyLeft(other);
    if (other.object().compareTag(TagManager::AI_TAG)) isInTriggerAI = false;
}

void GetMaterialFromMachine::AIGettingStackMaterials(IWorkerStack& stackController) {
    auto& carried = stackController.WorkerStackedMaterials();
    if (singleMaterial.empty() || !isInTriggerAI || int(carried.size()) >= stackController.WorkerMaxStackCount()) return;
    // The carried count is also the next slot's index: with 2 items carried, the third goes to
    // slot 2. A missing slot ends the call before TakeTop, so the pile stays untouched.
    SceneObject* slot = stackController.WorkerSlot(int(carried.size()));
    if (!slot) return;
    SceneObject* item = PileTransfer::TakeTop(singleMaterial, PileLayout(), *slot);
    if (!item) return;
    carried.push_back(item);
    localJumpTo(*item, {0, 0, 0}, PileTransfer::kJumpPower, 1, progressTime);
    localRotateTo(*item, {0, 0, 0}, PileTransfer::kRotateSeconds);
}

void GetMaterialFromMachine::describe(TypeBuilder<GetMaterialFromMachine>& t) {
    t.field<&GetMaterialFromMachine::singleMaterial>("singleMaterial");
    t.field<&GetMaterialFromMachine::isInTrigger>("isInTrigger");
    t.field<&GetMaterialFromMachine::isInTriggerAI>("isInTriggerAI");
    t.field<&GetMaterialFromMachine::machineController>("machineController");
    t.field<&GetMaterialFromMachine::progressTime>("progressTime");
}

}  // namespace sf::game
