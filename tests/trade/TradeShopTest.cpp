#include "tests/trade/TradeSession.h"

#include "guidance/TutorialManager.h"
#include "platform/camera/VirtualCamera.h"
#include "platform/ui/UiSystem.h"
#include "platform/world/Collider.h"
#include "production/AddMaterialToDesk.h"
#include "production/GetDirtyProducts.h"
#include "production/StackSystem.h"
#include "trade/BuyProductFromCustomer.h"
#include "trade/CustomerSellerController.h"
#include "trade/MoneyManager.h"
#include "trade/ProductRecieveDesk.h"
#include "trade/SellProductToCustomer.h"

using namespace sf;
using namespace sf::game;
using namespace sf::tradetest;

namespace {
constexpr const char* kBuySpot = "ReceiveDesk/BuySpot";

struct Shop : TradeShop {
    ProductRecieveDesk* recv() { return find("ReceiveDesk")->getComponent<ProductRecieveDesk>(); }
    BuyProductFromCustomer* buy() { return find(kBuySpot)->getComponent<BuyProductFromCustomer>(); }
    CustomerSellerController* front() {
        auto& q = recv()->seller_customers;
        return q.empty() ? nullptr : q[0]->getComponent<CustomerSellerController>();
    }
};
}  // namespace

TEST_F(Shop, NewGameBringsOneSellerWhoIsBoughtAtTheFrontSlot) {
    open();
    frames(1);
    ASSERT_EQ(recv()->seller_customers.size(), 1u);
    ASSERT_TRUE(stepUntil([&] { return front()->isCustomerReady; }, 15)) << "the seller never reached T";
    EXPECT_EQ(front()->target->name(), "T");
    frames(300);  // no second seller before "firstcustomer"
    EXPECT_EQ(recv()->seller_customers.size(), 1u);

    prefs().setInt(PrefKeys::Score, 3);
    SceneObject* seller = recv()->seller_customers[0].get();
    Ref<SceneObject> sellerRef = seller;
    place("Player", find(kBuySpot)->position());
    ASSERT_TRUE(stepUntil([&] { return !buy()->oneTime; }, 1));
    double started = rt().time();
    ASSERT_TRUE(stepUntil([&] { return buy()->dirtyMaterials->singleMaterial.size() == 1; }, 2));
    EXPECT_NEAR(rt().time() - started, 0.5, 0.02);
    EXPECT_EQ(balance(), -2);  // charged into a negative balance
    EXPECT_TRUE(recv()->seller_customers.empty());
    // The first purchase swaps the arrows once and turns the buying spot off.
    EXPECT_FALSE(find("Tutorial/ArrowBuy")->activeSelf());
    EXPECT_TRUE(find("Tutorial/ArrowPile")->activeSelf());
    EXPECT_TRUE(prefs().hasKey(PrefKeys::ilkalan));
    EXPECT_FALSE(find(kBuySpot)->getComponent<BoxCollider>()->enabled());
    // The tutorial step at the pile turns buying back on.
    place("Player", find("tutPickUpPile")->position());
    frames(3);
    EXPECT_TRUE(find(kBuySpot)->getComponent<BoxCollider>()->enabled());
    EXPECT_FALSE(find("Tutorial/ArrowPile")->activeSelf());
    // The seller is destroyed 13 s after being served.
    frames(int(12.8 * 60));
    EXPECT_TRUE(sellerRef);
    frames(20);
    EXPECT_FALSE(sellerRef);
}

TEST_F(Shop, LeavingAt04SecondsBuysNothing) {
    open([](PreferenceStore& p) { p.setInt(PrefKeys::ilkalan, 1); });
    frames(1);
    ASSERT_TRUE(stepUntil([&] { return front() && front()->isCustomerReady; }, 15));
    place("Player", find(kBuySpot)->position());
    ASSERT_TRUE(stepUntil([&] { return !buy()->oneTime; }, 1));
    frames(22);  // about 0.4 s into the fill
    place("Player", {0, 0, -8});
    frames(5);
    EXPECT_TRUE(buy()->dirtyMaterials->singleMaterial.empty());
    EXPECT_EQ(balance(), 0);
    EXPECT_FALSE(buy()->slider->object().activeSelf());
    EXPECT_EQ(buy()->slider->value(), 0.f);
    EXPECT_TRUE(buy()->oneTime);
}

TEST_F(Shop, QueueHoldsFourAndMovesUpOnEachPurchase) {
    open([](PreferenceStore& p) {
        p.setInt(PrefKeys::firstcustomer, 1);
        p.setInt(PrefKeys::ilkalan, 1);
    });
    frames(1);
    EXPECT_TRUE(recv()->seller_customers.empty());  // key present: first seller after 2 s
    frames(20 * 60);
    auto& q = recv()->seller_customers;
    ASSERT_EQ(q.size(), 4u);
    for (size_t i = 0; i < 4; ++i)
        EXPECT_EQ(q[i]->getComponent<CustomerSellerController>()->target.get(), recv()->waitTransforms[i].get()) << i;
    EXPECT_TRUE(front()->isCustomerReady);
    EXPECT_FALSE(q[1]->getComponent<CustomerSellerController>()->isCustomerReady);
    Ref<SceneObject> second = q[1];
    place("Player", find(kBuySpot)->position());
    ASSERT_TRUE(stepUntil([&] { return buy()->dirtyMaterials->singleMaterial.size() == 1; }, 2));
    ASSERT_EQ(q.size(), 3u);
    EXPECT_EQ(q[0].get(), second.get());
    for (size_t i = 0; i < 3; ++i)
        EXPECT_EQ(q[i]->getComponent<CustomerSellerController>()->target.get(), recv()->waitTransforms[i].get()) << i;
    // The next seller becomes ready at T and is bought in turn while the player stays.
    ASSERT_TRUE(stepUntil([&] { return buy()->dirtyMaterials->singleMaterial.size() == 2; }, 10));
    EXPECT_EQ(balance(), -10);
}

