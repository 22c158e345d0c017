/*
 * Checks the glyph atlas through its public calls: the built-in white and disc areas, packing
 * until no block fits, reset, and the range of rows changed by a blit. The tests read the pixel
 * array directly, one byte per texel, row by row from y = 0.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/render/GlyphAtlas.h"

using namespace sf::render;

namespace {

struct Block {
    int x, y, w, h;
};

// Strict comparisons let blocks share an edge: x 0 to 5 and x 5 to 9 do not overlap.
bool overlaps(const Block& a, const Block& b) {
    return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

// Truncates to the texel holding the point, so u and v must stay below 1; u = 1 would index the
// next row.
std::uint8_t texel(const GlyphAtlas& a, float u, float v) {
    int x = static_cast<int>(u * float(a.size())), y = static_cast<int>(v * float(a.size()));
    return a.pixels()[y * a.size() + x];
}

TEST(GlyphAtlas, BuiltinsAreWhiteAndADisc) {
    GlyphAtlas a(256);
    Rect w = a.whiteUv();
    for (float fu : {0.01f, 0.5f, 0.99f})
        for (float fv : {0.01f, 0.5f, 0.99f}) EXPECT_EQ(texel(a, w.x + w.w * fu, w.y + w.h * fv), 255);
    Rect d = a.discUv();
    EXPECT_EQ(texel(a, d.x + d.w * 0.5f, d.y + d.h * 0.5f), 255);  // centre
    // Offsets of 0.49 on both axes lie 0.69 from the centre, beyond the disc's radius of 0.5; 0.2
    // on both gives 0.28.
    EXPECT_EQ(texel(a, d.x + d.w * 0.01f, d.y + d.h * 0.01f), 0);  // corner
    // Half way out along a diagonal is still inside.
    EXPECT_EQ(texel(a, d.x + d.w * 0.3f, d.y + d.h * 0.3f), 255);
}

TEST(GlyphAtlas, BlocksStayInsideAndApartUntilFull) {
    GlyphAtlas a(256);
    std::vector<Block> blocks;
    // Builtins are not returned by allocate, so recover their texel rectangles from uvs.
    for (Rect r : {a.discUv(), a.whiteUv()})
        blocks.push_back({static_cast<int>(r.x * 256), static_cast<int>(r.y * 256), static_cast<int>(r.w * 256),
                          static_cast<int>(r.h * 256)});
    int allocated = 0;
    // Widths run from 5 to 27 and heights from 6 to 24, averaging 240 texels a block, so 2000
    // blocks far exceed the 65536 available and the loop must end at the break.
    for (int i = 0; i < 2000; ++i) {
        int w = 5 + (i * 7) % 23, h = 6 + (i * 5) % 19;  // glyph-like mixed sizes
        int x = -1, y = -1;
        if (!a.allocate(w, h, x, y)) break;
        Block b{x, y, w, h};
        ASSERT_GE(x, 1);
        ASSERT_GE(y, 1);
        ASSERT_LE(x + w, 255);
        ASSERT_LE(y + h, 255);
        for (const Block& o : blocks) ASSERT_FALSE(overlaps(b, o)) << "block " << i;
        blocks.push_back(b);
        ++allocated;
    }
    EXPECT_TRUE(a.full());
    EXPECT_GT(allocated, 100);  // shelves must not waste most of the space

    std::uint32_t gen = a.generation();
    a.reset();
    EXPECT_FALSE(a.full());
    EXPECT_NE(a.generation(), gen);
    int x, y;
    EXPECT_TRUE(a.allocate(20, 20, x, y));
    EXPECT_EQ(texel(a, a.whiteUv().x, a.whiteUv().y), 255) << "builtins survive a reset";
}

TEST(GlyphAtlas, TooLargeBlockFailsAndDirtyRowsTrackBlits) {
    GlyphAtlas a(256);
    int x, y;
    EXPECT_FALSE(a.allocate(300, 10, x, y));
    // Forgets rows already marked as changed, so the range read below comes from the steps after
    // this.
    a.markClean();
    int y0, y1;
    EXPECT_FALSE(a.dirtyRows(y0, y1));
    ASSERT_TRUE(a.allocate(10, 10, x, y));
    std::vector<std::uint8_t> ink(100, 200);
    a.blit(x, y, 10, 10, ink.data(), 10);
    ASSERT_TRUE(a.dirtyRows(y0, y1));
    EXPECT_LE(y0, y);
    EXPECT_GE(y1, y + 10);
    EXPECT_EQ(a.pixels()[(y + 5) * 256 + x + 5], 200);
}

}  // namespace
