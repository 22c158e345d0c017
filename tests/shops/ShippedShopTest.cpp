// The shipped shops' own content, one behaviour each: the buying slider is drawn, each shop's
// tutorial guides its own line (and a restart in the middle of it), buying comes back after the
// first purchase at either desk, and the first payout shows the pile that paid.
#include <cmath>
#include <string>
#include <vector>

#include "core/UISecondManager.h"
#include "platform/camera/Camera.h"
#include "platform/camera/VirtualCamera.h"
#include "platform/scene/Input.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Slider.h"
#include "platform/ui/UiSystem.h"
#include "platform/world/Collider.h"
#include "tests/shops/ShopSession.h"
#include "trade/BuyProductFromCustomer.h"
#include "trade/CustomerSellerController.h"
#include "trade/MoneyManager.h"
#include "trade/ProductRecieveDesk.h"
#include "trade/ProductSellDesk.h"

namespace sf::shoptest {
namespace {

using namespace sf::game;

constexpr int kShop1 = 2, kShop2 = 3, kShop3 = 4;

struct Shop {
    test::TempDir dir;
    std::unique_ptr<Simulation> sim;
    Runtime& rt() { return sim->runtime(); }
    PreferenceStore& prefs() { return sim->session().prefs(); }
    SceneObject* find(const std::string& path) { return rt().findByPath(path); }
    bool active(const std::string& path) {
        SceneObject* o = find(path);
        return o && o->activeInHierarchy();
    }
    void seconds(double s) {
        for (int i = 0; i < int(s * 60 + 0.5); ++i) sim->step();
    }
    template <class F>
    bool until(F pred, double maxSeconds) {
        for (int i = 0; i < int(maxSeconds * 60); ++i) {
            if (pred()) return true;
            sim->step();
        }
        return pred();
    }
    // Puts the player on a floor point, as a person walking there would end up.
    void stand(Vec3 at) {
        find("Player")->setPosition(at);
        seconds(0.1);
    }
    Vec3 at(const std::string& path) { return find(path)->position(); }
    // The front seller of a desk is ready to be served.
    bool sellerReady(const std::string& desk) {
        auto* d = find(desk)->getComponent<ProductRecieveDesk>();
        if (d->seller_customers.empty()) return false;
        auto* c = d->seller_customers[0]->getComponent<CustomerSellerController>();
        return c && c->isCustomerReady;
    }
    bool buyingOn(const std::string& desk) { return find(desk + "/BuySpot")->getComponent<BoxCollider>()->enabled(); }
};

std::unique_ptr<Shop> open(int shop, const std::function<void(PreferenceStore&)>& prepare = {}) {
    auto s = std::make_unique<Shop>();
    s->sim = openShop(s->dir, shop, 1e9, prepare);
    EXPECT_TRUE(s->sim && stepIntoShop(*s->sim, shop));
    return s;
}

// The slider over the buying spot is a drawn bar whose fill grows with the purchase.
TEST(ShippedShops, TheBuyingSliderIsDrawnAndFillsWithThePurchase) {
    for (auto [shop, desk] : {std::pair{kShop1, "ReceiveDesk"}, std::pair{kShop2, "ReceiveDesk2"}}) {
        SCOPED_TRACE(desk);
        auto s = open(shop);
        ASSERT_TRUE(s->until([&] { return s->sellerReady(desk); }, 20));
        s->stand(s->at(std::string(desk) + "/BuySpot"));
        const std::string slider = std::string(desk) + "/BuySpot/BuySlider";
        ASSERT_TRUE(s->active(slider));
        UiSystem* ui = s->rt().system<UiSystem>();
        ASSERT_NE(ui, nullptr);
        std::vector<UiDrawItem> items;
        ui->collectDrawList(items);
        const UiDrawItem *canvas = nullptr, *bar = nullptr, *fill = nullptr;
        for (const UiDrawItem& it : items) {
            if (it.kind == UiDrawKind::Canvas && it.canvas.canvas && &it.canvas.canvas->object() == s->find(slider))
                canvas = &it;
            if (it.kind == UiDrawKind::Quad && it.quad.source == s->find(slider + "/Bar")) bar = &it;
            if (it.kind == UiDrawKind::Quad && it.quad.source == s->find(slider + "/Bar/Fill")) fill = &it;
        }
        ASSERT_TRUE(canvas && bar && fill);
        EXPECT_TRUE(canvas->canvas.worldSpace);
        const float value = s->find(slider)->getComponent<Slider>()->value();
        EXPECT_GT(value, 0.f);
        EXPECT_LT(value, 1.f);
        EXPECT_NEAR(fill->quad.rect.w, bar->quad.rect.w * value, 0.5f);
    }
}

// A restart after the first purchase and before the pile step: walking onto the pile hides the
// buying arrow too.
TEST(ShippedShops, ThePileStepHidesTheBuyingArrowAfterARestart) {
    auto s = open(kShop1, [](PreferenceStore& p) { p.setInt(PrefKeys::ilkalan, 1); });
    EXPECT_TRUE(s->active("Tutorial/ArrowBuy"));
    s->stand(s->at("toplaAlan"));
    EXPECT_TRUE(s->prefs().hasKey("toplaAlan"));
    EXPECT_FALSE(s->active("Tutorial/ArrowBuy"));
    EXPECT_FALSE(s->active("Tutorial/ArrowPile"));
    EXPECT_TRUE(s->active("Tutorial/ArrowWasher"));
}

// The second and third shops guide their repair line. On a save that has done the first shop's
// tutorial each starts with only the arrow to the repair line's buying spot, and its steps are
// its own.
TEST(ShippedShops, TheLaterShopsTutorialsGuideTheRepairLine) {
    for (auto [shop, p] : {std::pair{kShop2, std::string("tut2")}, std::pair{kShop3, std::string("tut3")}}) {
        SCOPED_TRACE(p);
        const std::vector<std::string> firstShopDone = {"ilkalan",    "toplaAlan",     "tutWasher",
                                                        "tutProduct", "tutSell",       "tutMoney",
                                                        "moneyold",   "firstcustomer", "wash"};
        auto s = open(shop, [&](PreferenceStore& save) {
            for (const std::string& k : firstShopDone) save.setInt(k, 1);
        });
        std::vector<std::string> shown;
        for (int i = 0; i < s->find("Tutorial")->childCount(); ++i)
            if (s->find("Tutorial")->child(i)->activeSelf()) shown.push_back(s->find("Tutorial")->child(i)->name());
        EXPECT_EQ(shown, std::vector<std::string>{"ArrowBuy"});
        const Vec3 arrow = s->at("Tutorial/ArrowBuy"), spot = s->at("ReceiveDesk2/BuySpot");
        EXPECT_NEAR(arrow.x, spot.x, 0.3f);
        EXPECT_NEAR(arrow.z, spot.z, 0.3f);
        // Along the repair line, each step hides its arrow and shows the next one.
        const std::vector<std::pair<std::string, std::string>> road = {{p + "Pile", "ArrowRepair"},
                                                                       {p + "Repair", "ArrowProduct"},
                                                                       {p + "Product", "ArrowSell"},
                                                                       {p + "Sell", "ArrowMoney"},
                                                                       {p + "Money", ""}};
        for (const auto& [step, next] : road) {
            SCOPED_TRACE(step);
            s->stand(s->at(step));
            EXPECT_TRUE(s->prefs().hasKey(step));
            shown.clear();
            for (int i = 0; i < s->find("Tutorial")->childCount(); ++i)
                if (s->find("Tutorial")->child(i)->activeSelf()) shown.push_back(s->find("Tutorial")->child(i)->name());
            EXPECT_EQ(shown, next.empty() ? std::vector<std::string>{} : std::vector<std::string>{next});
        }
    }
}

// The game's first purchase switches its buying spot off; taking the item from that desk's pile
// switches buying back on at both desks, whichever desk it was.
TEST(ShippedShops, BuyingComesBackAfterTheFirstPurchaseAtEitherDesk) {
    for (const std::string desk : {"ReceiveDesk2", "ReceiveDesk"}) {
        SCOPED_TRACE(desk);
        auto s = open(kShop2);
        ASSERT_TRUE(s->until([&] { return s->sellerReady(desk); }, 20));
        s->stand(s->at(desk + "/BuySpot"));
        ASSERT_TRUE(s->until([&] { return s->prefs().hasKey(PrefKeys::ilkalan); }, 2));
        EXPECT_FALSE(s->buyingOn(desk));
        s->stand(s->at(desk + "/BuySpot/Pile"));
        s->seconds(0.5);
        EXPECT_TRUE(s->buyingOn("ReceiveDesk"));
        EXPECT_TRUE(s->buyingOn("ReceiveDesk2"));
    }
}

// The first payout cuts to the pile that paid.
TEST(ShippedShops, TheFirstPayoutShowsThePileThatPaid) {
    for (const std::string desk : {"SellDesk2", "SellDesk"}) {
        SCOPED_TRACE(desk);
        auto s = open(kShop2);
        s->find(desk + "/MoneyPile")->getComponent<MoneyManager>()->MoneyCreaterRacing(2);
        s->seconds(0.3);
        ASSERT_TRUE(s->prefs().hasKey(PrefKeys::moneyold));
        for (const std::string other : {"SellDesk2", "SellDesk"})
            EXPECT_EQ(s->find(other + "/MoneyView")->getComponent<VirtualCamera>()->priority, other == desk ? 15 : 1)
                << other;
    }
}

// Carried items read from the game camera: walking away from it, the first item of the stack
// shows above the player's head (not hidden behind it); walking across, it shows beside the
// body. The point checked is the item's middle (items stand about 0.4 high).
TEST(ShippedShops, TheCarryStackShowsFromTheGameCamera) {
    auto s = open(kShop1);
    SceneObject* player = s->find("Player");
    SceneObject* head = s->find("Player/Model/Torso/Head");
    SceneObject* slot = s->find("Player/Hands/Slot0");
    ASSERT_TRUE(player && head && slot);
    for (float yaw : {0.f, 90.f, 180.f, 270.f}) {
        SCOPED_TRACE("facing " + std::to_string(int(yaw)));
        player->setEulerAngles({0, yaw, 0});
        s->seconds(2.5);  // the camera settles
        Camera* cam = Camera::main(s->rt());
        ASSERT_NE(cam, nullptr);
        const Vec3 item = cam->worldToScreenPoint(slot->position() + Vec3{0, 0.25f, 0});
        const Vec3 crown = cam->worldToScreenPoint(head->position() + Vec3{0, 0.25f, 0});
        const Vec3 body = cam->worldToScreenPoint(player->position());
        const float clear = 20;  // pixels of 1080 x 1920
        if (yaw == 0) {
            EXPECT_GT(item.y, crown.y + clear) << "hidden behind the head";
        } else if (yaw == 180) {
            EXPECT_LT(item.y, crown.y) << "in front of the body, below the head";
        } else {
            EXPECT_GT(std::abs(item.x - body.x), clear) << "hidden behind the body";
        }
    }
}

// The debug menu is a panel over a running game: while it is open game time runs at its scale,
// sellers come and queue, the buying spot buys, and a finger beside the panel still walks the
// player (a finger on the panel does not).
TEST(ShippedShops, TheOpenDebugMenuPausesNothing) {
    auto s = open(kShop1);
    // A finger at a point of the 1080 x 1920 reference canvas (y down from the top), one frame.
    auto finger = [&](PointerPhase phase, Vec2 canvas) {
        s->rt().input().pointerEvents.push_back({phase, Vec2{canvas.x, 1920 - canvas.y}, 0});
        s->sim->step();
    };
    ASSERT_TRUE(s->until([&] { return !s->active("Boot/Canvas/LoadingScreen"); }, 5));
    ASSERT_FALSE(s->sellerReady("ReceiveDesk"));
    finger(PointerPhase::Down, {32, 32});  // the faint square in the top-left corner
    finger(PointerPhase::Up, {32, 32});
    ASSERT_TRUE(s->active("Boot/Canvas/Debug/DebugMenu"));
    ASSERT_EQ(s->rt().timeScale(), 1.f);

    const double opened = s->rt().time();
    ASSERT_TRUE(s->until([&] { return s->sellerReady("ReceiveDesk"); }, 20));
    const int before = s->prefs().getInt(PrefKeys::Score);
    s->stand(s->at("ReceiveDesk/BuySpot"));
    ASSERT_TRUE(s->until([&] { return s->prefs().getInt(PrefKeys::Score) < before; }, 3)) << "the buying spot bought nothing";

    // Beside the panel (below it) the joystick walks the player back from the desk, toward the
    // camera.
    auto walked = [&](Vec2 from) {
        const Vec3 start = s->at("Player");
        finger(PointerPhase::Down, from);
        for (int i = 0; i < 60; ++i) finger(PointerPhase::Drag, from + Vec2{0, 150});
        finger(PointerPhase::Up, from + Vec2{0, 150});
        return start.z - s->at("Player").z;
    };
    EXPECT_GT(walked({540, 1700}), 2.f);
    EXPECT_NEAR(walked({540, 1000}), 0.f, 0.01f) << "a drag on the panel reached the joystick";
    EXPECT_TRUE(s->active("Boot/Canvas/Debug/DebugMenu"));
    EXPECT_EQ(s->rt().timeScale(), 1.f);
    EXPECT_GT(s->rt().time() - opened, 1.0);
}

// On a 9:16 screen the interface's top row (the money and level pills and the two buttons,
// down to canvas y 794 of 960) covers nothing a player works with: standing at any open desk's
// spot, that desk, every place of its queue and the point where its customers come in show
// below it.
TEST(ShippedShops, TheTopRowOfTheInterfaceCoversNoDeskOrQueue) {
    const float hudBottom = 1920 * (960.0f + 794) / 1920;  // pixels from the bottom of 1080 x 1920
    for (int shop : {kShop1, kShop2, kShop3}) {
        auto s = open(shop);
        std::vector<std::pair<std::string, std::string>> desks;  // desk, where its worker stands
        s->rt().forEachObject([&](SceneObject& o) {
            if (!o.activeInHierarchy()) return;
            if (o.getComponent<ProductRecieveDesk>()) desks.push_back({o.path(), o.path() + "/BuySpot"});
            if (o.getComponent<ProductSellDesk>()) desks.push_back({o.path(), o.path() + "/SellSpot/DropOff"});
        });
        ASSERT_GE(desks.size(), 2u);
        for (const auto& [desk, spot] : desks) {
            SCOPED_TRACE("shop " + std::to_string(shop) + " " + desk);
            s->stand(s->at(spot));
            s->seconds(2.5);  // the camera settles
            Camera* cam = Camera::main(s->rt());
            ASSERT_NE(cam, nullptr);
            std::vector<Vec3> points{s->at(desk) + Vec3{0, 1, 0}};
            SceneObject* d = s->find(desk);
            std::vector<Ref<SceneObject>> slots = d->getComponent<ProductRecieveDesk>()
                                                      ? d->getComponent<ProductRecieveDesk>()->waitTransforms
                                                      : d->getComponent<ProductSellDesk>()->waitTransforms;
            for (size_t i = 0; i < slots.size(); ++i)
                if (SceneObject* slot = slots[i].get()) points.push_back(slot->position() + Vec3{0, 1.8f, 0});
            // Where its customers come in, walking up to the queue.
            UISecondManager* level = UISecondManager::instance.get();
            ASSERT_NE(level, nullptr);
            SceneObject* entrance = d->getComponent<ProductRecieveDesk>() ? level->customerInstantiatePos.get()
                                                                           : level->customerBuyerInstantiatePos.get();
            if (entrance) points.push_back(entrance->position() + Vec3{0, 1.8f, 0});
            for (const Vec3& p : points) {
                const Vec3 sp = cam->worldToScreenPoint(p);
                EXPECT_GT(sp.z, 0);
                EXPECT_LT(sp.y, hudBottom) << "under the top row: " << p.x << ", " << p.y << ", " << p.z;
            }
        }
    }
}

}  // namespace
}  // namespace sf::shoptest
