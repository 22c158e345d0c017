/*
 * Checks how window events become game input: InputFeed.apply takes one event with its position in
 * the view and writes pointer events into an InputState, while the feed itself remembers held
 * keys, the joystick finger, pause, quit and inspector toggles. Held keys reach the stick only
 * when updateStick is called, which is meant to follow the frame's events. Positions come in with
 * the origin at the top left and leave in pointerEvents with it at the bottom left. A last test
 * covers the limits on frame time.
 */
#include <gtest/gtest.h>

#include "platform/view/InputFeed.h"
#include "platform/view/PlayWindow.h"

namespace sf {
namespace {

using render::Event;
using render::EventType;
using render::Key;

// A move with pressed false is a hover, while one with pressed true is a drag.
Event pointer(EventType t, int id, bool pressed = true) {
    Event e;
    e.type = t;
    e.pointerId = id;
    e.pressed = pressed;
    return e;
}
Event key(EventType t, Key k, bool repeat = false) {
    Event e;
    e.type = t;
    e.key = k;
    e.repeat = repeat;
    return e;
}

const Vec2 kView{540, 960};

TEST(InputFeed, PointerEventsFlipToBottomLeftOriginAndSkipHover) {
    InputFeed f;
    InputState in;
    // The height of 960 flips y: 960 - 60 = 900.
    f.apply(pointer(EventType::PointerDown, 0), {100, 60}, kView, in);
    f.apply(pointer(EventType::PointerMove, 0, false), {1, 1}, kView, in);  // hover: not for the game
    f.apply(pointer(EventType::PointerMove, 0), {120, 900}, kView, in);
    // A release also has pressed false but must get through, unlike the hover above; otherwise the
    // game would never see the pointer lifted.
    f.apply(pointer(EventType::PointerUp, 0, false), {130, 960}, kView, in);
    ASSERT_EQ(in.pointerEvents.size(), 3u);
    EXPECT_EQ(in.pointerEvents[0].phase, PointerPhase::Down);
    EXPECT_FLOAT_EQ(in.pointerEvents[0].position.x, 100);
    EXPECT_FLOAT_EQ(in.pointerEvents[0].position.y, 900);
    EXPECT_EQ(in.pointerEvents[1].phase, PointerPhase::Drag);
    EXPECT_FLOAT_EQ(in.pointerEvents[1].position.y, 60);
    EXPECT_EQ(in.pointerEvents[2].phase, PointerPhase::Up);
    EXPECT_FLOAT_EQ(in.pointerEvents[2].position.y, 0);
}

TEST(InputFeed, BlockedPointerReachesNeitherGameNorJoystick) {
    InputFeed f;
    InputState in;
    f.apply(pointer(EventType::PointerDown, 0), {100, 60}, kView, in, /*pointerBlocked=*/true);
    EXPECT_TRUE(in.pointerEvents.empty());
    // A blocked press must not start the joystick either, or it would appear under a finger that
    // is using something else.
    EXPECT_FALSE(f.joystick(90).visible);
}

TEST(InputFeed, KeysDriveTheStick) {
    struct Case {
        std::vector<Key> held;
        Vec2 stick;
    };
    // One over the square root of two: diagonals are scaled to length one, so two keys push no
    // harder than one.
    const float d = 0.70710678f;
    // Letters and arrows can be mixed. Opposite keys cancel to zero but still count as held, so
    // the override stays on.
    const Case cases[] = {
        {{Key::W}, {0, 1}},     {{Key::Down}, {0, -1}},       {{Key::A}, {-1, 0}},
        {{Key::Right}, {1, 0}}, {{Key::W, Key::D}, {d, d}},   {{Key::Up, Key::S}, {0, 0}},
        {{Key::Left, Key::S}, {-d, -d}},
    };
    for (const Case& c : cases) {
        InputFeed f;
        InputState in;
        for (Key k : c.held) f.apply(key(EventType::KeyDown, k), {}, kView, in);
        f.updateStick(in);
        EXPECT_TRUE(in.stickOverride);
        EXPECT_NEAR(in.stick.x, c.stick.x, 1e-5f) << keyName(c.held[0]);
        EXPECT_NEAR(in.stick.y, c.stick.y, 1e-5f) << keyName(c.held[0]);
        for (Key k : c.held) f.apply(key(EventType::KeyUp, k), {}, kView, in);
        // With the last key up, the feed gives the stick back: override off and position zero,
        // with no old direction left behind.
        f.updateStick(in);
        EXPECT_FALSE(in.stickOverride);
        EXPECT_FLOAT_EQ(in.stick.x, 0);
        EXPECT_FLOAT_EQ(in.stick.y, 0);
    }
}

TEST(InputFeed, StickLeftAloneWhenNoKeyEverSetIt) {
    for (bool scripted : {false, true}) {
        SCOPED_TRACE(scripted ? "held by a script" : "set without the override");
        InputFeed f;
        InputState in;
        in.stick = {0.3f, -0.2f};
        in.stickOverride = scripted;  // a script's stick step holds until its next one
        // Without a key press before it, updateStick must change nothing, however often it runs;
        // the reset on release applies only to a stick the feed has set.
        for (int frame = 0; frame < 3; ++frame) f.updateStick(in);
        EXPECT_FLOAT_EQ(in.stick.x, 0.3f);
        EXPECT_EQ(in.stickOverride, scripted);
    }
}

TEST(InputFeed, WindowStateQuitAndInspectorToggle) {
    InputFeed f;
    InputState in;
    // The order matters, since one feed goes through the whole list: Resized comes while the
    // window is hidden and must not end the pause.
    const std::pair<EventType, bool> pauses[] = {
        {EventType::WindowMinimized, true}, {EventType::WindowRestored, false},
        {EventType::WindowHidden, true},    {EventType::Resized, true},
        {EventType::WindowShown, false},
    };
    for (auto [type, paused] : pauses) {
        Event e;
        e.type = type;
        f.apply(e, {}, kView, in);
        EXPECT_EQ(f.paused(), paused) << int(type);
    }
    f.apply(key(EventType::KeyDown, Key::F1), {}, kView, in);
    f.apply(key(EventType::KeyDown, Key::F1, /*repeat=*/true), {}, kView, in);
    f.apply(key(EventType::KeyDown, Key::F1), {}, kView, in);
    // Three key-down events but two toggles, as the automatic repeat does not count. Taking the
    // number also clears it, so the second call gives 0.
    EXPECT_EQ(f.takeInspectorToggles(), 2);
    EXPECT_EQ(f.takeInspectorToggles(), 0);
    EXPECT_FALSE(f.quit());
    f.apply(key(EventType::KeyDown, Key::Escape), {}, kView, in);
    EXPECT_TRUE(f.quit());
    // A new feed, because the first has already been told to quit by Escape.
    InputFeed closed;
    Event q;
    q.type = EventType::Quit;
    closed.apply(q, {}, kView, in);
    EXPECT_TRUE(closed.quit());
}

TEST(InputFeed, JoystickFollowsTheFirstFingerWithKnobClamped) {
    InputFeed f;
    InputState in;
    f.apply(pointer(EventType::PointerDown, 1), {200, 700}, kView, in);
    f.apply(pointer(EventType::PointerDown, 2), {50, 50}, kView, in);  // a second finger: ignored
    f.apply(pointer(EventType::PointerMove, 1), {400, 700}, kView, in);
    JoystickOverlay j = f.joystick(90);
    ASSERT_TRUE(j.visible);
    EXPECT_FLOAT_EQ(j.base.x, 200);
    EXPECT_FLOAT_EQ(j.knob.x, 290);  // 200 px away, clamped to the radius
    // Still 700, not 260: the overlay keeps the view's top-left origin, unlike the pointer events.
    EXPECT_FLOAT_EQ(j.knob.y, 700);
    // Only the finger that started the joystick can end it.
    f.apply(pointer(EventType::PointerUp, 2, false), {50, 50}, kView, in);
    EXPECT_TRUE(f.joystick(90).visible);
    f.apply(pointer(EventType::PointerUp, 1, false), {400, 700}, kView, in);
    EXPECT_FALSE(f.joystick(90).visible);
}

TEST(PlayWindow, FrameTimeIsClamped) {
    EXPECT_FLOAT_EQ(clampFrameTime(1.0 / 60), 1.0f / 60);
    // A long stall counts as a tenth of a second, so the game does not leap ahead, and a clock
    // running backwards gives 0 rather than a negative step.
    EXPECT_FLOAT_EQ(clampFrameTime(3.0), 0.1f);
    EXPECT_FLOAT_EQ(clampFrameTime(-1), 0);
    EXPECT_FLOAT_EQ(clampFrameTime(0), 0);
}

}  // namespace
}  // namespace sf
