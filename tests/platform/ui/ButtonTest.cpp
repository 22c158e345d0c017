/*
 * Checks how a button turns a click into calls, whether the click comes from code, from a tap or
 * from an input script. The fixture wires one designer call to a counter, so `counter->hits` tells
 * how many clicks really went through, while a string built by the runtime listeners tells which
 * of them ran and in what order. Clicks that are refused must leave both untouched.
 */
#include "platform/sim/InputScript.h"
#include "tests/platform/ui/UiTestSupport.h"

namespace sf::test {
namespace {

// Places one button on a panel and wires it to the Hit operation of a separate Counter object, as
// saved content would.
struct ButtonTest : UiFixture {
    ClickCounter* counter = nullptr;
    Button* btn = nullptr;
    ButtonTest() {
        SceneObject* root = canvas();
        SceneObject* panelObj = element("Panel", root, {800, 800});
        btn = button("Button", panelObj, {200, 100});
        counter = rt.createObject("Counter")->addComponent<ClickCounter>();
        EventCall call;
        call.target = Ref<Object>(counter);
        call.operation = typeOf<ClickCounter>().operation("Hit");
        call.targetPath = "Counter:ClickCounter";
        btn->onClick.calls.push_back(call);
    }
};

TEST_F(ButtonTest, RemovingRuntimeListenersKeepsTheDesignerWiredCalls) {
    std::string order;
    int a = btn->addListener([&] { order += "a"; });
    int b = btn->addListener([&] { order += "b"; });
    // Records the hit count as it stands when the listener runs; "c1" therefore proves that the
    // designer call came first.
    btn->addListener([&] { order += "c" + std::to_string(counter->hits); });
    EXPECT_NE(a, b);
    EXPECT_TRUE(btn->removeListener(b));
    EXPECT_FALSE(btn->removeListener(b));
    EXPECT_FALSE(btn->removeListener(12345));

    ASSERT_TRUE(btn->click());
    EXPECT_EQ(counter->hits, 1);
    EXPECT_EQ(order, "ac1") << "designer calls first, then listeners in the order added";

    btn->removeAllRuntimeListeners();
    EXPECT_EQ(btn->runtimeListenerCount(), 0u);
    ASSERT_TRUE(btn->click());
    EXPECT_EQ(counter->hits, 2);
    EXPECT_EQ(order, "ac1");
    EXPECT_EQ(btn->onClick.calls.size(), 1u);

    int d = btn->addListener([&] { order += "d"; });
    EXPECT_GT(d, b) << "ids are not reused";
    tap({0, 0});
    EXPECT_EQ(order, "ac1d");
    EXPECT_EQ(counter->hits, 3);
}

TEST_F(ButtonTest, ListenersMayChangeTheListDuringAClick) {
    std::string order;
    int second = 0, self = 0;
    btn->addListener([&] {
        order += "1";
        // `second` is captured by reference, as it gets its id only after this listener is added.
        btn->removeListener(second);
        btn->addListener([&] { order += "4"; });
    });
    second = btn->addListener([&] { order += "2"; });
    self = btn->addListener([&] {
        order += "3";
        btn->removeListener(self);
    });
    btn->click();
    EXPECT_EQ(order, "13") << "a listener removed during the click is skipped; one added waits";
    EXPECT_EQ(btn->runtimeListenerCount(), 2u);
    order.clear();
    btn->click();
    EXPECT_EQ(order, "14");
    // After the first click listener 1 and the first "4" remain; the second click runs both and
    // adds another "4", which makes three.
    EXPECT_EQ(btn->runtimeListenerCount(), 3u);  // each click of listener 1 adds another
    order.clear();
    btn->removeAllRuntimeListeners();
    btn->addListener([&] {
        order += "x";
        btn->removeAllRuntimeListeners();
    });
    btn->addListener([&] { order += "y"; });
    // The first click empties the list from inside x, so y is skipped and the second click finds
    // no listener at all.
    btn->click();
    btn->click();
    EXPECT_EQ(order, "x");
    // The designer call ran on each of the four clicks, whatever happened to the listeners.
    EXPECT_EQ(counter->hits, 4);
}

TEST_F(ButtonTest, OnlyActiveInteractableButtonsClick) {
    btn->interactable = false;
    EXPECT_FALSE(btn->click());
    btn->interactable = true;
    btn->setEnabled(false);
    EXPECT_FALSE(btn->click());
    btn->setEnabled(true);
    // Switches off the panel, not the button: an inactive parent must block the click too.
    btn->object().parent()->setActive(false);
    EXPECT_FALSE(btn->click());
    EXPECT_EQ(counter->hits, 0);
}

TEST_F(ButtonTest, TheInputScriptClicksButtonsByPath) {
    std::string trace;
    rt.trace().captureTo(&trace);
    button("Off", btn->object().parent(), {10, 10})->object().setActive(false);

    ASSERT_TRUE(rt.input().clickHandler);
    SceneObject* panelObj = rt.findByPath("Canvas/Panel");
    ASSERT_NE(panelObj, nullptr);
    EXPECT_FALSE(rt.input().clickHandler(*panelObj)) << "no Button there";
    EXPECT_FALSE(rt.input().clickHandler(*rt.findByPath("Canvas/Panel/Off")));

    InputScript script = InputScript::parse(R"([{"t": 0, "click": "Canvas/Panel/Button"},
                                                {"t": 0.5, "click": "Canvas/Panel/Button"},
                                                {"t": 0.5, "click": "Canvas/Panel/Off"}])",
                                            "input.json");
    // Only the entry at 0 s is due, as no frame has run yet.
    script.apply(rt);
    EXPECT_EQ(counter->hits, 1);
    btn->interactable = false;
    // Steps past 0.5 s, when one click meets the disabled button and the other the inactive one.
    while (!script.finished()) {
        rt.frame(0.1f);
        script.apply(rt);
    }
    EXPECT_EQ(counter->hits, 1) << "a button that is not interactable ignores the script";
    // One trace line for the one click that happened.
    size_t at = trace.find("\"click\"");
    ASSERT_NE(at, std::string::npos) << trace;
    // Refused clicks must not be traced, so no second entry may follow.
    EXPECT_EQ(trace.find("\"click\"", at + 1), std::string::npos) << trace;
    EXPECT_NE(trace.find("\"Canvas/Panel/Button\"", at), std::string::npos) << trace;
}

}  // namespace
}  // namespace sf::test
