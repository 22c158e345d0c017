// The prize panel of the boot interface on the shipped game: the fill per completed level and
// its save, the claim, the order of prizes and the panel leaving after the last one.
#include <filesystem>
#include <string>

#include "core/PrefKeys.h"
#include "guidance/PrizeSpritesManager.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Slider.h"
#include "platform/ui/TextLabel.h"
#include "tests/guidance/ShippedGame.h"

using namespace sf;
using namespace sf::game;
using namespace sf::test;

namespace {

constexpr const char* kPanel = "Boot/Canvas/LevelCompleted/PrizePanel";
constexpr const char* kButton = "Boot/Canvas/LevelCompleted/Footer/NextButton";
constexpr float kCount = 1.5f + 1.0f + 0.1f;  // wait, count-up and a few frames

class Prize : public ShippedGame {
protected:
    PrizeSpritesManager* panel() { return get<PrizeSpritesManager>(kPanel); }
    std::string shownText() { return panel()->percentageText->text; }
    std::string buttonPicture() { return get<Image>(kButton)->sprite; }
    float storedPercentage() { return prefs().getFloat(PrefKeys::PrizeSpritePercentage); }
    int32_t storedOrder() { return prefs().getInt(PrefKeys::PrizeSpriteOrder); }
    int32_t balance() { return game::Managers::UIManager::Instance->score; }
    // An earlier run's progress, written to the save before the next start.
    void saveProgress(int32_t order, float percentage) {
        sim.reset();
        auto store = PreferenceStore::openFile(dir.at("prefs.db"), nullptr);
        store->setInt(PrefKeys::PrizeSpriteOrder, order);
        store->setFloat(PrefKeys::PrizeSpritePercentage, percentage);
    }
};

const std::string kClaim = "sprites/guidance/button_claim.png";
const std::string kNext = "sprites/guidance/button_next.png";

}  // namespace

TEST_F(Prize, FreshInstallShowsTheFirstPrizeAtZero) {
    start();
    EXPECT_TRUE(prefs().hasKey(PrefKeys::PrizeSpriteOrder));
    EXPECT_TRUE(prefs().hasKey(PrefKeys::PrizeSpritePercentage));
    EXPECT_EQ(storedOrder(), 0);
    EXPECT_EQ(storedPercentage(), 0.0f);
    EXPECT_EQ(shownText(), "0%");
    EXPECT_EQ(panel()->sliderBackground->sprite, "sprites/guidance/prize_teddy_masked.png");
    EXPECT_EQ(panel()->fillImage->sprite, "sprites/guidance/prize_teddy.png");
    EXPECT_EQ(panel()->fillImage->fillAmount, 0.0f);
    // The fill area is sized like the silhouette at its native size.
    EXPECT_EQ(panel()->fillArea->sizeDelta, Vec2(340, 340));
}

TEST_F(Prize, FourCompletionsFillThePrizeAndTheClaimPaysOnce) {
    start();
    Button* next = get<Button>(kButton);
    const char* shown[] = {"25%", "50%", "75%"};
    for (int level = 0; level < 3; ++level) {
        SCOPED_TRACE(level);
        completeLevel();
        EXPECT_EQ(buttonPicture(), kNext);
        EXPECT_EQ(find(kButton)->localScale(), Vec3(0, 0, 0));
        runFor(1.45);
        EXPECT_EQ(shownText(), std::to_string(25 * level) + "%") << "the count starts after 1.5 s";
        runFor(kCount - 1.45f);
        EXPECT_EQ(shownText(), shown[level]);
        EXPECT_EQ(storedPercentage(), 25.0f * float(level + 1));
        EXPECT_EQ(next->runtimeListenerCount(), 0u) << "nothing to claim yet";
        runFor(0.5);
        EXPECT_EQ(find(kButton)->localScale(), Vec3(1.7f, 1.7f, 1.7f));
        EXPECT_TRUE(panel()->light->enabled());
    }
    completeLevel();
    EXPECT_EQ(buttonPicture(), kClaim) << "this level completes the prize";
    runFor(kCount);
    EXPECT_EQ(shownText(), "100%");
    EXPECT_FLOAT_EQ(panel()->fillImage->fillAmount, 1);
    EXPECT_EQ(storedOrder(), 1);
    EXPECT_EQ(storedPercentage(), 0.0f);
    EXPECT_EQ(panel()->prizeSpritesOrder, 1);
    ASSERT_EQ(next->runtimeListenerCount(), 1u);

    const int32_t before = balance();
    runFor(0.5);
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(next->click() || i > 0);
        runFor(0.1);
    }
    runFor(1.0);  // the notes fly from the button to the money label
    EXPECT_EQ(balance(), before + 40 * 5) << "the teddy pays 40, multiplied, once";
    EXPECT_EQ(next->runtimeListenerCount(), 0u);

    // The next completion shows the second prize from 0.
    runFor(2.0);
    completeLevel();
    EXPECT_EQ(panel()->sliderBackground->sprite, "sprites/guidance/prize_lamp_masked.png");
    runFor(kCount);
    EXPECT_EQ(shownText(), "25%");
}

