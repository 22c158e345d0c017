#include <gtest/gtest.h>

#include <cmath>

#include "platform/input/Joystick.h"

using namespace sf;

namespace {

constexpr float kDt = 1.f / 60;

// The player: reads the stick in its own per-frame call.
struct StickReader : Component {
    Ref<Joystick> stick;
    Vec2 seen;
    void onFrame() {
        if (Joystick* s = stick.get()) seen = s->Direction();
    }
};

struct Pad {
    Runtime rt;
    Joystick* stick = rt.createObject("Joystick")->addComponent<Joystick>();
    void push(PointerPhase phase, Vec2 at, int id = 0) { rt.input().pointerEvents.push_back({phase, at, id}); }
};

}  // namespace

TEST(Joystick, ValuesFromADragWithDeadZoneAndClamping) {
    // Radius 150, dead zone 0.1: offsets in pixels from where the finger went down.
    struct Case {
        const char* what;
        Vec2 offset;
        Vec2 expected;
    };
    const float d = 1.f / std::sqrt(2.f);
    const Case cases[] = {
        {"no movement", {0, 0}, {0, 0}},
        {"inside the dead zone", {14, 0}, {0, 0}},
        {"inside the dead zone, diagonal", {10, -10}, {0, 0}},
        {"just outside the dead zone", {16, 0}, {16.f / 150, 0}},
        {"half way left", {-75, 0}, {-0.5f, 0}},
        {"half way up", {0, 75}, {0, 0.5f}},
        {"full right", {150, 0}, {1, 0}},
        {"beyond the radius, down", {0, -600}, {0, -1}},
        {"beyond the radius, diagonal", {300, 300}, {d, d}},
        {"inside, diagonal", {60, -80}, {0.4f, -80.f / 150}},
    };
    for (const Case& c : cases) {
        Pad p;
        const Vec2 down{300, 400};
        p.stick->pointerDown(down);
        p.stick->drag(down + c.offset);
        EXPECT_NEAR(p.stick->Horizontal(), c.expected.x, 1e-5f) << c.what;
        EXPECT_NEAR(p.stick->Vertical(), c.expected.y, 1e-5f) << c.what;
        EXPECT_LE(p.stick->Direction().length(), 1.f + 1e-6f) << c.what;
        p.stick->pointerUp();
        EXPECT_EQ(p.stick->Direction(), Vec2(0, 0)) << c.what;
    }
}

TEST(Joystick, FloatingBaseAndKnobWithinTheRadius) {
    Pad p;
    p.stick->handleRange = 0.8f;
    p.stick->canvasScale = 2;  // the canvas is drawn at twice its units: 300 px of travel
    EXPECT_EQ(p.stick->basePosition(), p.stick->restPosition);
    EXPECT_FALSE(p.stick->pressed());

    p.stick->pointerDown({200, 500});
    EXPECT_TRUE(p.stick->pressed());
    EXPECT_EQ(p.stick->basePosition(), Vec2(200, 500));  // where the finger went down
    EXPECT_EQ(p.stick->knobPosition(), Vec2(200, 500));
    p.stick->drag({350, 500});  // half the travel
    EXPECT_NEAR(p.stick->Horizontal(), 0.5f, 1e-5f);
    EXPECT_NEAR(p.stick->knobPosition().x, 200 + 0.5f * 300 * 0.8f, 1e-3f);
    p.stick->drag({200, 5000});  // far beyond: the knob stops at the edge
    EXPECT_NEAR(p.stick->Vertical(), 1.f, 1e-5f);
    EXPECT_NEAR(p.stick->knobPosition().y, 500 + 300 * 0.8f, 1e-3f);
    EXPECT_EQ(p.stick->basePosition(), Vec2(200, 500));  // the base does not follow
    p.stick->pointerUp();
    EXPECT_EQ(p.stick->basePosition(), p.stick->restPosition);

    // A fixed joystick keeps its base at the rest position.
    p.stick->floating = false;
    p.stick->pointerDown({900, 900});
    EXPECT_EQ(p.stick->basePosition(), p.stick->restPosition);
}

