#include "autoplay/CollectMoneyTask.h"

#include <algorithm>

#include "trade/MoneyManager.h"

namespace sf::autoplay {

namespace {
// Grows with the pile: a few notes wait for other work, a large pile (about 20 notes, four
// sales) comes before everything but a full stack; an empty wallet makes it urgent.
constexpr float kBase = 15, kPerNote = 2, kMax = 70, kBroke = 40;
constexpr int kNextPurchase = 5;  // the price of a purchase in the shipped shops
}  // namespace

std::optional<Proposal> CollectMoneyTask::propose(const View& view) {
    ReadingList<game::MoneyManager*> piles_;
    auto& piles = piles_.items;
    activeComponentsAnyOrder(view.rt, piles);
    StationOffers best;
    for (game::MoneyManager* pile : piles) {
        int n = int(pile->moneyList.size());
        if (n == 0) continue;
        Zone zone = triggerZone(pile->object());
        if (!zone.valid) continue;
        float priority = std::min(kMax, kBase + kPerNote * float(n));
        if (balance(view.rt) < kNextPurchase) priority += kBroke;
        best.offer(view, pile->object(), zone, priority, "collecting money", true);
    }
    return best.best();
}

}  // namespace sf::autoplay
