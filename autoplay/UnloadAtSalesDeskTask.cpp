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
    activeComponents(view.rt, desks);
    const bool full = freeSlots(view.player) == 0;
    std::optional<Proposal> best;
    for (game::AddMaterialToDesk* desk : desks) {
        Zone zone = triggerZone(desk->object());
        if (!zone.valid || !desk->StationMaterials()) continue;
        int k = carried(view.player, desk->AcceptedKind(), desk->AcceptedState());
        if (k == 0) continue;
        float priority = kBase + kPerItem * float(k);
        if (full) priority += kFullStack;
        if (desk->StationMaterials()->empty()) priority += kEmptyDesk;
        SceneObject* o = &desk->object();
        while (o->parent() && o->parent()->parent()) o = o->parent();  // the desk, not its drop-off
        if (o->parent()) o = o->parent();
        offerZone(best, view, zone, priority, GoalLabel("unloading at ", o->name()), true);
    }
    return best;
}

}  // namespace sf::autoplay
