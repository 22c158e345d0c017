// The machine upgrade stations of the shipped shops: first start, the sliding panel and its
// click handlers, prices and levels, and a faster machine working faster.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "core/PrefKeys.h"
#include "platform/content/ContentError.h"
#include "platform/content/ContentLibrary.h"
#include "platform/sim/GameSession.h"
#include "core/PriceButtonLook.h"
#include "core/TagManager.h"
#include "platform/anim/Animator.h"
#include "platform/ui/Button.h"
#include "platform/world/NavSystem.h"
#include "platform/ui/Image.h"
#include "production/AddMaterialToMachine.h"
#include "production/GetMaterialFromMachine.h"
#include "production/MachineController.h"
#include "production/MachineUpgradeUIOpener.h"
#include "player/UpgradeCharacterSystem.h"
#include "tests/support/AllocationCounter.h"
#include "tests/support/ShippedShop.h"

using namespace sf;
using namespace sf::game;

namespace {

// Every helper looks the station up again through rt(), so it also works after restart(), or after
// TearDown() and another open(), when pointers into the earlier shop would be stale. The bool
// picks the side of the panel: true is speed, false is capacity.
struct MachineStation : test::ShippedShop {
    // The first shop's washer station.
    MachineUpgradeUIOpener* station() { return rt().findFirst<MachineUpgradeUIOpener>(); }
    // The name is the suffix of this machine's preference keys: "upgSpeed" + name() holds the
    // speed level of this one machine.
    std::string name() { return station()->machine_upgrade_name; }
    AddMaterialToMachine* input() { return station()->addMaterialToMachine.get(); }
    float animSpeed() { return station()->machineController->anim->getFloat(TagManager::ANIM_SPEED_FLOAT); }
    // The click handlers go on the level labels' parents, "MAX" disables the price labels'.
    Button* clickButton(bool speed) {
        return (speed ? station()->Level_TxtSpeed : station()->Level_TxtCapasity)->object().parent()->getComponent<Button>();
    }
    Button* priceButton(bool speed) {
        return (speed ? station()->moneyTxtSpeed : station()->moneyTxtCapasity)->object().parent()->getComponent<Button>();
    }
    std::string price(bool speed) { return (speed ? station()->moneyTxtSpeed : station()->moneyTxtCapasity)->text; }
    std::string level(bool speed) { return (speed ? station()->Level_TxtSpeed : station()->Level_TxtCapasity)->text; }
    Vec3 panelAt() { return station()->uiSection->localPosition(); }
    // The frames after the move give the station time to notice the player. A failed ASSERT in
    // here ends just this helper, not the calling test, which would carry on.
    void enter() {
        placePlayer(station()->object().position());
        frames(2);
        ASSERT_TRUE(station()->playerInside());
    }
    void leave() {
        // Three units back along z from the station's own position counts as outside.
        placePlayer(station()->object().position() + Vec3{0, 0, -3});
        frames(2);
        ASSERT_FALSE(station()->playerInside());
    }
    void press(bool speed) {
        clickButton(speed)->click();
        frames(1);
    }
};

TEST_F(MachineStation, FirstStartCreatesBothLevelsAtZero) {
    open();
    frames(1);
    // Both keys must exist after a single frame, with no visit and no purchase. The presence check
    // stands beside the value check because reading 0 would not by itself show that the key was
    // written.
    EXPECT_TRUE(prefs().hasKey("maxCollectedLevel" + name()));
    EXPECT_EQ(prefs().getInt("maxCollectedLevel" + name()), 0);
    ASSERT_TRUE(prefs().hasKey("upgSpeed" + name()));
    EXPECT_FLOAT_EQ(prefs().getFloat("upgSpeed" + name()), 0.0f);  // stored as the integer 0
    EXPECT_EQ(level(true), "0");
    EXPECT_EQ(level(false), "0");
    EXPECT_EQ(price(true), "40");
    EXPECT_EQ(price(false), "40");
    // These are the level 0 values that later purchases build on: each capacity level adds 2 to
    // the 12, each speed level adds 1 to the 1.
    EXPECT_EQ(input()->maxConvertedMaterial, 12);
    EXPECT_FLOAT_EQ(animSpeed(), 1);
    EXPECT_NEAR(distance(panelAt(), MachineUpgradeUIOpener::kHidden), 0, 1e-3);
}

TEST_F(MachineStation, ThePanelSlidesInAndOutAndLeavingDropsEveryRuntimeHandler) {
    open();
    frames(1);
    // Handlers exist just while the player is inside, so an untouched station has none.
    EXPECT_EQ(clickButton(true)->runtimeListenerCount(), 0u);
    enter();
    EXPECT_EQ(clickButton(true)->runtimeListenerCount(), 1u);
    EXPECT_EQ(clickButton(false)->runtimeListenerCount(), 1u);
    frames(9);  // 0.15 s
    EXPECT_NEAR(distance(panelAt(), MachineUpgradeUIOpener::kShown), 0, 1e-3);
    // Another part's handler on the same button goes too.
    int foreign = 0;
    // The station clears the button's runtime handlers as a whole instead of removing its own, so
    // code that shares this button loses its handler when the player leaves.
    clickButton(true)->addListener([&foreign] { ++foreign; });
    leave();
    EXPECT_EQ(clickButton(true)->runtimeListenerCount(), 0u);
    EXPECT_EQ(clickButton(false)->runtimeListenerCount(), 0u);
    // 1000 would easily pay the first price of 40, so an unchanged balance shows that the purchase
    // handler is gone, not that the money was short.
    setBalance(1000);
    press(true);  // nobody listens now
    EXPECT_EQ(foreign, 0);
    EXPECT_EQ(balance(), 1000);
    frames(9);
    EXPECT_NEAR(distance(panelAt(), MachineUpgradeUIOpener::kHidden), 0, 1e-3);
    enter();  // a second visit adds one handler per button again, not two
    EXPECT_EQ(clickButton(true)->runtimeListenerCount(), 1u);
}

TEST_F(MachineStation, FiveCapacityLevelsCost1090AndRaiseTheInputFrom12To22ThenMax) {
    open();
    enter();
    // The first level costs 40. A refused press must leave balance and level alone, and the price
    // button turns grey.
    setBalance(39);
    press(false);
    EXPECT_EQ(balance(), 39);  // short by one: refused
    EXPECT_EQ(level(false), "0");
    EXPECT_EQ(priceButton(false)->targetGraphic->color, PriceButtonLook::kGrey);
    // The five prices add up to exactly this: 40 + 100 + 200 + 250 + 500 = 1090, so the last
    // purchase empties the balance.
    setBalance(1090);
    const int capacities[] = {14, 16, 18, 20, 22};
    // The label shows the price of the next level, so these are the texts after each purchase. The
    // 40 is missing because it was shown before the first one; the fifth purchase leaves nothing
    // to buy.
    const char* prices[] = {"100", "200", "250", "500", "MAX"};
    for (int i = 0; i < 5; ++i) {
        press(false);
        EXPECT_EQ(input()->maxConvertedMaterial, capacities[i]);
        EXPECT_EQ(price(false), prices[i]);
        EXPECT_EQ(level(false), std::to_string(i + 1));
    }
    EXPECT_EQ(balance(), 0);
    // This key holds the capacity added so far, 5 levels x 2 = 10, while "maxCollectedLevel"
    // counts the levels. The input's 22 is 12 + 10.
    EXPECT_EQ(prefs().getInt("maxCollected" + name()), 10);
    EXPECT_FALSE(priceButton(false)->interactable);
    EXPECT_EQ(price(true), "40");  // speed untouched
    EXPECT_TRUE(priceButton(true)->interactable);

    // Nobody enters the station after the restart, so labels, button and input capacity have to be
    // rebuilt from the stored preferences alone.
    restart();
    frames(2);
    EXPECT_EQ(price(false), "MAX");
    EXPECT_FALSE(priceButton(false)->interactable);
    EXPECT_EQ(level(false), "5");
    EXPECT_EQ(input()->maxConvertedMaterial, 22);
}

TEST_F(MachineStation, ASpeedPurchaseAtLevelLWritesLPlusOneLPlusAHalfAndAnimSpeedLPlusTwo) {
    // The first level, a middle one, and 4, the last level from which a purchase is possible.
    for (int L : {0, 2, 4}) {
        SCOPED_TRACE(L);
        // Each pass closes the shop by hand so that the next open() can start from its own stored
        // level. The test framework calls TearDown() once more after the body.
        TearDown();
        // The level has to be in the store before the station starts and reads it. No station
        // exists yet to ask for its name, so the key is spelled out here, and the name check below
        // catches a renamed station.
        open(kFirstShop, [L](PreferenceStore& p) { p.setFloat("upgSpeedShop1Washer", float(L)); });
        enter();
        ASSERT_EQ(name(), "Shop1Washer");
        EXPECT_FLOAT_EQ(animSpeed(), 1.0f + float(L));  // the starting value + the level
        const int cost = MachineUpgradeUIOpener::MoneyToBuy(L);
        // The balance is the exact price, so ending at 0 proves both that the purchase went
        // through and what it cost.
        setBalance(cost);
        press(true);
        EXPECT_EQ(balance(), 0);
        EXPECT_FLOAT_EQ(prefs().getFloat("upgSpeed" + name()), float(L + 1));
        // The two keys differ by design of the test: from L = 2 the purchase stores level 3 in
        // "upgSpeed" and 2.5 in "speedUpgrade", while the animator runs at 4. Reading one key for
        // the other would give a wrong speed.
        EXPECT_FLOAT_EQ(prefs().getFloat("speedUpgrade" + name()), float(L) + 0.5f);
        EXPECT_FLOAT_EQ(animSpeed(), float(L + 2));
        EXPECT_EQ(level(true), std::to_string(L + 1));
        // Buying from level 4 reaches level 5, which has no next price, so the label reads "MAX"
        // and the button is switched off.
        EXPECT_EQ(price(true), L == 4 ? "MAX" : std::to_string(MachineUpgradeUIOpener::MoneyToBuy(L + 1)));
        EXPECT_EQ(priceButton(true)->interactable, L != 4);
    }
}

// While the panel is up the station reads the levels and the balance every frame, off the heap.
TEST_F(MachineStation, AnOpenPanelsFrameAllocatesNothing) {
    open();
    enter();
    // Enough for the first price of 40 on both sides.
    setBalance(100);
    station()->onFrame();  // first sight of the buttons' graphics
    // The count is taken after the warm-up call, so one-time allocations are left out. onFrame()
    // is called directly to keep the rest of the runtime's frame out of the measurement.
    const long before = test::allocationCount();
    for (int i = 0; i < 10; ++i) station()->onFrame();
    EXPECT_EQ(test::allocationCount(), before);
}

// Products laid on the washer's output pile in 20 s of game time from a full input pile.
int productsIn20s(Runtime& rt, Simulation& sim, int speedLevel) {
    auto* station = rt.findFirst<MachineUpgradeUIOpener>();
    MachineController* machine = station->machineController.get();
    Template& dirty = sim.session().content().loadTemplate("templates/production/item1_dirty.json", rt);
    // Twelve items fill the input at capacity level 0. They go straight into the machine's list,
    // past the drop-off station, so no walking time enters the result.
    for (int i = 0; i < 12; ++i) machine->convertedMaterials.push_back(rt.instantiate(dirty, Vec3{0, 0, 0}, Quat::identity()));
    // 20 s at 60 steps per second are 1200 steps.
    for (int i = 0; i < 20 * 60; ++i) sim.step();
    // Confirms that the stored level reached the animator; without it, two equal runs could not be
    // told from a level that was never applied.
    EXPECT_FLOAT_EQ(machine->anim->getFloat(TagManager::ANIM_SPEED_FLOAT), 1.0f + float(speedLevel));
    return int(machine->_getMaterialFromMachine->singleMaterial.size());
}

TEST_F(MachineStation, AMachineAtAHigherSpeedLevelCompletesMoreCyclesInTheSameTime) {
    open();
    const int slow = productsIn20s(rt(), *sim, 0);
    TearDown();
    // The same shop again, with speed level 3 stored before it starts, so the animator runs at 4
    // instead of 1.
    open(kFirstShop, [](PreferenceStore& p) { p.setFloat("upgSpeedShop1Washer", 3.0f); });
    const int fast = productsIn20s(rt(), *sim, 3);
    // The lower bound makes sure the slow machine really worked. With slow at 5, the fast run has
    // to reach at least 8.
    EXPECT_GE(slow, 5);
    EXPECT_GT(fast, slow + 2);
}

// Every shipped shop has a character station, and every machine in it a station of its own
// under it (so a machine that a zone reveals brings its station along), with a name no other
// machine of the game uses. The stations on the floor from the start can be walked to from
// the player's place.
TEST_F(MachineStation, EveryShippedShopHasTheStationsAndEveryMachineItsOwnName) {
    // Declared outside the scene loop, because a name has to be unique across the shops, not just
    // within one.
    std::set<std::string> names;
    // This first shop is opened just to reach the content library and its scene count.
    open();
    const int scenes = sim->session().content().sceneCount();
    int shops = 0;
    for (int scene = kFirstShop; scene < scenes; ++scene) {
        TearDown();
        open(scene);
        const std::string file = sim->session().content().sceneName(scene);
        SCOPED_TRACE(file);
        // rfind with position 0 matches only at the start, so this is a "begins with shop" test;
        // other scenes are skipped.
        if (file.rfind("shop", 0) != 0) continue;
        ++shops;
        frames(1);
        std::vector<MachineController*> machines;
        std::vector<UpgradeCharacterSystem*> characters;
        for (SceneObject* root : rt().roots()) {
            // The true includes inactive objects, so machines that are still hidden are checked as
            // well.
            root->getComponentsInChildren<MachineController>(machines, true);
            root->getComponentsInChildren<UpgradeCharacterSystem>(characters, true);
        }
        EXPECT_EQ(characters.size(), 1u);
        EXPECT_GE(machines.size(), 1u);
        NavSystem* nav = rt().system<NavSystem>();
        ASSERT_NE(nav, nullptr);
        const Vec3 start = rt().findByPath("Player")->position();
        auto reachable = [&](const SceneObject& station) {
            std::vector<Vec3> corners;
            // Only a complete path counts; one that ends short of the station does not.
            return nav->mesh().findPath(start, station.position(), corners) == nav::PathStatus::Complete;
        };
        for (UpgradeCharacterSystem* c : characters)
            EXPECT_TRUE(reachable(c->object())) << c->object().path();
        for (MachineController* m : machines) {
            auto* s = m->object().getComponentInChildren<MachineUpgradeUIOpener>(true);
            ASSERT_NE(s, nullptr) << m->object().path();
            // A machine still hidden (not yet bought) has not looked for its parts.
            if (s->object().activeInHierarchy()) {
                EXPECT_EQ(s->machineController.get(), m);
                EXPECT_EQ(s->addMaterialToMachine.get(), m->_addMaterialToMachine.get());
                EXPECT_TRUE(reachable(s->object())) << s->object().path();
            }
            EXPECT_FALSE(s->machine_upgrade_name.empty());
            // insert() reports false for a name seen before. Two machines sharing a name would
            // share their preference keys, and a level bought for one would show up on the other.
            EXPECT_TRUE(names.insert(s->machine_upgrade_name).second) << s->machine_upgrade_name;
        }
    }
    // Keeps the test from passing with nothing checked if the scene names stop matching.
    EXPECT_GE(shops, 2);
}

// What a designer can get wrong with the stations, caught when the scene is validated (and
// loaded): a name missing or used twice, a station on no machine, a panel not linked.
TEST(UpgradeContent, ValidatorRejectsStationsThatCannotWork) {
    // The game and its component types are registered before any content naming them is validated.
    app::installGame();
    registerAllTypes();
    auto machine = [](const char* name, double x, const std::string& station) {
        return std::string(R"({"template": "templates/production/washing_machine.json", "name": ")") + name +
               R"(", "position": [)" + std::to_string(x) + R"(, 0, 0], "children": [)" + station + "]}";
    };
    // The text in fields is appended right after the type, so it has to be empty or begin with a
    // comma.
    auto station = [](const std::string& fields) {
        return std::string(R"({"template": "templates/production/machine_upgrade.json", "name": "Upgrade",
                               "components": [{"type": "MachineUpgradeUIOpener")") + fields + "}]}";
    };
    const std::string character = R"({"template": "templates/player/upgrade_character.json", "name": "Character"})";
    struct Case {
        const char* what;
        // The inside of the scene's "objects" array, with several objects joined by commas.
        std::string objects;
        std::string pointerEnd, message;  // empty: accepted
    } cases[] = {
        {"two machines, two names",
         machine("A", 0, station(R"(, "machine_upgrade_name": "A")")) + ", " +
             machine("B", 6, station(R"(, "machine_upgrade_name": "B")")) + ", " + character,
         "", ""},
        {"no name", machine("A", 0, station("")), "/children/0/components/0/machine_upgrade_name",
         "the machine upgrade station has no machine_upgrade_name"},
        {"one name twice",
         machine("A", 0, station(R"(, "machine_upgrade_name": "A")")) + ", " +
             machine("B", 6, station(R"(, "machine_upgrade_name": "A")")),
         "/children/0/components/0/machine_upgrade_name",
         "the machine_upgrade_name \"A\" is also used by \"A/Upgrade\""},
        {"on no machine", station(R"(, "machine_upgrade_name": "A")"), "/components/0/machineController",
         "the machine upgrade station is on no machine"},
        {"a label unlinked", machine("A", 0, station(R"(, "machine_upgrade_name": "A", "Level_TxtSpeed": null)")),
         "/children/0/components/0/Level_TxtSpeed", "the upgrade station has no Level_TxtSpeed"},
        {"a character panel unlinked",
         R"({"template": "templates/player/upgrade_character.json", "name": "Character",
             "components": [{"type": "UpgradeCharacterSystem", "uiOpen": null}]})",
         "/components/0/uiOpen", "the character upgrade station has no panel"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::TempDir overlay("sf_upgrades");
        // The overlay supplies a scene with just this case's objects and a build list naming it,
        // while the templates still come from the shipped content.
        overlay.write("scenes/floor.json", R"({"objects": [)" + c.objects + "]}");
        overlay.write("build.json", R"({"scenes": ["scenes/floor.json"]})");
        ContentLibrary lib(defaultContentDir());
        lib.setOverlayDir(overlay.path());
        Runtime scratch;
        try {
            lib.validateAll(scratch);
            // Reached only if validation did not throw, which is right just for the case without a
            // message.
            EXPECT_TRUE(c.message.empty()) << "accepted";
        } catch (const ContentError& e) {
            EXPECT_EQ(e.file(), "scenes/floor.json");
            // The pointer is compared by its end, so the cases need not spell out the object's
            // place in the scene. The size test comes first because the subtraction would wrap
            // around on a shorter pointer. An empty pointerEnd fails here, so a case meant to be
            // accepted cannot pass by throwing.
            const std::string& p = e.pointer();
            EXPECT_TRUE(p.size() >= c.pointerEnd.size() && !c.pointerEnd.empty() &&
                        p.compare(p.size() - c.pointerEnd.size(), c.pointerEnd.size(), c.pointerEnd) == 0)
                << p;
            EXPECT_EQ(e.message(), c.message);
        }
    }
}

}  // namespace
