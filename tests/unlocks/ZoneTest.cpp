// Unlock zones on a small level behind the real boot scene: paying with its step table, the
// hold and drain of the hold bar, leaving, running out of money, overdraft, the unlocks of
// every kind, and what a restart on the same save restores.
#include <gtest/gtest.h>

#include <map>
#include <sstream>

#include <nlohmann/json.hpp>

#include "core/Events.h"
#include "platform/services/Tracking.h"
#include "player/PlayerStackController.h"
#include "platform/world/Collider.h"
#include "tests/unlocks/ZoneWorld.h"
#include "unlocks/AIAfterBought.h"
#include "unlocks/BuyAITrigger.h"
#include "unlocks/BuyExtraCarriage.h"
#include "unlocks/BuyMachines.h"
#include "unlocks/BuyPlaceTrigger.h"

using namespace sf;
using namespace sf::game;
using namespace sf::unlocktest;

namespace {

std::vector<nlohmann::json> traceOf(const std::string& text, const std::string& kind) {
    std::vector<nlohmann::json> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        auto j = nlohmann::json::parse(line);
        if (j["kind"] == kind) out.push_back(j);
    }
    return out;
}

int eventCount(const std::string& text, const std::string& name) {
    int n = 0;
    for (auto& j : traceOf(text, "event")) n += j["name"] == name;
    return n;
}

// Frames until the zone's object is switched off, at most `seconds`.
bool untilGone(ZoneWorld& w, const std::string& zone, double seconds) {
    for (int i = 0; i < int(seconds * 60); ++i) {
        if (!w.at(zone)->activeSelf()) return true;
        w.frames(1);
    }
    return !w.at(zone)->activeSelf();
}

}  // namespace

TEST(ZoneStepTable, StepsByRemainderForBothFamilies) {
    struct Case {
        int r, current, ceiling, step;
    };
    const Case cases[] = {
        {250, 1, 9999, 10}, {249, 1, 9999, 6}, {150, 1, 9999, 6}, {149, 6, 9999, 6}, {149, 1, 9999, 1},
        {51, 10, 9999, 10}, {50, 10, 9999, 1}, {0, 7, 9999, 1},   {9999, 1, 9999, 10}, {10000, 1, 9999, 1},
        {10000, 10, 9999, 10}, {999, 1, 999, 10}, {1000, 1, 999, 1}, {1000, 6, 999, 6},
    };
    for (const Case& c : cases)
        EXPECT_EQ(BuyZone::StepFor(c.r, c.current, c.ceiling), c.step) << "r=" << c.r << " current=" << c.current;
}

