/*
 * Packs coverage bitmaps into one square image by filling horizontal shelves from the top down,
 * and tracks which rows changed. allocate() only picks a position and blit() then writes the
 * pixels there, so a caller needs both, in that order. Writes widen a single dirty row span that
 * lasts until markClean(). reset() starts the packing afresh and raises the generation, which
 * makes previously handed out positions stale.
 */
#include "platform/render/GlyphAtlas.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>

namespace sf::render {

// The minimum of 128 leaves room for both built-in blocks, whose allocate() results addBuiltins()
// doesn't check.
GlyphAtlas::GlyphAtlas(int size) : size_(std::max(size, 2 * kDiscSize)) {
    pixels_.assign(static_cast<size_t>(size_) * size_, 0);
    addBuiltins();
    generation_ = 1;
}

void GlyphAtlas::addBuiltins() {
    int x = 0, y = 0;
    // Disc first: it is the tallest block, so it opens the first shelf.
    allocate(kDiscSize, kDiscSize, x, y);
    std::vector<std::uint8_t> disc(kDiscSize * kDiscSize);
    const float r = kDiscSize * 0.5f;
    for (int j = 0; j < kDiscSize; ++j)
        for (int i = 0; i < kDiscSize; ++i) {
            // Distances run from pixel centres: at i = 0, j = 32 the distance is about 31.504, so
            // coverage is 0.496 and the stored byte 126.
            float dx = float(i) + 0.5f - float(r), dy = float(j) + 0.5f - float(r);
            // One pixel of anti-aliased edge.
            float a = std::clamp(r - std::sqrt(dx * dx + dy * dy), 0.f, 1.f);
            disc[j * kDiscSize + i] = static_cast<std::uint8_t>(std::lround(a * 255.f));
        }
    blit(x, y, kDiscSize, kDiscSize, disc.data(), kDiscSize);
    discUv_ = uvOf(x, y, kDiscSize, kDiscSize);

    const int w = 4;
    allocate(w, w, x, y);
    std::uint8_t white[w * w];
    std::memset(white, 255, sizeof white);
    blit(x, y, w, w, white, w);
    // Only the inner 2 x 2 texels, so bilinear filtering never reaches the empty border.
    whiteUv_ = uvOf(x + 1, y + 1, 2, 2);
}

bool GlyphAtlas::allocate(int w, int h, int& outX, int& outY) {
    const int pw = w + 2, ph = h + 2;  // 1-pixel empty border against filtering bleed
    if (pw > size_ || ph > size_) {
        full_ = true;
        return false;
    }
    // Best fitting shelf: tall enough, not wastefully taller, with room left.
    Shelf* best = nullptr;
    for (Shelf& s : shelves_) {
        if (s.height >= ph && s.x + pw <= size_ && (!best || s.height < best->height)) best = &s;
    }
    // A shelf over twice the needed height is passed over while a new one still fits. The white
    // block needs 6 rows, so it leaves the disc's 66-row shelf and opens its own.
    if (best && best->height > ph * 2 && nextShelfY_ + ph <= size_) best = nullptr;
    if (!best) {
        if (nextShelfY_ + ph > size_) {
            // Stays set until reset(), though a smaller block may still find room later.
            full_ = true;
            return false;
        }
        shelves_.push_back({nextShelfY_, ph, 0});
        nextShelfY_ += ph;
        best = &shelves_.back();
    }
    outX = best->x + 1;
    outY = best->y + 1;
    best->x += pw;
    return true;
}

void GlyphAtlas::blit(int x, int y, int w, int h, const std::uint8_t* src, int srcPitch) {
    // A block that crosses the edge is dropped whole, not clipped.
    if (w <= 0 || h <= 0 || x < 0 || y < 0 || x + w > size_ || y + h > size_) return;
    for (int j = 0; j < h; ++j)
        std::memcpy(&pixels_[static_cast<size_t>(y + j) * size_ + x], src + static_cast<std::ptrdiff_t>(j) * srcPitch, w);
    touch(y, y + h);
}

void GlyphAtlas::reset() {
    std::fill(pixels_.begin(), pixels_.end(), 0);
    shelves_.clear();
    nextShelfY_ = 0;
    full_ = false;
    // The whole image counts as changed, since old glyphs were erased everywhere.
    touch(0, size_);
    addBuiltins();
    ++generation_;
}

Rect GlyphAtlas::uvOf(int x, int y, int w, int h) const {
    float s = static_cast<float>(size_);
    return {float(x) / s, float(y) / s, float(w) / s, float(h) / s};
}

void GlyphAtlas::touch(int y0, int y1) {
    // An empty span is replaced, otherwise the two are joined with the gap between them: rows 0-10
    // and 50-60 become 0-60.
    if (dirtyY1_ <= dirtyY0_) {
        dirtyY0_ = y0;
        dirtyY1_ = y1;
    } else {
        dirtyY0_ = std::min(dirtyY0_, y0);
        dirtyY1_ = std::max(dirtyY1_, y1);
    }
}

bool GlyphAtlas::dirtyRows(int& y0, int& y1) const {
    if (dirtyY1_ <= dirtyY0_) return false;
    y0 = dirtyY0_;
    y1 = dirtyY1_;
    return true;
}

void GlyphAtlas::markClean() { dirtyY0_ = dirtyY1_ = 0; }

}  // namespace sf::render
