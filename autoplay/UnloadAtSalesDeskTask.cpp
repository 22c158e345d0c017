#include "autoplay/UnloadAtSalesDeskTask.h"

#include "production/AddMaterialToDesk.h"

namespace sf::autoplay {

namespace {
// Like unloading at a machine; an empty desk keeps buyers waiting.
constexpr float kBase = 45, kPerItem = 4, kFullStack = 25, kEmptyDesk = 10;
}  // namespace

std::optional<Proposal> UnloadAtSalesDeskTask::propose(const View& view) {
    ReadingList<game::AddMaterialToDesk*> desks_;
    auto& desks = desks_.items;
    activeComponentsAnyOrder(view.rt, desks);
    const bool full = freeSlots(view.player) == 0;
    StationOffers best;
    const CarriedItems carrying(view.player);
    for (game::AddMaterialToDesk* desk : desks) {
        // Only desks for something carried; the pile is looked up once.
        int k = carrying.count(desk->AcceptedKind(), desk->AcceptedState());
        if (k == 0) continue;
        std::vector<Ref<SceneObject>>* pile = desk->StationMaterials();
        if (!pile) continue;
        Zone zone = triggerZone(desk->object());
        if (!zone.valid) continue;
        float priority = kBase + kPerItem * float(k);
        if (full) priority += kFullStack;
        if (pile->empty()) priority += kEmptyDesk;
        SceneObject* o = &desk->object();
        while (o->parent() && o->parent()->parent()) o = o->parent();  // the desk, not its drop-off
        if (o->parent()) o = o->parent();
        best.offer(view, desk->object(), zone, priority, GoalLabel("unloading at ", o->name()), true);
    }
    return best.best();
}

}  // namespace sf::autoplay
