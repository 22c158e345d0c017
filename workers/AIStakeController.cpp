/*
 * Holds the worker's capacity and seats its carried items. The position of an item in
 * stackedMaterials decides its slot, so taking one out calls for StackPositionHandler to close the
 * gap. Capacity is a computed copy: after the stored level changes it stays as it was until
 * MaxStackCountUpdated runs.
 */
#include "workers/AIStakeController.h"
#include "core/SavedValue.h"

#include "core/PrefKeys.h"
#include "platform/store/PreferenceStore.h"
#include "platform/tween/Tweens.h"

namespace sf::game {

void AIStakeController::onFirstFrame() {
    // The reset comes before the recompute; the other way round, a level left in the store would
    // still count.
    if (PreferenceStore* prefs = runtime().prefs()) prefs->setInt(PrefKeys::maxCollectedAI, 0);
    MaxStackCountUpdated();
}

void AIStakeController::MaxStackCountUpdated() {
    PreferenceStore* prefs = runtime().prefs();
    maxStackCount = maxStackCountBase + savedInt(prefs, PrefKeys::maxCollectedAI, 0, kMaxSavedLevel);
}

SceneObject* AIStakeController::WorkerSlot(int index) const {
    // A negative index must be turned away before the cast to size_t, which would make it huge.
    if (index < 0 || index >= int(stackTransform.size())) return nullptr;
    return stackTransform[size_t(index)].get();
}

void AIStakeController::StackPositionHandler() {
    for (size_t i = 0; i < stackedMaterials.size(); ++i) {
        SceneObject* item = stackedMaterials[i].get();
        SceneObject* slot = WorkerSlot(int(i));
        // A skipped entry still uses up its index: if item 1 is gone, item 2 stays on slot 2.
        if (!item || !slot) continue;
        item->setParent(slot, true);
        localMoveTo(*item, {0, 0, 0}, kReseatSeconds);
    }
}

void AIStakeController::describe(TypeBuilder<AIStakeController>& t) {
    t.field<&AIStakeController::stackedMaterials>("stackedMaterials");
    t.field<&AIStakeController::stackPos>("stackPos");
    t.field<&AIStakeController::stackPosHeight>("stackPosHeight");
    t.field<&AIStakeController::stackTransform>("stackTransform");
    t.field<&AIStakeController::maxStackCountBase>("maxStackCountBase");
    t.field<&AIStakeController::maxStackCount>("maxStackCount");
    t.operation<&AIStakeController::MaxStackCountUpdated>("MaxStackCountUpdated");
    t.operation<&AIStakeController::StackPositionHandler>("StackPositionHandler");
}

}  // namespace sf::game
