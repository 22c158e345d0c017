/*
 * Decodes UTF-8 and turns it into pen movements, first to measure lines, then to place quads.
 * Measuring and placing share one line walker, so both treat line breaks, carriage returns and
 * kerning alike. Layout measures the whole block to find the first baseline, then handles each
 * line twice: once for its width, which alignment needs, and once to emit glyphs. Font
 * measurements are taken at a clamped integer size and scaled to the requested size on placement.
 */
#include "platform/render/TextLayout.h"

#include <cmath>

namespace sf::render {

// The caller must pass a `pos` inside the string, since the first byte is read unchecked. Every
// path advances `pos` by at least one, which keeps the callers' loops finite.
char32_t decodeUtf8(std::string_view s, size_t& pos) {
    constexpr char32_t kReplacement = 0xFFFD;
    auto byte = [&](size_t i) { return static_cast<unsigned char>(s[i]); };
    unsigned char b0 = byte(pos);
    if (b0 < 0x80) {
        ++pos;
        return b0;
    }
    int extra;
    char32_t cp, minimum;
    if ((b0 & 0xE0) == 0xC0) {
        extra = 1, cp = b0 & 0x1F, minimum = 0x80;
    } else if ((b0 & 0xF0) == 0xE0) {
        extra = 2, cp = b0 & 0x0F, minimum = 0x800;
    } else if ((b0 & 0xF8) == 0xF0) {
        extra = 3, cp = b0 & 0x07, minimum = 0x10000;
    } else {
        ++pos;
        return kReplacement;
    }
    if (pos + extra >= s.size()) {  // truncated
        ++pos;
        return kReplacement;
    }
    for (int i = 1; i <= extra; ++i) {
        unsigned char b = byte(pos + i);
        if ((b & 0xC0) != 0x80) {
            ++pos;
            return kReplacement;
        }
        // Each continuation byte adds six bits: E2 82 AC starts as 0x2, becomes 0x82, then 0x20AC.
        cp = (cp << 6) | (b & 0x3F);
    }
    // `minimum` rejects overlong forms: C0 80 decodes to 0, below the 0x80 a two-byte sequence
    // must reach.
    if (cp < minimum || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
        ++pos;
        return kReplacement;
    }
    pos += extra + 1;
    return cp;
}

namespace {

// Width of the line starting at `pos`; leaves `pos` at the '\n' or the end.
float lineWidth(Font& font, std::string_view text, size_t& pos, int size) {
    float pen = 0;
    char32_t prev = 0;
    while (pos < text.size() && text[pos] != '\n') {
        char32_t cp = decodeUtf8(text, pos);
        // Skipped before `prev` is updated, so a carriage return has no width and does not break a
        // kerning pair.
        if (cp == '\r') continue;
        if (prev) pen += font.kerning(prev, cp, size);
        pen += font.glyphMetrics(cp, size).advance;
        prev = cp;
    }
    return pen;
}

}  // namespace

Vec2 measureText(Font& font, std::string_view text, float pixelSize) {
    int size = Font::clampSize(pixelSize);
    FontMetrics m = font.metrics(size);
    float widest = 0;
    int lines = 1;
    size_t pos = 0;
    for (;;) {
        widest = std::max(widest, lineWidth(font, text, pos, size));
        // A trailing '\n' still counts as a line: "a\n" gives two, the second of zero width.
        if (pos >= text.size()) break;
        ++pos;  // the '\n'
        ++lines;
    }
    return {widest, m.ascender + m.descender + m.lineHeight * static_cast<float>(lines - 1)};
}

bool layoutText(Font& font, GlyphAtlas& atlas, std::string_view text, Vec2 position, float pixelSize,
                TextAlign align, std::vector<GlyphQuad>& out) {
    if (!font.loaded() || text.empty()) return true;
    int size = Font::clampSize(pixelSize);
    // Glyphs are rasterised at an integer size; scale the quads to the exact size asked.
    float scale = pixelSize / static_cast<float>(size);
    FontMetrics m = font.metrics(size);
    Vec2 block = measureText(font, text, static_cast<float>(size));

    float baseline = position.y;
    // Screen y grows downwards. With ascender 12, descender 4, one line and scale 1, the block is
    // 16 high: Top adds 12, Middle 4, Bottom -4.
    switch (align.v) {
        case VAlign::Top: baseline += m.ascender * scale; break;
        case VAlign::Middle: baseline += (m.ascender - block.y * 0.5f) * scale; break;
        case VAlign::Baseline: break;
        case VAlign::Bottom: baseline += (m.ascender - block.y) * scale; break;
    }
    bool complete = true;
    size_t pos = 0;
    while (true) {
        size_t lineStart = pos;
        float width = lineWidth(font, text, pos, size) * scale;
        size_t lineEnd = pos;
        float x = position.x;
        if (align.h == HAlign::Center) x -= width * 0.5f;
        if (align.h == HAlign::Right) x -= width;
        // Whole-pixel pen start keeps unscaled glyphs crisp.
        float pen = std::round(x);
        float base = std::round(baseline);
        char32_t prev = 0;
        for (size_t p = lineStart; p < lineEnd;) {
            char32_t cp = decodeUtf8(text, p);
            if (cp == '\r') continue;
            if (prev) pen += font.kerning(prev, cp, size) * scale;
            const GlyphInfo* g = font.glyph(cp, size, atlas);
            if (!g) {
                complete = false;
                // The pen still advances for a glyph without atlas room, so the rest of the line
                // keeps its place.
                pen += font.glyphMetrics(cp, size).advance * scale;
            } else {
                // Glyphs without a bitmap, such as a space, only move the pen.
                if (g->width > 0 && g->height > 0) {
                    out.push_back({{pen + float(g->left) * scale, base - float(g->top) * scale, float(g->width) * scale, float(g->height) * scale},
                                   g->uv});
                }
                pen += g->advance * scale;
            }
            prev = cp;
        }
        if (pos >= text.size()) break;
        ++pos;
        baseline += m.lineHeight * scale;
    }
    return complete;
}

}  // namespace sf::render
