#include "autoplay/BuyZoneTask.h"

#include "platform/world/NavSystem.h"
#include "unlocks/BuyZone.h"

namespace sf::autoplay {

namespace {
// Above every kind of carrying work but a full stack at a starving machine: the shop grows as
// soon as the money is there.
constexpr float kPriority = 80;

bool reachable(Runtime& rt, Vec3 from, Vec3 to, nav::PathEnds& ends) {
    auto* nav = rt.system<NavSystem>();
    if (!nav) return true;
    ReadingList<Vec3> corners_;
    std::vector<Vec3>& corners = corners_.items;
    nav->mesh().findPath(from, to, corners, ends);
    return !corners.empty() && floorDistance(corners.back(), to) < 0.6f;
}
}  // namespace

std::optional<Proposal> BuyZoneTask::propose(const View& view) {
    // The cheapest zone the wallet covers, the nearest of those, the first in scene order of
    // those, among the ones that can be walked to. The zones are read in no particular order
    // (sorting a shop's zones by scene order took most of this look): the scene order is asked
    // only between two zones of the same price at the same distance.
    ReadingList<game::BuyZone*> zones_;
    auto& zones = zones_.items;
    view.rt.activeComponentsOf<game::BuyZone>(zones);
    const int wallet = balance(view.rt);
    const Vec3 from = view.player.position();
    game::BuyZone* best = nullptr;
    nav::PathEnds ends;  // every path starts at the player
    Zone bestZone;
    float bestDistance = 0;
    for (game::BuyZone* z : zones) {
        const SceneObject& o = z->object();
        if (!o.activeInHierarchy() || o.getComponent<game::BuyZone>() != z || !z->isActiveAndEnabled()) continue;
        if (z->MoneyForBuy <= 0 || z->MoneyForBuy > wallet) continue;  // the price first: a field
        Zone zone = triggerZone(o);
        if (!zone.valid || z->Bought()) continue;
        const float d = floorDistance(from, zone.center);
        if (best) {
            if (z->MoneyForBuy > best->MoneyForBuy) continue;
            if (z->MoneyForBuy == best->MoneyForBuy &&
                (d > bestDistance || (d == bestDistance && !view.rt.inSceneOrder(o, best->object()))))
                continue;
        }
        if (!reachable(view.rt, from, zone.center, ends)) continue;
        best = z;
        bestZone = zone;
        bestDistance = d;
    }
    if (!best) return std::nullopt;
    std::optional<Proposal> p;
    offerZone(p, view, bestZone, kPriority, GoalLabel("buying ", best->object().name()), true);
    p->goal.progressBar = best->waitBeforeBuySlider;
    return p;
}

}  // namespace sf::autoplay
