// A hired worker on a floor of its own (tests/workers/content over the shipped content): the
// washing machine's output pile, the sales desk, the worker and its route, and a player who
// stands still.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>

#include "app/shopfloor/Install.h"
#include "core/Events.h"
#include "core/PrefKeys.h"
#include "platform/anim/Animator.h"
#include "platform/sim/Simulation.h"
#include "platform/store/PreferenceStore.h"
#include "production/AddMaterialToMachine.h"
#include "production/GetMaterialFromMachine.h"
#include "production/LevelSetupPile.h"
#include "production/MachineController.h"
#include "production/StackSystem.h"
#include "tests/support/MathExpect.h"
#include "tests/support/TempDir.h"
#include "trade/MoneyManager.h"
#include "trade/SellProductToCustomer.h"
#include "workers/AIController.h"
#include "workers/AIStakeController.h"

using namespace sf;
using namespace sf::game;

namespace {

std::string sourceDir() { return std::getenv("SF_SOURCE_DIR"); }

class WorkerFloor : public ::testing::Test {
protected:
    void open(const std::function<void(PreferenceStore&)>& prepare = {}) {
        app::installGame();
        SimOptions o;
        o.session.overlayDir = sourceDir() + "/tests/workers/content";
        o.scene = 0;
        sim = std::make_unique<Simulation>(o);
        ASSERT_EQ(sim->setup(), 0);
        if (prepare) prepare(sim->session().prefs());  // an earlier run's save
        // The boot scene's wallet is not here: income times 5 into "Score".
        wallet = Events::ScoreAdded.subscribe([this](int a) {
            PreferenceStore& p = sim->session().prefs();
            p.setInt(PrefKeys::Score, p.getInt(PrefKeys::Score) + (a > 0 ? a * 5 : a));
        });
        sold = Events::ProductSelled.subscribe([this](ProductSellDesk*) { ++sales; });
    }
    void TearDown() override {
        if (wallet) Events::ScoreAdded.unsubscribe(wallet);
        if (sold) Events::ProductSelled.unsubscribe(sold);
        sim.reset();
    }

    Runtime& rt() { return sim->runtime(); }
    PreferenceStore& prefs() { return sim->session().prefs(); }
    SceneObject* find(const char* path) { return rt().findByPath(path); }
    void frames(int n) {
        for (int i = 0; i < n; ++i) sim->step();
    }
    template <class F>
    bool stepUntil(F pred, float maxSeconds) {
        for (int i = 0; i < int(maxSeconds * 60); ++i) {
            if (pred()) return true;
            sim->step();
        }
        return pred();
    }

    SceneObject& worker() { return *find("Worker"); }
    Animator& anim() { return *find("Worker/Model")->getComponent<Animator>(); }
    AIStakeController& stack() { return *worker().getComponent<AIStakeController>(); }
    AIController& route() { return *worker().getComponent<AIController>(); }
    GetMaterialFromMachine& output() { return *find("Washer/Output")->getComponent<GetMaterialFromMachine>(); }
    MachineController& washer() { return *find("Washer")->getComponent<MachineController>(); }
    std::string state() { return anim().currentStateName(); }
    void hire() { anim().setTrigger("bought"); }

    SceneObject* make(const char* templ, Vec3 at) {
        Template& t = sim->session().content().loadTemplate(templ, rt());
        return rt().instantiate(t, at, Quat{});
    }
    // Lays `n` clean products on the machine's output pile, as the machine does.
    void layProducts(int n) {
        StackSystem* layout = output().PileLayout();
        for (int i = 0; i < n; ++i) {
            SceneObject* p = make("templates/production/item1_clean.json", layout->materialDropPos->position());
            output().singleMaterial.push_back(p);
            layout->DropPointHandle();
        }
    }
    // Keeps the machine's input pile stocked with dirty items, as a player would.
    void feedWasher() {
        if (washer().convertedMaterials.size() >= 2) return;
        washer().convertedMaterials.push_back(make("templates/production/item1_dirty.json", {-1.3f, 0.6f, 5.8f}));
    }

