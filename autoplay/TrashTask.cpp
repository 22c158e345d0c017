#include "autoplay/TrashTask.h"

#include "core/ItemController.h"
#include "player/PlayerStackController.h"
#include "production/AddMaterialBase.h"
#include "production/TrashCanController.h"

namespace sf::autoplay {

namespace {
// Carrying what nobody takes blocks everything else the stack could do.
constexpr float kPriority = 60;
}  // namespace

bool carryingOnlyStranded(Runtime& rt, const SceneObject& player) {
    auto* stack = carryStack(player);
    if (!stack || stack->carriedCount() == 0) return false;
    // The first item some station takes answers it: most looks end there.
    ReadingList<game::AddMaterialBase*> stations;
    bool read = false;
    for (const Ref<SceneObject>& r : stack->stackedMaterials) {
        SceneObject* o = r.get();
        auto* item = o ? o->getComponent<game::ItemController>() : nullptr;
        if (!item) return false;  // not an item, so not all that is carried is stranded
        if (!read) activeComponentsAnyOrder(rt, stations.items);
        read = true;
        const game::DirtyItems kind = item->GetDirty();
        const game::IsDirty state = item->ISDirty();
        // A station takes it: a pile to lay on and a trigger to walk into.
        for (game::AddMaterialBase* s : stations.items)
            if (s->AcceptedKind() == kind && s->AcceptedState() == state && s->StationMaterials() &&
                hasTriggerZone(s->object()))
                return false;
    }
    return true;
}

std::optional<Proposal> TrashTask::propose(const View& view) {
    if (!carryingOnlyStranded(view.rt, view.player)) return std::nullopt;
    ReadingList<game::TrashCanController*> cans;
    activeComponentsAnyOrder(view.rt, cans.items);
    StationOffers best;
    for (game::TrashCanController* can : cans.items) {
        Zone zone = triggerZone(can->object());
        if (zone.valid) best.offer(view, can->object(), zone, kPriority, "throwing away", true);
    }
    return best.best();
}

}  // namespace sf::autoplay