TEST(Joystick, ReadsTheFramesPointerEventsUnlessTheInterfaceDelivers) {
    Pad p;
    p.push(PointerPhase::Down, {100, 100});
    p.push(PointerPhase::Drag, {100 + 75, 100});
    p.push(PointerPhase::Down, {800, 800}, 1);  // a second finger: ignored
    p.push(PointerPhase::Drag, {800, 1800}, 1);
    p.rt.frame(kDt);
    EXPECT_NEAR(p.stick->Horizontal(), 0.5f, 1e-5f);
    EXPECT_NEAR(p.stick->Vertical(), 0.f, 1e-6f);
    EXPECT_EQ(p.stick->basePosition(), Vec2(100, 100));

    // The events were cleared with the frame; the drag holds until the finger lifts.
    p.rt.frame(kDt);
    EXPECT_NEAR(p.stick->Horizontal(), 0.5f, 1e-5f);
    p.push(PointerPhase::Up, {0, 0}, 1);  // the other finger lifting changes nothing
    p.rt.frame(kDt);
    EXPECT_TRUE(p.stick->pressed());
    p.push(PointerPhase::Up, {175, 100});
    p.rt.frame(kDt);
    EXPECT_FALSE(p.stick->pressed());
    EXPECT_EQ(p.stick->Direction(), Vec2(0, 0));

    // With an interface layer delivering events, the frame's list is left alone.
    p.stick->eventsFromUi = true;
    p.push(PointerPhase::Down, {100, 100});
    p.push(PointerPhase::Drag, {250, 100});
    p.rt.frame(kDt);
    EXPECT_FALSE(p.stick->pressed());
    p.stick->pointerDown({100, 100});
    p.stick->drag({100, 250});
    EXPECT_NEAR(p.stick->Vertical(), 1.f, 1e-5f);
}

TEST(Joystick, ReadersBeforeTheJoystickInTheFrameSeeThisFramesEvents) {
    Runtime rt;
    auto* player = rt.createObject("Player")->addComponent<StickReader>();  // called first
    auto* stick = rt.createObject("Joystick")->addComponent<Joystick>();
    player->stick = stick;
    rt.input().pointerEvents.push_back({PointerPhase::Down, {500, 500}, 0});
    rt.input().pointerEvents.push_back({PointerPhase::Drag, {500, 425}, 0});
    rt.frame(kDt);
    EXPECT_NEAR(player->seen.y, -0.5f, 1e-5f);
    rt.input().pointerEvents.push_back({PointerPhase::Drag, {575, 500}, 0});
    rt.frame(kDt);
    EXPECT_NEAR(player->seen.x, 0.5f, 1e-5f);
    EXPECT_NEAR(player->seen.y, 0.f, 1e-6f);
}

TEST(Joystick, StickOverrideFromKeysOrTheScriptWins) {
    Pad p;
    p.stick->pointerDown({100, 100});
    p.stick->drag({250, 100});
    InputState& in = p.rt.input();
    in.stickOverride = true;
    in.stick = {0, -1};
    p.rt.frame(kDt);
    EXPECT_EQ(p.stick->Direction(), Vec2(0, -1));
    EXPECT_NEAR(p.stick->knobPosition().y, 100 - 150, 1e-3f);  // the knob shows the override
    in.stick = {1, 1};  // both keys: still at most length 1
    EXPECT_NEAR(p.stick->Direction().length(), 1.f, 1e-5f);
    EXPECT_NEAR(p.stick->Horizontal(), p.stick->Vertical(), 1e-6f);
    in.stick = {0.05f, 0};  // the dead zone applies too
    EXPECT_EQ(p.stick->Direction(), Vec2(0, 0));
    in.stickOverride = false;  // released: the finger's drag is back
    EXPECT_NEAR(p.stick->Horizontal(), 1.f, 1e-5f);
}

TEST(Joystick, DeactivationReleases) {
    Runtime rt;
    auto* player = rt.createObject("Player")->addComponent<StickReader>();
    auto* stick = rt.createObject("Joystick")->addComponent<Joystick>();
    player->stick = stick;
    stick->pointerDown({100, 100});
    stick->drag({200, 100});
    rt.frame(kDt);
    EXPECT_NEAR(player->seen.x, 100.f / 150, 1e-5f);
    stick->object().setActive(false);
    EXPECT_FALSE(stick->pressed());
    EXPECT_EQ(stick->Direction(), Vec2(0, 0));
    // Events while inactive are not read, even when someone asks for the values.
    rt.input().pointerEvents.push_back({PointerPhase::Down, {100, 100}, 0});
    rt.input().pointerEvents.push_back({PointerPhase::Drag, {100, 250}, 0});
    rt.frame(kDt);
    EXPECT_EQ(player->seen, Vec2(0, 0));
    EXPECT_FALSE(stick->pressed());
}
