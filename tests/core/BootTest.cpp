#include <gtest/gtest.h>

#include <string>

#include "core/Events.h"
#include "core/HapticPulse.h"
#include "core/PoolSystem.h"
#include "core/UIManager.h"
#include "core/UISecondManager.h"
#include "platform/camera/AudioListener.h"
#include "platform/camera/Camera.h"
#include "platform/scene/Assert.h"
#include "platform/services/Haptics.h"
#include "platform/store/PreferenceStore.h"
#include "platform/ui/Image.h"
#include "platform/ui/Slider.h"
#include "platform/ui/TextLabel.h"
#include "tests/core/BootFixture.h"

using namespace sf;
using namespace sf::game;
using Managers::UIManager;

namespace {

std::string labelText(test::BootWorld& w, const char* path) {
    SceneObject* o = w.at(path);
    return o && o->getComponent<TextLabel>() ? o->getComponent<TextLabel>()->text : "<none>";
}

}  // namespace

TEST(Boot, FirstRunCreatesTheSaveLoadsLevelTwoAndGrantsTheStartingMoneyOnce) {
    test::BootWorld w;
    w.start("prefs.db");
    ASSERT_EQ(w.setupStatus, 0);
    PreferenceStore& p = w.sim->session().prefs();
    EXPECT_EQ(p.getInt("Level"), 2);
    EXPECT_EQ(p.getInt("LoopCount"), 0);
    EXPECT_EQ(p.getInt("Sound"), 1);
    EXPECT_EQ(p.getInt("Vibration"), 1);
    EXPECT_FALSE(p.hasKey("Score"));
    EXPECT_EQ(labelText(w, "Boot/Canvas/Level"), "Level 3");

    // The bar runs on time: half full after one second, while the level is already open
    // behind the loading screen.
    w.runFor(1.0);
    EXPECT_EQ(w.rt().activeSceneIndex(), 2);
    Slider* bar = w.at("Boot/Canvas/Loading/Bar")->getComponent<Slider>();
    EXPECT_FLOAT_EQ(bar->maxValue, 2.0f);
    EXPECT_NEAR(bar->value(), 1.0f, 0.05f);
    EXPECT_FALSE(p.hasKey("baslangicpara"));
    w.runFor(1.1);  // past 2 s: the bar is full and the money granted
    EXPECT_EQ(p.getInt("Score"), 75);
    EXPECT_TRUE(p.hasKey("baslangicpara"));
    EXPECT_EQ(labelText(w, "Boot/Canvas/Money"), "75");
    EXPECT_TRUE(w.at("Boot/Canvas/Loading")->activeSelf());
    w.runFor(1.0);  // one second later the loading screen goes
    EXPECT_FALSE(w.at("Boot/Canvas/Loading")->activeSelf());

    // Second start on the same save: nothing is granted again.
    w.start("prefs.db");
    w.runFor(3.5);
    EXPECT_EQ(w.sim->session().prefs().getInt("Score"), 75);
    EXPECT_EQ(labelText(w, "Boot/Canvas/Money"), "75");
}

TEST(Boot, ACounterPastTheLastSceneMapsIntoTheLoopingRangeInPlayOrder) {
    struct Case {
        int counter, n, loopStart;
        bool random;
        int expected;
    } cases[] = {
        {2, 4, 2, false, 2}, {3, 4, 2, false, 3},                       // the saved rule
        {4, 4, 2, false, 2}, {5, 4, 2, false, 3}, {6, 4, 2, false, 2},  // was 0 (boot), 1, 2
        {5, 5, 2, false, 2}, {7, 5, 2, false, 4}, {8, 5, 2, false, 2},  // n = 5: 0, 2, 3 before
        {7, 5, 2, true, 2},                                             // random keeps 7 % 5 = 2
        {5, 5, 2, true, 2},                                             // random, 5 % 5 = boot: mapped
        {9, 4, 3, false, 3},                                            // a one-scene loop
        {1, 4, 2, false, 1},                                            // below the loop: as saved
        // From a damaged save: the boot itself or no scene at all maps as a wrapped counter.
        {0, 4, 2, false, 2}, {-1, 4, 2, false, 3}, {-2, 4, 2, false, 2},
        {INT32_MIN, 4, 2, false, 2}, {INT32_MAX, 4, 2, false, 3}, {0, 4, 2, true, 2},
    };
    for (const Case& c : cases)
        EXPECT_EQ(UIManager::levelSceneFor(c.counter, c.n, c.loopStart, c.random), c.expected)
            << c.counter << " of " << c.n << " from " << c.loopStart;

    // End to end: a save that has wrapped never boots into the boot scene.
    test::BootWorld w;  // 4 scenes, loop from 2
    w.start("prefs.db");
    w.sim->session().prefs().setInt("Level", 4);
    w.start("prefs.db");
    w.runFor(0.1);
    EXPECT_EQ(w.rt().activeSceneIndex(), 2);
    EXPECT_EQ(labelText(w, "Boot/Canvas/Level"), "Level 5");
}

