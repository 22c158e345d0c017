#include "tests/trade/TradeSession.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/Events.h"
#include "platform/anim/Animator.h"
#include "platform/world/NavAgent.h"
#include "production/StackSystem.h"
#include "trade/CustomerBuyerController.h"
#include "trade/CustomerSellerController.h"
#include "trade/ProductRecieveDesk.h"
#include "trade/ProductSellDesk.h"
#include "trade/SellProductToCustomer.h"

using namespace sf;
using namespace sf::game;
using namespace sf::tradetest;

namespace {
struct Queue : TradeShop {
    ProductRecieveDesk* recv() { return find("ReceiveDesk")->getComponent<ProductRecieveDesk>(); }
    ProductSellDesk* sellDesk() { return find("SellDesk")->getComponent<ProductSellDesk>(); }
    SellProductToCustomer* sellSpot() { return find("SellDesk/SellSpot")->getComponent<SellProductToCustomer>(); }
    void openWithSellers() {
        open([](PreferenceStore& p) {
            p.setInt(PrefKeys::firstcustomer, 1);
            p.setInt(PrefKeys::ilkalan, 1);
        });
    }
};
}  // namespace

// A second receiving desk (as in a level with two) raising its move-up notice must not
// move this desk's sellers, even ones its own list happens to name.
TEST_F(Queue, MoveUpNoticeOfAnotherDeskIsIgnored) {
    openWithSellers();
    frames(9 * 60);
    auto& q = recv()->seller_customers;
    ASSERT_GE(q.size(), 3u);
    std::vector<SceneObject*> before;
    for (auto& c : q) before.push_back(c->getComponent<CustomerSellerController>()->target.get());

    SceneObject* otherObj = rt().createObject("OtherDesk");
    auto* other = otherObj->addComponent<ProductRecieveDesk>();
    other->seller_customers = {q[2], q[1]};                    // the same customers, other places
    other->waitTransforms = {recv()->waitTransforms[3], recv()->waitTransforms[2]};
    Events::ProductBought.raise(other);
    Events::ProductBought.raise(nullptr);
    frames(2);
    for (size_t i = 0; i < before.size(); ++i)
        EXPECT_EQ(q[i]->getComponent<CustomerSellerController>()->target.get(), before[i]) << i;

    // Its own desk's notice does move them (here: after the front one left the list).
    Ref<SceneObject> second = q[1];
    q.erase(q.begin());
    Events::ProductBought.raise(recv());
    EXPECT_EQ(second->getComponent<CustomerSellerController>()->target.get(), recv()->waitTransforms[0].get());
}

// Arrival counts only strictly closer than 0.3 to the slot: held 0.31 away the seller keeps
// walking, at 0.29 it is on the line and, the slot being "T", ready.
TEST_F(Queue, ArrivalAtPointTwentyNineButNotPointThirtyOne) {
    open();
    frames(1);
    ASSERT_EQ(recv()->seller_customers.size(), 1u);
    SceneObject* seller = recv()->seller_customers[0].get();
    auto* cs = seller->getComponent<CustomerSellerController>();
    auto* agent = seller->getComponent<NavAgent>();
    auto* anim = seller->getComponentInChildren<Animator>(true);
    ASSERT_TRUE(cs && agent && anim);
    ASSERT_TRUE(stepUntil([&] { return anim->isInState("GoesLine"); }, 1));
    agent->speed = 0;  // holds the seller where it is put
    Vec3 slot = cs->target->position();
    struct Case {
        float away;
        bool arrived;
    };
    for (Case c : {Case{0.31f, false}, Case{0.29f, true}}) {
        agent->Warp(slot + Vec3(c.away, 0, 0));
        seller->setPosition(slot + Vec3(c.away, 0, 0));
        frames(10);
        EXPECT_EQ(anim->isInState("OnTheLine"), c.arrived) << c.away;
        EXPECT_EQ(cs->isCustomerReady, c.arrived) << c.away;
    }
    // Facing the desk once stopped.
    EXPECT_NEAR(std::abs(seller->eulerAngles().y), 180, 0.5);
}

// Products laid A, B, C go to the buyers C, B, A, one sale per timer tick (at most one a
// second), with the sales pile's marker stepping back each time.
TEST_F(Queue, SellsLastLaidFirstOnePerTick) {
    open();
    frames(1);
    SellProductToCustomer* spot = sellSpot();
    ASSERT_TRUE(spot->addMaterialToDesk);
    std::vector<Ref<SceneObject>> laid;
    for (const char* n : {"A", "B", "C"}) {
        SceneObject* p = rt().createObject(n);
        p->setPosition(find("SellDesk/SellSpot/DropPos")->position());
        laid.emplace_back(p);
        spot->productsToSell.emplace_back(p);
    }
    std::vector<std::string> soldTo;  // product names in selling order
    std::vector<double> soldAt;
    size_t left = 3;
    ASSERT_TRUE(stepUntil(
        [&] {
            if (spot->productsToSell.size() < left) {
                left = spot->productsToSell.size();
                for (auto& p : laid)
                    if (p && p->parent() && p->parent()->getComponent<CustomerBuyerController>() &&
                        std::find(soldTo.begin(), soldTo.end(), p->name()) == soldTo.end()) {
                        soldTo.push_back(p->name());
                        soldAt.push_back(rt().time());
                    }
            }
            return left == 0;
        },
        40))
        << "not every product was sold";
    EXPECT_EQ(soldTo, (std::vector<std::string>{"C", "B", "A"}));
    ASSERT_EQ(soldAt.size(), 3u);
    for (size_t i = 1; i < soldAt.size(); ++i) EXPECT_GE(soldAt[i] - soldAt[i - 1], 0.98) << i;
    // The marker is back on cell 0 of the empty pile.
    StackSystem* layout = spot->addMaterialToDesk->_stackSystem.get();
    ASSERT_TRUE(layout);
    EXPECT_NEAR(distance(layout->materialDropPos->localPosition(), layout->CellPosition(0)), 0, 1e-4);
}
