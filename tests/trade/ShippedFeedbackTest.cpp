// The truck, the trash can, the doors and the screen feedback on the shipped game, played
// headless from the boot scene into the first shop.
#include <algorithm>
#include <string>
#include <vector>

#include "core/ItemController.h"
#include "core/MoneyCounter.h"
#include "core/UISecondManager.h"
#include "platform/ui/TextLabel.h"
#include "core/PoolSystem.h"
#include "core/PrefKeys.h"
#include "platform/anim/Animator.h"
#include "platform/ui/UiSystem.h"
#include "player/PlayerStackController.h"
#include "player/UpgradeCharacterSystem.h"
#include "production/StackSystem.h"
#include "tests/guidance/ShippedGame.h"
#include "trade/DoorOpener.h"
#include "unlocks/BuyZone.h"

using namespace sf;
using namespace sf::game;
using namespace sf::test;

namespace {

// The fixture adds three readings to the game session it inherits: live objects by name, the
// wallet's balance, and how much of the interface is drawn from one subtree. The tests arrange a
// state, advance the game with runFor or sim->step, then compare these readings with fields read
// straight from the components.
class ShippedFeedback : public ShippedGame {
protected:
    std::vector<SceneObject*> named(const std::string& name) {
        std::vector<SceneObject*> out;
        rt().forEachObject([&](SceneObject& o) {
            // Objects already marked for destruction are skipped, so an empty result means they
            // are gone even while the runtime still lists them.
            if (o.name() == name && !o.destroyPending()) out.push_back(&o);
        });
        return out;
    }
    // This is the running UIManager's score, not the saved preference; tests that hand the player
    // money set both.
    int32_t balance() { return game::Managers::UIManager::Instance->score; }
    // Quads drawn from objects at or below `root`.
    int quadsUnder(SceneObject* root) {
        std::vector<UiDrawItem> items;
        rt().system<UiSystem>()->collectDrawList(items);
        int n = 0;
        // Each quad is traced from its source object up through the parents until root is met, and
        // the break ends that climb at the match. Items of other kinds start from null and add
        // nothing.
        for (const UiDrawItem& i : items)
            for (const SceneObject* o = i.kind == UiDrawKind::Quad ? i.quad.source : nullptr; o; o = o->parent())
                if (o == root) {
                    ++n;
                    break;
                }
        return n;
    }
};

TEST_F(ShippedFeedback, AMoneyGainFliesTenNotesToTheLabelAndPaysItExactly) {
    start();
    std::vector<int> paid;
    const int sub = Events::ScoreAdded.subscribe([&](int a) { paid.push_back(a); });
    const int32_t before = balance();
    Events::SpawnMoneyEvent.raise(find("SellDesk")->position(), 25);
    SceneObject* label = find("Boot/Canvas/HUD/MoneyPill/MoneyText");
    // The notes hang from the label as soon as the event is raised, before any step. They stay its
    // children after arrival, so the last loop can still check them.
    ASSERT_EQ(label->children().size(), 10u);
    runFor(1.0);
    Events::ScoreAdded.unsubscribe(sub);
    // 25 over ten notes is 2 each with 5 left over, so the first five carry 3 and the rest 2: 15 +
    // 10 = 25. The order is compared too.
    EXPECT_EQ(paid, (std::vector<int>{3, 3, 3, 3, 3, 2, 2, 2, 2, 2}));
    // ScoreAdded carries the plain amounts; the balance grows by five times as much, here 125.
    EXPECT_EQ(balance(), before + 25 * 5);
    for (SceneObject* note : label->children()) EXPECT_FALSE(note->activeSelf()) << "hidden on arrival";
}

TEST_F(ShippedFeedback, TheMoneyLabelCountsToTheBalancePunchesOnGainsAndShowsThemRising) {
    start();
    SceneObject* labelObj = find("Boot/Canvas/HUD/MoneyPill/MoneyText");
    SceneObject* pill = find("Boot/Canvas/HUD/MoneyPill");
    auto* label = labelObj->getComponent<TextLabel>();
    auto* counter = labelObj->getComponent<MoneyCounter>();
    ASSERT_NE(counter, nullptr);
    const int32_t before = balance();
    EXPECT_EQ(label->text, std::to_string(before));
    const Vec3 rest = pill->localScale();

    // Notes collected one a frame: the label climbs through the values between, the pill
    // bounces, and one rising "+N" gathers the whole streak.
    for (int i = 0; i < 5; ++i) {
        // A gain of 1 adds 5 to the balance, so the five frames add 25 in all.
        UISecondManager::instance->ScoreAdd(1);
        runFor(1.0 / 60);
    }
    EXPECT_EQ(balance(), before + 25);
    // Only about 0.08 s has passed since the first gain. The strict bounds on both sides reject a
    // label that has not started counting as well as one that jumped to the end.
    const int32_t midway = std::stoi(label->text);
    EXPECT_GT(midway, before);
    EXPECT_LT(midway, before + 25) << "counting, not jumping";
    EXPECT_GT(pill->localScale().x, rest.x * 1.01f);
    std::vector<SceneObject*> rising;
    for (SceneObject* p : find("Boot/Canvas/HUD/MoneyPopups")->children())
        if (p->activeSelf()) rising.push_back(p);
    ASSERT_EQ(rising.size(), 1u);
    EXPECT_EQ(rising[0]->getComponent<TextLabel>()->text, "+25");
    const float y0 = rising[0]->localPosition().y;
    runFor(0.5);
    EXPECT_EQ(label->text, std::to_string(before + 25));
    EXPECT_NEAR(pill->localScale().x, rest.x, 1e-4f);
    EXPECT_GT(rising[0]->localPosition().y, y0 + 50) << "rises";
    EXPECT_LT(rising[0]->getComponent<TextLabel>()->color.a, 1.0f) << "fades";
    runFor(0.6);
    EXPECT_FALSE(rising[0]->activeSelf());

    // Spending counts down the same way, without a bounce or a label.
    UISecondManager::instance->ScoreAdd(-20);
    // Spending is not multiplied: 25 gained less 20 leaves before + 5. After 0.1 s the label must
    // be strictly between before + 25 and before + 5.
    runFor(0.1);
    const int32_t down = std::stoi(label->text);
    EXPECT_LT(down, before + 25);
    EXPECT_GT(down, before + 5);
    EXPECT_NEAR(pill->localScale().x, rest.x, 1e-4f);
    runFor(0.5);
    EXPECT_EQ(label->text, std::to_string(before + 5));
    for (SceneObject* p : find("Boot/Canvas/HUD/MoneyPopups")->children()) EXPECT_FALSE(p->activeSelf());
}

TEST_F(ShippedFeedback, ConfettiFallsWhenTheLevelIsCompletedAndGoesWithTheNextLevel) {
    start();
    // The pointer is used again after NextLevel, so the test relies on this Boot object outliving
    // the change of shop.
    SceneObject* confetti = find("Boot/Canvas/Feedback/Confetti");
    ASSERT_NE(confetti, nullptr);
    EXPECT_FALSE(confetti->activeInHierarchy());
    completeLevel();
    runFor(1.0);
    EXPECT_TRUE(confetti->activeInHierarchy());
    EXPECT_GT(quadsUnder(confetti), 20) << "pieces drawn over the interface";
    game::Managers::UIManager::Instance->NextLevel();
    runFor(4.0);
    EXPECT_FALSE(confetti->activeInHierarchy());
    EXPECT_EQ(quadsUnder(confetti), 0);
}

TEST_F(ShippedFeedback, AnUpgradePurchasePlaysAPooledSparkleAtItsButton) {
    start();
    // The balance lives both in the saved preference and in UIManager's score, so both are set and
    // agree before the purchase.
    prefs().setInt(PrefKeys::Score, 1000);
    game::Managers::UIManager::Instance->score = 1000;
    auto* station = get<UpgradeCharacterSystem>("CharacterUpgrade");
    ASSERT_NE(station, nullptr);
    station->SpeedUpgrade();
    auto& copies = PoolSystem::instance->poolDictionary["sparkle"];
    auto playing = std::count_if(copies.begin(), copies.end(), [](const Ref<SceneObject>& c) { return c->activeInHierarchy(); });
    EXPECT_EQ(playing, 1);
    runFor(0.2);
    // With one copy playing, the checks look for it at the back of the pool's list: the copy taken
    // last is expected there.
    EXPECT_GT(quadsUnder(copies.back().get()), 0);
    runFor(1.5);
    EXPECT_FALSE(copies.back()->activeInHierarchy()) << "back in its pool";

    // The next shop's pool serves its own stations.
    game::Managers::UIManager::Instance->NextLevel();
    runFor(1.0);
    ASSERT_EQ(rt().activeSceneIndex(), 3);
    get<UpgradeCharacterSystem>("CharacterUpgrade")->SpeedUpgrade();
    // The pool is looked up again through PoolSystem::instance, because the reference taken above
    // belongs to the first shop's pool.
    auto& next = PoolSystem::instance->poolDictionary["sparkle"];
    EXPECT_EQ(std::count_if(next.begin(), next.end(), [](const Ref<SceneObject>& c) { return c && c->activeInHierarchy(); }), 1);
}

TEST_F(ShippedFeedback, ABoughtZonePlaysThePooledSparkleWhereItIsSeen) {
    start();
    prefs().setInt(PrefKeys::Score, 5000);
    game::Managers::UIManager::Instance->score = 5000;
    SceneObject* zoneObj = find("ZoneEastWing");
    auto* zone = zoneObj->getComponent<BuyZone>();
    ASSERT_NE(zone, nullptr);
    find("Player")->setPosition(zoneObj->position());
    auto& copies = PoolSystem::instance->poolDictionary["sparkle"];
    auto playing = [&] {
        return std::count_if(copies.begin(), copies.end(), [](const Ref<SceneObject>& c) { return c->activeInHierarchy(); });
    };
    // At 60 steps a second this allows 20 s. The sparkle count is checked before each step, and
    // the loop ends on the very step that completes the purchase, so the count below is read
    // before the effect can finish.
    for (int i = 0; i < 60 * 20 && !zone->Bought(); ++i) {
        EXPECT_EQ(playing(), 0) << "nothing while paying";
        sim->step();
    }
    ASSERT_TRUE(zone->Bought());
    EXPECT_EQ(playing(), 1);
}

TEST_F(ShippedFeedback, TheTruckDeliversTwoPackagesEveryTwoMinutesOntoItsPile) {
    start();
    // At two packages per delivery and 120 s between deliveries, 130 s takes in two of them, hence
    // four packages.
    runFor(130);
    std::vector<SceneObject*> packages = named("Package");
    ASSERT_EQ(packages.size(), 4u);
    auto* pile = get<StackSystem>("Truck");
    std::vector<Vec3> cells;
    // Cells are local to the pile, so they go through its transform before being compared with
    // world positions. The match is exact, without a tolerance.
    for (int k = 0; k < 4; ++k) cells.push_back(pile->object().transformPoint(pile->CellPosition(k)));
    for (SceneObject* p : packages)
        EXPECT_NE(std::find(cells.begin(), cells.end(), p->position()), cells.end()) << "on a cell of the pile";
    // Cells count from 0, so with 0 to 3 filled the drop marker must wait at cell 4, the next free
    // one.
    EXPECT_EQ(pile->materialDropPos->position(), pile->object().transformPoint(pile->CellPosition(4)));
}

TEST_F(ShippedFeedback, TheSellersDoorOpensForThemAndClosesBehindThem) {
    // Sellers arrive regularly once the first money has been laid out.
    start([&] { prefs().setInt(PrefKeys::firstcustomer, 1); });
    auto* door = get<DoorOpener>("Doors/SellerDoor");
    ASSERT_NE(door, nullptr);
    SceneObject* left = door->leftDoor.get();
    SceneObject* right = door->rightDoor.get();
    // Gives up after 1200 steps, 20 s of game time. The condition is tested before stepping, so
    // one that already holds costs no time.
    auto stepUntil = [&](auto pred) {
        for (int i = 0; i < 60 * 20; ++i) {
            if (pred()) return true;
            sim->step();
        }
        return false;
    };
    for (int visit = 0; visit < 3; ++visit) {
        // Waiting for an empty doorway first makes the next wait catch a new arrival, not somebody
        // still standing inside from the previous visit.
        ASSERT_TRUE(stepUntil([&] { return door->insideCount() == 0; }));
        ASSERT_TRUE(stepUntil([&] { return door->insideCount() > 0; })) << "a seller comes in";
        runFor(0.25);
        // The open positions mean something only while somebody is still inside; otherwise the
        // doors could already be closing.
        ASSERT_GT(door->insideCount(), 0);
        EXPECT_EQ(left->position(), door->targetPosLeft);
        EXPECT_EQ(right->position(), door->targetPosRight);
        ASSERT_TRUE(stepUntil([&] { return door->insideCount() == 0; }));
        runFor(0.25);
        // Another seller may step in during the quarter second, which rightly keeps the door open,
        // so the shut position is checked only if the doorway is still empty.
        if (door->insideCount() == 0) {
            EXPECT_EQ(left->position(), door->targetPosLeftClose) << "shut behind them";
        }
    }
}

TEST_F(ShippedFeedback, StandingAtTheTrashCanThrowsTheCarriedStackIn) {
    start();
    SceneObject* player = find("Player");
    auto* stack = player->getComponent<PlayerStackController>();
    for (int i = 0; i < 3; ++i) {
        SceneObject* item = rt().createObject("Junk");
        // The items come out dirty, clean, dirty, so the can has to accept both kinds from one
        // stack.
        item->addComponent<ItemController>()->isDirty = i % 2 ? IsDirty::clean : IsDirty::dirty;
        item->setParent(stack->ActiveSlot(i), false);
        // Parenting to a slot only places the item; it must also be in stackedMaterials to be part
        // of the carried stack.
        stack->stackedMaterials.push_back(item);
    }
    auto* lid = find("TrashCan")->getComponent<Animator>();
    player->setPosition(find("TrashCan")->position());
    runFor(0.2);
    EXPECT_TRUE(lid->getBool("open"));
    runFor(1.0);
    EXPECT_EQ(stack->carriedCount(), 0);
    EXPECT_TRUE(named("Junk").empty());
    // Stepping away from the can is what lets the lid close.
    player->setPosition({0, 0, -2.5});
    runFor(0.5);
    EXPECT_FALSE(lid->getBool("open"));
}

}  // namespace