    std::unique_ptr<Simulation> sim;
    int wallet = 0, sold = 0, sales = 0;
};

TEST_F(WorkerFloor, CarriesItsBaseCapacityWhateverWasStored) {
    open([](PreferenceStore& p) { p.setInt(PrefKeys::maxCollectedAI, 3); });
    frames(2);
    EXPECT_EQ(prefs().getInt(PrefKeys::maxCollectedAI), 0);
    EXPECT_EQ(stack().maxStackCount, 1);
    EXPECT_EQ(state(), "Waiting");

    layProducts(3);
    frames(120);  // not hired yet: it waits where it stands
    EXPECT_EQ(state(), "Waiting");
    EXPECT_EQ(output().singleMaterial.size(), 3u);

    hire();
    ASSERT_TRUE(stepUntil([&] { return !stack().stackedMaterials.empty(); }, 10));
    frames(30);  // standing in the station's volume for many physics steps
    EXPECT_EQ(stack().stackedMaterials.size(), 1u);
    EXPECT_EQ(output().singleMaterial.size(), 2u);
    // The item rides on the first slot on the worker's back, in its carried look.
    SceneObject* item = stack().stackedMaterials[0].get();
    EXPECT_EQ(item->parent(), find("Worker/Back/Slot0"));
    EXPECT_FALSE(item->child(0)->activeSelf());
    EXPECT_TRUE(item->child(1)->activeSelf());
}

TEST_F(WorkerFloor, RemovingTheBottomItemSlidesTheOthersDown) {
    open();
    frames(2);
    AIStakeController& s = stack();
    for (int i = 0; i < 3; ++i) {
        SceneObject* it = make("templates/production/item1_clean.json", {});
        it->setParent(s.WorkerSlot(i), false);
        s.stackedMaterials.push_back(it);
    }
    Ref<SceneObject> bottom = s.stackedMaterials[0];
    Ref<SceneObject> middle = s.stackedMaterials[1], top = s.stackedMaterials[2];
    bottom->setParent(nullptr, true);
    s.stackedMaterials.erase(s.stackedMaterials.begin());
    s.StackPositionHandler();
    EXPECT_EQ(middle->parent(), s.WorkerSlot(0));
    EXPECT_EQ(top->parent(), s.WorkerSlot(1));
    EXPECT_GT(middle->localPosition().y, 0.1f);  // still where it was, one slot up
    frames(6);                                    // 0.1 s
    test::expectNear(middle->localPosition(), Vec3(0, 0, 0), 1e-4f);
    test::expectNear(top->localPosition(), Vec3(0, 0, 0), 1e-4f);
}

// The pile empties while the empty-handed worker walks to it: "noJob" in that frame, the rest
// walk in the next; at the resting point it turns to yaw 180 and holds it, "goesIdle" cleared.
TEST_F(WorkerFloor, NoWorkOnEitherSideSendsItToRest) {
    open();
    frames(2);
    worker().setPosition({-2, 0, -4});
    layProducts(1);
    hire();
    ASSERT_TRUE(stepUntil([&] { return state() == "GoesToTruck"; }, 1));
    frames(20);
    Ref<SceneObject> product = output().singleMaterial.back();
    output().singleMaterial.clear();
    rt().destroy(product.get());
    frames(1);
    EXPECT_EQ(state(), "GoesToTruck");
    EXPECT_TRUE(anim().getBool("noJob"));
    frames(1);
    EXPECT_EQ(state(), "GoIdleWalking");
    EXPECT_FALSE(anim().getBool("goesIdle"));

    ASSERT_TRUE(stepUntil([&] { return state() == "Idle"; }, 10));
    EXPECT_FALSE(anim().getBool("goesIdle"));
    frames(120);
    EXPECT_EQ(state(), "Idle");
    EXPECT_LT(distance(worker().position(), find("WorkerRoute/Rest")->position()), 0.5f);
    EXPECT_NEAR(std::abs(worker().eulerAngles().y), 180.f, 0.5f);

    // Work again: off to the pile, turning to walk.
    layProducts(1);
    frames(2);
    EXPECT_EQ(state(), "GoesToTruck");
}

TEST_F(WorkerFloor, ArrivingWithNothingLoadedNeverMovesOn) {
    open();
    frames(2);
    stack().maxStackCountBase = 0;  // the station never loads it
    stack().MaxStackCountUpdated();
    layProducts(2);
    hire();
    frames(600);
    EXPECT_EQ(state(), "GoesToTruck");
    EXPECT_LT(distance(worker().position(), route().target_Truck->position()), 0.7f);
    EXPECT_FALSE(anim().getBool("changeState"));
    EXPECT_EQ(output().singleMaterial.size(), 2u);
}

// A delivery side that reports full: a loaded worker at it waits in the idle state and sets
// off in the frame after it drops below its maximum.
TEST_F(WorkerFloor, LoadedIdleWorkerWaitsWhileTheDeliverySideIsFull) {
    open();
    frames(1);
    SceneObject* side = rt().createObject("FullSide");
    side->setPosition({-2, 0, -4});  // away from the desk, so nothing unloads it
    auto* pile = side->addComponent<LevelSetupPile>();
    auto* check = side->addComponent<AddMaterialToMachine>();
    check->maxConvertedMaterial = 2;
    for (int i = 0; i < 2; ++i) pile->materials.push_back(rt().createObject("Placeholder"));
    route().target_Machine = side;
    frames(1);
    layProducts(1);
    hire();
    ASSERT_TRUE(stepUntil([&] { return state() == "Idle" && !stack().stackedMaterials.empty(); }, 20));
    frames(180);
    EXPECT_EQ(state(), "Idle");
    EXPECT_EQ(stack().stackedMaterials.size(), 1u);

    pile->materials.pop_back();
    frames(1);
    EXPECT_TRUE(anim().getBool("goMachine"));
    frames(1);
    EXPECT_EQ(state(), "GoesToMachine");
}

// Ten game minutes with the player standing still: the hired worker alone takes every product
// from the machine's output to the sales desk, and buyers buy them.
TEST_F(WorkerFloor, AloneItFerriesProductsForTenMinutes) {
    open();
    frames(2);
    Vec3 playerAt = find("Player")->position();
    hire();
    auto& desk = *find("SellDesk/SellSpot")->getComponent<SellProductToCustomer>();
    int delivered = 0;
    size_t onDesk = 0;
    for (int i = 0; i < 600 * 60; ++i) {
        feedWasher();
        sim->step();
        if (desk.productsToSell.size() > onDesk) delivered += int(desk.productsToSell.size() - onDesk);
        onDesk = desk.productsToSell.size();
    }
    test::expectNear(find("Player")->position(), playerAt, 1e-4f);
    EXPECT_GT(delivered, 80);
    EXPECT_GE(sales, delivered - 3);  // what is still on the desk and in the queue
    // Nobody collects: the notes of every sale lie on the money pile.
    EXPECT_GE(find("SellDesk/MoneyPile")->getComponent<MoneyManager>()->moneyList.size(), size_t(sales));
    std::printf("delivered %d, sold %d in ten minutes\n", delivered, sales);
}

// The content rule: every worker's delivery point carries an AddMaterialToMachine.
TEST(WorkerContent, ValidatorRejectsADeliveryPointWithoutItsCheck) {
    app::installGame();
    registerAllTypes();
    test::TempDir overlay("sf_workers");
    std::string scene;
    {
        std::ifstream in(sourceDir() + "/tests/workers/content/scenes/worker_floor.json");
        std::stringstream ss;
        ss << in.rdbuf();
        scene = ss.str();
    }
    const std::string good = "\"target_Machine\": \"WorkerRoute/Delivery\"";
    const size_t at = scene.find(good);
    ASSERT_NE(at, std::string::npos);
    {
        ContentLibrary lib(defaultContentDir());
        lib.setOverlayDir(sourceDir() + "/tests/workers/content");
        Runtime scratch;
        EXPECT_NO_THROW(lib.validateAll(scratch));
    }
    scene.replace(at, good.size(), "\"target_Machine\": \"WorkerRoute/Rest\"");
    overlay.write("scenes/worker_floor.json", scene);
    overlay.write("build.json", "{\"scenes\": [\"scenes/worker_floor.json\"]}");
    ContentLibrary lib(defaultContentDir());
    lib.setOverlayDir(overlay.path());
    Runtime scratch;
    try {
        lib.validateAll(scratch);
        FAIL() << "accepted";
    } catch (const ContentError& e) {
        EXPECT_EQ(e.file(), "scenes/worker_floor.json");
        EXPECT_EQ(e.pointer().substr(e.pointer().rfind("/components/")), "/components/0/target_Machine");
        EXPECT_EQ(e.message(), "the delivery point \"WorkerRoute/Rest\" of the worker \"Worker\" has no AddMaterialToMachine");
    }
}

}  // namespace
