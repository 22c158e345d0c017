/*
 * Exercises UTF-8 decoding, text measuring, glyph layout and the glyph atlas with a real font read
 * from disk. Each fixture test gets its own freshly loaded font, and tests that lay out text also
 * make their own atlas. Layout results are judged from the quads: their screen rectangles give
 * position and alignment, and their uv rectangles lead back to the atlas pixels. Only the decoding
 * test runs without a font.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/render/TextLayout.h"

using namespace sf;
using namespace sf::render;

namespace {

TEST(Utf8, DecodesValidAndReplacesMalformed) {
    struct Case {
        const char* name;
        std::string bytes;
        std::vector<char32_t> expected;
    };
    // The lone continuation literal is split in two because a hex escape swallows every hex digit
    // after it, so the letter a would become part of the escape.
    const Case cases[] = {
        {"ascii", "Ab1", {'A', 'b', '1'}},
        {"two bytes", "\xC2\xB7", {0xB7}},
        {"three bytes", "\xE2\x82\xAC", {0x20AC}},
        {"four bytes", "\xF0\x9F\x98\x80", {0x1F600}},
        {"lone continuation", "\x80" "a", {0xFFFD, 'a'}},
        {"truncated", "a\xE2\x82", {'a', 0xFFFD, 0xFFFD}},
        {"overlong slash", "\xC0\xAF", {0xFFFD, 0xFFFD}},
        {"surrogate", "\xED\xA0\x80", {0xFFFD, 0xFFFD, 0xFFFD}},
        {"above U+10FFFF", "\xF4\x90\x80\x80", {0xFFFD, 0xFFFD, 0xFFFD, 0xFFFD}},
        {"bad continuation", "\xE2(a", {0xFFFD, '(', 'a'}},
    };
    for (const Case& c : cases) {
        std::vector<char32_t> got;
        // The loop has no step of its own: decodeUtf8 moves pos, and must move it even on
        // malformed bytes or the loop would never end. In the truncated row, E2 and 82 each yield
        // their own U+FFFD.
        for (size_t pos = 0; pos < c.bytes.size();) got.push_back(decodeUtf8(c.bytes, pos));
        EXPECT_EQ(got, c.expected) << c.name;
    }
}

class TextTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure in SetUp makes gtest skip the test body, so no test measures with a font
        // that did not load.
        ASSERT_TRUE(font.load(kDefaultFontPath)) << kDefaultFontPath << " (fonts-dejavu-core, scripts/setup)";
    }
    Font font;
};

TEST_F(TextTest, MissingFontFileFailsToLoad) {
    Font f;
    EXPECT_FALSE(f.load("/nonexistent/font.ttf"));
    EXPECT_FALSE(f.loaded());
    // Measuring with an unloaded font is allowed and gives zero width.
    EXPECT_EQ(measureText(f, "abc", 20).x, 0.f);
}

TEST_F(TextTest, MeasureFollowsGlyphsSizeAndLines) {
    const FontMetrics m = font.metrics(20);
    EXPECT_GT(m.ascender, 10.f);
    EXPECT_GT(m.descender, 2.f);
    EXPECT_GE(m.lineHeight, m.ascender + m.descender - 1.f);

    const Vec2 wide = measureText(font, "WWWW", 20);
    const Vec2 narrow = measureText(font, "iiii", 20);
    EXPECT_GT(wide.x, narrow.x * 2);
    // A single line is ascender plus descender high; the line height counts only from the second
    // line on.
    EXPECT_FLOAT_EQ(wide.y, m.ascender + m.descender);

    // Roughly proportional to the size (hinting rounds each advance).
    const float w20 = measureText(font, "Shopfloor 12,480", 20).x;
    const float w40 = measureText(font, "Shopfloor 12,480", 40).x;
    // Accepts a ratio from 1.88 to 2.12.
    EXPECT_NEAR(w40 / w20, 2.f, 0.12f);

    // A block is as wide as its widest line and one line height taller per extra line.
    const Vec2 two = measureText(font, "iiii\nWWWW", 20);
    EXPECT_FLOAT_EQ(two.x, wide.x);
    EXPECT_FLOAT_EQ(two.y, m.ascender + m.descender + m.lineHeight);

    EXPECT_EQ(measureText(font, "", 20).x, 0.f);
    // Non-ASCII text is measured per code point, not per byte.
    EXPECT_LT(measureText(font, "\xE2\x82\xAC", 20).x, measureText(font, "\xC3\xA9\xC3\xA9\xC3\xA9", 20).x);
}

struct Bounds {
    // The box starts inside out, so the first quad replaces all four edges.
    float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
};
Bounds boundsOf(const std::vector<GlyphQuad>& quads) {
    Bounds b;
    for (const GlyphQuad& q : quads) {
        b.x0 = std::min(b.x0, q.screen.x);
        b.y0 = std::min(b.y0, q.screen.y);
        b.x1 = std::max(b.x1, q.screen.x + q.screen.w);
        b.y1 = std::max(b.y1, q.screen.y + q.screen.h);
    }
    return b;
}

TEST_F(TextTest, AlignmentPlacesTheBlockAroundThePoint) {
    GlyphAtlas atlas(512);
    const std::string text = "HELLO";  // capitals: no descenders
    const float width = measureText(font, text, 30).x;
    const FontMetrics m = font.metrics(30);
    struct Case {
        TextAlign align;
        float expectLeft;      // pen start relative to the anchor x
        float expectBaseline;  // relative to the anchor y
    };
    // Screen y grows downwards, so Top puts the baseline below the anchor and Bottom puts it
    // above. With an ascender of 28 and a descender of 7, Middle gives 28 - 35 / 2 = 10.5 below.
    const Case cases[] = {
        {{HAlign::Left, VAlign::Baseline}, 0, 0},
        {{HAlign::Center, VAlign::Baseline}, -width / 2, 0},
        {{HAlign::Right, VAlign::Baseline}, -width, 0},
        {{HAlign::Left, VAlign::Top}, 0, m.ascender},
        {{HAlign::Left, VAlign::Bottom}, 0, -m.descender},
        {{HAlign::Left, VAlign::Middle}, 0, m.ascender - (m.ascender + m.descender) / 2},
    };
    const Vec2 anchor{200, 100};
    for (const Case& c : cases) {
        std::vector<GlyphQuad> quads;
        ASSERT_TRUE(layoutText(font, atlas, text, anchor, 30, c.align, quads));
        ASSERT_EQ(quads.size(), text.size());
        Bounds b = boundsOf(quads);
        // Glyph bitmaps start a pixel or two right of the pen ("H" has a side bearing).
        EXPECT_NEAR(b.x0 - anchor.x, c.expectLeft, 4.f) << int(c.align.h) << "/" << int(c.align.v);
        EXPECT_NEAR(b.x1 - b.x0, width, 6.f);
        // Capitals sit on the baseline.
        EXPECT_NEAR(b.y1 - anchor.y, c.expectBaseline, 1.5f) << int(c.align.h) << "/" << int(c.align.v);
        EXPECT_NEAR(b.y1 - b.y0, 22.f, 2.f) << "cap height of DejaVu Sans at 30 px";
    }
}

TEST_F(TextTest, GlyphQuadsPointAtInkInTheAtlas) {
    GlyphAtlas atlas(512);
    std::vector<GlyphQuad> quads;
    ASSERT_TRUE(layoutText(font, atlas, "a b\nc", {10, 10}, 24, {}, quads));
    ASSERT_EQ(quads.size(), 3u) << "spaces and line breaks make no quads";
    EXPECT_GT(quads[2].screen.y, quads[0].screen.y + 20) << "third glyph is on the second line";
    for (const GlyphQuad& q : quads) {
        // The uv rectangle is a fraction of the atlas, so multiplying by the atlas size gives
        // texels. Its width and height must equal the screen size, meaning glyphs are drawn one
        // texel per pixel.
        int x0 = static_cast<int>(q.uv.x * float(atlas.size())), y0 = static_cast<int>(q.uv.y * float(atlas.size()));
        int w = static_cast<int>(std::lround(q.uv.w * float(atlas.size()))), h = static_cast<int>(std::lround(q.uv.h * float(atlas.size())));
        EXPECT_EQ(w, static_cast<int>(q.screen.w));
        EXPECT_EQ(h, static_cast<int>(q.screen.h));
        // Counts texels above half intensity. An atlas left blank would give 0 and fail the
        // one-eighth limit.
        int ink = 0;
        for (int y = y0; y < y0 + h; ++y)
            for (int x = x0; x < x0 + w; ++x) ink += atlas.pixels()[y * atlas.size() + x] > 128;
        EXPECT_GT(ink, w * h / 8) << "glyph bitmap was copied into the atlas";
    }
}

TEST_F(TextTest, FullAtlasReportsAndRecoversAfterReset) {
    GlyphAtlas atlas(128);  // room for the builtins and a few large glyphs only
    std::vector<GlyphQuad> quads;
    EXPECT_FALSE(layoutText(font, atlas, "ABCDEFGHIJ", {0, 0}, 60, {}, quads));
    // A failed layout leaves fewer quads than letters, so the return value has to be checked.
    EXPECT_LT(quads.size(), 10u);
    atlas.reset();
    quads.clear();
    // Cached glyph positions from before the reset must not be reused.
    ASSERT_TRUE(layoutText(font, atlas, "AB", {0, 0}, 60, {}, quads));
    ASSERT_EQ(quads.size(), 2u);
    // Different letters need different atlas places, or one would be drawn as the other.
    EXPECT_NE(quads[0].uv, quads[1].uv);
}

}  // namespace
