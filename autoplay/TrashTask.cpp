#include "autoplay/TrashTask.h"

#include "core/ItemController.h"
#include "player/PlayerStackController.h"
#include <algorithm>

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
    // What the stations take, read once: a pile to lay on and a trigger to walk into.
    ReadingList<game::AddMaterialBase*> stations;
    activeComponentsAnyOrder(rt, stations.items);
    struct Taken {
        game::DirtyItems kind;
        game::IsDirty state;
    };
    ReadingList<Taken> taken;
    for (game::AddMaterialBase* s : stations.items) {
        const Taken t{s->AcceptedKind(), s->AcceptedState()};
        if (std::any_of(taken.items.begin(), taken.items.end(),
                        [&](const Taken& k) { return k.kind == t.kind && k.state == t.state; }))
            continue;  // known to be taken: this station's pile need not be looked up
        if (s->StationMaterials() && hasTriggerZone(s->object())) taken.items.push_back(t);
    }
    int n = 0;
    for (const Ref<SceneObject>& r : stack->stackedMaterials) {
        SceneObject* o = r.get();
        auto* item = o ? o->getComponent<game::ItemController>() : nullptr;
        if (!item) continue;
        const game::DirtyItems kind = item->GetDirty();
        const game::IsDirty state = item->ISDirty();
        if (std::none_of(taken.items.begin(), taken.items.end(),
                         [&](const Taken& t) { return t.kind == kind && t.state == state; }))
            ++n;
    }
    return n;
}

std::optional<Proposal> TrashTask::propose(const View& view) {
    auto* stack = carryStack(view.player);
    if (!stack || stack->carriedCount() == 0 || strandedItems(view.rt, view.player) < stack->carriedCount())
        return std::nullopt;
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
