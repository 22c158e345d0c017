/*
 * Feeds hand-built SDL events to an EventTranslator and checks the events that come out, without
 * opening a window. Small builders fill in the SDL structs, and feed passes a batch through one
 * translator in order and gathers the output. Order matters, because the translator carries state
 * from event to event: which finger holds which id, whether the window is hidden, and whether
 * quitting was asked for.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/render/detail/EventTranslator.h"

using namespace sf;
using namespace sf::render;
using sf::render::detail::EventTranslator;

namespace {

// The window size handed to translate; finger positions are scaled by it.
constexpr int kW = 540, kH = 960;

// SDL marks mouse events that it makes from touches with SDL_TOUCH_MOUSEID in which; the default 0
// stands for an ordinary mouse.
SDL_Event mouseButton(Uint32 type, Uint8 button, int x, int y, Uint32 which = 0) {
    SDL_Event e{};
    e.type = type;
    e.button.button = button;
    e.button.x = x;
    e.button.y = y;
    e.button.which = which;
    return e;
}

// Here state is a mask of held buttons, such as SDL_BUTTON_LMASK, unlike the single button number
// in mouseButton.
SDL_Event mouseMotion(int x, int y, Uint32 state, Uint32 which = 0) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.x = x;
    e.motion.y = y;
    e.motion.state = state;
    e.motion.which = which;
    return e;
}

// SDL gives finger positions as fractions of the window from 0 to 1, not as pixels.
SDL_Event finger(Uint32 type, SDL_FingerID id, float x, float y) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.fingerId = id;
    e.tfinger.x = x;
    e.tfinger.y = y;
    return e;
}

// The meaning of a and b depends on the event: width and height for a size change, x and y for a
// move.
SDL_Event windowEvent(Uint8 what, int a = 0, int b = 0) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = what;
    e.window.data1 = a;
    e.window.data2 = b;
    return e;
}

SDL_Event key(Uint32 type, SDL_Keycode code, bool repeat = false) {
    SDL_Event e{};
    e.type = type;
    e.key.keysym.sym = code;
    e.key.repeat = repeat ? 1 : 0;
    return e;
}

// Ignored input adds nothing to the result, so it can be shorter than the input and indexes need
// not match.
std::vector<Event> feed(EventTranslator& t, const std::vector<SDL_Event>& in) {
    std::vector<Event> out;
    for (const SDL_Event& e : in) t.translate(e, kW, kH, out);
    return out;
}

TEST(WindowEvents, MouseLeftButtonIsPointerZeroAndTouchEchoesAreDropped) {
    EventTranslator t;
    auto out = feed(t, {
                           mouseButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 10, 20),
                           mouseMotion(15, 25, SDL_BUTTON_LMASK),
                           mouseButton(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 16, 26),
                           mouseMotion(30, 40, 0),
                           mouseButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT, 1, 1),       // ignored
                           mouseButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 5, 5, SDL_TOUCH_MOUSEID),  // echo
                           mouseMotion(6, 6, SDL_BUTTON_LMASK, SDL_TOUCH_MOUSEID),                    // echo
                       });
    struct Expected {
        EventType type;
        bool pressed;
        Vec2 position;
    };
    // Seven events go in and four come out. For moves, pressed follows the button mask: true with
    // the left button held at (15, 25), false with an empty mask at (30, 40).
    const std::vector<Expected> expected = {{EventType::PointerDown, true, {10, 20}},
                                            {EventType::PointerMove, true, {15, 25}},
                                            {EventType::PointerUp, false, {16, 26}},
                                            {EventType::PointerMove, false, {30, 40}}};
    // Must be fatal, since the loop indexes expected by the size of out.
    ASSERT_EQ(out.size(), expected.size());
    for (size_t i = 0; i < out.size(); ++i) {
        EXPECT_EQ(out[i].type, expected[i].type) << i;
        EXPECT_EQ(out[i].pressed, expected[i].pressed) << i;
        EXPECT_EQ(out[i].position, expected[i].position) << i;
        // The mouse is pointer 0 and finger ids start at 1, so the two never share an id.
        EXPECT_EQ(out[i].pointerId, 0);
        EXPECT_FALSE(out[i].touch);
    }
}

TEST(WindowEvents, FingersGetSmallReusedIdsAndWindowPixels) {
    EventTranslator t;
    auto out = feed(t, {
                           finger(SDL_FINGERDOWN, 9001, 0.5f, 0.25f),
                           finger(SDL_FINGERDOWN, 42, 0.1f, 0.9f),
                           finger(SDL_FINGERMOTION, 9001, 0.6f, 0.3f),
                           finger(SDL_FINGERUP, 9001, 0.6f, 0.3f),
                           finger(SDL_FINGERMOTION, 77, 0.2f, 0.2f),  // never went down: dropped
                           finger(SDL_FINGERDOWN, 5, 0.0f, 0.0f),     // takes the freed id 1
                           finger(SDL_FINGERUP, 42, 0.1f, 0.9f),
                       });
    struct Expected {
        EventType type;
        int id;
        Vec2 position;
    };
    // Finger 9001 gets id 1 and 42 gets id 2. Lifting 9001 frees id 1 for finger 5, while 42 keeps
    // id 2 until its own release. Positions scale by the window: 0.5 * 540 = 270 and 0.25 * 960 =
    // 240.
    const std::vector<Expected> expected = {
        {EventType::PointerDown, 1, {270, 240}}, {EventType::PointerDown, 2, {54, 864}},
        {EventType::PointerMove, 1, {324, 288}}, {EventType::PointerUp, 1, {324, 288}},
        {EventType::PointerDown, 1, {0, 0}},     {EventType::PointerUp, 2, {54, 864}}};
    ASSERT_EQ(out.size(), expected.size());
    for (size_t i = 0; i < out.size(); ++i) {
        EXPECT_EQ(out[i].type, expected[i].type) << i;
        EXPECT_EQ(out[i].pointerId, expected[i].id) << i;
        // Fractions such as 0.1 and 0.9 are not exact in float, hence the tolerance.
        EXPECT_NEAR(out[i].position.x, expected[i].position.x, 1e-3f) << i;
        EXPECT_NEAR(out[i].position.y, expected[i].position.y, 1e-3f) << i;
        EXPECT_TRUE(out[i].touch);
    }
}

TEST(WindowEvents, VisibilityResizeAndQuit) {
    EventTranslator t;
    // The argument is the hidden state to start from, so this begins with a visible window.
    t.reset(false);
    struct Step {
        SDL_Event in;
        EventType type;
        bool hiddenAfter;
    };
    SDL_Event background{};
    background.type = SDL_APP_WILLENTERBACKGROUND;
    SDL_Event foreground{};
    foreground.type = SDL_APP_DIDENTERFOREGROUND;
    // The rows run in order on one translator, and each flips the hidden flag, so a row that
    // failed to update it would be noticed. The app background and foreground events give the same
    // types as hiding and showing the window.
    const Step steps[] = {
        {windowEvent(SDL_WINDOWEVENT_MINIMIZED), EventType::WindowMinimized, true},
        {windowEvent(SDL_WINDOWEVENT_RESTORED), EventType::WindowRestored, false},
        {windowEvent(SDL_WINDOWEVENT_HIDDEN), EventType::WindowHidden, true},
        {windowEvent(SDL_WINDOWEVENT_SHOWN), EventType::WindowShown, false},
        {background, EventType::WindowHidden, true},
        {foreground, EventType::WindowShown, false},
    };
    for (const Step& s : steps) {
        std::vector<Event> out;
        t.translate(s.in, kW, kH, out);
        ASSERT_EQ(out.size(), 1u);
        EXPECT_EQ(out[0].type, s.type);
        EXPECT_EQ(t.hidden(), s.hiddenAfter) << int(s.type);
    }

    auto out = feed(t, {windowEvent(SDL_WINDOWEVENT_SIZE_CHANGED, 800, 600), windowEvent(SDL_WINDOWEVENT_MOVED, 3, 4)});
    ASSERT_EQ(out.size(), 1u) << "moves are not reported";
    EXPECT_EQ(out[0].type, EventType::Resized);
    // The reported size comes from the event's own data, not from the kW and kH passed to
    // translate.
    EXPECT_EQ(out[0].width, 800);
    EXPECT_EQ(out[0].height, 600);

    // Checked before the close event to show that nothing earlier, hiding and minimizing included,
    // set the flag.
    EXPECT_FALSE(t.quit());
    out = feed(t, {windowEvent(SDL_WINDOWEVENT_CLOSE)});
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].type, EventType::Quit);
    EXPECT_TRUE(t.quit());
    // The quit flag stays set until reset, which clears it and takes the new hidden state from its
    // argument.
    t.reset(true);
    EXPECT_FALSE(t.quit());
    EXPECT_TRUE(t.hidden());
}

TEST(WindowEvents, KeysMapToNamedKeys) {
    struct Case {
        SDL_Keycode code;
        Key key;
        const char* name;
    };
    const Case cases[] = {
        {SDLK_w, Key::W, "W"},         {SDLK_a, Key::A, "A"},           {SDLK_z, Key::Z, "Z"},
        {SDLK_0, Key::Num0, "0"},      {SDLK_9, Key::Num9, "9"},        {SDLK_UP, Key::Up, "Up"},
        {SDLK_RIGHT, Key::Right, "Right"}, {SDLK_F1, Key::F1, "F1"},    {SDLK_F12, Key::F12, "F12"},
        {SDLK_ESCAPE, Key::Escape, "Escape"}, {SDLK_SPACE, Key::Space, "Space"}, {SDLK_KP_ENTER, Key::Enter, "Enter"},
        {SDLK_CAPSLOCK, Key::Unknown, "Unknown"},
    };
    EventTranslator t;
    for (const Case& c : cases) {
        // Only the key press is marked as a repeat, and it must still be reported.
        auto out = feed(t, {key(SDL_KEYDOWN, c.code, true), key(SDL_KEYUP, c.code)});
        ASSERT_EQ(out.size(), 2u);
        EXPECT_EQ(out[0].type, EventType::KeyDown);
        EXPECT_TRUE(out[0].repeat);
        EXPECT_EQ(out[1].type, EventType::KeyUp);
        // A key without a mapping, such as caps lock, is not dropped: it still gives both events,
        // with Key::Unknown. The keypad's enter key becomes the plain Enter.
        EXPECT_EQ(out[0].key, c.key) << c.name;
        EXPECT_STREQ(keyName(out[0].key), c.name);
    }
}

}  // namespace
