#include "autoplay/PickUpAtReceivingPileTask.h"

#include <algorithm>

#include "production/GetDirtyProducts.h"

namespace sf::autoplay {

namespace {
// Below a seller still coming (42) until a full stack waits; a starving machine comes first.
constexpr float kBase = 30, kPerItem = 2, kStarving = 15;
}  // namespace

std::optional<Proposal> PickUpAtReceivingPileTask::propose(const View& view) {
    int free = freeSlots(view.player);
    if (free <= 0) return std::nullopt;
    ReadingList<game::GetDirtyProducts*> piles_;
    auto& piles = piles_.items;
    activeComponentsAnyOrder(view.rt, piles);
    StationOffers best;
    for (game::GetDirtyProducts* pile : piles) {
        game::DirtyItems kind;
        game::IsDirty state;
        if (!topItem(pile->singleMaterial, kind, state)) continue;
        Zone zone = triggerZone(pile->object());
        if (!zone.valid) continue;
        bool starving = false;
        // Items no machine takes would only fill the stack.
        if (!machineTakes(view.rt, kind, state, &starving)) continue;
        int n = int(pile->singleMaterial.size());
        float priority = kBase + kPerItem * float(std::min(n, free));
        if (starving && carried(view.player, kind, state) == 0) priority += kStarving;
        best.offer(view, pile->object(), zone, priority, GoalLabel("picking up at ", pile->object().name()), true);
    }
    return best.best();
}

}  // namespace sf::autoplay
