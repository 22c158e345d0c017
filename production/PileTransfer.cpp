/*
 * Moves a pile's top item into a carry slot and switches it to its carried look.
 */
#include "production/PileTransfer.h"

#include "core/TransformExtension.h"
#include "production/StackSystem.h"

namespace sf::game {

SceneObject* PileTransfer::TakeTop(std::vector<Ref<SceneObject>>& pile, StackSystem* layout, SceneObject& slot) {
    while (!pile.empty()) {
        SceneObject* item = pile.back().get();
        pile.pop_back();
        // Called after the pop, so the layout sees the remaining count. Dead entries step it too:
        // with 3 entries and a dead top, the marker goes to cell 2, then cell 1.
        if (layout) layout->SetTheStackPositonBack(pile);
        if (!item) continue;
        item->setParent(&slot, true);
        ShowCarried(*item);
        return item;
    }
    return nullptr;
}

void PileTransfer::ShowCarried(SceneObject& item) {
    if (SceneObject* onPile = item.child(0)) TransformExtension::SetActive(*onPile, false);
    if (SceneObject* carried = item.child(1)) TransformExtension::SetActive(*carried, true);
}

}  // namespace sf::game
