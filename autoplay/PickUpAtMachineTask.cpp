/*
 * Scores each machine output whose top item a sales desk accepts by how many of its items fit in
 * the carry stack, and proposes walking to the best one.
 */
#include "autoplay/PickUpAtMachineTask.h"

#include <algorithm>

#include "production/GetMaterialFromMachine.h"

namespace sf::autoplay {

namespace {
// Between picking up bought items and unloading; more when the output piles up.
constexpr float kBase = 35, kPerItem = 3, kPilingUp = 10;
constexpr int kPileUpCount = 5;
}  // namespace

std::optional<Proposal> PickUpAtMachineTask::propose(const View& view) {
    int free = freeSlots(view.player);
    if (free <= 0) return std::nullopt;
    ReadingList<game::GetMaterialFromMachine*> outputs_;
    auto& outputs = outputs_.items;
    activeComponentsAnyOrder(view.rt, outputs);
    StationOffers best;
    for (game::GetMaterialFromMachine* out : outputs) {
        game::DirtyItems kind;
        game::IsDirty state;
        // A pile without a readable item leaves kind and state unset, so it must be skipped before
        // they are used.
        if (!topItem(out->singleMaterial, kind, state)) continue;
        Zone zone = triggerZone(out->object());
        if (!zone.valid || !deskTakes(view.rt, kind, state)) continue;
        int n = int(out->singleMaterial.size());
        // Only items that fit count: 6 waiting with 4 free slots give 35 + 12 = 47, and the
        // pile-up bonus, which looks at all 6, makes it 57.
        float priority = kBase + kPerItem * float(std::min(n, free));
        if (n >= kPileUpCount) priority += kPilingUp;
        SceneObject* named = out->object().parent() ? out->object().parent() : &out->object();
        best.offer(view, out->object(), zone, priority, GoalLabel("picking up products at ", named->name()), true);
    }
    return best.best();
}

}  // namespace sf::autoplay
