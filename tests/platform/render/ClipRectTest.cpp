/*
 * Checks how a clip rectangle in top-left view pixels becomes a scissor box counted from the
 * bottom-left, both for a view placed in the window and for an offscreen target.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/render/ClipRect.h"

using namespace sf::render;

namespace {

// A 540 x 960 view letterboxed at (100, 20) in a 740 x 1000 drawable: in GL's bottom-left
// origin its bottom row is 1000 - 980 = 20.
TEST(ClipRect, ViewPixelsBecomeGlScissorBoxes) {
    const Viewport view{100, 20, 540, 960};
    struct Case {
        const char* what;
        Rect clip;
        bool offscreen;
        ScissorBox expected;
    };
    const std::vector<Case> cases = {
        {"inside, window", {10, 100, 200, 300}, false, {110, 20 + 960 - 400, 200, 300}},
        {"inside, own target", {10, 100, 200, 300}, true, {10, 960 - 400, 200, 300}},
        {"the whole view", {0, 0, 540, 960}, false, {100, 20, 540, 960}},
        {"cut to the view", {-50, 900, 700, 200}, true, {0, 0, 540, 60}},
        // Pixel centres decide: 10.4 covers pixel 10's centre, 10.6 does not.
        {"fractional edges", {10.4f, 20.6f, 5.2f, 4.0f}, true, {10, 960 - 25, 6, 4}},
        {"beside the view", {600, 10, 50, 50}, false, {100 + 540, 20 + 960 - 60, 0, 50}},
        {"zero height", {10, 10, 50, 0}, true, {10, 950, 50, 0}},
    };
    for (const Case& c : cases) {
        // Offscreen boxes take neither the view's offset nor the drawable's height of 1000: a clip
        // ending at row 400 starts at 960 - 400 = 560, while in the window the 20 rows below the
        // view make it 580.
        const ScissorBox b = scissorBox(c.clip, view, 1000, c.offscreen);
        EXPECT_EQ(b, c.expected) << c.what << ": got " << b.x << "," << b.y << " " << b.width << "x" << b.height;
    }
    // Zero width alone makes a box empty, though its height is still 50.
    EXPECT_TRUE(scissorBox({600, 10, 50, 50}, view, 1000, false).empty());
    EXPECT_FALSE(scissorBox({0, 0, 1, 1}, view, 1000, false).empty());
}

}  // namespace
