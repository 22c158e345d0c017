#include "autoplay/BuyFromSellerTask.h"

#include <algorithm>

#include "core/ItemController.h"
#include "player/PlayerStackController.h"
#include "production/GetDirtyProducts.h"
#include "trade/BuyProductFromCustomer.h"
#include "trade/CustomerSellerController.h"

namespace sf::autoplay {

namespace {
// A ready seller, a seller stepping up to the front, one still on the long walk in from the
// street (other work is done meanwhile), and buying beyond a full stack.
constexpr float kReady = 50, kComing = 42, kFar = 22, kStockUp = 20;
// A seller this close to the front slot arrives in about a second (units).
constexpr float kSteppingUp = 1.5f;
}  // namespace

std::optional<Proposal> BuyFromSellerTask::propose(const View& view) {
    ReadingList<game::BuyProductFromCustomer*> spots_;
    auto& spots = spots_.items;
    activeComponentsAnyOrder(view.rt, spots);
    auto* stack = carryStack(view.player);
    const int capacity = stack ? stack->maxStackCount : 1;
    // Nothing carried, on a receiving pile or in a machine: no money is on its way (a shop
    // opened with an empty wallet starts like this). Asked only of a price the wallet does not
    // cover, and then once.
    int stuckKnown = -1;
    auto stuck = [&] {
        if (stuckKnown < 0) {
            bool none = !stack || stack->stackedMaterials.empty();
            for (game::BuyProductFromCustomer* spot : spots)
                if (game::GetDirtyProducts* pile = spot->dirtyMaterials.get(); pile && !pile->singleMaterial.empty())
                    none = false;
            stuckKnown = none && machineInputItems(view.rt) == 0;
        }
        return stuckKnown == 1;
    };
    StationOffers best;
    const int wallet = balance(view.rt);
    const CarriedItems carrying(view.player);
    for (game::BuyProductFromCustomer* spot : spots) {
        game::ProductRecieveDesk* desk = spot->productRecieveDesk.get();
        if (!desk) continue;
        // A careful player does not buy on credit, unless that is the only way to earn again.
        if (wallet < spot->buyPrice && !stuck()) continue;
        Zone zone = triggerZone(spot->object());
        if (!zone.valid) continue;
        SceneObject* front = desk->waitTransforms.empty() ? nullptr : desk->waitTransforms[0].get();
        const Vec3 frontAt = front ? front->position() : Vec3{};
        bool ready = false, coming = false;
        float nearest = 1e9f;  // the closest unserved seller's distance from the front slot
        for (size_t i = 0; i < desk->seller_customers.size(); ++i) {
            SceneObject* o = desk->seller_customers[i].get();
            auto* seller = o ? o->getComponent<game::CustomerSellerController>() : nullptr;
            if (!seller || seller->isProductSelled) continue;
            coming = true;
            if (i == 0 && seller->isCustomerReady) ready = true;
            if (front) nearest = std::min(nearest, floorDistance(o->position(), frontAt));
        }
        if (!coming) continue;
        // What the purchase creates, and where it goes from here.
        game::DirtyItems kind = game::DirtyItems::item1;
        game::IsDirty state = game::IsDirty::dirty;
        const Template* t = spot->sellingItem.get();
        if (auto* item = t && t->root() ? t->root()->getComponent<game::ItemController>() : nullptr) {
            kind = item->GetDirty();
            state = item->ISDirty();
        }
        game::GetDirtyProducts* pile = spot->dirtyMaterials.get();
        int onPile = pile ? int(pile->singleMaterial.size()) : 0;
        int stock = onPile + carrying.count(kind, state);
        float priority;
        if (onPile < capacity)
            priority = ready ? kReady : nearest <= kSteppingUp ? kComing : kFar;
        else if (stock < capacity + machineRoom(view.rt, kind, state))
            priority = kStockUp;
        else
            continue;
        best.offer(view, spot->object(), zone, priority,
                   GoalLabel(ready ? "buying at " : "waiting for a seller at ", desk->object().name()), false, !ready);
    }
    return best.best();
}

}  // namespace sf::autoplay
