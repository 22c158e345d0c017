/*
 * Boots a five-scene game and works its debug menu through button clicks. A click on the opener
 * shows the menu, hides the opener and fills the content with one button per scene; clicking one
 * of those loads its build index, and a scene load closes the menu again. Closing hides the old
 * buttons at once but removes them from the content later, so checks made in the same frame go
 * through liveButtons, while raw child counts wait for some frames.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/UIManager.h"
#include "debug/DebugController.h"
#include "debug/DebugSceneManagement.h"
#include "platform/ui/Button.h"
#include "platform/ui/TextLabel.h"
#include "tests/core/BootFixture.h"

using namespace sf;
using namespace sf::game;

namespace {

struct DebugFixture : testing::Test {
    test::BootWorld w{{.levels = 3, .isRandom = false, .poolSize = 1}};  // 5 scenes
    DebugSceneManagement* opener = nullptr;
    DebugController* controller = nullptr;
    SceneObject* menu = nullptr;
    SceneObject* content = nullptr;

    void SetUp() override {
        w.start();
        // Long enough for the loading screen to finish, so the tests start with a level open.
        w.runFor(3.2);
        opener = w.at("Boot/Canvas/Debug/Opener")->getComponent<DebugSceneManagement>();
        controller = w.at("Boot/Canvas/Debug")->getComponent<DebugController>();
        menu = w.at("Boot/Canvas/Debug/Menu");
        content = w.at("Boot/Canvas/Debug/Menu/Scroll/Content");
    }
    // Skips children that are hidden or waiting for destruction, since a closed menu's buttons can
    // still be in the content until a frame has run.
    std::vector<SceneObject*> liveButtons() const {
        std::vector<SceneObject*> out;
        for (SceneObject* c : content->children())
            if (c->activeSelf() && !c->destroyPending()) out.push_back(c);
        return out;
    }
    // The opener's Button, as the player's tap (or the input script's click) reaches it.
    bool tapOpener() { return opener->object().getComponent<Button>()->click(); }
};

}  // namespace

TEST_F(DebugFixture, OneButtonPerSceneLabelledFromOneLoadsItsBuildIndex) {
    ASSERT_TRUE(opener && controller);
    EXPECT_EQ(opener->debugController.get(), controller);  // found on a parent
    ASSERT_TRUE(tapOpener());
    EXPECT_TRUE(menu->activeSelf());
    EXPECT_FALSE(opener->object().activeSelf());
    auto buttons = liveButtons();
    ASSERT_EQ(buttons.size(), 5u);
    ASSERT_EQ(controller->items.size(), 5u);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(buttons[size_t(i)]->getComponentInChildren<TextLabel>(true)->text, "Level " + std::to_string(i + 1));

    // "Level 4" loads build index 3; the load closes the menu and the boot's counter follows.
    ASSERT_TRUE(buttons[3]->getComponent<Button>()->click());
    // The click requests the load; the scene index and the closed menu are checked after frames
    // have run.
    w.runFor(0.05);
    EXPECT_EQ(w.rt().activeSceneIndex(), 3);
    EXPECT_EQ(Managers::UIManager::Instance->currentLevel, 3);
    EXPECT_FALSE(menu->activeSelf());
    EXPECT_TRUE(opener->object().activeSelf());
    EXPECT_TRUE(content->children().empty());
    EXPECT_EQ(controller->items.size(), 5u);  // entries stay, reading as empty
    EXPECT_FALSE(controller->items[0]);
}

TEST_F(DebugFixture, ATapOpensButAnOpenerMovedFifteenUnitsDoesNothing) {
    struct Case {
        float moved;
        bool opens;
    } cases[] = {{0, true}, {14.9f, true}, {15, false}, {40, false}};
    for (const Case& c : cases) {
        SceneObject& o = opener->object();
        Vec3 home = o.position();
        PointerEvent down;
        opener->onPointerDown(down, {});  // the press notes where the opener stood
        // The factors 0.6 and 0.8 give an offset whose length is exactly the case's value: 15
        // becomes (9, 12). Both axes stay below 15 there, so the limit applies to the distance,
        // and it is exclusive, as 14.9 still opens.
        o.setPosition(home + Vec3(c.moved * 0.6f, c.moved * 0.8f, 0));
        tapOpener();
        EXPECT_EQ(menu->activeSelf(), c.opens) << c.moved;
        EXPECT_EQ(liveButtons().size(), c.opens ? 5u : 0u) << c.moved;
        // Runs for the cases that never opened as well, so closing a closed menu must do no harm.
        // It also brings the opener back for the next case.
        controller->CloseDebug();
        o.setPosition(home);
    }
}

TEST_F(DebugFixture, OpenCloseOpenShowsOneSetAndTheCloseButtonIsWiredByTheBoot) {
    tapOpener();
    Button* close = w.at("Boot/Canvas/Debug/Menu/Close/Button")->getComponent<Button>();
    ASSERT_TRUE(close->click());
    EXPECT_FALSE(menu->activeSelf());
    EXPECT_TRUE(liveButtons().empty());
    tapOpener();  // the same frame: the old set is gone from view already
    EXPECT_EQ(liveButtons().size(), 5u);
    w.runFor(0.05);
    // After some frames the first set has left the content, so the raw count equals the live one.
    EXPECT_EQ(content->childCount(), 5);
    // Opening appends to the list and closing does not shorten it: two openings of five scenes
    // leave ten entries, the first five for destroyed buttons.
    EXPECT_EQ(controller->items.size(), 10u);

    // Any scene load closes the menu, whoever asked for it.
    Managers::UIManager::Instance->RestartLevel();
    w.runFor(0.05);
    EXPECT_FALSE(menu->activeSelf());
    EXPECT_EQ(content->childCount(), 0);
}