// Counters and the balance from a save the game never wrote: the boot never opens itself, the
// label and the next level do not overflow, and the wallet holds at the int32 limits.
TEST(Boot, SaveValuesOutsideWhatTheGameCountsAreReadThroughItsRange) {
    struct Case {
        int32_t level;
        int scene;
        const char* label;
    } cases[] = {{-1, 3, "Level 0"}, {0, 2, "Level 1"}, {INT32_MIN, 2, "Level -999999999"},
                 {INT32_MAX, 2, "Level 1000000001"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        test::BootWorld w;  // 4 scenes, loop from 2
        w.start("prefs.db");
        w.sim->session().prefs().setInt("Level", c.level);
        w.sim->session().prefs().setInt("Score", INT32_MAX - 5);
        w.start("prefs.db");
        w.runFor(3.2);
        EXPECT_EQ(w.rt().activeSceneIndex(), c.scene);
        EXPECT_EQ(labelText(w, "Boot/Canvas/Level"), c.label);
        UISecondManager* wallet = UISecondManager::instance.get();
        ASSERT_NE(wallet, nullptr);
        wallet->ScoreAdd(10);
        EXPECT_EQ(wallet->ScoreCheck(), INT32_MAX);
        UIManager::Instance->LevelCompleted();
        EXPECT_LE(w.sim->session().prefs().getInt("Level"), UIManager::kMaxLevelCounter);
        w.sim->session().prefs().setInt("Score", INT32_MIN + 5);
        UIManager::Instance->score = INT32_MIN + 5;
        wallet->ScoreAdd(-10);
        EXPECT_EQ(wallet->ScoreCheck(), INT32_MIN);
    }
}

TEST(Wallet, IncomeIsMultipliedSpendingIsExactAndTheStoreIsTheTruth) {
    test::BootWorld w;
    w.start();
    w.runFor(3.2);
    UISecondManager* wallet = UISecondManager::instance.get();
    ASSERT_NE(wallet, nullptr);
    ASSERT_EQ(wallet->ScoreCheck(), 75);
    wallet->ScoreAdd(10);
    EXPECT_EQ(wallet->ScoreCheck(), 125);
    wallet->ScoreAdd(-50);
    EXPECT_EQ(wallet->ScoreCheck(), 75);
    wallet->ScoreAdd(-100);  // no floor
    EXPECT_EQ(wallet->ScoreCheck(), -25);
    EXPECT_EQ(labelText(w, "Boot/Canvas/Money"), "-25");
    wallet->ScoreAdd(0);
    EXPECT_EQ(wallet->ScoreCheck(), -25);
    // ScoreCheck reads the store, not a copy.
    w.sim->session().prefs().setInt("Score", 999);
    EXPECT_EQ(wallet->ScoreCheck(), 999);
    UIManager::Instance->ScoreAddNumeric(1);  // no multiplier; UIManager's balance was -25
    EXPECT_EQ(wallet->ScoreCheck(), -24);
}

TEST(Wallet, ALevelSceneOpenedWithoutTheBootSceneChangesNothing) {
    test::BootWorld w;
    w.start("prefs.db");
    w.sim->session().prefs().setInt("Score", 40);
    w.start("prefs.db", /*scene=*/2);
    w.runFor(0.1);
    EXPECT_FALSE(UIManager::Instance);
    UISecondManager* wallet = UISecondManager::instance.get();
    ASSERT_NE(wallet, nullptr);
    wallet->ScoreAdd(10);
    wallet->ScoreAdd(-30);
    EXPECT_EQ(wallet->ScoreCheck(), 40);
}

TEST(Wallet, SpawnMoneyFliesAPooledLabelAndReturnsItOrShowsNothingWithoutACopy) {
    test::BootWorld w({.levels = 2, .isRandom = false, .poolSize = 1});
    w.start();
    w.runFor(3.2);
    UISecondManager* m = UISecondManager::instance.get();
    ASSERT_NE(m, nullptr);
    int before = m->ScoreCheck();
    m->SpawnMoney(25);
    SceneObject* from = w.at("LevelCanvas/From");
    ASSERT_EQ(from->childCount(), 1);
    SceneObject* label = from->child(0);
    EXPECT_EQ(label->getComponent<TextLabel>()->text, "-25");
    EXPECT_EQ(label->localScale(), Vec3(0, 0, 0));

    // The pool's one copy is in use: a second request shows nothing and changes nothing.
    size_t objects = w.rt().objectCount();
    m->SpawnMoney(7);
    EXPECT_EQ(w.rt().objectCount(), objects);
    EXPECT_EQ(label->getComponent<TextLabel>()->text, "-25");

    w.runFor(0.5);
    EXPECT_NEAR(label->localScale().x, 1.5f, 0.05f);
    w.runFor(1.1);
    EXPECT_FALSE(label->activeSelf());  // back in its pool
    EXPECT_EQ(label->localScale(), Vec3(0, 0, 0));
    EXPECT_EQ(label->getComponent<TextLabel>()->color, Color(1, 0, 0, 1));
    EXPECT_EQ(m->ScoreCheck(), before + 1);  // the numeric +1, no multiplier
}

TEST(LevelFlow, CompleteAdvancesTheCounterAndNextWrapsToTheLoopStart) {
    test::BootWorld w({.levels = 2, .isRandom = true, .poolSize = 1});  // scenes 0..3, loop from 2
    w.start();
    w.runFor(3.2);
    UIManager& ui = *UIManager::Instance;
    PreferenceStore& p = w.sim->session().prefs();
    ASSERT_EQ(w.rt().activeSceneIndex(), 2);

    ui.LevelCompleted();
    EXPECT_EQ(p.getInt("Level"), 3);
    EXPECT_TRUE(ui._randomHappening);
    // The panel grows in from its last child.
    SceneObject* panel = w.at("Boot/Canvas/Completed");
    w.runFor(0.45);
    EXPECT_GT(panel->child(1)->localScale().x, 0.f);
    EXPECT_EQ(panel->child(0)->localScale().x, 0.f);
    w.runFor(0.5);
    EXPECT_EQ(panel->child(0)->localScale(), Vec3(1, 1, 1));

    ui.NextLevel();  // 2 -> 3, in order: no wrap yet
    w.runFor(0.1);
    EXPECT_EQ(w.rt().activeSceneIndex(), 3);
    EXPECT_EQ(p.getInt("LoopCount"), 0);
    EXPECT_EQ(labelText(w, "Boot/Canvas/Level"), "Level 4");
    w.runFor(0.8);
    EXPECT_EQ(panel->child(0)->localScale(), Vec3(0, 0, 0));  // hidden again across the load

    ui.NextLevel();  // the last scene: back to the loop start, counted, even with isRandom
    w.runFor(0.1);
    EXPECT_EQ(w.rt().activeSceneIndex(), 2);
    EXPECT_EQ(p.getInt("LoopCount"), 1);

    // After a wrap, random picks differ from the open scene (two scenes in the range).
    for (int i = 0; i < 6; ++i) {
        int open = w.rt().activeSceneIndex();
        ui.NextLevel();
        w.runFor(0.05);
        int now = w.rt().activeSceneIndex();
        if (open == 3) EXPECT_EQ(now, 2);  // the last scene always wraps
        else EXPECT_EQ(now, 3);
    }

    ui.RestartLevel();
    int open = w.rt().activeSceneIndex();
    w.runFor(0.05);
    EXPECT_EQ(w.rt().activeSceneIndex(), open);

    ui.LevelFailed();
    w.runFor(0.6);
    EXPECT_EQ(w.at("Boot/Canvas/Failed")->child(1)->localScale(), Vec3(1, 1, 1));
}

TEST(LevelFlow, RandomNextFromTheMiddleOfALongerRangeNeverRepeatsTheOpenScene) {
    test::BootWorld w({.levels = 4, .isRandom = true, .poolSize = 1});  // scenes 2..5 loop
    w.start();
    w.runFor(3.2);
    UIManager& ui = *UIManager::Instance;
    ui.loopCount = 1;
    for (int i = 0; i < 30; ++i) {
        int open = w.rt().activeSceneIndex();
        ui.NextLevel();
        w.runFor(0.02);
        int now = w.rt().activeSceneIndex();
        EXPECT_NE(now, open);
        EXPECT_GE(now, 2);
        EXPECT_LT(now, 6);
    }
}

TEST(Settings, SoundTogglesTheListenerAndVibrationGatesEveryPulse) {
    test::BootWorld w;
    w.start("prefs.db");
    w.runFor(3.2);
    UIManager& ui = *UIManager::Instance;
    PreferenceStore& p = w.sim->session().prefs();
    AudioListener* listener = Camera::main(w.rt())->object().getComponent<AudioListener>();
    Image* sound = w.at("Boot/Canvas/Sound")->getComponent<Image>();
    EXPECT_EQ(sound->sprite, "on.png");

    ui.DisableOrEnableSound();
    EXPECT_FALSE(listener->enabled());
    EXPECT_EQ(p.getInt("Sound"), 0);
    EXPECT_EQ(sound->sprite, "off.png");
    ui.DisableOrEnableSound();
    EXPECT_TRUE(listener->enabled());
    EXPECT_EQ(p.getInt("Sound"), 1);
    EXPECT_EQ(sound->sprite, "on.png");

    Haptics& h = Haptics::of(w.rt());
    EXPECT_TRUE(HapticPulse(w.rt(), 10));
    ui.DisableOrEnableVibration();
    EXPECT_EQ(p.getInt("Vibration"), 0);
    EXPECT_EQ(w.at("Boot/Canvas/Vibration")->getComponent<Image>()->sprite, "voff.png");
    EXPECT_FALSE(HapticPulse(w.rt(), 50));
    EXPECT_EQ(h.pulseCount(), 1);

    // A sound setting that is off reaches the listener of every scene opened later, and a
    // level opened alone reads the saved vibration setting.
    ui.DisableOrEnableSound();
    ui.NextLevel();
    w.runFor(0.1);
    EXPECT_FALSE(Camera::main(w.rt())->object().getComponent<AudioListener>()->enabled());
    w.start("prefs.db", /*scene=*/2);
    EXPECT_FALSE(HapticPulse(w.rt(), 5));
    EXPECT_EQ(Haptics::of(w.rt()).pulseCount(), 0);
}

TEST(Boot, ASecondBootSceneRemovesItselfAndTheFirstKeepsPlaying) {
    test::BootWorld w;
    setLogEnabled(true);
    w.start();
    // The game singleton set the frame-rate policy and silenced the log when it was created.
    EXPECT_FALSE(w.rt().vSync());
    EXPECT_EQ(w.rt().targetFrameRate(), 60);
    EXPECT_FALSE(logEnabled());
    w.runFor(3.2);
    UIManager* first = UIManager::Instance.get();
    GameManager* game = GameManager::Instance.get();
    ASSERT_NE(game, nullptr);
    first->ScoreAdd(1);
    w.rt().loadScene(0);
    w.runFor(0.1);
    EXPECT_EQ(UIManager::Instance.get(), first);
    EXPECT_EQ(GameManager::Instance.get(), game);
    int games = 0;
    w.rt().forEachObject([&](SceneObject& o) {
        if (o.getComponent<GameManager>() && !o.destroyPending()) ++games;
    });
    EXPECT_EQ(games, 1);
    int boots = 0;
    for (SceneObject* r : w.rt().roots())
        if (r->name() == "Boot" && !r->destroyPending()) ++boots;
    EXPECT_EQ(boots, 1);
    // Still the one subscriber: a raise adds once.
    int before = first->score;
    Events::ScoreAdded.raise(2);
    EXPECT_EQ(first->score, before + 10);
}
