#pragma once
// A TrueType face rasterised with FreeType at integer pixel sizes; glyph bitmaps go into a
// shared GlyphAtlas on first use and are cached per (size, code point).
#include <cstdint>
#include <memory>
#include <string>

#include "platform/render/GlyphAtlas.h"

namespace sf::render {

// Default faces (Debian's fonts-dejavu-core).
inline constexpr const char* kDefaultFontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
inline constexpr const char* kDefaultBoldFontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

// Sizes are clamped to this range (pixels).
inline constexpr int kMinFontPixels = 4;
inline constexpr int kMaxFontPixels = 256;

struct FontMetrics {
    float ascender = 0;   // pixels above the baseline
    float descender = 0;  // pixels below the baseline (positive)
    float lineHeight = 0; // baseline-to-baseline distance
};

struct GlyphInfo {
    float advance = 0;  // pen advance in pixels
    int left = 0;       // bitmap offset from the pen, pixels right
    int top = 0;        // bitmap top above the baseline, pixels
    int width = 0, height = 0;
    Rect uv;  // valid when width and height are non-zero and the glyph is in the atlas
};

class Font {
public:
    Font();
    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    bool load(const std::string& path);
    bool loaded() const;

    FontMetrics metrics(int pixelSize);
    // Metrics and advance only (no bitmap); for measuring.
    const GlyphInfo& glyphMetrics(char32_t codePoint, int pixelSize);
    // Same plus the bitmap in the atlas; nullptr when the atlas has no room left.
    const GlyphInfo* glyph(char32_t codePoint, int pixelSize, GlyphAtlas& atlas);
    // Horizontal kerning between two code points, pixels (usually <= 0).
    float kerning(char32_t left, char32_t right, int pixelSize);

    static int clampSize(float pixelSize);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace sf::render
