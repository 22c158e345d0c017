// The character upgrade station in the first shop: its panel, prices, refusals, the top level
// and the effect on the player's speed and carry capacity.
#include <gtest/gtest.h>

#include <string>

#include "core/PrefKeys.h"
#include "core/PriceButtonLook.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Image.h"
#include "player/PlayerFeedback.h"
#include "player/PlayerMovement.h"
#include "player/PlayerStackController.h"
#include "player/UpgradeCharacterSystem.h"
#include "tests/support/AllocationCounter.h"
#include "tests/support/ShippedShop.h"

using namespace sf;
using namespace sf::game;

namespace {

struct CharacterStation : test::ShippedShop {
    UpgradeCharacterSystem* station() { return rt().findFirst<UpgradeCharacterSystem>(); }
    // The two lines by their price labels; each label's parent carries the line's button.
    TextLabel* price(bool speed) { return (speed ? station()->moneyTxtSpeed : station()->moneyTxtCapasity).get(); }
    Slider* bar(bool speed) { return (speed ? station()->sliderSpeed : station()->sliderCapacity).get(); }
    Button* button(bool speed) { return price(speed)->object().parent()->getComponent<Button>(); }
    bool panelOpen() { return station()->uiOpen->activeInHierarchy(); }
    void enter() {
        placePlayer(station()->object().position());
        frames(3);
        ASSERT_TRUE(panelOpen());
    }
    // A press as the player gives it: through the button, false when it takes no presses.
    bool press(bool speed) {
        bool taken = button(speed)->click();
        frames(1);
        return taken;
    }
    bool greyed(bool speed) {
        return button(speed)->targetGraphic->color == PriceButtonLook::kGrey;
    }
};

TEST_F(CharacterStation, ThePanelOpensOnlyWhileThePlayerStandsInIt) {
    open();
    frames(2);
    EXPECT_FALSE(panelOpen());
    EXPECT_EQ(price(true)->text, "50");
    EXPECT_EQ(price(false)->text, "50");
    EXPECT_TRUE(prefs().hasKey(PrefKeys::maxCollectedLevel));  // created on the first frame
    enter();
    placePlayer(station()->object().position() + Vec3{4, 0, 0});
    frames(3);
    EXPECT_FALSE(panelOpen());
}

TEST_F(CharacterStation, A49BalanceIsRefusedAnd50BuysTheFirstSpeedLevel) {
    open();
    enter();
    setBalance(49);
    frames(1);
    EXPECT_TRUE(greyed(true));
    EXPECT_TRUE(press(true));  // greyed, yet it takes the press: the purchase is refused
    EXPECT_EQ(balance(), 49);
    EXPECT_FALSE(prefs().hasKey(PrefKeys::upgradeSpeed));
    EXPECT_EQ(price(true)->text, "50");

    setBalance(50);
    frames(1);
    EXPECT_FALSE(greyed(true));
    press(true);
    EXPECT_EQ(balance(), 0);
    EXPECT_FLOAT_EQ(prefs().getFloat(PrefKeys::upgradeSpeed), 1.0f);
    EXPECT_FLOAT_EQ(prefs().getFloat(PrefKeys::speedUpgrade), 0.25f);
    EXPECT_FLOAT_EQ(rt().findFirst<PlayerMovement>()->upgrade_speed, 0.25f);
    EXPECT_EQ(price(true)->text, "100");
    EXPECT_FLOAT_EQ(bar(true)->value(), 1);
    EXPECT_TRUE(greyed(true));  // nothing left for the next level
}

// A finger on the price, as in the window: the press goes through the interface to the line's
// button (the labels and the coin over it take no presses).
TEST_F(CharacterStation, ATapOnThePriceBuys) {
    open();
    enter();
    setBalance(60);
    CanvasRect r;
    ASSERT_TRUE(price(false)->object().getComponent<RectTransform>()->canvasRect(r));
    Canvas* canvas = station()->uiOpen->getComponentInParent<Canvas>();
    const Vec2 at = canvas->canvasToScreen((r.min + r.max) * 0.5f);
    rt().input().pointerEvents.push_back({PointerPhase::Down, at, 0});
    frames(1);
    rt().input().pointerEvents.push_back({PointerPhase::Up, at, 0});
    frames(1);
    EXPECT_EQ(balance(), 10);
    EXPECT_EQ(prefs().getInt(PrefKeys::maxCollectedLevel), 1);
}

// While the panel is open the station reads the levels and the balance every frame, off the heap.
TEST_F(CharacterStation, AnOpenPanelsFrameAllocatesNothing) {
    open();
    enter();
    setBalance(100);
    station()->onFrame();
    const long before = test::allocationCount();
    for (int i = 0; i < 10; ++i) station()->onFrame();
    EXPECT_EQ(test::allocationCount(), before);
}

// Both lines: four purchases cost 1150, then "MAX" and a button that takes no presses, and
// the same again after the game is started anew on that save.
struct CharacterTopLevel : CharacterStation, testing::WithParamInterface<bool> {};

TEST_P(CharacterTopLevel, AfterTheFourthLevelMaxAndADisabledButtonAlsoAfterARestart) {
    const bool speed = GetParam();
    open();
    enter();
    setBalance(1200);
    for (int i = 0; i < 4; ++i) press(speed);
    EXPECT_EQ(balance(), 50);
    EXPECT_EQ(price(speed)->text, "MAX");
    EXPECT_FALSE(button(speed)->interactable);
    EXPECT_TRUE(greyed(speed));
    EXPECT_FALSE(press(speed));
    EXPECT_EQ(balance(), 50);
    EXPECT_EQ(price(!speed)->text, "50");  // the other line is untouched
    if (speed) {
        EXPECT_FLOAT_EQ(prefs().getFloat(PrefKeys::speedUpgrade), 1.0f);
    } else {
        EXPECT_EQ(prefs().getInt(PrefKeys::maxCollected), 4);
    }

    restart();
    frames(2);
    EXPECT_EQ(price(speed)->text, "MAX");
    EXPECT_FALSE(button(speed)->interactable);
    EXPECT_FLOAT_EQ(bar(speed)->value(), 4);
    EXPECT_EQ(price(!speed)->text, "50");
    EXPECT_FLOAT_EQ(bar(!speed)->value(), 0);
    EXPECT_EQ(rt().findFirst<PlayerStackController>()->maxStackCount, speed ? 5 : 9);
    EXPECT_FLOAT_EQ(rt().findFirst<PlayerMovement>()->upgrade_speed, speed ? 1.0f : 0.0f);
}

INSTANTIATE_TEST_SUITE_P(Lines, CharacterTopLevel, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& p) { return p.param ? "Speed" : "Capacity"; });

TEST_F(CharacterStation, ThreeCapacityLevelsRaiseTheCapacityFrom5To8WhileCarrying) {
    open();
    enter();
    PlayerStackController* stack = rt().findFirst<PlayerStackController>();
    ASSERT_EQ(stack->maxStackCount, 5);
    for (int i = 0; i < 5; ++i) stack->stackedMaterials.push_back(rt().createObject("Carried"));
    stack->CheckMax();
    SceneObject* fullSign = PlayerFeedback::FullStackIndicator();
    ASSERT_NE(fullSign, nullptr);
    EXPECT_TRUE(fullSign->activeSelf());
    setBalance(400);
    for (int i = 0; i < 3; ++i) press(false);
    EXPECT_EQ(balance(), 0);  // 50 + 100 + 250
    EXPECT_EQ(stack->maxStackCount, 8);
    EXPECT_EQ(stack->carriedCount(), 5);
    EXPECT_FALSE(fullSign->activeSelf());  // room for three more, shown at once
    EXPECT_EQ(prefs().getInt(PrefKeys::maxCollectedLevel), 3);
    EXPECT_EQ(prefs().getInt(PrefKeys::maxCollected), 3);
    EXPECT_EQ(price(false)->text, "750");
}

}  // namespace
