#pragma once
// One-channel (coverage) image that holds every glyph of every font size, plus a white
// block and a soft disc, so solid quads, rounded panels, 2D particles and text all sample
// one texture and share draw calls. Shelf packing; when full, the owner resets it between
// frames and glyphs are rasterised again on demand.
#include <cstdint>
#include <vector>

#include "platform/render/RenderTypes.h"

namespace sf::render {

class GlyphAtlas {
public:
    static constexpr int kDiscSize = 64;  // pixels across the built-in disc

    explicit GlyphAtlas(int size = 1024);

    // Finds room for a w x h block (plus a 1-pixel empty border). False when full.
    bool allocate(int w, int h, int& x, int& y);
    // Copies a coverage bitmap into an allocated block.
    void blit(int x, int y, int w, int h, const std::uint8_t* src, int srcPitch);
    // Empties the atlas (keeping the white block and the disc) and bumps generation().
    void reset();

    int size() const { return size_; }
    const std::uint8_t* pixels() const { return pixels_.data(); }
    // Changes on every reset; cached glyph positions from an older generation are stale.
    std::uint32_t generation() const { return generation_; }
    bool full() const { return full_; }

    // uv rectangles (0..1) of the built-in regions.
    Rect whiteUv() const { return whiteUv_; }
    Rect discUv() const { return discUv_; }
    Rect uvOf(int x, int y, int w, int h) const;

    // Rows changed since the last markClean(), as [y0, y1). False when nothing changed.
    bool dirtyRows(int& y0, int& y1) const;
    void markClean();

private:
    struct Shelf {
        int y, height, x;
    };
    void addBuiltins();
    void touch(int y0, int y1);

    int size_;
    std::vector<std::uint8_t> pixels_;
    std::vector<Shelf> shelves_;
    int nextShelfY_ = 0;
    std::uint32_t generation_ = 0;
    bool full_ = false;
    int dirtyY0_ = 0, dirtyY1_ = 0;
    Rect whiteUv_, discUv_;
};

}  // namespace sf::render
