#include "autoplay/BuyZoneTask.h"

#include "platform/world/NavSystem.h"
#include "unlocks/BuyZone.h"

namespace sf::autoplay {

namespace {
// Above every kind of carrying work but a full stack at a starving machine: the shop grows as
// soon as the money is there.
constexpr float kPriority = 80;
}  // namespace

bool reachable(Runtime& rt, Vec3 from, Vec3 to) {
    auto* nav = rt.system<NavSystem>();
    if (!nav) return true;
    std::vector<Vec3> corners;
    nav->mesh().findPath(from, to, corners);
    return !corners.empty() && floorDistance(corners.back(), to) < 0.6f;
}

std::optional<Proposal> BuyZoneTask::propose(const View& view) {
    std::vector<game::BuyZone*> zones;
    activeComponents(view.rt, zones);
    const int wallet = balance(view.rt);
    game::BuyZone* best = nullptr;
    Zone bestZone;
    float bestDistance = 0;
    for (game::BuyZone* z : zones) {
        Zone zone = triggerZone(z->object());
        if (!zone.valid || z->MoneyForBuy <= 0 || z->MoneyForBuy > wallet || z->Bought()) continue;
        const float d = floorDistance(view.player.position(), zone.center);
        if (best && (z->MoneyForBuy > best->MoneyForBuy || (z->MoneyForBuy == best->MoneyForBuy && d >= bestDistance)))
            continue;
        if (!reachable(view.rt, view.player.position(), zone.center)) continue;
        best = z;
        bestZone = zone;
        bestDistance = d;
    }
    if (!best) return std::nullopt;
    std::optional<Proposal> p;
    offerZone(p, view, bestZone, kPriority, "buying " + best->object().name(), true);
    p->goal.progressBar = best->waitBeforeBuySlider;
    return p;
}

}  // namespace sf::autoplay
