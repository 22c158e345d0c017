/*
 * Fills the station's list on the first frame, placing each new item at the drop marker and then
 * advancing the marker for the next one.
 */
#include "production/LevelSetupSeed.h"

#include "platform/scene/Runtime.h"
#include "production/GetDirtyProducts.h"
#include "production/StackSystem.h"

namespace sf::game {

void LevelSetupSeed::onFirstFrame() {
    GetDirtyProducts* s = station.get();
    if (!s || items.empty()) return;
    StackSystem* layout = s->PileLayout();
    SceneObject* marker = layout ? layout->materialDropPos.get() : nullptr;
    if (!marker) return;
    for (int i = 0; i < count; ++i) {
        // With 3 templates and a count of 8 the indices run 0, 1, 2, 0, 1, 2, 0, 1; an empty entry
        // uses up its turn without laying an item.
        const Template* t = items[size_t(i) % items.size()].get();
        if (!t) continue;
        // Items on a pile are root objects, laid with the pile's turn.
        SceneObject* item = runtime().instantiate(*t, marker->position(), marker->rotation());
        if (!item) continue;
        s->singleMaterial.push_back(item);
        layout->DropPointHandle();
    }
}

void LevelSetupSeed::describe(TypeBuilder<LevelSetupSeed>& t) {
    t.field<&LevelSetupSeed::station>("station");
    t.field<&LevelSetupSeed::items>("items");
    t.field<&LevelSetupSeed::count>("count", range(0, 10000));
}

}  // namespace sf::game