// A's full purchase: hold, ticks by the table, tracking, the room growing in, B revealed; then
// B, the last zone of the chain, completes the level through its event list.
TEST(Zones, ChainPurchasePaysByTheTableAndTheLastZoneCompletesTheLevel) {
    ZoneWorld w;
    w.start(1000);
    ASSERT_EQ(w.setupStatus, 0);
    auto* a = w.zone<BuyPlaceTrigger>("A");
    ASSERT_TRUE(a);
    EXPECT_FALSE(w.at("B")->getComponent<BoxCollider>()->enabled());
    EXPECT_FALSE(w.at("B/Label")->activeSelf());

    w.enter("A");
    w.runFor(0.5);
    EXPECT_EQ(w.balance(), 1000);  // still holding
    EXPECT_NEAR(a->waitBeforeBuySlider->value(), 50, 4);

    std::map<int, int> stepAt;  // remainder before a tick -> money taken by it
    int before = w.balance(), r = a->MoneyForBuy;
    for (int i = 0; i < 400 && a->MoneyForBuy > 0; ++i) {
        w.frames(1);
        if (w.balance() != before) {
            stepAt[r] = before - w.balance();
            EXPECT_EQ(before - w.balance(), r - a->MoneyForBuy);
            EXPECT_EQ(w.prefs().getInt("zoneAmfb"), a->MoneyForBuy);  // saved after the tick
            EXPECT_EQ(a->moneyTxt->text, std::to_string(a->MoneyForBuy));
            before = w.balance();
            r = a->MoneyForBuy;
        }
    }
    EXPECT_EQ(stepAt[300], 10);
    EXPECT_EQ(stepAt[250], 10);
    EXPECT_EQ(stepAt[150], 6);
    EXPECT_EQ(stepAt[144], 6);  // 51..149 keeps the step in force
    EXPECT_EQ(stepAt[48], 1);
    EXPECT_EQ(w.balance(), 700);
    EXPECT_FLOAT_EQ(a->slider->value(), 300);

    w.frames(1);  // the completion, one frame after the last tick
    EXPECT_TRUE(w.prefs().hasKey("zoneA"));
    EXPECT_FALSE(w.at("A/Label")->getComponent<Canvas>()->enabled());
    EXPECT_TRUE(w.at("Room")->activeSelf());
    auto track = traceOf(w.trace, "track");
    ASSERT_EQ(track.size(), 2u);
    EXPECT_EQ(track[0]["event"], "progression");
    EXPECT_EQ(track[0]["status"], "Start");
    EXPECT_EQ(track[0]["label1"], "Item Bought ");
    EXPECT_EQ(track[0]["label2"], "zoneA");
    EXPECT_EQ(track[0]["label3"], "0");
    EXPECT_EQ(track[0]["score"], 0);
    EXPECT_EQ(track[1]["event"], "resourceFlow");
    EXPECT_EQ(track[1]["flow"], "Sink");
    EXPECT_EQ(track[1]["currency"], "buying section...");
    EXPECT_EQ(track[1]["amount"], 0);
    EXPECT_EQ(track[1]["itemType"], "buyed name : zoneA");
    EXPECT_EQ(track[1]["itemId"], " : 0");

    w.runFor(0.8);
    EXPECT_NEAR(w.at("Room")->localScale().x, 1, 1e-5);  // bounced in over 0.75 s
    ASSERT_TRUE(untilGone(w, "A", 0.4));
    EXPECT_TRUE(w.at("B")->getComponent<BoxCollider>()->enabled());
    EXPECT_TRUE(w.at("B/Label")->activeSelf() && w.at("B/Bars")->activeSelf());

    const int level = w.prefs().getInt("Level");
    w.enter("B");
    ASSERT_TRUE(untilGone(w, "B", 5));
    EXPECT_EQ(w.balance(), 580);
    EXPECT_EQ(w.prefs().getInt("Level"), level + 1);
    EXPECT_EQ(eventCount(w.trace, "LevelCompletedEvent"), 1);
}

TEST(Zones, LeavingDuringTheHoldCostsNothingAndDrainsTheBar) {
    ZoneWorld w;
    w.start(500);
    auto* a = w.zone<BuyPlaceTrigger>("A");
    w.enter("A");
    w.runFor(0.6);
    const float held = a->waitBeforeBuySlider->value();
    EXPECT_GT(held, 50);
    w.leave();
    w.runFor(0.1);
    EXPECT_LT(a->waitBeforeBuySlider->value(), held);
    w.runFor(0.15);
    EXPECT_FLOAT_EQ(a->waitBeforeBuySlider->value(), 0);
    EXPECT_EQ(w.balance(), 500);
    // Entering again holds from 0.
    w.enter("A");
    w.runFor(0.5);
    EXPECT_NEAR(a->waitBeforeBuySlider->value(), 50, 4);
    EXPECT_EQ(w.balance(), 500);
}