TEST_F(Shop, ScriptedRunBuysSellsAndCollectsExactly) {
    open();
    frames(1);
    ASSERT_TRUE(stepUntil([&] { return front() && front()->isCustomerReady; }, 15));
    place("Player", find(kBuySpot)->position());
    ASSERT_TRUE(stepUntil([&] { return buy()->dirtyMaterials->singleMaterial.size() == 1; }, 2));
    place("Player", {0, 0, -8});
    EXPECT_EQ(balance(), -5);
    // Stand-in for the machine: a finished product laid on the sales desk.
    auto* sell = find("SellDesk/SellSpot")->getComponent<SellProductToCustomer>();
    SceneObject* product = buy()->dirtyMaterials->singleMaterial.back().get();
    buy()->dirtyMaterials->singleMaterial.pop_back();
    sell->productsToSell.emplace_back(product);
    auto* money = find("SellDesk/MoneyPile")->getComponent<MoneyManager>();
    ASSERT_TRUE(stepUntil([&] { return money->moneyList.size() == 5; }, 30)) << "no sale";
    frames(4);  // the keys are written 0.05 s after the last note
    EXPECT_TRUE(prefs().hasKey(PrefKeys::firstcustomer));
    EXPECT_TRUE(prefs().hasKey(PrefKeys::moneyold));
    EXPECT_TRUE(find("Tutorial/ArrowMoney")->activeSelf());
    EXPECT_EQ(find("MoneyCam")->getComponent<VirtualCamera>()->priority, 15);
    place("Player", find("SellDesk/MoneyPile")->position());
    ASSERT_TRUE(stepUntil([&] { return money->moneyList.empty(); }, 1));
    frames(60);
    EXPECT_EQ(balance(), -5 + 5 * 5);
    frames(4 * 60);
    EXPECT_EQ(find("MoneyCam")->getComponent<VirtualCamera>()->priority, 1);
}

// The stations of the production side find the desks' spots through the pile interfaces:
// the pick-up station reads the buying spot's layout, the drop-off station fills the selling
// spot's list; bought items land on successive cells of the receiving pile.
TEST_F(Shop, StationsFindTheSpotsAndPurchasesFillThePileCells) {
    open([](PreferenceStore& p) {
        p.setInt(PrefKeys::firstcustomer, 1);
        p.setInt(PrefKeys::ilkalan, 1);
    });
    frames(1);
    auto* pickUp = find("ReceiveDesk/BuySpot/Pile")->getComponent<GetDirtyProducts>();
    auto* dropOff = find("SellDesk/SellSpot/DropOff")->getComponent<AddMaterialToDesk>();
    auto* sell = find("SellDesk/SellSpot")->getComponent<SellProductToCustomer>();
    ASSERT_TRUE(pickUp && dropOff && sell);
    EXPECT_EQ(buy()->dirtyMaterials.get(), pickUp);
    EXPECT_EQ(pickUp->PileLayout(), buy()->_stackSystem.get());
    EXPECT_EQ(dropOff->StationMaterials(), &sell->productsToSell);
    EXPECT_EQ(sell->addMaterialToDesk.get(), dropOff);

    place("Player", find(kBuySpot)->position());
    ASSERT_TRUE(stepUntil([&] { return pickUp->singleMaterial.size() == 3; }, 40));
    frames(30);  // the last jump lands
    StackSystem* layout = buy()->_stackSystem.get();
    SceneObject* marker = layout->materialDropPos.get();
    for (size_t k = 0; k < 3; ++k) {
        Vec3 cell = marker->parent()->transformPoint(layout->CellPosition(int(k)));
        EXPECT_LT(distance(pickUp->singleMaterial[k]->position(), cell), 1e-3) << k;
    }
    EXPECT_LT(distance(marker->localPosition(), layout->CellPosition(3)), 1e-4);
}

// A session on another content folder sizes its sprites from that folder, as its view loads
// their textures from it: the project's own sprites are not seen there.
TEST(ShopContent, SpriteSizesComeFromTheSessionsContentFolder) {
    installOnce();
    SimOptions o;
    o.session.contentDir = std::string(std::getenv("SF_SOURCE_DIR")) + "/tests/platform/view/content";
    o.scene = 0;
    Simulation other(o);
    ASSERT_EQ(other.setup(), 0);
    UiSystem* ui = other.runtime().system<UiSystem>();
    ASSERT_NE(ui, nullptr);
    Vec2 size;
    EXPECT_FALSE(ui->sprites().size("sprites/core/debug_icon.png", size));
    EXPECT_EQ(ui->sprites().contentDir(), other.session().content().contentDir());
}
