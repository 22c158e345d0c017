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

int strandedItems(Runtime& rt, const SceneObject& player) {
    auto* stack = carryStack(player);
    if (!stack) return 0;
    std::vector<game::AddMaterialBase*> stations;
    activeComponents(rt, stations);
    int n = 0;
    for (const Ref<SceneObject>& r : stack->stackedMaterials) {
        SceneObject* o = r.get();
        auto* item = o ? o->getComponent<game::ItemController>() : nullptr;
        if (!item) continue;
        bool taken = false;
        for (game::AddMaterialBase* s : stations)
            if (s->StationMaterials() && triggerZone(s->object()).valid && s->AcceptedKind() == item->GetDirty() &&
                s->AcceptedState() == item->ISDirty()) {
                taken = true;
                break;
            }
        if (!taken) ++n;
    }
    return n;
}

std::optional<Proposal> TrashTask::propose(const View& view) {
    auto* stack = carryStack(view.player);
    if (!stack || stack->carriedCount() == 0 || strandedItems(view.rt, view.player) < stack->carriedCount())
        return std::nullopt;
    std::vector<game::TrashCanController*> cans;
    activeComponents(view.rt, cans);
    std::optional<Proposal> best;
    for (game::TrashCanController* can : cans) {
        Zone zone = triggerZone(can->object());
        if (zone.valid) offerZone(best, view, zone, kPriority, "throwing away", true);
    }
    return best;
}

}  // namespace sf::autoplay