TEST(Zones, LeavingWhilePayingStopsAtOnceAndKeepsWhatWasPaid) {
    ZoneWorld w;
    w.start(500);
    auto* a = w.zone<BuyPlaceTrigger>("A");
    w.enter("A");
    w.runFor(1.3);
    ASSERT_LT(a->MoneyForBuy, 300);
    w.leave();
    w.frames(2);  // the leave arrives at the next physics step
    const int paid = 500 - w.balance(), remainder = a->MoneyForBuy;
    w.runFor(1);
    EXPECT_EQ(500 - w.balance(), paid);
    EXPECT_EQ(a->MoneyForBuy, remainder);
    EXPECT_EQ(paid, 300 - remainder);
    EXPECT_FLOAT_EQ(a->slider->value(), float(paid));
    EXPECT_EQ(w.prefs().getInt("zoneAmfb"), remainder);
    EXPECT_FLOAT_EQ(a->waitBeforeBuySlider->value(), 0);
    EXPECT_FALSE(w.prefs().hasKey("zoneA"));
}

TEST(Zones, MoneyRunningOutStopsAfterTheTickThatFoundItGone) {
    ZoneWorld w;
    w.start(3);
    auto* a = w.zone<BuyPlaceTrigger>("A");
    w.enter("A");
    w.runFor(2);
    // The whole step of 10 is taken from 3; the next tick finds no money and stops.
    EXPECT_EQ(w.balance(), -7);
    EXPECT_EQ(a->MoneyForBuy, 290);
    EXPECT_EQ(w.prefs().getInt("zoneAmfb"), 290);
    EXPECT_FLOAT_EQ(a->waitBeforeBuySlider->value(), 0);  // drained while still standing in it
    EXPECT_FALSE(w.prefs().hasKey("zoneA"));
}

TEST(Zones, OverdraftOnTheLastStepEndsAtExactlyZero) {
    ZoneWorld w;
    w.start(40);
    w.enter("Big");  // price 100, designer step 100
    ASSERT_TRUE(untilGone(w, "Big", 3));
    EXPECT_EQ(w.balance(), 0);
    EXPECT_TRUE(w.prefs().hasKey("big"));
}

TEST(Zones, AFreeZoneStillNeedsMoneyToEnterAndTakesNone) {
    ZoneWorld w;
    w.start(0);
    w.enter("Free");
    w.runFor(2);
    EXPECT_FALSE(w.at("Deco")->activeSelf());
    EXPECT_FALSE(w.prefs().hasKey("free"));
    w.ui()->ScoreAddNumeric(10);
    w.leave();
    w.frames(2);
    w.enter("Free");
    w.runFor(1.1);
    EXPECT_TRUE(w.prefs().hasKey("free"));
    EXPECT_TRUE(w.at("Deco")->activeSelf());
    EXPECT_EQ(w.balance(), 10);
}

// Run one buys A and pays part of B; run two on the same save finds A's unlock replayed (the
// room, B revealed) and B's remainder, paid bar and label restored.
TEST(Zones, ARestartReplaysBoughtZonesAndRestoresAHalfPaidOne) {
    ZoneWorld w;
    w.start(1000);
    w.enter("A");
    ASSERT_TRUE(untilGone(w, "A", 8));
    w.enter("B");
    w.runFor(1.25);
    w.leave();
    w.frames(2);
    const int remainder = w.zone<BuyPlaceTrigger>("B")->MoneyForBuy;
    ASSERT_GT(remainder, 0);
    ASSERT_LT(remainder, 120);
    const int balance = w.balance();

    w.start();
    EXPECT_EQ(w.balance(), balance);
    EXPECT_FALSE(w.at("A")->activeSelf());  // replayed at load, gone after a second
    EXPECT_TRUE(w.at("Room")->activeSelf());
    EXPECT_NEAR(w.at("Room")->localScale().x, 1, 1e-5);
    EXPECT_TRUE(w.at("B")->getComponent<BoxCollider>()->enabled());
    auto* b = w.zone<BuyPlaceTrigger>("B");
    EXPECT_EQ(b->value, 120);
    EXPECT_EQ(b->MoneyForBuy, remainder);
    EXPECT_FLOAT_EQ(b->slider->value(), float(120 - remainder));
    EXPECT_EQ(b->moneyTxt->text, std::to_string(remainder));
    EXPECT_TRUE(traceOf(w.trace, "track").empty());  // a replay reports nothing
    w.enter("B");
    ASSERT_TRUE(untilGone(w, "B", 4));
    EXPECT_EQ(w.balance(), balance - remainder);
}