TEST_F(Prize, CompletionIsSavedWhenTheCountStarts) {
    // Stopped during the count (every set is committed at once, so this is a kill), the next
    // start finds the completion counted: a quarter, and the prize won on the fourth.
    struct Case {
        float before;
        int32_t order;
        float after;
    };
    for (Case c : {Case{0, 0, 25}, Case{50, 0, 75}, Case{75, 1, 0}}) {
        SCOPED_TRACE(c.before);
        saveProgress(0, c.before);
        start();
        completeLevel();
        runFor(1.8);  // inside the count
        sim.reset();
        start();
        EXPECT_EQ(storedOrder(), c.order);
        EXPECT_EQ(storedPercentage(), c.after);
        EXPECT_EQ(panel()->prizeSpritesOrder, c.order);
        EXPECT_EQ(shownText(), std::to_string(int(c.after)) + "%");
        sim.reset();
        std::filesystem::remove(dir.at("prefs.db"));
    }
}

TEST_F(Prize, AWonPrizeNotYetClaimedIsOfferedAgainAfterARestart) {
    struct Case {
        const char* name;
        float stopAfter;  // seconds after the completion
    };
    // Closed during the winning count, and closed on the panel without pressing the button.
    for (Case c : {Case{"during the count", 1.8f}, Case{"before the claim", kCount + 0.5f}}) {
        SCOPED_TRACE(c.name);
        saveProgress(0, 75);
        start();
        completeLevel();
        runFor(c.stopAfter);
        EXPECT_EQ(prefs().getInt(PrefKeys::PrizeSpriteClaim), 1);
        sim.reset();
        start();
        Button* next = get<Button>(kButton);
        EXPECT_EQ(buttonPicture(), kClaim);
        EXPECT_EQ(next->runtimeListenerCount(), 1u);
        completeLevel();
        runFor(kCount + 0.5f);
        EXPECT_EQ(buttonPicture(), kClaim);
        const int32_t before = balance();
        EXPECT_TRUE(next->click());
        runFor(1.1);  // the notes fly from the button to the money label
        EXPECT_EQ(balance(), before + 40 * 5);
        EXPECT_EQ(prefs().getInt(PrefKeys::PrizeSpriteClaim), 0);
        sim.reset();
        start();
        EXPECT_EQ(get<Button>(kButton)->runtimeListenerCount(), 0u) << "paid once";
        sim.reset();
        std::filesystem::remove(dir.at("prefs.db"));
    }
}

TEST_F(Prize, PrizesAreOfferedInAscendingOrder) {
    start([&] {
        auto& list = panel()->prizeSprites;  // teddy, lamp, bicycle listed as 3, 1, 2
        list.resize(3);
        list[0].order = 3;
        list[1].order = 1;
        list[2].order = 2;
    });
    const char* expected[] = {"lamp", "bicycle", "teddy"};
    for (int prize = 0; prize < 3; ++prize) {
        SCOPED_TRACE(prize);
        panel()->percentage = 75;  // as if three levels were done
        completeLevel();           // shows the current prize and wins it
        EXPECT_EQ(panel()->sliderBackground->sprite,
                  std::string("sprites/guidance/prize_") + expected[prize] + "_masked.png");
        runFor(kCount);
    }
    EXPECT_TRUE(panel()->destroyAfterLoad);
}

TEST_F(Prize, PanelLeavesAfterTheLastPrizeAndStaysAway) {
    saveProgress(3, 75);
    start();
    completeLevel();
    runFor(kCount);
    EXPECT_TRUE(panel()->destroyAfterLoad);
    EXPECT_EQ(storedOrder(), 4);
    EXPECT_TRUE(find(kPanel)->activeSelf()) << "until the next scene load";
    const int32_t before = balance();
    ASSERT_TRUE(get<Button>(kButton)->click());  // claims the sofa and opens the next shop
    runFor(0.5);
    EXPECT_TRUE(find(kPanel)->activeSelf());
    runFor(0.6);
    EXPECT_FALSE(find(kPanel)->activeSelf());
    EXPECT_EQ(buttonPicture(), kNext) << "no claim is offered once the panel is gone";
    EXPECT_EQ(balance(), before + 100 * 5) << "the sofa's notes have arrived";

    sim.reset();
    start();
    EXPECT_FALSE(find(kPanel)->activeSelf());
    // The level panel still has its button; a completion changes nothing of the prizes.
    completeLevel();
    runFor(kCount);
    EXPECT_EQ(storedOrder(), 4);
    EXPECT_EQ(find(kButton)->localScale(), Vec3(1.7f, 1.7f, 1.7f));
}

TEST_F(Prize, EmptyPrizeListTakesThePanelAway) {
    start([&] { panel()->prizeSprites.clear(); });
    EXPECT_FALSE(find(kPanel)->activeSelf());
    completeLevel();
    runFor(kCount);
    EXPECT_EQ(storedPercentage(), 0.0f);
}

TEST(PrizeRules, PercentRoundsHalvesToEven) {
    const std::pair<float, const char*> cases[] = {{0, "0%"}, {24.4f, "24%"}, {24.5f, "24%"}, {25.5f, "26%"},
                                                   {99.6f, "100%"}};
    for (auto [v, text] : cases) EXPECT_EQ(PrizeSpritesManager::percentText(v), text) << v;
}