// The machine zone: no tracking calls; at a later start its unlock (and tut_event) runs once.
TEST(Zones, ABoughtMachineZoneReplaysItsUnlockOnceAtLoad) {
    ZoneWorld w;
    w.start(2000);
    w.enter("Mach");
    ASSERT_TRUE(untilGone(w, "Mach", 12));
    EXPECT_EQ(w.balance(), 800);
    EXPECT_TRUE(w.at("Machine2")->activeSelf());
    EXPECT_EQ(eventCount(w.trace, "EnginePartFinished"), 1);
    EXPECT_TRUE(traceOf(w.trace, "track").empty());

    w.start();
    EXPECT_TRUE(w.at("Machine2")->activeSelf());
    EXPECT_FALSE(w.at("Mach")->activeSelf());
    EXPECT_EQ(eventCount(w.trace, "EnginePartFinished"), 1);
}

// The pallet takes effect at the purchase: capacity, slots; at the next start the zone and the
// pallet on display are gone in the first frame.
TEST(Zones, BuyingThePalletChangesTheCarryStackAtOnce) {
    ZoneWorld w;
    w.start(100);
    auto* stack = w.at("Player")->getComponent<PlayerStackController>();
    ASSERT_EQ(stack->maxStackCount, 2);
    for (int i = 0; i < 2; ++i) {
        SceneObject* item = w.rt().createObject("Item" + std::to_string(i));
        item->setParent(stack->ActiveSlot(i));
        stack->stackedMaterials.emplace_back(item);
    }
    w.enter("Pallet");
    auto* zone = w.zone<BuyExtraCarriage>("Pallet");
    for (int i = 0; i < 200 && !w.prefs().hasKey("PaletSistemi"); ++i) w.frames(1);
    ASSERT_TRUE(w.prefs().hasKey("PaletSistemi"));
    EXPECT_EQ(zone->player.get(), w.at("Player"));
    EXPECT_EQ(stack->maxStackCount, 3);
    EXPECT_FALSE(w.at("PalletShown")->activeSelf());
    w.runFor(0.2);
    EXPECT_EQ(stack->stackedMaterials[1]->parent(), w.at("Player/P1"));
    ASSERT_TRUE(untilGone(w, "Pallet", 1.1));
    EXPECT_EQ(w.balance(), 50);

    w.start();
    EXPECT_FALSE(w.at("Pallet")->activeSelf());
    EXPECT_FALSE(w.at("PalletShown")->activeSelf());
    EXPECT_EQ(w.at("Player")->getComponent<PlayerStackController>()->maxStackCount, 3);
}

// Both ways of hiring: the stand-alone zone (no tracking) and a plain zone with AIAfterBought
// (tracking, and its next object activated as a whole).
TEST(Zones, HiringZonesBringTheirWorkersToLife) {
    ZoneWorld w;
    w.start(100);
    w.enter("Hire");
    for (int i = 0; i < 200 && !w.prefs().hasKey("hire"); ++i) w.frames(1);
    EXPECT_FALSE(w.at("Worker")->activeSelf());
    w.runFor(0.21);
    EXPECT_TRUE(w.at("Worker")->activeSelf());
    ASSERT_TRUE(untilGone(w, "Hire", 0.1));
    EXPECT_TRUE(traceOf(w.trace, "track").empty());

    w.enter("Hire2");
    ASSERT_TRUE(untilGone(w, "Hire2", 3));
    EXPECT_TRUE(w.at("Worker2")->activeSelf());
    EXPECT_TRUE(w.at("Deco2")->activeSelf());
    EXPECT_EQ(traceOf(w.trace, "track").size(), 2u);
    EXPECT_EQ(w.balance(), 100 - 20 - 30);

    w.start();
    w.runFor(0.3);
    EXPECT_TRUE(w.at("Worker")->activeSelf());
    EXPECT_TRUE(w.at("Worker2")->activeSelf());
}
